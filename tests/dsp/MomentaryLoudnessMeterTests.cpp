/*
 * Checks a momentary loudness meter with tones whose loudness is known in advance. The tests set
 * the rate, reset the meter, feed it blocks of float samples and compare what process returns. The
 * value covers the last 0.4 seconds and stays at -100 until that much audio has arrived since the
 * start, a reset or a change of rate. Further tests cover block sizes, odd input, allocation and
 * resets from a second thread.
 */
#include "AllocationCounter.h"
#include "LoudnessTestSignals.h"

#include "dsp/MomentaryLoudnessMeter.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace loudnesstest;

namespace
{
std::vector<float> sine (double sampleRate, double frequencyHz, double dbfs, int frames)
{
    std::vector<float> out ((size_t) frames);
    const auto amplitude = amplitudeOfDbfs (dbfs);
    // Only the fraction of a cycle reaches the sine, which keeps its argument small in long
    // signals. At 997 Hz and 48 kHz, sample 1000 lies at 20.77 cycles and is computed from 0.77.
    for (int i = 0; i < frames; ++i)
        out[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * std::fmod (i * frequencyHz / sampleRate, 1.0)));
    return out;
}

MomentaryLoudnessMeter& preparedMeter (MomentaryLoudnessMeter& meter, double sampleRate)
{
    meter.setSampleRate (sampleRate);
    meter.reset();
    return meter;
}

// Feeds a segmented programme in blocks; calls check (seconds measured, value) after every block.
template <typename Check>
void feed (MomentaryLoudnessMeter& meter, SegmentedSine& source, int blockFrames, Check&& check)
{
    std::vector<double> left ((size_t) blockFrames), right ((size_t) blockFrames);
    std::vector<float> leftF ((size_t) blockFrames), rightF ((size_t) blockFrames);
    // The source returns how many frames it wrote, and zero ends the loop. The last block may be
    // shorter, so only n frames are copied and processed.
    while (const auto n = source.fill (left.data(), right.data(), blockFrames))
    {
        std::copy (left.begin(), left.begin() + n, leftF.begin());
        std::copy (right.begin(), right.begin() + n, rightF.begin());
        const auto value = meter.process (leftF.data(), rightF.data(), n);
        // The position is read after the block, so it is the time at the block's end.
        check (source.positionSeconds(), value);
    }
}
} // namespace

// Loudness adds the power of both channels. Silencing one halves the sum, and 10 log10 (0.5) is
// -3.01 dB. A null right channel means mono and reads like the same signal on both sides.
TEST (MomentaryLoudnessMeter, ReadsA997HzFullScaleSineAtZeroLufsAndOneChannelThreeDbLower)
{
    const auto tone = sine (48000.0, 997.0, 0.0, 48000);
    const std::vector<float> silence (tone.size(), 0.0f);

    struct Case
    {
        const char* name;
        const float* right;
        double expected;
    };
    const Case cases[] = { { "both channels", tone.data(), 0.0 },
                           { "right channel silent", silence.data(), -3.01 },
                           { "mono (right null)", nullptr, 0.0 } };

    for (const auto& c : cases)
    {
        MomentaryLoudnessMeter meter;
        preparedMeter (meter, 48000.0);
        const auto value = meter.process (tone.data(), c.right, (int) tone.size());
        EXPECT_NEAR (value, c.expected, 0.01) << c.name;
        EXPECT_EQ (meter.getLastValue(), value) << c.name;
    }
}

// Four hops make 0.4 s, or 19200 frames at 48 kHz. One frame less must still read -100, and the
// single frame after it completes the first value.
TEST (MomentaryLoudnessMeter, GivesItsFirstValueAfterExactlyFourHops)
{
    const auto tone = sine (48000.0, 997.0, -20.0, 19200);
    MomentaryLoudnessMeter meter;
    preparedMeter (meter, 48000.0);

    EXPECT_EQ (meter.process (tone.data(), tone.data(), 19199), -100.0f);
    EXPECT_NEAR (meter.process (tone.data() + 19199, tone.data() + 19199, 1), -20.0, 0.01);
}

