/*
 * Drives a graph host that holds six view containers and their buttons, shows at most one view at
 * a time and feeds it from the processor's sample rings. The fixture builds a processor and a host
 * for each test, and makeHost() has to run before any other helper because they dereference the
 * host. In the data tests, counted pairs go into a ring, timerCallback() is called directly, and
 * the test looks at what is left in the host's reader slot or at what onPairPumped received. The
 * host drains only while it is really showing, so those tests first put it in a desktop window and
 * are skipped where that fails. Layout, toggling, parameter and language tests need no display.
 */
#include "GraphPanelTestSupport.h"
#include "core/AnalysisTaps.h"
#include "ui/DesktopTestSupport.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/graphs/PostDSPEQGraphHost.h"
#include "ui/views/PolarLevelComponent.h"
#include "ui/views/PolarSampleComponent.h"
#include "ui/views/SharedFftContainer.h"
#include "ui/views/SharedSpectrogramContainer.h"
#include "ui/views/VectorscopeComponent.h"
#include "ui/widgets/HorizontalButtonWToggle.h"
#include "ui/widgets/InnerColumnComponent.h"

#include <atomic>
#include <thread>

namespace
{
using graphpaneltest::pushCounting;
using Host = PostDSPEQGraphHost;
using Layout = PostDSPEQGraphHost::ButtonLayout;

/** A host of 400 x 300 on a fresh processor; show() puts it in a desktop window so it pumps. */
class PostDSPEQGraphHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The locale manager is a singleton shared by the tests, so English is loaded again here
        // in case an earlier test left another language behind.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        // The processor is not prepared, so its sample rate is still 0; ARateOfZeroIsNotPassedOn
        // relies on that.
        processor = testsupport::makeProcessor();
    }

    // The order matters: the window leaves the desktop while its child still exists, then the host
    // goes, and the processor goes last because the host was built on references to it and its
    // parameters.
    void TearDown() override
    {
        if (window.isOnDesktop())
            window.removeFromDesktop();
        host.reset();
        processor.reset();
    }

    // Calling it again replaces the host, so a reference from an earlier call dangles. The new
    // host is built before the old one is destroyed, which means both exist for a moment on the
    // same processor.
    Host& makeHost (Layout layout = Layout::innerColumn, int width = 400, int height = 300)
    {
        host = std::make_unique<Host> (processor->getMainParameters(), *processor, layout);
        host->setBounds (0, 0, width, height);
        return *host;
    }

    /** False when there is no display. */
    bool show()
    {
        // This comes before any window is created, so without a display the fixture's window never
        // reaches the desktop and TearDown() has nothing to remove.
        if (! uitest::prepareDesktopForWindows())
            return false;
        window.setBounds (0, 0, host->getWidth(), host->getHeight());
        window.setOpaque (true);
        window.addAndMakeVisible (*host);
        window.addToDesktop (0);
        window.setVisible (true);
        // isShowing() also requires every parent to be visible and the top one to be on the
        // desktop, which is the state the host needs before it drains.
        return host->isShowing();
    }

    // Reads each container's own visible flag, which does not depend on the parents, so the count
    // is right without a window too.
    int visibleContainers() const
    {
        int count = 0;
        for (int id = 0; id < Host::numViews; ++id)
            count += host->getViewContainer (id).isVisible() ? 1 : 0;
        return count;
    }

    int selectedButtons() const
    {
        int count = 0;
        for (int id = 0; id < Host::numViews; ++id)
            count += host->getViewButton (id).getToggleState() ? 1 : 0;
        return count;
    }

    // Casts to a reference, so a wrong container type for the id throws std::bad_cast instead of
    // giving a null to check.
    template <typename Container>
    Container& container (int id)
    {
        return dynamic_cast<Container&> (host->getViewContainer (id));
    }

    // The normalised value, 0 to 1; the tests treat anything above 0.5 as on.
    float loudnessParameter() const
    {
        return processor->getMainParameters().getParameter ("loudnessMeterEnabled")->getValue();
    }

    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    // Declared before the host, so it also outlives it when the members are destroyed in reverse
    // order.
    juce::Component window;
    std::unique_ptr<Host> host;
};

