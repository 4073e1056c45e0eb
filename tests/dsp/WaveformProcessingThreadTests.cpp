/*
 * Runs the waveform worker's passes directly on the test's own thread, so one push followed by one
 * processPass has a repeatable result. Frames go through the ring into processPass, which folds
 * what it takes into one point of input, output and gain level and appends that point to a
 * WaveformHistory. The expected levels are worked out separately here, in double precision, and
 * compared with both the returned pass and the stored point. Only the last test starts the real
 * thread.
 */
#include "dsp/WaveformProcessingThread.h"
#include "dsp/AnalysisRings.h"
#include "dsp/VisualizationEngine.h"
#include "HubTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using hubtest::frame;
using NEVOVisualization::WaveformProcessingThread;

namespace
{
struct ExpectedPoint
{
    double inputDb = hubtest::floorDb, outputDb = hubtest::floorDb, gainDb = hubtest::floorDb;
};

// Averages the magnitudes before the logarithm, so -0.5 and 0.5 give 0.5 (-6.02 dB) rather than
// cancelling out. A mean of zero takes the floor, because its logarithm would be minus infinity.
double meanLevelDb (double left, double right)
{
    const auto mean = (std::abs (left) + std::abs (right)) * 0.5;
    return mean > 0.0 ? 20.0 * std::log10 (mean) : hubtest::floorDb;
}

// Takes the maximum of each quantity on its own, so the input level and the gain of one point may
// come from different frames. No frames leave all three at the floor.
ExpectedPoint expectedPoint (const std::vector<MeteringFrame>& frames)
{
    ExpectedPoint point;
    for (const auto& f : frames)
    {
        point.inputDb = std::max (point.inputDb, meanLevelDb (f.inputLeft, f.inputRight));
        point.outputDb = std::max (point.outputDb, meanLevelDb (f.outputLeft, f.outputRight));
        const auto g = ((double) f.gainLeft + f.gainRight) * 0.5;
        // The maximum makes this the mildest gain reduction of the pass: a single frame at unity
        // lifts the whole point to 0 dB.
        point.gainDb = std::max (point.gainDb, (g > 0.0 && g < 1.0) ? 20.0 * std::log10 (g) : 0.0);
    }
    return point;
}

// Mode 3 reads ring slot 3 and fills history 0, which is why history refers to that element. The
// results and the ring are declared before the thread, so they are destroyed after it.
struct WaveformFixture : ::testing::Test
{
    std::unique_ptr<VisualizationResults> results = std::make_unique<VisualizationResults>();
    std::unique_ptr<WaveformRing> ring = hubtest::makeWaveformRing();
    WaveformProcessingThread thread { 3, results.get() };
    const WaveformHistory& history = results->waveform[0];

    WaveformFixture()
    {
        thread.setRing (ring.get());
        thread.prepareToRun (48000.0);
    }

    WaveformProcessingThread::Pass feedAndPass (const std::vector<MeteringFrame>& frames, std::int64_t now = 1)
    {
        hubtest::push (*ring, frames);
        return thread.processPass (now);
    }

    float lastPoint (const WaveformHistory::Points& points) const
    {
        // writeIndex names the slot to be written next. Adding the capacity before the modulo
        // keeps the index from going negative: a writeIndex of 0 leads to slot 8191.
        const auto index =
            (history.writeIndex.load() + WaveformHistory::pointCapacity - 1) % WaveformHistory::pointCapacity;
        return points[(std::size_t) index].load();
    }
};
} // namespace

TEST_F (WaveformFixture, KeepsTheLargestMeanGainOfAPassWithGainsOutsideTheUnitRangeAsZero)
{
    struct Case
    {
        float left, right;
        float gainDb; // 20 log10 0.5 = -6.0206 dB
    };
    // The pair 0.25 and 0.75 has to match 0.5 and 0.5, which shows that the channels are averaged
    // before the conversion. Averaging their decibels would give about -7.27 instead.
    for (const auto& c :
         { Case { 1.0f, 1.0f, 0.0f }, Case { 1.5f, 1.5f, 0.0f }, Case { 0.0f, 0.0f, 0.0f }, Case { -1.0f, -1.0f, 0.0f },
           Case { 0.5f, 0.5f, -6.0206f }, Case { 0.25f, 0.75f, -6.0206f } })
    {
        const auto pass = feedAndPass ({ frame (0.5f, 0.5f, 0.5f, 0.5f, c.left, c.right) });
        ASSERT_TRUE (pass.published);
        EXPECT_NEAR (lastPoint (history.gain), c.gainDb, 1.0e-4) << "gains " << c.left << ", " << c.right;
    }
}

TEST_F (WaveformFixture, AppendsTheMaximumOfEachPassAsOnePoint)
{
    auto seed = 3u;
    auto points = 0;
    for (const auto batchSize : { 1, 3072, 777, 16384 })
    {
        const auto frames = hubtest::randomFrames (batchSize, seed++);
        const auto pass = feedAndPass (frames, 500 + batchSize);
        ++points;

        const auto expected = expectedPoint (frames);
        const auto what = "batch of " + std::to_string (batchSize);
        ASSERT_EQ (pass.entriesTaken, batchSize) << what;
        EXPECT_NEAR (pass.inputDb, expected.inputDb, 1.0e-4) << what;
        EXPECT_NEAR (pass.outputDb, expected.outputDb, 1.0e-4) << what;
        EXPECT_NEAR (pass.gainDb, expected.gainDb, 1.0e-4) << what;

        // The history must hold the very values the pass reports, so these comparisons are exact,
        // unlike those with the separately calculated levels.
        EXPECT_EQ (lastPoint (history.inputLevel), pass.inputDb) << what;
        EXPECT_EQ (lastPoint (history.outputLevel), pass.outputDb) << what;
        EXPECT_EQ (lastPoint (history.gain), pass.gainDb) << what;
        EXPECT_EQ (history.pointsWritten.load(), points) << what;
        EXPECT_EQ (history.timestamp.load(), 500 + batchSize) << what;
        EXPECT_TRUE (history.isUpdated());
    }
}