TEST (MomentaryLoudnessMeter, DoesNotDependOnHowTheInputIsSplitIntoBlocks)
{
    const auto left = sine (44100.0, 997.0, -12.0, 44100 * 3);
    const auto right = sine (44100.0, 3000.0, -18.0, 44100 * 3);

    MomentaryLoudnessMeter whole;
    // One call with the whole signal gives the value that every split must reproduce.
    const auto expected = preparedMeter (whole, 44100.0).process (left.data(), right.data(), (int) left.size());

    // The generator is seeded once, outside the loop, so the trials split the signal differently
    // but the same way on every run.
    std::mt19937 random (7);
    for (int trial = 0; trial < 5; ++trial)
    {
        MomentaryLoudnessMeter split;
        preparedMeter (split, 44100.0);
        std::uniform_int_distribution<int> blockSize (1, 3000);
        float value = -100.0f;
        for (int offset = 0; offset < (int) left.size();)
        {
            // The last block is cut to what is left, so the offset ends exactly at the signal's
            // length.
            const auto n = std::min (blockSize (random), (int) left.size() - offset);
            value = split.process (left.data() + offset, right.data() + offset, n);
            offset += n;
        }
        // Compared exactly, without a tolerance: the block borders must not change the arithmetic
        // at all.
        EXPECT_EQ (value, expected) << "trial " << trial;
    }
}