// A macro and not a helper, because GTEST_SKIP() returns from the function it stands in and must
// therefore expand in the test body. The caller supplies the closing semicolon.
#define SHOW_OR_SKIP()                                                                                                 \
    if (! show())                                                                                                      \
    GTEST_SKIP() << "needs an X display"
} // namespace

// A margin of 5 leaves 390 x 290. The column takes 100 on the right, from x = 295, and the
// containers get the remaining 290. They all share the same bounds, as only one is visible at a
// time.
TEST_F (PostDSPEQGraphHostTest, InnerColumnLayout)
{
    auto& h = makeHost();
    ASSERT_NE (h.getButtonColumn(), nullptr);
    EXPECT_EQ (h.getButtonColumn()->getBounds(), juce::Rectangle<int> (295, 5, 100, 290));
    for (int id = 0; id < Host::numViews; ++id)
    {
        EXPECT_EQ (h.getViewContainer (id).getBounds(), juce::Rectangle<int> (5, 5, 290, 290));
        EXPECT_EQ (h.getViewButton (id).getParentComponent(), h.getButtonColumn());
    }
    // With 60 wide, 50 is left inside the margins. That is less than the column's 100, so the
    // column takes all of it and the containers are left with no width.
    h.setSize (60, 300);
    EXPECT_EQ (h.getButtonColumn()->getBounds(), juce::Rectangle<int> (5, 5, 50, 290));
    EXPECT_EQ (h.getViewContainer (0).getWidth(), 0);
}

// Six buttons with gaps of 8 share the 390 inside the margins: (390 - 5 * 8) / 6 is 58 after
// rounding down, so each starts 66 after the last. The row is 30 high with 8 below it, which puts
// the containers at y = 43 with 290 - 38 = 252 of height.
TEST_F (PostDSPEQGraphHostTest, RowLayout)
{
    auto& h = makeHost (Layout::row);
    EXPECT_EQ (h.getButtonColumn(), nullptr);
    const int xs[] = { 5, 71, 137, 203, 269, 335 };
    for (int id = 0; id < Host::numViews; ++id)
    {
        EXPECT_EQ (h.getViewButton (id).getBounds(), juce::Rectangle<int> (xs[id], 5, 58, 30)) << id;
        EXPECT_EQ (h.getViewButton (id).getParentComponent(), &h);
        EXPECT_EQ (h.getViewContainer (id).getBounds(), juce::Rectangle<int> (5, 43, 390, 252));
    }
}

// At 10 wide the two margins of 5 use up everything. The widths must come out as exactly 0 in both
// layouts, not negative.
TEST_F (PostDSPEQGraphHostTest, TenPixelsWideOrLessGivesZeroWidths)
{
    for (auto layout : { Layout::row, Layout::innerColumn })
    {
        auto& h = makeHost (layout, 10, 300);
        for (int id = 0; id < Host::numViews; ++id)
        {
            EXPECT_EQ (h.getViewContainer (id).getWidth(), 0);
            EXPECT_EQ (h.getViewButton (id).getWidth(), 0);
        }
        if (h.getButtonColumn() != nullptr)
        {
            EXPECT_EQ (h.getButtonColumn()->getWidth(), 0);
        }
    }
}

