/*
 * Opens, hides and closes the analysis windows through the processor, and checks that each window
 * slot, its button parameter and the host notifications stay in step. The fixture gives the window
 * manager a factory that builds FakeWindow components, so no desktop window is needed, and the
 * fakes keep the hooks so that tests can fire them as a real window would. Table tests call SetUp
 * and TearDown by hand to give each row a fresh processor, while the others pick a single row by
 * its position.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace coretest;

namespace
{
/** Stands in for a desktop window: a plain component that keeps the processor's hooks. */
struct FakeWindow : juce::Component
{
    FakeWindow (AnalysisWindowKind k, AnalysisWindowHooks h, int& destroyedCount)
        : kind (k), hooks (std::move (h)), destroyed (destroyedCount)
    {
    }
    // Counts through a reference to the fixture's counter, so a test can tell a window that was
    // deleted from one that was merely hidden.
    ~FakeWindow() override { ++destroyed; }

    AnalysisWindowKind kind;
    AnalysisWindowHooks hooks;
    int& destroyed;
};

using OpenOperation = juce::Component* (NEVOLimiterAudioProcessor::*) ();
using CloseOperation = void (NEVOLimiterAudioProcessor::*)();

// The operations are member pointers, so one loop can run the same steps on each window. Tests
// also pick rows by position, 0 for the vectorscope, 4 for the spectrogram and 6 for metering, and
// the last test expects 8 rows; a change to the table has to keep these in step.
struct WindowCase
{
    AnalysisWindowKind kind;
    OpenOperation open;
    CloseOperation close;
    const char* buttonParameter;
};

// Each window with its operations and the button parameter that mirrors it.
const WindowCase windowCases[] = {
    { AnalysisWindowKind::vectorscope, &NEVOLimiterAudioProcessor::openVectorscopeWindow,
      &NEVOLimiterAudioProcessor::closeVectorscopeWindow, "lissajousButton" },
    { AnalysisWindowKind::polarSample, &NEVOLimiterAudioProcessor::openPolarSampleWindow,
      &NEVOLimiterAudioProcessor::closePolarSampleWindow, "polarSampleButton" },
    { AnalysisWindowKind::polarLevel, &NEVOLimiterAudioProcessor::openPolarLevelWindow,
      &NEVOLimiterAudioProcessor::closePolarLevelWindow, "polarLevelButton" },
    { AnalysisWindowKind::fft, &NEVOLimiterAudioProcessor::openFFTWindow, &NEVOLimiterAudioProcessor::closeFFTWindow,
      "spectrumButton" },
    { AnalysisWindowKind::spectrogram, &NEVOLimiterAudioProcessor::openSpectrogramWindow,
      &NEVOLimiterAudioProcessor::closeSpectrogramWindow, "spectrogramButton" },
    { AnalysisWindowKind::waveform, &NEVOLimiterAudioProcessor::openWaveformWindow,
      &NEVOLimiterAudioProcessor::closeWaveformWindow, "waveformGraphButton" },
    { AnalysisWindowKind::metering, &NEVOLimiterAudioProcessor::openMeteringWindow,
      &NEVOLimiterAudioProcessor::closeMeteringWindow, "meteringWindowButton" },
    { AnalysisWindowKind::loudness, &NEVOLimiterAudioProcessor::openLoudnessMeterWindow,
      &NEVOLimiterAudioProcessor::closeLoudnessMeterWindow, "loudnessWindowButton" },
};

class AnalysisWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.reset(); // a table case's previous processor closes its windows first
        // Cleared only after the old processor is gone, because its closing windows still raise
        // the destroyed count.
        created = destroyed = 0;
        host.changesByIndex.clear();
        processor = makeProcessor();
        // The factory has to be in place before a test opens its first window. It also checks that
        // the manager hands over this processor and its main parameters rather than some other
        // instance.
        processor->getAnalysisWindows().setFactory (
            [this] (AnalysisWindowKind kind, NEVOLimiterAudioProcessor& p, juce::AudioProcessorValueTreeState& state,
                    AnalysisWindowHooks hooks)
            {
                EXPECT_EQ (&p, processor.get());
                EXPECT_EQ (&state, &processor->getMainParameters());
                ++created;
                return std::make_unique<FakeWindow> (kind, std::move (hooks), destroyed);
            });
        processor->addListener (&host);
    }

    void TearDown() override
    {
        // The host is declared after the processor and so is destroyed before it; its listener has
        // to come off first. The pointer is null after the test that destroys the processor
        // itself.
        if (processor != nullptr)
            processor->removeListener (&host);
    }

    juce::RangedAudioParameter& button (const WindowCase& c) { return mainParameter (*processor, c.buttonParameter); }
    FakeWindow* windowIn (AnalysisWindowKind kind)
    {
        // Gives null both for an empty slot and for a component that is not a FakeWindow.
        return dynamic_cast<FakeWindow*> (processor->getAnalysisWindows().getWindow (kind));
    }

    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    HostNotificationCounter host;
    int created = 0, destroyed = 0;
};
} // namespace

