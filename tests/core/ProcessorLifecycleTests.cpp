/*
 * Takes whole processor instances through construction, prepare, processing, release and
 * destruction, and checks what the host and the rest of the program can see of them. The tests run
 * on the message thread, so work that other threads hand over to it is seen after a test pumps
 * messages. Several tests rely on this by checking a value before pumping and again afterwards.
 * State outside a single instance, such as the process's threads and the shared task dispatchers,
 * is measured first and compared relative to that.
 */
#include "PreparedProcessor.h"
#include "core/MeterStateResettable.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "core/AudioPipeline.h"
#include "services/TaskDispatcherServices.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
using testsupport::makeProcessor;
using testsupport::prepare;
} // namespace

TEST (ProcessorLifecycle, AnswersTheHostWithItsFixedIdentity)
{
    auto processor = makeProcessor();
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->getName(), "Orvalent Crossfeed 2");
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 0.02);
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_TRUE (processor->getProgramName (0).isEmpty());
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_TRUE (processor->hasEditor());
    // With no bypass parameter offered, a bypassing host is left with processBlockBypassed.
    EXPECT_EQ (processor->getBypassParameter(), nullptr);

    ASSERT_EQ (processor->getBusCount (true), 1);
    ASSERT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor->getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
}

TEST (ProcessorLifecycle, ConstructionSetsTheInitialStateProperties)
{
    struct Expected
    {
        const char* name;
        juce::var value;
        // Checked apart from the value because juce::var compares across types: an int 0 equals
        // false, so the value check alone would accept a property stored with the wrong type.
        bool (*hasType) (const juce::var&);
    };
    const auto isInt64 = [] (const juce::var& v) { return v.isInt64(); };
    const auto isString = [] (const juce::var& v) { return v.isString(); };
    const auto isBool = [] (const juce::var& v) { return v.isBool(); };
    const auto isInt = [] (const juce::var& v) { return v.isInt(); };
    const auto isDouble = [] (const juce::var& v) { return v.isDouble(); };

    const Expected expected[] = {
        { "profile_sync_last_attempt_ms", (juce::int64) 0, isInt64 },
        { "profile_sync_last_success_ms", (juce::int64) 0, isInt64 },
        { "profile_sync_last_error", juce::String(), isString },
        { "cloud_sync_mode", true, isBool },
        { "mood_macro_override", 1, isInt },
        { "graph_layout_defaults_revision", "2026-09-30-split-column-width-600-v1", isString },
        { "background_default_revision", "2026-10-default-background-v1", isString },
        { "theme_auto_mode", 0, isInt },
        { "aiAgentMode", 0, isInt },
        { "player_playlist_index", -1, isInt },
        { "player_position_seconds", 0.0, isDouble },
        { "player_selected_index", -1, isInt },
        { "player_panel_collapsed", true, isBool },
        { "player_expanded", false, isBool },
    };

    // The second round shows that the properties are set for each instance and not once per
    // process.
    for (int instance = 0; instance < 2; ++instance)
    {
        auto processor = makeProcessor();
        const auto& state = processor->getMainParameters().state;
        for (const auto& e : expected)
        {
            SCOPED_TRACE (juce::String (e.name) + " in instance " + juce::String (instance));
            // Asserted, since a missing property would read as a void var and make the two checks
            // below misleading.
            ASSERT_TRUE (state.hasProperty (e.name));
            EXPECT_TRUE (e.hasType (state.getProperty (e.name)));
            EXPECT_EQ (state.getProperty (e.name), e.value);
        }
    }
}