// The area is passed by reference and comes back without the row: 30 of height and a gap of 8 move
// its top from 20 to 58 and leave 62 of 100. Each button is (400 - 40) / 6 = 60 wide, so the
// second starts at 10 + 60 + 8 = 78.
TEST_F (PostDSPEQGraphHostTest, LayoutButtonsIntoTakesTheTopRow)
{
    auto& h = makeHost (Layout::row);
    juce::Rectangle<int> area (10, 20, 400, 100);
    h.layoutButtonsInto (area);
    EXPECT_EQ (area, juce::Rectangle<int> (10, 58, 400, 62));
    EXPECT_EQ (h.getViewButton (0).getBounds(), juce::Rectangle<int> (10, 20, 60, 30));
    EXPECT_EQ (h.getViewButton (1).getX(), 78);

    // Lower than a row: the buttons shrink to the 20 there is, and the area left is empty at y =
    // 20 instead of having a negative height.
    juce::Rectangle<int> low (0, 0, 100, 20);
    h.layoutButtonsInto (low);
    EXPECT_EQ (low, juce::Rectangle<int> (0, 20, 100, 0));
    EXPECT_EQ (h.getViewButton (0).getHeight(), 20);
}

// The steps build on each other. Clicking the shown view hides it but keeps it as the active view,
// so the second step expects shown to be false with fft still active. Clicking a different view
// switches straight over without a hidden state between. The host's timer runs exactly while a
// view is shown.
TEST_F (PostDSPEQGraphHostTest, ToggleView)
{
    auto& h = makeHost();
    EXPECT_FALSE (h.isViewShown());
    EXPECT_FALSE (h.isTimerRunning());
    EXPECT_EQ (visibleContainers(), 0);

    struct Step
    {
        int click;
        bool shown;
        int active;
    };
    const Step steps[] = { { Host::fft, true, Host::fft },
                           { Host::fft, false, Host::fft },
                           { Host::fft, true, Host::fft },
                           { Host::polarLevel, true, Host::polarLevel },
                           { Host::loudness, true, Host::loudness } };
    for (const auto& step : steps)
    {
        h.toggleView (step.click);
        EXPECT_EQ (h.isViewShown(), step.shown);
        EXPECT_EQ (h.getActiveView(), step.active);
        EXPECT_EQ (h.isTimerRunning(), step.shown);
        if (step.shown)
        {
            EXPECT_EQ (h.getTimerInterval(), 16);
            EXPECT_EQ (visibleContainers(), 1);
            EXPECT_TRUE (h.getViewContainer (step.active).isVisible());
            EXPECT_EQ (selectedButtons(), 1);
            EXPECT_TRUE (h.getViewButton (step.active).getToggleState());
        }
        else
        {
            EXPECT_EQ (visibleContainers(), 0);
            EXPECT_EQ (selectedButtons(), 0);
        }
    }

    h.hideActiveView();
    EXPECT_FALSE (h.isViewShown());
    EXPECT_FALSE (h.isTimerRunning());
    // Hiding when nothing is shown must change nothing; a toggle here would bring the view back.
    h.hideActiveView();
    EXPECT_FALSE (h.isViewShown());
}

// triggerClick() delivers the click through the message queue, so the state changes only once
// messages have been pumped.
TEST_F (PostDSPEQGraphHostTest, AButtonClickTogglesItsView)
{
    auto& h = makeHost();
    h.getViewButton (Host::spectrogram).triggerClick();
    testsupport::pumpMessages (10);
    EXPECT_TRUE (h.isViewShown());
    EXPECT_EQ (h.getActiveView(), Host::spectrogram);
    h.getViewButton (Host::spectrogram).triggerClick();
    testsupport::pumpMessages (10);
    EXPECT_FALSE (h.isViewShown());
}

// Hiding the vectorscope, the spectrum or the spectrogram must also make it inactive. The polar
// sample view keeps whatever active state it had, which is why it is compared with its value from
// before and not with a fixed one.
TEST_F (PostDSPEQGraphHostTest, HidingDeactivatesOnlyTheSwitchedViews)
{
    auto& h = makeHost();
    auto& scope = container<SharedVectorscopeContainer> (Host::vectorscope).getScope();
    auto& spectrum = container<SharedFftContainer> (Host::fft).fftComponent;
    auto& spectrogram = container<SharedSpectrogramContainer> (Host::spectrogram).spectrogram;

    struct Case
    {
        int id;
        std::function<bool()> active;
    };
    const Case cases[] = { { Host::vectorscope, [&] { return scope.isActive(); } },
                           { Host::fft, [&] { return spectrum.isActive(); } },
                           { Host::spectrogram, [&] { return spectrogram.isActive(); } } };
    for (const auto& c : cases)
    {
        h.toggleView (c.id);
        EXPECT_TRUE (c.active()) << c.id;
        h.hideActiveView();
        EXPECT_FALSE (c.active()) << c.id;
    }

    auto& polar = container<SharedPolarSampleContainer> (Host::polarSample).getView();
    const auto polarBefore = polar.isActive();
    h.toggleView (Host::polarSample);
    // The second toggle of the same id hides the view again.
    h.toggleView (Host::polarSample);
    EXPECT_EQ (polar.isActive(), polarBefore) << "the polar views are only hidden";
}

