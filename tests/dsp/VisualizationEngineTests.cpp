/*
 * Exercises the engine that owns the polar, metering and waveform workers and the results they
 * publish. Polar samples are pushed through the engine into its own feed, while metering and
 * waveform frames arrive through rings that the tests own and hand over. Apart from the last test,
 * the workers are driven by the caller, so each pass runs on the test's own thread and its effect
 * can be checked at once. The first prepare creates the metering and waveform workers, a later one
 * changes only the rate, and release stops the engine until it is prepared again.
 */
#include "dsp/VisualizationEngine.h"
#include "HubTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using hubtest::frame;

namespace
{
struct EngineFixture : ::testing::Test
{
    std::unique_ptr<MeteringRing> meteringRing = hubtest::makeMeteringRing();
    std::unique_ptr<WaveformRing> waveformRing = hubtest::makeWaveformRing();
    // Declared after the rings because makeEngine reads them while the members are being set up.
    // Members are destroyed in reverse order, so the engine also goes before the rings it points
    // at.
    std::unique_ptr<VisualizationEngine> engine = makeEngine (VisualizationEngine::Workers::drivenByCaller);

    std::unique_ptr<VisualizationEngine> makeEngine (VisualizationEngine::Workers workers)
    {
        auto e = std::make_unique<VisualizationEngine> (workers);
        e->setMeteringRing (meteringRing.get());
        e->setWaveformRing (waveformRing.get());
        return e;
    }

    // A refusal by an unprepared engine leaves no trace. One caused by a full feed uses up a
    // sequence number and counts as a drop.
    void expectPushRefusedWithoutCounting (const char* when)
    {
        const auto sequence = engine->getPolarSequence();
        const auto dropped = engine->getDroppedPolarSamples();
        EXPECT_FALSE (engine->pushPolarSample (0.5f, 0.5f)) << when;
        EXPECT_EQ (engine->getPolarSequence(), sequence) << when;
        EXPECT_EQ (engine->getDroppedPolarSamples(), dropped) << when;
        EXPECT_EQ (engine->getPolarFeed().getNumWaiting(), 0) << when;
    }
};
} // namespace

TEST_F (EngineFixture, StartsEnabledUnpreparedWithDefaultResults)
{
    EXPECT_TRUE (engine->isEnabled());
    EXPECT_FALSE (engine->isPrepared());
    EXPECT_EQ (engine->getSampleRate(), 48000.0);
    ASSERT_NE (engine->getResults(), nullptr);
    // The metering and waveform workers do not exist until the first prepare, so callers have to
    // expect null until then.
    EXPECT_EQ (engine->getMeteringThread (0), nullptr);
    EXPECT_EQ (engine->getWaveformThread (1), nullptr);

    for (const auto& record : engine->getResults()->metering)
    {
        const auto values = record.loadAll();
        // The first eight values of a record start at -100, the others at 0.
        for (int i = 0; i < MeteringResults::numValues; ++i)
            EXPECT_EQ (values[(std::size_t) i], i < 8 ? -100.0f : 0.0f) << "value " << i;
        EXPECT_FALSE (record.isUpdated());
    }
}

TEST_F (EngineFixture, RefusesPushesBeforeTheFirstPrepareAndAfterRelease)
{
    expectPushRefusedWithoutCounting ("before prepare");

    ASSERT_TRUE (engine->prepare (48000.0));
    EXPECT_TRUE (engine->pushPolarSample (0.5f, 0.5f));
    EXPECT_EQ (engine->getPolarSequence(), 1);

    engine->release();
    EXPECT_FALSE (engine->isEnabled());
    EXPECT_FALSE (engine->isPrepared());
    expectPushRefusedWithoutCounting ("after release");
}

