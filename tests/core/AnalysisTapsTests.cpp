/*
 * Checks what AnalysisTaps writes into its metering, waveform and stereo rings, by pushing blocks
 * with known sample values and reading the rings back through reader slot 0. Data goes from a
 * Block through pushFrames into the rings, and the read helpers drain them into vectors to compare
 * frame by frame. A reader's activity matters too: a ring that goes unread for long enough is no
 * longer written until its reader returns. The first test follows the visualization hub through
 * release and prepare.
 */
#include "CrossfeedEngineRig.h"
#include "core/AnalysisTaps.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace analysistapstest
{
/** Input left = base + i, right = base + 0.5 + i; the output is the input negated. */
struct Block
{
    // With base 1, frame 3 holds 4.0 on the left, 4.5 on the right, and -4.0 and -4.5 in the
    // output. Halves of this size are exact in a float, so the tests can compare with EXPECT_EQ.
    // The differing channels and signs show up any swap of left with right or input with output.
    Block (int channels, int frames, float base) : input (channels, frames), output (channels, frames)
    {
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < channels; ++ch)
            {
                const auto value = base + (float) i + 0.5f * (float) ch;
                input.setSample (ch, i, value);
                output.setSample (ch, i, -value);
            }
    }

    juce::AudioBuffer<float> input, output;
};

// Sizes the vector from the frames waiting and takes them in one read, so the next call sees only
// frames pushed since. An empty ring must also read successfully, with a count of 0; the test that
// pushes a block of 0 frames depends on it.
template <typename Ring, typename Frame>
std::vector<Frame> readAll (Ring& ring, int slot)
{
    std::vector<Frame> frames ((size_t) ring.getNumAvailable (slot));
    EXPECT_TRUE (ring.read (slot, frames.data(), (int) frames.size()));
    return frames;
}

std::vector<MeteringFrame> readMetering (AnalysisTaps& taps)
{
    return readAll<MeteringRing, MeteringFrame> (taps.getMeteringRing(), 0);
}
std::vector<WaveformFrame> readWaveform (AnalysisTaps& taps)
{
    return readAll<WaveformRing, WaveformFrame> (taps.getWaveformRing(), 0);
}
std::vector<StereoSample> readStereo (StereoSampleRing& ring)
{
    return readAll<StereoSampleRing, StereoSample> (ring, 0);
}

// The taps hold megabytes of rings, so the tests make them on the heap.
std::vector<StereoSampleRing*> stereoRings (AnalysisTaps& taps)
{
    // The vectorscope ring has to stay first: the idle test takes index 0 for it and loops from
    // index 1 over the rings that must stay paused.
    return { &taps.getVectorscopeRing(), &taps.getSpectrumRing(), &taps.getPolarSampleRing(),
             &taps.getPolarLevelRing() };
}

TEST (AnalysisTapsTest, HubExistsFromConstructionUntilReleasedAndPrepareMakesItAgain)
{
    auto tapsOwner = std::make_unique<AnalysisTaps>();
    auto& taps = *tapsOwner;
    ASSERT_NE (taps.getVisualizationEngine(), nullptr);
    EXPECT_FALSE (taps.getVisualizationEngine()->isPrepared());

    taps.releaseHub();
    EXPECT_EQ (taps.getVisualizationEngine(), nullptr);
    // A second release finds no hub and must leave the pointer null.
    taps.releaseHub();
    EXPECT_EQ (taps.getVisualizationEngine(), nullptr);

    // Frames still reach the rings without a hub.
    Block block (2, 64, 1.0f);
    taps.pushFrames (block.input, block.output, true, nullptr);
    EXPECT_EQ (readMetering (taps).size(), 64u);

    taps.prepare (44100.0);
    ASSERT_NE (taps.getVisualizationEngine(), nullptr);
    EXPECT_TRUE (taps.getVisualizationEngine()->isPrepared());
    EXPECT_DOUBLE_EQ (taps.getVisualizationEngine()->getSampleRate(), 44100.0);

    // A later prepare keeps the hub it has and passes the new rate on.
    auto* hub = taps.getVisualizationEngine();
    // The address is compared as well as the rate, because a hub made anew at 96000 would pass the
    // rate check alone.
    taps.prepare (96000.0);
    EXPECT_EQ (taps.getVisualizationEngine(), hub);
    EXPECT_DOUBLE_EQ (hub->getSampleRate(), 96000.0);
}