TEST_F (PostDSPEQGraphHostTest, PausedViewTimersStopAndStartAgainAtTheirIntervals)
{
    auto& h = makeHost();
    platform::MessageTimer& polarSample = container<SharedPolarSampleContainer> (Host::polarSample).getView();
    platform::MessageTimer& polarLevel = container<SharedPolarLevelContainer> (Host::polarLevel);
    h.toggleView (Host::polarLevel); // the polar level ticks while it is shown
    ASSERT_TRUE (polarSample.isTimerRunning());
    ASSERT_TRUE (polarLevel.isTimerRunning());
    // Taken before the pause, because the timers have to come back at these same intervals and not
    // at some default.
    const auto sampleInterval = polarSample.getTimerInterval(), levelInterval = polarLevel.getTimerInterval();
    EXPECT_FALSE (h.areViewTimersPaused());

    h.setViewTimersPaused (true);
    EXPECT_TRUE (h.areViewTimersPaused());
    EXPECT_FALSE (polarSample.isTimerRunning());
    EXPECT_FALSE (polarLevel.isTimerRunning());
    // Pausing twice must not record the already stopped timers as the state to restore; otherwise
    // the unpausing below would start nothing.
    h.setViewTimersPaused (true);
    EXPECT_FALSE (polarSample.isTimerRunning());

    h.setViewTimersPaused (false);
    EXPECT_FALSE (h.areViewTimersPaused());
    ASSERT_TRUE (polarSample.isTimerRunning());
    ASSERT_TRUE (polarLevel.isTimerRunning());
    EXPECT_EQ (polarSample.getTimerInterval(), sampleInterval);
    EXPECT_EQ (polarLevel.getTimerInterval(), levelInterval);

    // A timer that was not running when paused is not started by the unpausing.
    polarLevel.stopTimer();
    h.setViewTimersPaused (true);
    h.setViewTimersPaused (false);
    EXPECT_TRUE (polarSample.isTimerRunning());
    EXPECT_FALSE (polarLevel.isTimerRunning());
}