TEST (ProcessorLifecycle, PrepareSizesTheDelayLineForEveryConfiguration)
{
    struct Case
    {
        double rate;
        int block;
        int delayLength;
        int dryLength;
        double meterRate;
    };
    // The delay length is 15 ms of samples plus 65573 plus the block size: 48000 * 0.015 = 720,
    // and 44100 * 0.015 = 661.5 becomes 662. A zero, negative or NaN rate adds nothing for the 15
    // ms, while the meter falls back to 48000. A block size of 0 counts as 1, which gives 65573 +
    // 1 = 65574 and a dry buffer of 1.
    const Case cases[] = {
        { 48000.0, 512, 720 + 65573 + 512, 512, 48000.0 },
        { 44100.0, 1, 662 + 65573 + 1, 1, 44100.0 },
        { 44100.0, 512, 662 + 65573 + 512, 512, 44100.0 },
        { 96000.0, 64, 1440 + 65573 + 64, 64, 96000.0 },
        { 0.0, 0, 65574, 1, 48000.0 },
        { -44100.0, 16, 65573 + 16, 16, 48000.0 },
        { std::numeric_limits<double>::quiet_NaN(), 8, 65573 + 8, 8, 48000.0 },
    };

    // One processor serves all cases, so a length left over from an earlier prepare would show:
    // 67077 at 96 kHz is followed by 65574.
    auto processor = makeProcessor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("rate " + std::to_string (c.rate) + " block " + std::to_string (c.block));
        processor->prepareToPlay (c.rate, c.block);
        EXPECT_EQ (processor->getAudioPipeline().getDryDelayLength(), c.delayLength);
        EXPECT_EQ (processor->getAudioPipeline().getDryBufferLength(), c.dryLength);
        EXPECT_EQ (processor->getAudioPipeline().getMomentaryMeterSampleRate(), c.meterRate);
        processor->releaseResources();
    }
}

TEST (ProcessorLifecycle, PrepareOnTheMessageThreadReportsTheCrossfeedLatencyAtOnce)
{
    auto processor = makeProcessor();
    prepare (*processor, 48000.0, 512);
    // Read without pumping messages, so the latency has to be set inside the prepare call itself.
    EXPECT_EQ (processor->getLatencySamples(), 36);
}

TEST (ProcessorLifecycle, PrepareOnAnotherThreadReportsTheLatencyThroughTheMessageThread)
{
    auto processor = makeProcessor();
    processor->setRateAndBufferSizeDetails (96000.0, 256);
    std::thread audioThread ([&] { processor->prepareToPlay (96000.0, 256); });
    // Joining first guarantees that prepareToPlay has returned, so the 0 below means a pending
    // update and not an unfinished prepare.
    audioThread.join();

    // The update waits for the message thread, which is this thread and has not pumped yet. It
    // arrives during pumpUntil.
    EXPECT_EQ (processor->getLatencySamples(), 0);
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return processor->getLatencySamples() == 14; }));
}

TEST (ProcessorLifecycle, CrossfeedSwitchesChangeTheReportedLatency)
{
    auto processor = makeProcessor();
    prepare (*processor, 44100.0, 512);
    ASSERT_EQ (processor->getLatencySamples(), 36);

    auto& crossfeed = processor->getCrossfeedParameters();
    // Each switch must take effect without pumping. Bypass leaves a latency of 1 sample; switching
    // the crossfeed off gives 0 although bypass is still on, so the off switch outranks it.
    crossfeed.getParameter ("cf_bypass")->setValueNotifyingHost (1.0f);
    EXPECT_EQ (processor->getLatencySamples(), 1);
    crossfeed.getParameter ("cf_enabled")->setValueNotifyingHost (0.0f);
    EXPECT_EQ (processor->getLatencySamples(), 0);
}

TEST (ProcessorLifecycle, PrepareAndReleaseInAnyOrderAndDestroyCleanly)
{
    // A first instance starts what lives for the whole process (the framework's timer thread).
    // A new thread shows under the program's name until it has named itself: wait for that name.
    makeProcessor().reset();
    // The result is not checked, as this merely lets the thread list settle before the baseline is
    // taken.
    testsupport::pumpUntil ([] { return testsupport::listProcessThreads().contains ("JUCE Timer"); }, 2000);
    const auto threadsBefore = testsupport::listProcessThreads();

    auto processor = makeProcessor();
    // Releasing before any prepare, preparing twice in a row and releasing twice in a row are all
    // orders the processor has to accept.
    processor->releaseResources();
    prepare (*processor, 44100.0, 512);
    prepare (*processor, 96000.0, 64);
    processor->releaseResources();
    processor->releaseResources();
    prepare (*processor, 48000.0, 512);

    // The last prepare decides the latency: the default crossfeed at 48 kHz.
    EXPECT_EQ (processor->getLatencySamples(), 36);
    // The processor's own figure must agree with the one JUCE hands to the host.
    EXPECT_EQ (processor->getReportedLatency(), 36);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The phase differs by one radian between the channels, so they do not carry the same signal.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (channel, i, 0.5f * (float) std::sin (0.05 * i + channel));
    processor->processBlock (buffer, midi);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << "channel " << channel << ", sample " << i;

    // A joined thread's system thread may show in /proc for a moment while it exits.
    processor.reset();
    // Polls until the list matches or the limit runs out. The verdict comes from the comparison
    // below, which prints the thread names if they differ.
    testsupport::pumpUntil ([&] { return testsupport::listProcessThreads() == threadsBefore; }, 2000);
    EXPECT_EQ (testsupport::listProcessThreads().joinIntoString (", "), threadsBefore.joinIntoString (", "))
        << "threads left behind by the processor";
}

