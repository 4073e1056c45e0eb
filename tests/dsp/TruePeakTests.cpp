/*
 * Tests the true-peak meter from its filter taps up to whole signals. A measurement takes one
 * block of left and right samples, oversamples it by a factor chosen from the rate, and returns
 * the larger channel's peak in decibels. The histories object carries the end of one block into
 * the next, so a signal must be fed in order through one object that was cleared first. The last
 * test compares the meter with a direct-form filter that keeps its whole input.
 */
#include "AllocationCounter.h"
#include "LoudnessTestSignals.h"

#include "dsp/TruePeak.h"

#include <gtest/gtest.h>

#include <memory>

using namespace loudnesstest;

namespace
{
std::unique_ptr<TruePeakHistories> silentHistories()
{
    auto histories = std::make_unique<TruePeakHistories>();
    histories->clear();
    return histories;
}

// Largest per-block true peak over a signal measured in blocks of 512 frames.
double truePeakOver (const std::vector<double>& left, const std::vector<double>& right, double sampleRate,
                     int blockFrames = 512)
{
    auto histories = silentHistories();
    // Starting from minus infinity lets a silent signal read as such. A block that measures NaN is
    // passed over, because std::max keeps its first argument when the comparison is false.
    double peak = -INFINITY;
    for (size_t offset = 0; offset < left.size(); offset += (size_t) blockFrames)
    {
        // The last block is cut to what is left: 1000 samples in blocks of 512 give 512 and then
        // 488.
        const auto n = (int) std::min ((size_t) blockFrames, left.size() - offset);
        if (const auto value = measureTruePeak (*histories, sampleRate, left.data() + offset, right.data() + offset, n))
            peak = std::max (peak, *value);
    }
    return peak;
}
} // namespace

TEST (TruePeak, UsesTheKaiserWindowedSincTaps)
{
    struct Case
    {
        int factor;
        int index;
        double expected;
    };
    // There are 24 taps per phase and the centre of 1.0 sits at 12 x factor, which is index 24 for
    // factor 2 and index 48 for factor 4.
    const Case cases[] = { { 2, 1, -0.000201076689085 },
                           { 2, 3, 0.000774075413313 },
                           { 2, 21, -0.200342004700689 },
                           { 2, 23, 0.632576096651248 },
                           { 2, 24, 1.0 },
                           { 4, 1, -0.0000894209312710 },
                           { 4, 47, 0.898883674956074 },
                           { 4, 48, 1.0 } };

    for (const auto& c : cases)
    {
        const auto& taps = truePeakFilterTaps (c.factor);
        ASSERT_EQ (taps.size(), (size_t) (24 * c.factor));
        EXPECT_NEAR (taps[(size_t) c.index], c.expected, 1.0e-12) << "factor " << c.factor << " tap " << c.index;
        EXPECT_EQ (taps[0], 0.0) << "factor " << c.factor;
        // A sinc crosses zero at whole input samples from its centre, so the phase that falls on
        // the input samples passes them through unchanged.
        EXPECT_EQ (taps[(size_t) (11 * c.factor)], 0.0)
            << "factor " << c.factor << ": zero one input sample from the centre";
    }
}