// Each view reads its ring through a slot of its own, so several readers can share one ring: the
// spectrum and the spectrogram use slots 2 and 4 of the same one. Draining one slot must leave the
// others as they were.
TEST_F (PostDSPEQGraphHostTest, EachViewDrainsItsReaderSlot)
{
    auto& h = makeHost();
    SHOW_OR_SKIP();

    struct Case
    {
        int id;
        StereoSampleRing* ring;
        int slot;
    };
    const Case cases[] = { { Host::vectorscope, &processor->getAnalysisTaps().getVectorscopeRing(), 1 },
                           { Host::polarSample, &processor->getAnalysisTaps().getPolarSampleRing(), 2 },
                           { Host::polarLevel, &processor->getAnalysisTaps().getPolarLevelRing(), 2 },
                           { Host::fft, &processor->getAnalysisTaps().getSpectrumRing(), 2 },
                           { Host::spectrogram, &processor->getAnalysisTaps().getSpectrumRing(), 4 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (Host::readerSlotOfView (c.id), c.slot);
        h.toggleView (c.id);
        // Measured for each case and not assumed to be 0, since nothing here reads slot 0. After
        // the fft case it still holds 700 values of the spectrum ring, so the spectrogram case
        // expects 1400.
        const auto windowSlot = c.ring->getNumAvailable (0);
        pushCounting (*c.ring, 700, 0);
        h.timerCallback();
        EXPECT_EQ (c.ring->getNumAvailable (c.slot), 0) << c.id;
        EXPECT_EQ (c.ring->getNumAvailable (0), windowSlot + 700) << c.id << ": the window's slot is untouched";
    }
    // Loudness has no reader slot, and -1 says so.
    EXPECT_EQ (Host::readerSlotOfView (Host::loudness), -1);
}

// The timer keeps running while the host is hidden, but a tick must leave the samples alone, as
// another reader may use the same slot. The first half needs no display, so the skip comes only
// after it.
TEST_F (PostDSPEQGraphHostTest, AHiddenHostDrainsNothing)
{
    auto& h = makeHost();
    h.toggleView (Host::vectorscope);
    ASSERT_FALSE (h.isShowing());
    EXPECT_TRUE (h.isTimerRunning());
    pushCounting (processor->getAnalysisTaps().getVectorscopeRing(), 700, 0);
    h.timerCallback();
    EXPECT_EQ (processor->getAnalysisTaps().getVectorscopeRing().getNumAvailable (1), 700)
        << "left for the graphs page's vectorscope";

    if (! show())
        GTEST_SKIP() << "needs an X display";
    // The host's own visible flag stays set here; only its parent is hidden. The tick must
    // therefore look at isShowing() and not at isVisible().
    window.setVisible (false);
    h.timerCallback();
    EXPECT_EQ (processor->getAnalysisTaps().getVectorscopeRing().getNumAvailable (1), 700) << "inside a hidden window";
    window.setVisible (true);
    h.timerCallback();
    EXPECT_EQ (processor->getAnalysisTaps().getVectorscopeRing().getNumAvailable (1), 0);
}

// One tick must take everything a 16 ms frame brings at this rate, 192000 * 0.016 = 3072 pairs,
// with no limit on the count that would let a backlog grow. The left channel carries a running
// count, so a lost, repeated or swapped value shows up at its index.
TEST_F (PostDSPEQGraphHostTest, At192kHzEveryValueReachesTheShownViewInOrder)
{
    auto& h = makeHost();
    SHOW_OR_SKIP();

    for (auto id : { Host::vectorscope, Host::fft })
    {
        h.toggleView (id);
        auto& ring = id == Host::vectorscope ? processor->getAnalysisTaps().getVectorscopeRing()
                                             : processor->getAnalysisTaps().getSpectrumRing();
        std::vector<float> values;
        h.onPairPumped = [&values] (GraphKind, float left, float) { values.push_back (left); };
        constexpr int perTick = 3072; // 192 kHz for 16 ms
        constexpr int ticks = 12;
        for (int t = 0; t < ticks; ++t)
        {
            // Each push starts where the last one ended: tick 1 begins at 3072, and after 12 ticks
            // the values run from 0 to 36863.
            pushCounting (ring, perTick, t * perTick);
            h.timerCallback();
        }
        ASSERT_EQ ((int) values.size(), perTick * ticks) << id;
        for (int i = 0; i < perTick * ticks; ++i)
            ASSERT_EQ (values[(size_t) i], (float) i) << id;
        // The callback holds a reference to this pass's vector, so it is cleared before the vector
        // goes out of scope.
        h.onPairPumped = nullptr;
    }
}

// Before the processor is prepared its rate is 0, and a tick must then leave the views at the
// rates they already had.
TEST_F (PostDSPEQGraphHostTest, ARateOfZeroIsNotPassedOn)
{
    auto& h = makeHost();
    SHOW_OR_SKIP();
    ASSERT_EQ (processor->getSampleRate(), 0.0);
    auto& spectrum = container<SharedFftContainer> (Host::fft).fftComponent;
    auto& spectrogram = container<SharedSpectrogramContainer> (Host::spectrogram).spectrogram;
    const auto spectrumBefore = spectrum.getSampleRate(), spectrogramBefore = spectrogram.sampleRate;

    h.toggleView (Host::spectrogram);
    h.timerCallback();
    h.toggleView (Host::fft);
    h.timerCallback();
    EXPECT_EQ (spectrum.getSampleRate(), spectrumBefore);
    EXPECT_EQ (spectrogram.sampleRate, spectrogramBefore);

    testsupport::prepare (*processor, 176400.0, 512);
    h.timerCallback();
    EXPECT_EQ (spectrum.getSampleRate(), 176400.0);
    // The rate reaches a view on a tick while that view is the active one, so the spectrogram has
    // to be shown and ticked before its rate is checked.
    h.toggleView (Host::spectrogram);
    h.timerCallback();
    EXPECT_EQ (spectrogram.sampleRate, 176400.0);
}

TEST_F (PostDSPEQGraphHostTest, LoudnessSwitchAndButtonBodyAreSeparate)
{
    auto& h = makeHost();
    auto& loud = h.getLoudnessButton();
    h.toggleView (Host::polarSample);
    const auto before = loudnessParameter();

    // Asks for the opposite of the current value, so the test holds whatever the parameter starts
    // as.
    loud.setSwitchState (before < 0.5f, true);
    EXPECT_EQ (loudnessParameter(), before < 0.5f ? 1.0f : 0.0f);
    EXPECT_EQ (h.getActiveView(), Host::polarSample) << "the view is kept";
    EXPECT_TRUE (h.isViewShown());

    const auto written = loudnessParameter();
    loud.triggerClick();
    testsupport::pumpMessages (10);
    EXPECT_EQ (h.getActiveView(), Host::loudness);
    EXPECT_TRUE (h.isViewShown());
    EXPECT_EQ (loudnessParameter(), written) << "the body keeps the parameter";
}

// The other direction from the test above: a parameter changed elsewhere moves the switch, but
// must not come back through onSwitchChanged, which would write the parameter again.
TEST_F (PostDSPEQGraphHostTest, AnOutsideChangeMovesTheSwitchWithoutItsCallback)
{
    auto& h = makeHost();
    auto& loud = h.getLoudnessButton();
    auto* parameter = processor->getMainParameters().getParameter ("loudnessMeterEnabled");
    EXPECT_EQ (loud.getSwitchState(), parameter->getValue() > 0.5f);
    int calls = 0;
    loud.onSwitchChanged = [&calls] (bool) { ++calls; };

    // Whatever the starting value, 1, 0, 1 contains at least two real changes, one each way. The
    // switch follows only after the messages are pumped.
    for (auto value : { 1.0f, 0.0f, 1.0f })
    {
        parameter->setValueNotifyingHost (value);
        testsupport::pumpMessages (10);
        EXPECT_EQ (loud.getSwitchState(), value > 0.5f);
    }
    EXPECT_EQ (calls, 0);
    EXPECT_FALSE (h.isViewShown()) << "the selection does not change";
}

TEST_F (PostDSPEQGraphHostTest, ButtonTextsInEveryLanguage)
{
    auto& h = makeHost();
    // Both tables are indexed by language, with English at 0. The texts go through
    // CharPointer_UTF8 because a juce::String made from a plain char pointer does not decode
    // UTF-8.
    const char* const vector[] = { "VECTOR", "ВЕКТОР", "ベクター", "VETOR", "VEKTOR", "VECTOR", "VECTEUR" };
    const char* const loud[] = { "LOUD", "LUFS", "LUFS", "LUFS", "LAUT", "LUFS", "LUFS" };
    for (int language = 0; language < 7; ++language)
    {
        setCurrentLanguageIndex (processor->getMainParameters(), language);
        h.localeChanged();
        EXPECT_EQ (h.getViewButton (Host::fft).getButtonText(), "FFT") << language;
        EXPECT_EQ (h.getViewButton (Host::vectorscope).getButtonText(),
                   juce::String (juce::CharPointer_UTF8 (vector[language])));
        EXPECT_EQ (h.getViewButton (Host::loudness).getButtonText(),
                   juce::String (juce::CharPointer_UTF8 (loud[language])));
        EXPECT_FALSE (h.getViewButton (Host::spectrogram).getTooltip().isEmpty());
    }
    setCurrentLanguageIndex (processor->getMainParameters(), 0);
    h.localeChanged();
    EXPECT_EQ (h.getViewButton (Host::spectrogram).getButtonText(), "SPECTROGRAM");
    EXPECT_EQ (h.getViewButton (Host::spectrogram).getTooltip(), "Open spectrogram window");
    EXPECT_TRUE (h.getViewButton (Host::fft).getTooltip().startsWith ("Open FFT Spectrum analyzer window."));
}

// Destroys the host with its timer running and a parameter notification still queued, then changes
// the parameter once more. Reaching the end without a crash is the whole check.
TEST_F (PostDSPEQGraphHostTest, CallbacksAfterTheHostIsGoneDoNothing)
{
    auto& h = makeHost();
    auto* parameter = processor->getMainParameters().getParameter ("loudnessMeterEnabled");
    parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f); // posts
    h.toggleView (Host::fft);
    host.reset();
    parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
    testsupport::pumpMessages (10);
    SUCCEED();
}