TEST_F (EngineFixture, AFullFeedRefusesThePushCountsItAndUsesUpItsNumber)
{
    ASSERT_TRUE (engine->prepare (48000.0));
    // The feed holds one entry less than its capacity, so these pushes fill it exactly.
    for (int i = 0; i < PolarFeedRing::capacity - 1; ++i)
        ASSERT_TRUE (engine->pushPolarSample (0.1f, 0.1f)) << "push " << i;

    EXPECT_FALSE (engine->pushPolarSample (0.1f, 0.1f));
    EXPECT_EQ (engine->getDroppedPolarSamples(), 1);
    // The refused push took a number too: capacity - 1 accepted and 1 dropped make capacity. A
    // reader can therefore see a gap in the numbers where a sample was lost.
    EXPECT_EQ (engine->getPolarSequence(), PolarFeedRing::capacity);

    // Once the polar thread has taken entries, pushes go through again.
    EXPECT_GT (engine->getPolarThread().processPass (1), 0);
    EXPECT_TRUE (engine->pushPolarSample (0.1f, 0.1f));
    EXPECT_EQ (engine->getDroppedPolarSamples(), 1);
}

TEST_F (EngineFixture, ABlockPushFillsTheFeedAndCountsWhatDidNotFit)
{
    ASSERT_TRUE (engine->prepare (48000.0));
    std::vector<float> left (PolarFeedRing::capacity), right (PolarFeedRing::capacity);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = (float) i;
        right[i] = -(float) i;
    }

    EXPECT_EQ (engine->pushPolarSamples (left.data(), right.data(), 8000), 8000);
    // With 8000 entries waiting in a feed of 8192 there is room for 191 more. The part that fits
    // is taken and the last sample is dropped, instead of the whole block being refused.
    EXPECT_EQ (engine->pushPolarSamples (left.data() + 8000, right.data() + 8000, 192), 191);
    EXPECT_EQ (engine->getDroppedPolarSamples(), 1);
    EXPECT_EQ (engine->getPolarSequence(), PolarFeedRing::capacity);
    EXPECT_EQ (engine->pushPolarSamples (left.data(), right.data(), 0), 0);

    EXPECT_EQ (engine->getPolarFeed().getNumWaiting(), PolarFeedRing::capacity - 1);

    engine->release();
    EXPECT_EQ (engine->pushPolarSamples (left.data(), right.data(), 10), 0) << "not prepared";
    // The count is still 1 here, so release does not reset it; the next prepare does.
    EXPECT_EQ (engine->getDroppedPolarSamples(), 1) << "refusals while unprepared are not counted";
}

TEST_F (EngineFixture, ThePolarFeedKeepsFlowingPastItsWrap)
{
    ASSERT_TRUE (engine->prepare (48000.0));

    // Five times round the feed, a block at a time, with the polar thread draining between blocks.
    for (int block = 0; block < 5 * PolarFeedRing::capacity / 512; ++block)
    {
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (engine->pushPolarSample (0.25f, -0.25f)) << "block " << block << ", frame " << i;
        // Emptying the feed after every block keeps at most 512 entries waiting, so no push can
        // fail for lack of room, however often the indices wrap.
        while (engine->getPolarThread().processPass (1) > 0)
        {
        }
    }

    EXPECT_EQ (engine->getDroppedPolarSamples(), 0);
    // Every left sample is 0.25, so the RMS stays at 0.25 only if no foreign value slips in at the
    // wrap.
    EXPECT_FLOAT_EQ (engine->getResults()->polar.load (PolarResults::rmsLeft), 0.25f);
}

TEST_F (EngineFixture, SizesTheMeteringWindowsForTheLatestRate)
{
    struct Case
    {
        std::vector<double> rates;
        int frames;
    };
    // The window spans 0.3 seconds: 44100 x 0.3 = 13230 frames and 96000 x 0.3 = 28800. The cases
    // with two rates go up and down, to show that the last one counts and not the largest.
    for (const auto& c : { Case { { 44100.0 }, 13230 }, Case { { 48000.0 }, 14400 }, Case { { 96000.0 }, 28800 },
                           Case { { 44100.0, 96000.0 }, 28800 }, Case { { 96000.0, 44100.0 }, 13230 } })
    {
        // Each case needs a new engine, or its first prepare would be a later one of the case
        // before.
        engine = makeEngine (VisualizationEngine::Workers::drivenByCaller);
        for (const auto rate : c.rates)
            ASSERT_TRUE (engine->prepare (rate));

        for (int index = 0; index < 2; ++index)
        {
            auto* thread = engine->getMeteringThread (index);
            ASSERT_NE (thread, nullptr);
            // The window is sized inside a pass and not by prepare, so one pass has to run first,
            // even with nothing in the ring.
            thread->processPass (1);
            EXPECT_EQ (thread->getWindowLength(), c.frames)
                << "after " << c.rates.size() << " prepares, last " << c.rates.back();
        }
        EXPECT_EQ (engine->getSampleRate(), c.rates.back());
    }
}