TEST (TruePeak, OversamplesEveryRateToAtLeast192kHz)
{
    struct Case
    {
        double rate;
        int factor;
    };
    // The factor is the smallest power of two that brings the rate to 192 kHz. 47999 x 4 = 191996
    // falls just short and needs 8, while 48000 x 4 reaches it exactly. A rate that is not a
    // number gets 1.
    const Case cases[] = { { 1000.0, 256 }, { 1500.0, 128 }, { 3000.0, 64 },  { 6000.0, 32 },  { 12000.0, 16 },
                           { 24000.0, 8 },  { 44100.0, 8 },  { 47999.0, 8 },  { 48000.0, 4 },  { 88200.0, 4 },
                           { 96000.0, 2 },  { 176400.0, 2 }, { 192000.0, 1 }, { 384000.0, 1 }, { NAN, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ (truePeakOversamplingFactor (c.rate), c.factor) << c.rate << " Hz";
}

TEST (TruePeak, FindsThePeakBetweenTheSamplesOfAQuarterRateSine)
{
    // A sine at a quarter of the rate whose samples fall at 45 degrees: they read +-1 (0 dBFS)
    // while the wave itself reaches sqrt 2, +3.01 dBTP. Samples at 0 degrees hit the crests.
    struct Case
    {
        double phaseDegrees;
        double amplitude;
        double expectedDb;
    };
    // Samples lie 90 degrees apart here, so doubling the rate is enough to step from 45 to 90
    // degrees and land on the crest. With amplitude 1 the samples at 45 degrees read only 0.707,
    // yet the result has to be 0 dB.
    const Case cases[] = { { 45.0, std::sqrt (2.0), 3.0103 }, { 45.0, 1.0, 0.0 }, { 0.0, 1.0, 0.0 } };

    for (auto rate : { 44100.0, 48000.0, 88200.0, 96000.0 })
        for (const auto& c : cases)
        {
            const auto tone = truePeakTone (rate, rate / 4.0, c.phaseDegrees, c.amplitude);
            EXPECT_NEAR (truePeakOver (tone, tone, rate), c.expectedDb, 0.005)
                << rate << " Hz (factor " << truePeakOversamplingFactor (rate) << "), phase " << c.phaseDegrees;
        }
}

TEST (TruePeak, ShowsAnImpulseOnceTheFilterDelayHasPassed)
{
    // The filter delays by 12 input samples: an impulse at position k shows its full height in
    // the same block when k + 12 lies inside it, otherwise in the next block.
    struct Case
    {
        int position;
        double inFirstBlock;
    };
    // 499 + 12 = 511 is the last index of the block, so this is the latest impulse that still
    // shows in full.
    for (const auto& c : { Case { 0, 0.0 }, Case { 499, 0.0 } })
    {
        auto histories = silentHistories();
        std::vector<double> block (512, 0.0);
        const std::vector<double> silence (512, 0.0);
        block[(size_t) c.position] = 1.0;
        EXPECT_NEAR (*measureTruePeak (*histories, 48000.0, block.data(), silence.data(), 512), 0.0, 1.0e-9)
            << "impulse at " << c.position;
    }

    auto histories = silentHistories();
    std::vector<double> block (512, 0.0);
    const std::vector<double> silence (512, 0.0);
    // 505 + 12 = 517 falls at index 5 of the next block. The first block sees only the filter's
    // rise towards the centre.
    block[505] = 1.0;
    EXPECT_LT (*measureTruePeak (*histories, 48000.0, block.data(), silence.data(), 512), -0.5) << "centre not reached";
    // This block is silent, so its full-height peak can come only from the histories.
    EXPECT_NEAR (*measureTruePeak (*histories, 48000.0, silence.data(), silence.data(), 512), 0.0, 1.0e-9)
        << "centre in the next block";
}

TEST (TruePeak, HandlesEmptySilentUnevenAndNotANumberInput)
{
    auto histories = silentHistories();
    const std::vector<double> silence (512, 0.0);
    // No frames gives no value at all, which callers can tell from silence, reported as minus
    // infinity.
    EXPECT_FALSE (measureTruePeak (*histories, 48000.0, silence.data(), silence.data(), 0).has_value()) << "empty";

    const auto silent = *measureTruePeak (*histories, 48000.0, silence.data(), silence.data(), 512);
    EXPECT_TRUE (std::isinf (silent) && silent < 0.0) << "silence";

    const auto loud = truePeakTone (48000.0, 997.0, 0.0, 0.5);
    const std::vector<double> quiet (loud.size(), 0.0);
    EXPECT_NEAR (truePeakOver (quiet, loud, 48000.0), 20.0 * std::log10 (0.5), 0.01) << "louder channel (right)";
    EXPECT_NEAR (truePeakOver (loud, quiet, 48000.0), 20.0 * std::log10 (0.5), 0.01) << "louder channel (left)";

    auto withNan = loud;
    withNan[1000] = NAN;
    // The NaN at 1000 lands at 1000 - 512 = 488, inside the piece. It spoils only the outputs
    // whose taps reach it, and the rest still give a finite peak.
    const std::vector<double> piece (withNan.begin() + 512, withNan.begin() + 1536);
    const auto skipped = measureTruePeak (*silentHistories(), 48000.0, piece.data(), piece.data(), 1024);
    EXPECT_TRUE (std::isfinite (*skipped)) << "NaN outputs are skipped";

    const std::vector<double> allNan (64, NAN);
    EXPECT_TRUE (std::isnan (*measureTruePeak (*silentHistories(), 48000.0, allNan.data(), allNan.data(), 64)))
        << "all NaN";
}

TEST (TruePeak, RunsOnAcrossBlocksOfAnySize)
{
    // Slightly off a quarter of the rate, so the samples drift along the wave instead of meeting
    // the same phases again and again.
    const auto tone = truePeakTone (44100.0, 11025.0 * 0.97, 33.0, 0.8);
    const auto whole = truePeakOver (tone, tone, 44100.0, (int) tone.size());
    // Blocks of 1 and 7 frames are shorter than the 23 samples of history, so the history has to
    // be put together from several blocks.
    for (int blockFrames : { 1, 7, 512, 1000 })
        EXPECT_NEAR (truePeakOver (tone, tone, 44100.0, blockFrames), whole, 1.0e-9) << blockFrames << " frames";
}

TEST (TruePeak, MeasuresWithoutAllocatingOnceTheTablesExist)
{
    // The loop below uses factors 256, 8, 2 and 1, but only 2 is asked for here. The test counts
    // on this one call to leave no table to build for the others.
    truePeakFilterTaps (2);
    auto histories = silentHistories();
    const auto tone = truePeakTone (44100.0, 1000.0, 0.0, 0.5);

    // Counting starts only now because the histories and the tone allocate memory themselves.
    testsupport::ScopedAllocationCounter allocations;
    for (auto rate : { 1000.0, 44100.0, 96000.0, 192000.0 })
        measureTruePeak (*histories, rate, tone.data(), tone.data(), 4096);
    EXPECT_EQ (allocations.getCount(), 0);
}

namespace
{
/** The oversampler written out plainly: every output of every phase as its full 24-tap sum. */
struct DirectFormTruePeak
{
    int factor;
    std::vector<double> left, right; // every input so far, preceded by 23 zeros

    // The leading zeros match a cleared history, so both filters start from the same state and the
    // first window never reaches before the start of the vector.
    explicit DirectFormTruePeak (double rate)
        : factor (truePeakOversamplingFactor (rate)), left ((size_t) TruePeakHistories::historyLength, 0.0),
          right ((size_t) TruePeakHistories::historyLength, 0.0)
    {
    }

    double measure (const double* l, const double* r, int frames)
    {
        const auto& taps = truePeakFilterTaps (factor);
        // Any output, even 0, replaces -1, so silence ends as the logarithm of 0, minus infinity.
        // At least one frame is needed, or the -1 would reach the logarithm.
        auto largest = -1.0;
        for (auto* channel : { &left, &right })
        {
            const auto* input = channel == &left ? l : r;
            // An index stays good when the insert moves the vector's storage. Outputs are made
            // from here on, since the earlier frames were measured by earlier calls.
            const auto first = channel->size();
            channel->insert (channel->end(), input, input + frames);
            for (auto k = first; k < channel->size(); ++k)
                for (int p = 0; p < factor; ++p)
                {
                    auto y = 0.0;
                    // The window runs from the oldest sample, k - 23, to the newest, k, while the
                    // taps run the other way: t = 23 pairs sample k with tap p, and t = 0 pairs
                    // sample k - 23 with tap p + 23 x factor.
                    for (int t = 0; t < TruePeakHistories::tapsPerPhase; ++t)
                        y += taps[(size_t) (p + (TruePeakHistories::tapsPerPhase - 1 - t) * factor)] *
                             (*channel)[k - (size_t) TruePeakHistories::historyLength + (size_t) t];
                    largest = std::max (largest, std::abs (y));
                }
        }
        return 20.0 * std::log10 (largest);
    }
};
} // namespace

TEST (TruePeak, ReadsAsTheDirectFormFilterToAMillionthOfADecibel)
{
    // Noise with full-scale steps, at a rate for every factor, in blocks of uneven length.
    for (const auto rate : { 44100.0, 48000.0, 96000.0, 22050.0, 11025.0, 8000.0, 3000.0, 1000.0 })
    {
        SCOPED_TRACE (std::to_string (rate) + " Hz");
        auto histories = silentHistories();
        DirectFormTruePeak reference (rate);
        std::mt19937 random (7);
        std::uniform_real_distribution<double> uniform (-1.0, 1.0);

        for (const auto frames : { 512, 1, 3, 100, 511, 4, 7, 1500 })
        {
            std::vector<double> left ((size_t) frames), right ((size_t) frames);
            for (int i = 0; i < frames; ++i)
            {
                // Left is noise with three louder samples in every 37. Right is a square wave that
                // flips every 25 samples, whose edges make the filter overshoot between samples.
                left[(size_t) i] = uniform (random) * (i % 37 < 3 ? 1.0 : 0.3);
                right[(size_t) i] = i % 50 < 25 ? 0.9 : -0.9;
            }
            const auto measured = measureTruePeak (*histories, rate, left.data(), right.data(), frames);
            ASSERT_TRUE (measured.has_value());
            // The reference advances with each call, so it has to be given the same blocks in the
            // same order as the meter.
            EXPECT_NEAR (*measured, reference.measure (left.data(), right.data(), frames), 1.0e-6) << frames;
        }
    }
}