// Here the ring is written from another thread while the message thread reads, as it is when audio
// runs. The counted values must still arrive complete and in order.
TEST_F (PostDSPEQGraphHostTest, EveryValueArrivesInOrderWhileAWorkerThreadWrites)
{
    auto& h = makeHost();
    SHOW_OR_SKIP();
    h.toggleView (Host::vectorscope);
    std::vector<float> values;
    h.onPairPumped = [&values] (GraphKind, float left, float) { values.push_back (left); };

    // The writer keeps at most half a ring ahead of the host's slot, so nothing is lapped however slow
    // the message thread is; the host reads while it writes.
    constexpr int total = 60000;
    std::atomic<bool> stop { false };
    std::thread writer (
        [&]
        {
            auto& ring = processor->getAnalysisTaps().getVectorscopeRing();
            for (int i = 0; i < total && ! stop.load();)
            {
                // Checked once per batch of 192: with exactly 4096 unread a batch is still
                // written, so the count can reach 4288 before the writer waits for the host.
                if (ring.getNumAvailable (Host::readerSlotOfView (Host::vectorscope)) > 4096)
                {
                    std::this_thread::yield();
                    continue;
                }
                for (int n = 0; n < 192 && i < total; ++n, ++i)
                    ring.push ({ (float) i, (float) -i });
            }
        });

    // A limit of 20 seconds, so that a host that stops reading fails the size check below instead
    // of hanging the test.
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    while ((int) values.size() < total && juce::Time::getMillisecondCounter() < end)
    {
        h.timerCallback();
        testsupport::pumpMessages (1);
    }
    // Set before the join, since a writer waiting for room would otherwise never end. The join
    // comes before the assertions because a failed ASSERT returns at once, and destroying a thread
    // that is still joinable ends the process.
    stop = true;
    writer.join();

    ASSERT_EQ ((int) values.size(), total);
    for (int i = 0; i < total; ++i)
        ASSERT_EQ (values[(size_t) i], (float) i);
}

// One target is registered per view button, and its trigger acts like the button: the first call
// shows the view, the second hides it.
TEST_F (PostDSPEQGraphHostTest, TourTargetsToggleTheirViews)
{
    auto& h = makeHost();
    TargetRegistry registry;
    h.registerDemoTargets (registry);
    EXPECT_EQ (registry.size(), Host::numViews);
    auto* target = registry.findTarget ("button.postDspGraph.spectrogram");
    ASSERT_NE (target, nullptr);
    EXPECT_EQ (target->component.get(), &h.getViewButton (Host::spectrogram));
    target->trigger();
    EXPECT_TRUE (h.isViewShown());
    EXPECT_EQ (h.getActiveView(), Host::spectrogram);
    target->trigger();
    EXPECT_FALSE (h.isViewShown());
}