TEST_F (EngineFixture, ALaterPrepareChangesOnlyTheRate)
{
    ASSERT_TRUE (engine->prepare (44100.0));
    for (int i = 0; i < 10; ++i)
        engine->pushPolarSample (0.5f, 0.5f);
    meteringRing->push (frame (0.5f, 0.5f, 0.5f, 0.5f));
    engine->getMeteringThread (0)->processPass (1);
    // Metering worker 0 publishes into record 1, and worker 1 into record 2.
    ASSERT_TRUE (engine->getResults()->metering[1].isUpdated());

    ASSERT_TRUE (engine->prepare (96000.0));
    EXPECT_EQ (engine->getMeteringThread (0)->getSampleRate(), 96000.0);
    EXPECT_EQ (engine->getMeteringThread (1)->getSampleRate(), 96000.0);
    EXPECT_EQ (engine->getMeteringThread (0)->getWindowLength(), 13230) << "resized by the thread's next pass";
    // Samples queued before the rate change keep their places and numbers, so a second prepare
    // loses nothing that was already pushed.
    EXPECT_EQ (engine->getPolarSequence(), 10);
    EXPECT_EQ (engine->getPolarFeed().getNumWaiting(), 10);
    EXPECT_TRUE (engine->getResults()->metering[1].isUpdated());
    EXPECT_TRUE (engine->isEnabled());
}

TEST_F (EngineFixture, PrepareAndReleaseClearThePublishedFlagsAndTheFeed)
{
    ASSERT_TRUE (engine->prepare (48000.0));
    meteringRing->push (frame (0.5f, 0.5f, 0.5f, 0.5f));
    waveformRing->push (hubtest::toWaveform (frame (0.5f, 0.5f, 0.5f, 0.5f), 0));
    engine->pushPolarSample (0.5f, 0.5f);
    engine->pushPolarSample (0.5f, 0.5f);

    for (int i = 0; i < 2; ++i)
    {
        engine->getMeteringThread (i)->processPass (1);
        engine->getWaveformThread (i)->processPass (1);
    }
    engine->getPolarThread().processPass (1);
    // The pass above emptied the feed. This push leaves one entry waiting, so that release has
    // something to clear.
    engine->pushPolarSample (0.5f, 0.5f);

    const auto* results = engine->getResults();
    ASSERT_TRUE (results->polar.isUpdated() && results->metering[1].isUpdated() && results->metering[2].isUpdated() &&
                 results->waveform[0].isUpdated() && results->waveform[1].isUpdated());

    engine->release();
    // Reads through the pointer fetched before release, so the results object has to stay in place
    // through release and the next prepare.
    const auto noneUpdated = [results]
    {
        return ! results->polar.isUpdated() && ! results->metering[1].isUpdated() &&
               ! results->metering[2].isUpdated() && ! results->waveform[0].isUpdated() &&
               ! results->waveform[1].isUpdated();
    };
    EXPECT_TRUE (noneUpdated());
    EXPECT_EQ (engine->getPolarFeed().getWriteIndex(), 0u);

    ASSERT_TRUE (engine->prepare (48000.0));
    EXPECT_TRUE (noneUpdated());
    // Three samples were pushed before release, so a 0 here shows that preparing again restarts
    // the numbering.
    EXPECT_EQ (engine->getPolarSequence(), 0);
    EXPECT_EQ (engine->getDroppedPolarSamples(), 0);
}

