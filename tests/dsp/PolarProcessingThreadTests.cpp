/*
 * Drives the polar worker by hand, one processPass at a time, so no test waits on a running
 * thread. Samples go into the feed ring, a pass takes up to one batch of them, and the figures it
 * publishes are read back from the shared results. The fixture builds a fresh ring, results and
 * worker for each test, so holds, RMS counts and sequence numbers start anew.
 */
#include "dsp/PolarProcessingThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using NEVOVisualization::PolarProcessingThread;

namespace
{
struct PolarFixture : ::testing::Test
{
    std::unique_ptr<PolarFeedRing> ring = std::make_unique<PolarFeedRing>();
    std::unique_ptr<VisualizationResults> results = std::make_unique<VisualizationResults>();
    PolarProcessingThread thread;
    // Bound to the object that results owns, so it has to be declared after results.
    const PolarResults& polar = results->polar;
    std::uint64_t sequence = 0;

    PolarFixture() { thread.prepareToRun (ring.get(), results.get(), 48000.0); }

    void push (int count, float left, float right)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE (ring->push (left, right, sequence++));
    }

    /** Runs passes back to back until one finds nothing; returns how many took entries. */
    int drain (std::int64_t now = 1)
    {
        auto passes = 0;
        while (thread.processPass (now) > 0)
            ++passes;
        return passes;
    }
};
} // namespace

TEST_F (PolarFixture, ThePeakHoldFallsBy0999PerSample)
{
    push (1, 1.0f, -0.5f);
    push (999, 0.0f, 0.0f);
    drain();

    // After 999 silent samples the hold of 1.0 is at 0.999^999, about 0.368. The tolerance is
    // relative, one part in ten thousand. The right side starts from 0.5 because the hold takes
    // the size of -0.5, not its sign.
    EXPECT_NEAR (polar.load (PolarResults::peakLeft), std::pow (0.999, 999), 1.0e-4 * std::pow (0.999, 999));
    EXPECT_NEAR (polar.load (PolarResults::peakRight), 0.5 * std::pow (0.999, 999), 1.0e-4 * std::pow (0.999, 999));

    // A louder sample takes over the hold at once.
    push (1, 0.9f, 0.0f);
    drain();
    EXPECT_FLOAT_EQ (polar.load (PolarResults::peakLeft), 0.9f);
}

TEST_F (PolarFixture, TakesAtMostOneBatchPerPassAndPublishesEach)
{
    push (600, 0.5f, 0.5f);
    EXPECT_EQ (thread.processPass (7), PolarProcessingThread::maxBatch);
    EXPECT_EQ (thread.processPass (8), PolarProcessingThread::maxBatch);
    EXPECT_EQ (thread.processPass (9), 600 - 2 * PolarProcessingThread::maxBatch);
    EXPECT_EQ (thread.processPass (10), 0);

    EXPECT_TRUE (polar.isUpdated());
    EXPECT_EQ (polar.getTimestamp(), 9) << "a pass that found nothing publishes nothing";
    EXPECT_EQ (ring->getNumWaiting(), 0);
}

TEST_F (PolarFixture, TakesTheRmsOverTheSamplesSinceTheLastUpdate)
{
    // 1023 samples leave the count just short; the next batch of 256 ends at 1279.
    push (1023, 0.5f, 0.25f);
    drain();
    EXPECT_EQ (polar.load (PolarResults::rmsLeft), 0.0f);

    push (256, 1.0f, 0.25f);
    drain();
    // The figure is made at the end of a batch, not at the 1024th sample, so all 256 loud samples
    // count: (255.75 + 256) / 1279 is about 0.4001, whose root is 0.6325.
    const auto expectedLeft = std::sqrt ((1023.0 * 0.25 + 256.0 * 1.0) / 1279.0);
    EXPECT_NEAR (polar.load (PolarResults::rmsLeft), expectedLeft, 1.0e-5);
    EXPECT_NEAR (polar.load (PolarResults::rmsRight), 0.25, 1.0e-5);
    EXPECT_NEAR (polar.load (PolarResults::rmsMid), (expectedLeft + 0.25) * 0.5, 1.0e-5);

    // The next figure starts from a count of zero.
    push (1024, 0.1f, 0.0f);
    drain();
    EXPECT_NEAR (polar.load (PolarResults::rmsLeft), 0.1, 1.0e-5);
    EXPECT_EQ (polar.load (PolarResults::rmsRight), 0.0f);
    EXPECT_EQ (polar.load (PolarResults::rmsMid), 0.0f) << "one silent side gives no mid RMS";
}

TEST_F (PolarFixture, FollowsTheLastAudibleSampleAndClearsOnSilence)
{
    push (10, 0.5f, 0.25f);
    push (1, 0.3f, -0.1f);
    drain();
    // (0.3 + -0.1) / 2 = 0.1, from the last sample alone; the ten before it would give 0.375.
    EXPECT_FLOAT_EQ (polar.load (PolarResults::mid), 0.1f);
    EXPECT_FLOAT_EQ (polar.load (PolarResults::lastLeft), 0.3f);
    EXPECT_FLOAT_EQ (polar.load (PolarResults::lastRight), -0.1f);

    // The two sides cancel, so mid would be 0 in any case; the last left and right values are what
    // show the clearing.
    push (1, 5.0e-5f, -5.0e-5f);
    drain();
    EXPECT_EQ (polar.load (PolarResults::mid), 0.0f);
    EXPECT_EQ (polar.load (PolarResults::lastLeft), 0.0f);
    EXPECT_EQ (polar.load (PolarResults::lastRight), 0.0f);
}

TEST_F (PolarFixture, DoesNothingWithoutRingOrResults)
{
    PolarProcessingThread unready;
    unready.prepareToRun (nullptr, results.get(), 48000.0);
    EXPECT_EQ (unready.processPass (1), 0);

    push (10, 0.5f, 0.5f);
    unready.prepareToRun (ring.get(), nullptr, 48000.0);
    EXPECT_EQ (unready.processPass (1), 0);
    EXPECT_EQ (ring->getNumWaiting(), 10);
    EXPECT_FALSE (polar.isUpdated());
}