TEST (ProcessorLifecycle, InstancesShareTheTaskDispatchers)
{
    auto& services = TaskDispatcherServices::getInstance();
    // Other users may already exist in this process, so the counts are compared relative to this
    // one.
    const auto usersBefore = services.getUseCount();

    auto first = makeProcessor();
    auto* auth = services.getAuthDispatcher();
    auto second = makeProcessor();
    EXPECT_EQ (services.getUseCount(), usersBefore + 2);
    // The second instance must join the running dispatcher rather than replace it, hence the same
    // pointer.
    EXPECT_EQ (services.getAuthDispatcher(), auth);

    first.reset();
    EXPECT_FALSE (services.isShutDown());
    EXPECT_EQ (services.getAuthDispatcher(), auth);

    second.reset();
    // The last user to leave shuts the services down, which can be expected here when nobody held
    // them before the test.
    if (usersBefore == 0)
    {
        EXPECT_TRUE (services.isShutDown());
    }
}

TEST (ProcessorLifecycle, ResetParameterToDefaultIgnoresUnknownIdentifiers)
{
    auto processor = makeProcessor();
    auto* drive = processor->getMainParameters().getParameter ("drive");
    // Moves the parameter first, so that the reset has something to undo.
    drive->setValueNotifyingHost (0.75f);
    processor->resetParameterToDefault ("drive");
    EXPECT_FLOAT_EQ (drive->getValue(), drive->getDefaultValue());
    // Has no expectation of its own: the test passes if the call returns normally.
    processor->resetParameterToDefault ("no_such_parameter");

    juce::StringArray ids { "input" };
    // Covers both kinds of duplicate: "input" is already in the list, and "output" occurs twice
    // among the additions.
    NEVOLimiterAudioProcessor::appendUniqueParameterIds (ids, { "input", "output", "output" });
    EXPECT_EQ (ids, juce::StringArray ({ "input", "output" }));
}

namespace
{
// The counter is a plain int, so it relies on resets arriving on the message thread, where the
// test reads it.
struct CountingMeterView : juce::Component, MeterStateResettable
{
    void resetMeterState() override { ++resets; }
    int resets = 0;
};
} // namespace

TEST (ProcessorLifecycle, MeterViewsRegisteredWithItAreClearedFromAnyThreadUntilTheyGo)
{
    auto processor = makeProcessor();
    // Held by pointer so that it can be destroyed while still registered, which the last part of
    // the test needs.
    auto container = std::make_unique<CountingMeterView>();
    CountingMeterView row;
    processor->setRegisteredMeterContainer (container.get());
    processor->setRegisteredMeterRow (&row);

    // The request comes from another thread, yet the views are reset once this thread pumps
    // messages.
    std::thread ([&] { processor->resetUIMeteringState(); }).join();
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return container->resets == 1 && row.resets == 1; }));

    // Requests made before the message thread gets to them fold into one; a view that went or unregistered in
    // the meantime is not reached.
    std::thread (
        [&]
        {
            for (int i = 0; i < 100; ++i)
                processor->resetUIMeteringState();
        })
        .join();
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return row.resets == 2; }));
    // Pumps on after the count has reached 2, so that a surplus reset from the hundred requests
    // would still be caught.
    testsupport::pumpMessages (50);
    EXPECT_EQ (container->resets, 2);
    EXPECT_EQ (row.resets, 2);

    // A request from the message thread is deferred too: the row is still registered here, yet its
    // count stays at 2. By the time messages are pumped the container is destroyed and the row
    // unregistered, so the pending request must look the views up on delivery and find neither.
    processor->resetUIMeteringState();
    container.reset();
    processor->setRegisteredMeterRow (nullptr);
    processor->resetUIMeteringState();
    testsupport::pumpMessages (50);
    EXPECT_EQ (row.resets, 2);
}