TEST_F (EngineFixture, OnePassOfEachThreadTakesWhat16msAt192kHzLeave)
{
    ASSERT_TRUE (engine->prepare (192000.0));
    constexpr int framesIn16ms = 3072; // 192000 x 0.016
    const auto frames = hubtest::randomFrames (framesIn16ms, 9);

    hubtest::push (*meteringRing, frames);
    hubtest::push (*waveformRing, frames);
    // 3072 samples fit in the polar feed at once, so none is dropped even though no pass runs in
    // between.
    for (const auto& f : frames)
        ASSERT_TRUE (engine->pushPolarSample (f.outputLeft, f.outputRight));

    for (int i = 0; i < 2; ++i)
    {
        auto* metering = engine->getMeteringThread (i);
        auto* waveform = engine->getWaveformThread (i);
        // Unlike the polar worker, these two kinds take everything that waits in a single pass.
        EXPECT_EQ (metering->processPass (1).entriesTaken, framesIn16ms) << "metering thread " << i;
        EXPECT_EQ (waveform->processPass (1).entriesTaken, framesIn16ms) << "waveform thread " << i;
        // Each worker reads through its own slot, so both get all 3072 frames from the same ring
        // and neither takes them from the other.
        EXPECT_EQ (meteringRing->getNumAvailable (VisualizationEngine::meteringSlots[i]), 0);
        EXPECT_EQ (waveformRing->getNumAvailable (VisualizationEngine::waveformSlots[i]), 0);
    }

    // The polar thread runs its passes back to back until one finds nothing; only then it waits.
    auto passes = 0, taken = 0;
    // The loop ends at the first pass that returns 0, which is not counted. Batches of 256 make
    // 3072 / 256 = 12 passes.
    while (const auto n = engine->getPolarThread().processPass (1))
    {
        taken += n;
        ++passes;
    }
    EXPECT_EQ (taken, framesIn16ms);
    EXPECT_EQ (passes, framesIn16ms / NEVOVisualization::PolarProcessingThread::maxBatch);
    EXPECT_EQ (engine->getDroppedPolarSamples(), 0);
}

TEST_F (EngineFixture, TheRingSettersReachTheThreads)
{
    ASSERT_TRUE (engine->prepare (48000.0));
    auto otherMetering = hubtest::makeMeteringRing();
    auto otherWaveform = hubtest::makeWaveformRing();

    // The workers already exist at this point, so the setters have to pass the new ring on to them
    // as well as keep it for later.
    engine->setMeteringRing (otherMetering.get());
    engine->setWaveformRing (otherWaveform.get());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (engine->getMeteringThread (i)->getRing(), otherMetering.get());
        EXPECT_EQ (engine->getWaveformThread (i)->getRing(), otherWaveform.get());
    }
}

TEST_F (EngineFixture, TheFirstPrepareStartsFiveNamedThreadsAndReleaseStopsThem)
{
    engine = makeEngine (VisualizationEngine::Workers::threaded);
    ASSERT_TRUE (engine->prepare (48000.0));

    // Collected after prepare, when the metering and waveform pointers are no longer null, and in
    // the same order as the names below.
    std::vector<juce::Thread*> threads { &engine->getPolarThread() };
    for (int i = 0; i < 2; ++i)
        threads.push_back (engine->getMeteringThread (i));
    for (int i = 0; i < 2; ++i)
        threads.push_back (engine->getWaveformThread (i));

    const std::vector<juce::String> names { "PolarProcessing", "MeteringProcessing", "MeteringProcessing",
                                            "WaveformProcessing", "WaveformProcessing" };
    for (std::size_t i = 0; i < threads.size(); ++i)
    {
        ASSERT_NE (threads[i], nullptr);
        EXPECT_EQ (threads[i]->getThreadName(), names[i]);
        EXPECT_TRUE (threads[i]->isThreadRunning()) << names[i];
    }

    engine->release();
    // The same pointers are used after release and after the next prepare, so the thread objects
    // have to be kept and restarted, not replaced.
    for (std::size_t i = 0; i < threads.size(); ++i)
        EXPECT_FALSE (threads[i]->isThreadRunning()) << names[i];

    engine->release(); // nothing to do a second time
    ASSERT_TRUE (engine->prepare (44100.0));
    for (std::size_t i = 0; i < threads.size(); ++i)
        EXPECT_TRUE (threads[i]->isThreadRunning()) << "restarted: " << names[i];
}