TEST (MomentaryLoudnessMeter, MeetsEbuTech3341AtEveryRateIncludingUncommonOnes)
{
    struct Case
    {
        const char* name;
        std::vector<Segment> segments;
        double fromSeconds; // every value from here on must read the expected loudness
        double expected;
    };
    // Each pair of segments lasts 0.4 s, as long as the window, so every window holds 0.18 s at
    // -20 and 0.22 s at -30 wherever it starts. The mean power is 0.45 * 0.01 + 0.55 * 0.001 =
    // 0.00505, which is -22.97 dB.
    std::vector<Segment> case12;
    for (int i = 0; i < 25; ++i)
    {
        case12.push_back ({ 0.18, -20.0 });
        case12.push_back ({ 0.22, -30.0 });
    }
    const Case cases[] = { { "3341-1", { { 20.0, -23.0 } }, 0.4, -23.0 },
                           { "3341-2", { { 20.0, -33.0 } }, 0.4, -33.0 },
                           { "3341-12", case12, 1.0, -23.0 } };

    // 32 kHz and 22.05 kHz have no filter of their own and are designed for their rate.
    for (auto rate : { 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto& c : cases)
        {
            MomentaryLoudnessMeter meter;
            preparedMeter (meter, rate);
            SegmentedSine source (rate, 1000.0, c.segments);
            int checked = 0;
            feed (meter, source, 480,
                  [&] (double seconds, float value)
                  {
                      if (seconds < c.fromSeconds)
                          return;
                      ++checked;
                      // A failed assertion leaves only this lambda, so the feed goes on with the
                      // next block.
                      ASSERT_NEAR (value, c.expected, 0.1) << c.name << " at " << rate << " Hz, " << seconds << " s";
                  });
            // Without this count the case would pass even if no value had been compared.
            EXPECT_GT (checked, 0) << c.name;
        }
}

TEST (MomentaryLoudnessMeter, RestartsWhenTheRateChangesWithoutAReset)
{
    MomentaryLoudnessMeter meter;
    preparedMeter (meter, 44100.0);
    const auto tone = sine (44100.0, 997.0, -20.0, 44100);
    EXPECT_NEAR (meter.process (tone.data(), tone.data(), 44100), -20.0, 0.05);

    // No reset follows on purpose. The meter must drop the audio of the old rate by itself and
    // gather a full 19200 frames again.
    meter.setSampleRate (48000.0);
    const auto tone48 = sine (48000.0, 997.0, -20.0, 48000);
    EXPECT_EQ (meter.process (tone48.data(), tone48.data(), 19199), -100.0f);
    EXPECT_NEAR (meter.process (tone48.data() + 19199, tone48.data() + 19199, 1), -20.0, 0.01);
}

TEST (MomentaryLoudnessMeter, ReadsMinus100ForSilenceKeepsItsValueForNullInputAndIgnoresNaN)
{
    MomentaryLoudnessMeter meter;
    // Called before any rate is set or reset requested, with no input at all.
    EXPECT_EQ (meter.process (nullptr, nullptr, 0), -100.0f) << "first call resets";

    preparedMeter (meter, 48000.0);
    const std::vector<float> silence (48000, 0.0f);
    EXPECT_EQ (meter.process (silence.data(), silence.data(), 48000), -100.0f) << "silence";

    const auto tone = sine (48000.0, 997.0, -20.0, 48000);
    const auto value = meter.process (tone.data(), tone.data(), 48000);
    EXPECT_EQ (meter.process (nullptr, tone.data(), 512), value) << "null left keeps the value";
    EXPECT_EQ (meter.process (tone.data(), tone.data(), -5), value) << "negative count keeps the value";

    auto withNaN = tone;
    // The bad sample lies long before the last 0.4 s. What counts is that it leaves nothing
    // behind: the loudness filter is recursive, and a NaN in its state would spoil every later
    // value.
    withNaN[100] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NEAR (meter.process (withNaN.data(), withNaN.data(), 48000), -20.0, 0.01) << "NaN counts as silence";

    meter.reset();
    EXPECT_EQ (meter.getLastValue(), -100.0f) << "reset shows at once";
    EXPECT_NEAR (meter.process (tone.data(), tone.data(), 48000), -20.0, 0.01) << "after the reset";
}

TEST (MomentaryLoudnessMeter, StaysFiniteOnExtremeInput)
{
    // Samples 100 dB above full scale are mixed with values below the smallest normal float, so
    // the filter state meets very large and denormal numbers in turn.
    const float extremes[] = { 1.0e5f, -1.0e5f, 1.0e-40f, std::numeric_limits<float>::denorm_min(), 0.0f };
    for (auto rate : { 8000.0, 44100.0, 384000.0 })
    {
        MomentaryLoudnessMeter meter;
        preparedMeter (meter, rate);
        std::mt19937 random (3);
        std::vector<float> block (512);
        for (int i = 0; i < 2000; ++i)
        {
            for (auto& s : block)
                s = extremes[random() % std::size (extremes)];
            const auto value = meter.process (block.data(), block.data(), 512);
            ASSERT_TRUE (std::isfinite (value)) << rate << " Hz, block " << i;
        }
    }
}

TEST (MomentaryLoudnessMeter, ProcessesWithoutAllocating)
{
    MomentaryLoudnessMeter meter;
    preparedMeter (meter, 44100.0);
    const auto tone = sine (44100.0, 997.0, -20.0, 4096);

    // Counting starts after the meter is prepared and the tone is built, so it covers only
    // process, reset and the change of rate.
    testsupport::ScopedAllocationCounter allocations;
    for (int i = 0; i < 200; ++i)
    {
        meter.process (tone.data(), tone.data(), 4096);
        if (i % 50 == 0)
            meter.reset();
    }
    // This rate has no ready-made filter, so designing one must not allocate either.
    meter.setSampleRate (32000.0);
    meter.process (tone.data(), nullptr, 4096);
    EXPECT_EQ (allocations.getCount(), 0);
}

TEST (MomentaryLoudnessMeter, TakesAResetFromAnotherThreadBetweenChunks)
{
    // The audio thread keeps processing while another thread asks for resets; the meter carries
    // each one out itself before a chunk, so every value it returns is one of a clean restart:
    // -100 or the tone's level.
    MomentaryLoudnessMeter meter;
    preparedMeter (meter, 48000.0);
    // A block of 480 frames is exactly ten cycles of 1 kHz, so starting again after block 99
    // causes no jump in the tone.
    const auto tone = sine (48000.0, 1000.0, -23.0, 480 * 100);
    std::atomic<bool> done { false };

    std::thread resetter (
        [&]
        {
            while (! done.load())
            {
                meter.reset();
                std::this_thread::yield();
            }
        });

    for (int round = 0; round < 400; ++round)
    {
        const auto value = meter.process (tone.data() + (round % 100) * 480, tone.data() + (round % 100) * 480, 480);
        // A restart that kept part of the old state would show up as a value between these two.
        ASSERT_TRUE (value == -100.0f || std::abs (value + 23.0f) < 0.1f) << "round " << round << ": " << value;
    }
    // The resetter uses the meter and the flag by reference, so it has to finish before they go
    // out of scope.
    done.store (true);
    resetter.join();
}