TEST (AnalysisTapsTest, StereoFramesReachEveryRingSideBySide)
{
    auto tapsOwner = std::make_unique<AnalysisTaps>();
    auto& taps = *tapsOwner;
    constexpr int frames = 600; // over two of the gain stretches
    Block block (2, frames, 1.0f);

    taps.pushFrames (block.input, block.output, true, nullptr);

    const auto metering = readMetering (taps);
    const auto waveform = readWaveform (taps);
    ASSERT_EQ (metering.size(), (size_t) frames);
    ASSERT_EQ (waveform.size(), (size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        SCOPED_TRACE (i);
        const auto left = 1.0f + (float) i, right = left + 0.5f;
        const auto& m = metering[(size_t) i];
        EXPECT_EQ (m.inputLeft, left);
        EXPECT_EQ (m.inputRight, right);
        EXPECT_EQ (m.outputLeft, -left);
        EXPECT_EQ (m.outputRight, -right);
        // No engine was passed to pushFrames, so the gain is expected at 1, meaning no change.
        EXPECT_EQ (m.gainLeft, 1.0f);
        EXPECT_EQ (m.gainRight, 1.0f);

        const auto& w = waveform[(size_t) i];
        EXPECT_EQ (w.inputLeft, left);
        EXPECT_EQ (w.inputRight, right);
        EXPECT_EQ (w.outputLeft, -left);
        EXPECT_EQ (w.outputRight, -right);
        EXPECT_EQ (w.gainLeft, 1.0f);
        EXPECT_EQ (w.gainRight, 1.0f);
        // The taps are new, so the numbering starts at 0 and matches the loop index.
        EXPECT_EQ (w.sampleIndex, i);
        // One failing frame is enough to report; without the break a systematic error would print
        // up to 600 traces.
        if (testing::Test::HasFailure())
            break;
    }

    // The stereo rings carry the output.
    for (auto* ring : stereoRings (taps))
    {
        const auto samples = readStereo (*ring);
        ASSERT_EQ (samples.size(), (size_t) frames);
        EXPECT_EQ (samples.front().left, -1.0f);
        EXPECT_EQ (samples.front().right, -1.5f);
        // The last frame is 599, so its left output is -(1 + 599) = -600, which is -frames; the
        // right one is -600.5.
        EXPECT_EQ (samples.back().left, -(float) frames);
        EXPECT_EQ (samples.back().right, -(float) frames - 0.5f);
    }
}

TEST (AnalysisTapsTest, MonoInputFillsBothSidesFromChannelZero)
{
    struct Case
    {
        const char* name;
        int channels;
    };
    // A mono layout, and a stereo buffer treated as mono (its right channel is not read).
    for (const auto& c : { Case { "one channel", 1 }, Case { "two channels", 2 } })
    {
        SCOPED_TRACE (c.name);
        auto tapsOwner = std::make_unique<AnalysisTaps>();
        auto& taps = *tapsOwner;
        Block block (c.channels, 300, 2.0f);

        // The false flag selects mono handling, whatever the buffer's channel count.
        taps.pushFrames (block.input, block.output, false, nullptr);

        const auto metering = readMetering (taps);
        const auto waveform = readWaveform (taps);
        ASSERT_EQ (metering.size(), 300u);
        ASSERT_EQ (waveform.size(), 300u);
        for (size_t i = 0; i < metering.size(); ++i)
        {
            // In the two-channel case the right channel holds value + 0.5, so a read from channel
            // 1 would fail the checks below.
            const auto value = 2.0f + (float) i;
            ASSERT_EQ (metering[i].inputLeft, value) << i;
            ASSERT_EQ (metering[i].inputRight, value) << i;
            ASSERT_EQ (metering[i].outputLeft, -value) << i;
            ASSERT_EQ (metering[i].outputRight, -value) << i;
            ASSERT_EQ (waveform[i].inputRight, value) << i;
            ASSERT_EQ (waveform[i].outputRight, -value) << i;
        }
        for (auto* ring : stereoRings (taps))
            for (const auto& sample : readStereo (*ring))
                ASSERT_EQ (sample.left, sample.right);
    }
}

TEST (AnalysisTapsTest, GainTraceComesFromTheEngine)
{
    EngineRig rig;
    // The engine is prepared for 512 samples, the same length as the block pushed below.
    rig.engine->prepare (48000.0, 512);
    rig.engine->fillGainTraces (0.25f);

    for (bool stereo : { true, false })
    {
        SCOPED_TRACE (stereo ? "stereo" : "mono");
        auto tapsOwner = std::make_unique<AnalysisTaps>();
        auto& taps = *tapsOwner;
        Block block (2, 512, 0.0f);

        taps.pushFrames (block.input, block.output, stereo, rig.engine.get());

        for (const auto& frame : readMetering (taps))
        {
            // The trace value 0.25 differs from the 1 expected without an engine, so a fallback to
            // that value would be noticed.
            ASSERT_EQ (frame.gainLeft, 0.25f);
            ASSERT_EQ (frame.gainRight, 0.25f);
        }
        for (const auto& frame : readWaveform (taps))
        {
            ASSERT_EQ (frame.gainLeft, 0.25f);
            ASSERT_EQ (frame.gainRight, 0.25f);
        }
    }
}

TEST (AnalysisTapsTest, SampleCounterAndWaveformIndicesRunOnAcrossBlocks)
{
    auto tapsOwner = std::make_unique<AnalysisTaps>();
    auto& taps = *tapsOwner;
    EXPECT_EQ (taps.getSampleCounter(), 0);

    juce::int64 expectedIndex = 0;
    // The lengths include a single frame and an empty block. The counter should read 100, 101,
    // 358, 358 and 870 after the five pushes.
    for (int frames : { 100, 1, 257, 0, 512 })
    {
        SCOPED_TRACE (frames);
        Block block (2, frames, 0.0f);
        taps.pushFrames (block.input, block.output, true, nullptr);
        // This check has to come before the loop below, which moves expectedIndex on by the same
        // number of frames.
        EXPECT_EQ (taps.getSampleCounter(), expectedIndex + frames);

        const auto waveform = readWaveform (taps);
        ASSERT_EQ (waveform.size(), (size_t) frames);
        for (const auto& frame : waveform)
            ASSERT_EQ (frame.sampleIndex, expectedIndex++);
    }
}

TEST (AnalysisTapsTest, OnlyTheRingsSomeoneReadsAreWritten)
{
    auto tapsOwner = std::make_unique<AnalysisTaps>();
    auto& taps = *tapsOwner;
    auto& metering = taps.getMeteringRing();
    constexpr int frames = 1000;
    Block block (2, frames, 0.0f);
    juce::int64 pushed = 0;

    const auto push = [&]
    {
        taps.pushFrames (block.input, block.output, true, nullptr);
        pushed += frames;
    };

    // Only the meters read; the other rings go unread for longer than they keep writing.
    const auto blocksPastTheIdleLimit = MeteringRing::idleLimit / frames + 2;
    for (int i = 0; i < blocksPastTheIdleLimit; ++i)
    {
        push();
        // Skipping the backlog counts as reading, which keeps this ring written. It also leaves
        // nothing waiting, so the later check finds exactly one block available.
        metering.skipBacklog (0);
    }

    struct WriteIndices
    {
        int metering, waveform;
        std::vector<int> stereo;
    };
    // Takes all write indices at one moment. Looking at a write index does not count as reading,
    // so the snapshots themselves wake no ring.
    const auto indices = [&]
    {
        WriteIndices now { metering.getWriteIndex(), taps.getWaveformRing().getWriteIndex(), {} };
        for (auto* ring : stereoRings (taps))
            now.stereo.push_back (ring->getWriteIndex());
        return now;
    };

    const auto before = indices();
    push();
    const auto after = indices();
    // The write index wraps at the capacity: starting 300 frames before the end, a block of 1000
    // would leave it at 700.
    EXPECT_EQ (after.metering, (before.metering + frames) % MeteringRing::capacity);
    EXPECT_EQ (after.waveform, before.waveform);
    EXPECT_EQ (after.stereo, before.stereo);
    EXPECT_EQ (metering.getNumAvailable (0), frames);

    // A vectorscope reader comes back: that ring is written again, the others stay paused.
    taps.getVectorscopeRing().skipBacklog (0);
    // Taken after the skip and before the push, so the difference between the snapshots comes from
    // that push alone.
    const auto beforeVectorscope = indices();
    push();
    const auto afterVectorscope = indices();
    EXPECT_EQ (afterVectorscope.stereo[0], (beforeVectorscope.stereo[0] + frames) % StereoSampleRing::capacity);
    for (size_t ring = 1; ring < afterVectorscope.stereo.size(); ++ring)
        EXPECT_EQ (afterVectorscope.stereo[ring], beforeVectorscope.stereo[ring]) << "ring " << ring;
    EXPECT_EQ (afterVectorscope.waveform, beforeVectorscope.waveform);

    // The frame count runs on through the pause, and a returning waveform reader gets frames numbered by it.
    EXPECT_EQ (taps.getSampleCounter(), pushed);
    // Nothing written before the pause is offered to the returning reader. This query is also what
    // brings the waveform reader back: without it the next push would still find the ring idle,
    // and the read below would miss the block.
    EXPECT_EQ (taps.getWaveformRing().getNumAvailable (0), 0);
    const auto firstIndex = pushed;
    push();
    const auto waveform = readWaveform (taps);
    ASSERT_EQ (waveform.size(), (size_t) frames);
    // Numbering follows all pushed frames, not those the ring received. If 20000 frames had been
    // pushed before, this block would run from 20000 to 20999.
    EXPECT_EQ (waveform.front().sampleIndex, firstIndex);
    EXPECT_EQ (waveform.back().sampleIndex, firstIndex + frames - 1);

    // The readers swap: the meters fall silent while the waveform reads, and the metering ring pauses.
    for (int i = 0; i < blocksPastTheIdleLimit; ++i)
    {
        // Only the waveform ring is skipped here, so the metering ring gathers unread frames until
        // it passes the idle limit.
        push();
        taps.getWaveformRing().skipBacklog (0);
    }
    const auto beforeSwap = indices();
    push();
    const auto afterSwap = indices();
    EXPECT_EQ (afterSwap.metering, beforeSwap.metering);
    EXPECT_EQ (afterSwap.waveform, (beforeSwap.waveform + frames) % WaveformRing::capacity);
}
} // namespace analysistapstest