TEST_F (WaveformFixture, TakesAtMostOneBatchPerPass)
{
    hubtest::push (*ring, std::vector<MeteringFrame> (20000, frame (0.1f, 0.1f, 0.1f, 0.1f)));
    EXPECT_EQ (thread.processPass (1).entriesTaken, WaveformProcessingThread::maxBatch);
    EXPECT_EQ (thread.processPass (2).entriesTaken, 20000 - WaveformProcessingThread::maxBatch);
    EXPECT_EQ (ring->getNumAvailable (3), 0);
}

TEST_F (WaveformFixture, AnEmptyPassAppendsNothingAndNoResultsMeansNothingPublished)
{
    EXPECT_FALSE (thread.processPass (1).published);
    EXPECT_FALSE (history.isUpdated());
    EXPECT_EQ (history.pointsWritten.load(), 0);

    // This second worker also has mode 3 and so reads the same slot as the fixture's thread. The
    // single entry is left for it because the fixture's thread makes no further pass.
    WaveformProcessingThread withoutResults (3, nullptr);
    withoutResults.setRing (ring.get());
    withoutResults.prepareToRun (48000.0);
    ring->push (hubtest::toWaveform (frame (0.5f, 0.5f, 0.5f, 0.5f), 0));

    const auto pass = withoutResults.processPass (2);
    EXPECT_EQ (pass.entriesTaken, 1) << "it still drains its slot";
    EXPECT_FALSE (pass.published);
}

TEST_F (WaveformFixture, TheWriteIndexWrapsAfter8192Points)
{
    // One pass per push gives one point per entry. The last i is 8192, so its value 8193 / 10000 =
    // 0.8193 lands in slot 0 and writeIndex moves on to 1, while pointsWritten keeps counting past
    // the capacity.
    for (int i = 0; i < WaveformHistory::pointCapacity + 1; ++i)
    {
        ring->push (hubtest::toWaveform (frame ((float) (i + 1) / 10000.0f, 0, 0, 0), i));
        thread.processPass (i);
    }

    EXPECT_EQ (history.writeIndex.load(), 1);
    EXPECT_EQ (history.pointsWritten.load(), WaveformHistory::pointCapacity + 1);
    EXPECT_NEAR (history.inputLevel[0].load(), meanLevelDb (0.8193, 0.0), 1.0e-4)
        << "the newest point overwrote the oldest";
}

TEST_F (WaveformFixture, CountsValuesThatAreNotFiniteAsSilenceAndUnityGain)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    // For levels only the bad channel counts as zero: 0 and 0.8 average 0.4 (-7.96 dB), above the
    // first frame's -12.04 dB. For gain one bad channel makes the whole mean unity; counting it as
    // 1 beside 0.5 would give 0.75, or -2.5 dB, not the expected 0.
    const auto pass = feedAndPass (
        { frame (0.25f, 0.25f, 0.125f, 0.125f, 0.5f, 0.5f), frame (nan, 0.8f, infinity, 0.6f, nan, 0.5f) });
    EXPECT_NEAR (pass.inputDb, meanLevelDb (0.0, 0.8), 1.0e-4);
    EXPECT_NEAR (pass.outputDb, meanLevelDb (0.0, 0.6), 1.0e-4);
    EXPECT_EQ (pass.gainDb, 0.0f);
}

TEST (WaveformThreadMode, SelectsTheReaderSlotAndTheHistory)
{
    struct Case
    {
        int mode;
        int slot;
        int history;
    };
    // Mode 7 has no slot of its own and falls back to slot 0, yet it still fills history 1, so the
    // slot and the history are chosen separately.
    for (const auto& c : { Case { 3, 3, 0 }, Case { 4, 4, 1 }, Case { 0, 0, 0 }, Case { 1, 1, 1 }, Case { 7, 0, 1 } })
    {
        auto results = std::make_unique<VisualizationResults>();
        auto ring = hubtest::makeWaveformRing();
        WaveformProcessingThread thread (c.mode, results.get());
        thread.setRing (ring.get());
        thread.prepareToRun (48000.0);

        ring->push (hubtest::toWaveform (frame (0.5f, 0.5f, 0.5f, 0.5f), 0));
        EXPECT_EQ (thread.processPass (1).entriesTaken, 1) << "mode " << c.mode;

        // Each slot has its own read position: the one entry is gone for the worker's slot and
        // still waiting in the other four.
        for (int slot = 0; slot < 5; ++slot)
            EXPECT_EQ (ring->getNumAvailable (slot), slot == c.slot ? 0 : 1) << "mode " << c.mode << ", slot " << slot;
        for (int history = 0; history < 2; ++history)
            EXPECT_EQ (results->waveform[(std::size_t) history].isUpdated(), history == c.history) << "mode " << c.mode;
    }
}

TEST (WaveformThreadMode, AWorkerStartedWithoutARingEndsAtOnce)
{
    auto results = std::make_unique<VisualizationResults>();
    WaveformProcessingThread thread (3, results.get());
    thread.start (48000.0);

    EXPECT_TRUE (testsupport::pumpUntil ([&] { return ! thread.isThreadRunning(); }));
    EXPECT_FALSE (results->waveform[0].isUpdated());
}