TEST_F (AnalysisWindowTest, OpeningTwiceKeepsOneWindowAndTellsTheHostOnce)
{
    for (const auto& c : windowCases)
    {
        SetUp();
        EXPECT_EQ (getAnalysisWindowButtonParameterId (c.kind), c.buttonParameter);

        auto* first = (processor.get()->*c.open)();
        auto* second = (processor.get()->*c.open)();

        ASSERT_NE (first, nullptr) << c.buttonParameter;
        // The second open has to return the window already in the slot; the created count confirms
        // that the factory ran just once.
        EXPECT_EQ (first, second) << c.buttonParameter;
        EXPECT_EQ (created, 1) << c.buttonParameter;
        EXPECT_EQ (windowIn (c.kind), first) << c.buttonParameter;
        EXPECT_EQ (windowIn (c.kind)->kind, c.kind) << c.buttonParameter;
        EXPECT_TRUE (first->isVisible()) << c.buttonParameter;
        EXPECT_EQ (button (c).getValue(), 1.0f) << c.buttonParameter;
        // The first open moves the button from 0 to 1, and the second finds it at 1 and sends
        // nothing.
        EXPECT_EQ (host.changesOf (button (c)), 1) << c.buttonParameter;
        TearDown();
    }
}

TEST_F (AnalysisWindowTest, CloseRequestEmptiesTheSlotAndTurnsTheButtonOff)
{
    for (const auto& c : windowCases)
    {
        SetUp();
        (processor.get()->*c.open)();
        // Copied out of the window on purpose: the request deletes the window, and with it the
        // hook stored there, while the call is still running.
        auto closeRequest = windowIn (c.kind)->hooks.onCloseRequested;
        ASSERT_TRUE (closeRequest) << c.buttonParameter;

        closeRequest();

        EXPECT_EQ (processor->getAnalysisWindows().getWindow (c.kind), nullptr) << c.buttonParameter;
        EXPECT_EQ (destroyed, 1) << c.buttonParameter;
        EXPECT_EQ (button (c).getValue(), 0.0f) << c.buttonParameter;
        // One change comes from opening, to 1, and one from closing, to 0.
        EXPECT_EQ (host.changesOf (button (c)), 2) << c.buttonParameter;
        TearDown();
    }
}

TEST_F (AnalysisWindowTest, ClosingTouchesTheButtonOnlyWhenItHasToChange)
{
    const auto& c = windowCases[0];

    // Turns the button on with no window behind it; the counter is then cleared so that this
    // change is not taken for one made by close.
    button (c).setValueNotifyingHost (1.0f);
    host.changesByIndex.clear();
    (processor.get()->*c.close)();
    EXPECT_EQ (host.changesOf (button (c)), 0) << "a window that is not open leaves its button alone";
    EXPECT_EQ (button (c).getValue(), 1.0f);

    (processor.get()->*c.open)();
    // The button is switched off by hand while the window is still open, so close has a window to
    // delete but no value left to send.
    button (c).setValueNotifyingHost (0.0f);
    host.changesByIndex.clear();
    (processor.get()->*c.close)();
    EXPECT_EQ (host.changesOf (button (c)), 0) << "a button already at 0 is not sent again";
    EXPECT_EQ (destroyed, 1);
}

TEST_F (AnalysisWindowTest, HidingMirrorsIntoTheButtonAndKeepsTheWindow)
{
    const auto& c = windowCases[4];
    (processor.get()->*c.open)();
    auto* window = windowIn (c.kind);
    host.changesByIndex.clear();

    // Opening already set the button to 1, so reporting the window as shown must not notify the
    // host again.
    window->hooks.onVisibilityChanged (c.buttonParameter, true);
    EXPECT_EQ (host.changesOf (button (c)), 0) << "already within 0.01 of shown";

    window->hooks.onVisibilityChanged (c.buttonParameter, false);
    EXPECT_EQ (button (c).getValue(), 0.0f);
    EXPECT_EQ (host.changesOf (button (c)), 1);
    // Hiding is not closing: the same component stays in the slot, and the reopening below relies
    // on that.
    EXPECT_EQ (windowIn (c.kind), window);

    // An unknown parameter name has to be ignored; the test only needs this call to return.
    window->hooks.onVisibilityChanged ("noSuchParameter", false);

    // Opening again shows the same window and turns the button back on.
    EXPECT_EQ ((processor.get()->*c.open)(), window);
    EXPECT_EQ (created, 1);
    EXPECT_EQ (button (c).getValue(), 1.0f);
}

TEST_F (AnalysisWindowTest, ButtonChangeThatClosesTheWindowAgainIsHandled)
{
    // The window-button popup answers a button change by closing the window itself.
    const auto& c = windowCases[6];
    // Calls close again from inside the parameter notification, so the second close runs while the
    // first has not yet returned.
    struct ReentrantCloser : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (index == buttonIndex && value < 0.5f)
                (processor->*close)();
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        NEVOLimiterAudioProcessor* processor = nullptr;
        CloseOperation close = nullptr;
        // No parameter has index -1, so the listener stays quiet until the real index is filled
        // in.
        int buttonIndex = -1;
    } closer;
    closer.processor = processor.get();
    closer.close = c.close;
    closer.buttonIndex = button (c).getParameterIndex();

    (processor.get()->*c.open)();
    processor->addListener (&closer);
    (processor.get()->*c.close)();
    // The closer is a local object and goes away before the fixture's processor, so it must not
    // stay registered.
    processor->removeListener (&closer);

    EXPECT_EQ (processor->getAnalysisWindows().getWindow (c.kind), nullptr);
    // Exactly one deletion: the nested close must not delete the window a second time.
    EXPECT_EQ (destroyed, 1);
}

TEST_F (AnalysisWindowTest, DestroyingTheProcessorClosesEveryWindow)
{
    for (const auto& c : windowCases)
        (processor.get()->*c.open)();
    ASSERT_EQ (created, 8);

    // Has to happen before the reset, after which there is no processor left to detach from.
    processor->removeListener (&host);
    processor.reset();
    EXPECT_EQ (destroyed, 8);
}
