/*
 * Checks when AudioFlowWatch regards audio as flowing, and what happens once it stops. The first
 * two tests drive a watch by hand with a fake clock and a written time for the last block, calling
 * check() as the program would. The last one uses a prepared processor, where a release has to
 * clear the registered meter view and the hub's published metering record until new audio arrives.
 */
#include "AwaitCondition.h"
#include "PreparedProcessor.h"
#include "TestSupport.h"
#include "core/AnalysisTaps.h"
#include "core/AudioFlowWatch.h"
#include "core/MeterStateResettable.h"
#include "core/ProcessingFigures.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (AudioFlowWatch, AudioFlowsUntilTheProcessorIsReleasedOrAWatchedStallOutlastsTheStallTime)
{
    struct Case
    {
        const char* name;
        bool stallsWatched, released;
        // Both are unsigned 32-bit milliseconds, so the elapsed time has to survive a wrap.
        // 0xffffff00 lies 256 ms before the wrap and 0x2c is 44, which makes 300 ms; 0x158 is 344,
        // which makes 600 ms.
        juce::uint32 lastBlockMs, nowMs;
        bool flowing;
    };
    const Case cases[] {
        { "a block just now", true, false, 10000, 10000, true },
        { "500 ms without a block, stalls watched", true, false, 10000, 10500, true },
        { "501 ms without a block, stalls watched", true, false, 10000, 10501, false },
        { "10 s without a block, stalls not watched (a plug-in)", false, false, 10000, 20000, true },
        { "released", false, true, 10000, 10000, false },
        { "released, stalls watched", true, true, 10000, 10000, false },
        { "the clock wrapped 300 ms after the last block", true, false, 0xffffff00u, 0x2cu, true },
        { "the clock wrapped 600 ms after the last block", true, false, 0xffffff00u, 0x158u, false },
        { "no block yet, stalls watched", true, false, 0, 10000, false },
    };

    for (const auto& c : cases)
    {
        ProcessingFigures figures;
        figures.lastCallbackMs = (juce::int64) c.lastBlockMs;
        AudioFlowWatch watch (figures);
        watch.setWatchesStalls (c.stallsWatched);
        watch.setReleased (c.released);
        watch.nowMs = [&c] { return c.nowMs; };
        int stops = 0;
        watch.onStopped = [&stops] { ++stops; };

        EXPECT_EQ (watch.check(), c.flowing) << c.name;
        EXPECT_EQ (stops, c.flowing ? 0 : 1) << c.name;
        // The second check must give the same answer without calling onStopped again.
        EXPECT_EQ (watch.check(), c.flowing) << c.name;
        EXPECT_EQ (stops, c.flowing ? 0 : 1) << c.name << ": once per stop";
    }
}

TEST (AudioFlowWatch, EachStopIsReportedOnceAndTheNextBlockEndsIt)
{
    ProcessingFigures figures;
    AudioFlowWatch watch (figures);
    watch.setWatchesStalls (true);
    juce::uint32 now = 50000;
    watch.nowMs = [&now] { return now; };
    int stops = 0;
    watch.onStopped = [&stops] { ++stops; };

    figures.lastCallbackMs = (juce::int64) now;
    EXPECT_TRUE (watch.check());

    // 600 ms is past the 500 ms that still count as flowing.
    now += 600;
    EXPECT_FALSE (watch.check());
    EXPECT_FALSE (watch.check());
    EXPECT_EQ (stops, 1);

    figures.lastCallbackMs = (juce::int64) now; // a block arrives
    EXPECT_TRUE (watch.check());
    // The last block is 0 ms old here, so the stop comes from the release alone. It is a new stop
    // after a flowing check and is reported again.
    watch.setReleased (true);
    EXPECT_FALSE (watch.check());
    EXPECT_EQ (stops, 2);
    // The clock has not moved, so the last block is still recent and lifting the release is
    // enough.
    watch.setReleased (false);
    EXPECT_TRUE (watch.check());
}

namespace flowwatchtest
{
struct CountingMeterView : juce::Component, MeterStateResettable
{
    void resetMeterState() override { ++resets; }
    int resets = 0;
};

/** A steady tone of the amplitude, one block. */
void processTone (NEVOLimiterAudioProcessor& processor, float amplitude, int samples = 512)
{
    // The sign flips with each sample, so the peak equals the amplitude in a block of any length
    // above zero.
    juce::AudioBuffer<float> block (2, samples);
    for (int i = 0; i < samples; ++i)
        for (int channel = 0; channel < 2; ++channel)
            block.setSample (channel, i, (i & 1) != 0 ? amplitude : -amplitude);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
}
} // namespace flowwatchtest

// The processor's own watch: a host's release stops the flow, asks the registered meter views to clear and
// has the hub's meters start afresh; the next prepare lets it flow again.
TEST (AudioFlowWatch, AReleaseClearsTheMeterViewsAndWhatTheHubsMetersPublished)
{
    auto processor = testsupport::makePreparedProcessor (48000.0, 512);
    auto& watch = processor->getAudioFlowWatch();
    EXPECT_FALSE (watch.watchesStalls()) << "a plug-in follows its host's release alone";
    flowwatchtest::CountingMeterView row;
    processor->setRegisteredMeterRow (&row);

    auto* hub = processor->getAnalysisTaps().getVisualizationEngine();
    ASSERT_NE (hub, nullptr);
    auto meters = hub->registerConsumer (VisualizationEngine::meteringResults);
    const auto& record = hub->getResults()->metering[1];
    // Results are published some time after the blocks, so tone is fed until they show up. An
    // amplitude of 0.5 is 20 * log10 (0.5) = -6.0206 dB, which makes the sum below almost zero.
    ASSERT_TRUE (testsupport::awaitCondition (
        [&]
        {
            flowwatchtest::processTone (*processor, 0.5f);
            return record.isUpdated() && std::abs (record.load (MeteringResults::inputPeakLeft) + 6.0206f) < 0.01f;
        }));
    EXPECT_TRUE (watch.check());

    processor->releaseResources();
    // This first reset arrives through the message queue, so messages have to be pumped before it
    // can be seen.
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return row.resets == 1; })) << "the release's own request";
    // This check discovers the stop: it clears the hub's record at once and leads to the second
    // reset of the view.
    EXPECT_FALSE (watch.check());
    EXPECT_FALSE (record.isUpdated());
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return row.resets == 2; })) << "the stop's";
    EXPECT_FALSE (watch.check());
    // Leaves time for a late reset or a late publication to appear before both are ruled out.
    testsupport::pumpMessages (30);
    EXPECT_EQ (row.resets, 2);
    EXPECT_FALSE (record.isUpdated()) << "nothing measured before the release comes back";

    testsupport::prepare (*processor, 48000.0, 512);
    EXPECT_TRUE (watch.check());
    ASSERT_TRUE (testsupport::awaitCondition (
        [&]
        {
            flowwatchtest::processTone (*processor, 0.25f);
            return record.isUpdated();
        }));
    // The new tone lies at about -12.04 dB. A peak held over from the earlier tone would show
    // about -6.02 and fail.
    EXPECT_NEAR (record.load (MeteringResults::inputPeakLeft), 20.0f * std::log10 (0.25f), 0.01f)
        << "the first publication shows the new audio alone";
    // The row is destroyed before the processor, so the processor must not keep its pointer.
    processor->setRegisteredMeterRow (nullptr);
}
