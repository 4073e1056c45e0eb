/*
 * Clicks, automates, hides and destroys its way through a panel whose popup has one button per
 * analysis window, checking that button, parameter and window agree whichever of them changes
 * first. The fixture puts the panel in a plain top-level component over a real processor. While
 * the panel exists, a parameter change opens or closes the matching window, and a window opened or
 * closed elsewhere moves its parameter and button; several tests delete the panel first to see the
 * parameters without that link. Changes posted to the message thread show only after messages are
 * pumped. The last test paints the popup's close button by itself in a dark and a light theme.
 */
#include "AnalysisWindowTestSupport.h"
#include "ScreenshotSupport.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeTestSupport.h"
#include "ui/graphs/WindowButtonPanel.h"
#include "ui/widgets/ArrowButtonComponent.h"
#include "ui/widgets/ButtonTestSupport.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/HorizontalButtonWToggle.h"

#include <thread>

namespace
{
using widgettest::clickAt;
using windowtest::WindowTest;

// One entry per popup button, in the order of the captions checked in the text test below.
constexpr AnalysisWindowKind windowButtonKinds[] = { AnalysisWindowKind::vectorscope, AnalysisWindowKind::polarSample,
                                                     AnalysisWindowKind::polarLevel,  AnalysisWindowKind::fft,
                                                     AnalysisWindowKind::spectrogram, AnalysisWindowKind::waveform,
                                                     AnalysisWindowKind::metering,    AnalysisWindowKind::loudness };

/** A panel inside an editor-sized top-level component, as the buttons would sit if shown. */
class WindowButtonPanelTest : public WindowTest
{
protected:
    // The base set-up comes first because the panel is built from its processor. A skip there does
    // not stop this override, so it is asked for before the processor is used.
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        // The popup is placed inside this component, so the bounds expected in the tests depend on
        // 800 by 600.
        top.setSize (800, 600);
        panel = std::make_unique<WindowButtonPanel> (processor->getMainParameters(), *processor);
        top.addAndMakeVisible (*panel);
        panel->setBounds (100, 300, 150, 40);
    }

    // The panel refers to the processor, so it goes while the processor still exists. The language
    // index is put back after that, when no panel is left to react.
    void TearDown() override
    {
        panel.reset();
        setCurrentLanguageIndexIfPresent (0);
    }

    void setCurrentLanguageIndexIfPresent (int index)
    {
        // Also called from TearDown after a skipped set-up, when there may be no processor.
        if (processor != nullptr)
            setCurrentLanguageIndex (processor->getMainParameters(), index);
    }

    GraphButtonPopup& popup() { return panel->getPopup(); }
    // The enum value doubles as the button's index in the popup.
    juce::Button& windowButton (AnalysisWindowKind kind) { return popup().getWindowButton ((int) kind); }
    // The normalised value, 0 or 1 for this switch.
    float loudnessEnabled() { return processor->getMainParameters().getParameter ("loudnessMeterEnabled")->getValue(); }

    /** A language change as the locale manager delivers it. */
    void changeLanguage (const juce::String& code)
    {
        // Loading swaps the strings; pumping then gives posted notices time to reach the panel and
        // the popup.
        LocaleManager::getInstance().loadEmbeddedLanguage (code);
        testsupport::pumpMessages (30);
    }

    // Declared before the panel so that it outlives it: members are destroyed in reverse order.
    juce::Component top;
    std::unique_ptr<WindowButtonPanel> panel;
};

// Coordinates are relative to the component itself, so its position in the parent does not matter.
void clickCentre (juce::Component& component)
{
    clickAt (component, (float) component.getWidth() / 2.0f, (float) component.getHeight() / 2.0f);
}
} // namespace

TEST_F (WindowButtonPanelTest, GraphsAndArrowOpenThePopupBesideThePanel)
{
    // The popup is 200 by 238 and keeps a gap of 4. For the first case x is 100 + 150 + 4 = 254
    // and y is 300 - 4 - 238 = 58. In the second, x would be 794 and is limited to 800 - 200 =
    // 600. In the third, y would be -42 and is limited to 0.
    struct Case
    {
        juce::Rectangle<int> panelBounds;
        juce::Rectangle<int> expectedPopup;
    };
    const Case cases[] = {
        { { 100, 300, 150, 40 }, { 254, 58, 200, 238 } }, // right of the panel, bottom 4 above its top
        { { 700, 300, 90, 40 }, { 600, 58, 200, 238 } },  // pushed left to fit
        { { 100, 200, 150, 40 }, { 254, 0, 200, 238 } },  // less than 242 from the top
        { { 0, 0, 30, 40 }, { 34, 0, 200, 238 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.panelBounds.toString());
        // The popup is closed at this point in every round, as the previous round ends with the
        // close button; the first click below therefore opens it.
        panel->setBounds (c.panelBounds);

        clickCentre (panel->getGraphsButton());
        EXPECT_TRUE (panel->isPopupOpen());
        // A child of the panel's parent, not of the panel: it lies outside the panel's bounds,
        // where a child would be clipped.
        EXPECT_EQ (popup().getParentComponent(), &top);
        EXPECT_TRUE (popup().isVisible());
        EXPECT_EQ (popup().getBounds(), c.expectedPopup);
        EXPECT_EQ (panel->getArrowButton().getFixedDirection(), 1) << "drawn open";

        // The arrow component wraps a button, and that inner button is what takes the click.
        clickCentre (panel->getArrowButton().toggleButton);
        EXPECT_FALSE (panel->isPopupOpen());
        EXPECT_FALSE (popup().isVisible());
        EXPECT_FALSE (panel->getGraphsButton().getToggleState());
        EXPECT_EQ (panel->getArrowButton().getFixedDirection(), 0) << "drawn closed";

        clickCentre (panel->getArrowButton().toggleButton);
        EXPECT_TRUE (panel->isPopupOpen());
        // Opening through the arrow must place the popup exactly as the GRAPHS button did.
        EXPECT_EQ (popup().getBounds(), c.expectedPopup);

        // The popup's close button and the editor's call close it too.
        clickCentre (popup().getCloseButton());
        EXPECT_FALSE (panel->isPopupOpen());
        EXPECT_FALSE (popup().isVisible());
    }
}

TEST_F (WindowButtonPanelTest, PanelAndPopupLayout)
{
    panel->setBounds (0, 0, 150, 60);
    // 5 in from each side and 30 high, centred: (60 - 30) / 2 = 15. The arrow is centred the same
    // way, (60 - 20) / 2 = 20, and ends at 141, which is 4 inside the button's right edge at 145.
    EXPECT_EQ (panel->getGraphsButton().getBounds(), juce::Rectangle<int> (5, 15, 140, 30));
    EXPECT_EQ (panel->getArrowButton().getBounds(), juce::Rectangle<int> (121, 20, 20, 20));
    // The last child is painted last and is hit first, so the arrow stays visible and clickable
    // where the two overlap.
    EXPECT_EQ (panel->getIndexOfChildComponent (&panel->getArrowButton()), panel->getNumChildComponents() - 1)
        << "the arrow sits over the GRAPHS button";

    // The popup has not been opened here, so it is given its size directly to lay out its
    // children.
    popup().setSize (GraphButtonPopup::popupWidth, GraphButtonPopup::popupHeight);
    EXPECT_EQ (popup().getCloseButton().getBounds(), juce::Rectangle<int> (168, 8, 24, 24));
    // Rows are 30 high with 8 between them, hence the step of 38. The left column holds five
    // buttons over x 8 to 96, the right one three over 104 to 192.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (popup().getWindowButton (i).getBounds(), juce::Rectangle<int> (8, 38 + 38 * i, 88, 30)) << i;
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ (popup().getWindowButton (i).getBounds(), juce::Rectangle<int> (104, 38 + 38 * (i - 5), 88, 30)) << i;
    EXPECT_EQ (popup().getWindowButton (4).getBottom(), 220);
}

TEST_F (WindowButtonPanelTest, PressingAWindowButtonOpensAndClosesItsWindow)
{
    for (const auto kind : windowButtonKinds)
    {
        SCOPED_TRACE (getAnalysisWindowButtonParameterId (kind));
        clickCentre (windowButton (kind));
        ASSERT_NE (slot (kind), nullptr);
        EXPECT_TRUE (slot (kind)->isVisible());
        EXPECT_EQ (buttonValue (kind), 1.0f);

        // Turns null when the window is deleted, so the check after the second click tells a
        // destroyed window from a hidden one.
        juce::Component::SafePointer<juce::Component> window (slot (kind));
        clickCentre (windowButton (kind));
        EXPECT_EQ (window.getComponent(), nullptr);
        EXPECT_EQ (slot (kind), nullptr);
        EXPECT_EQ (buttonValue (kind), 0.0f);
    }
}

TEST_F (WindowButtonPanelTest, AutomationOfAButtonParameterOpensAndClosesTheWindow)
{
    // No click is involved: the parameter alone has to open the window and light the button.
    setButton (AnalysisWindowKind::fft, 1.0f);
    ASSERT_NE (slot (AnalysisWindowKind::fft), nullptr);
    EXPECT_TRUE (slot (AnalysisWindowKind::fft)->isVisible());
    EXPECT_TRUE (windowButton (AnalysisWindowKind::fft).getToggleState());

    setButton (AnalysisWindowKind::fft, 0.0f);
    EXPECT_EQ (slot (AnalysisWindowKind::fft), nullptr);
    EXPECT_FALSE (windowButton (AnalysisWindowKind::fft).getToggleState());

    // Without the panel (no editor) nothing opens.
    panel.reset();
    setButton (AnalysisWindowKind::fft, 1.0f);
    EXPECT_EQ (slot (AnalysisWindowKind::fft), nullptr);
}

TEST_F (WindowButtonPanelTest, TheButtonsFollowWindowsOpenedAndClosedElsewhere)
{
    // Opened through the processor's window list, not through a button, so the button can only
    // have followed.
    auto* window = processor->getAnalysisWindows().open (AnalysisWindowKind::polarLevel);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (windowButton (AnalysisWindowKind::polarLevel).getToggleState());

    // The title bar's close button: the window goes, the button follows.
    dynamic_cast<juce::DocumentWindow*> (window)->closeButtonPressed();
    // The close press may finish later on the message thread, so the slot is polled while messages
    // run.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return slot (AnalysisWindowKind::polarLevel) == nullptr; }));
    EXPECT_FALSE (windowButton (AnalysisWindowKind::polarLevel).getToggleState());
    EXPECT_EQ (buttonValue (AnalysisWindowKind::polarLevel), 0.0f);

    // Hiding from outside: the parameter drops to 0 and the buttons close the window.
    juce::Component::SafePointer<juce::Component> loudness (
        processor->getAnalysisWindows().open (AnalysisWindowKind::loudness));
    // The window is gone by the time this call returns, with no messages pumped. The SafePointer
    // is needed because a plain pointer would dangle from here on.
    loudness->setVisible (false);
    EXPECT_EQ (loudness.getComponent(), nullptr);
    EXPECT_EQ (buttonValue (AnalysisWindowKind::loudness), 0.0f);
}

TEST_F (WindowButtonPanelTest, ACloseReenteringThroughTheAttachmentDeletesOnce)
{
    for (const auto kind : windowButtonKinds)
    {
        juce::Component::SafePointer<juce::Component> window (processor->getAnalysisWindows().open (kind));
        // Read now, because the window no longer exists after the close and its kind is needed to
        // look it up.
        const auto windowKind = dynamic_cast<NEVOWindowing::NEVOMeterWindow*> (window.getComponent())->getWindowKind();

        processor->getAnalysisWindows().close (kind); // the parameter change closes it first, through the popup
        EXPECT_EQ (window.getComponent(), nullptr);
        // The windows' own register is checked too, as a stale entry there would not show in the
        // slot.
        EXPECT_EQ (NEVOWindowing::NEVOMeterWindow::getWindowsByKind().count (windowKind), 0u);
        EXPECT_EQ (buttonValue (kind), 0.0f);
    }
}

TEST_F (WindowButtonPanelTest, BuildingThePopupOpensNoWindow)
{
    // With the panel alive, setting these parameters would open the windows. Without it they just
    // hold 1 until the new panel reads them.
    panel.reset();
    for (const auto kind : windowButtonKinds)
        setButton (kind, 1.0f);

    WindowButtonPanel fresh (processor->getMainParameters(), *processor);
    for (const auto kind : windowButtonKinds)
    {
        // The new popup takes its toggle states from the parameters but must not treat them as
        // requests to open windows, so lit buttons and empty slots are expected together.
        EXPECT_EQ (slot (kind), nullptr);
        EXPECT_TRUE (fresh.getPopup().getWindowButton ((int) kind).getToggleState())
            << "the state comes from the parameter";
    }
}

TEST_F (WindowButtonPanelTest, DestroyingThePanelBringsTheParametersInLine)
{
    auto* shown = processor->getAnalysisWindows().open (AnalysisWindowKind::vectorscope);
    // Held by a SafePointer because destroying the panel below is expected to delete this window,
    // while the vectorscope window stays.
    juce::Component::SafePointer<juce::Component> hidden (
        processor->getAnalysisWindows().open (AnalysisWindowKind::metering));
    ASSERT_TRUE (shown != nullptr && hidden != nullptr);

    // Hidden without the buttons noticing (no parameter report), as a host may do.
    dynamic_cast<NEVOWindowing::MeteringWindow*> (hidden.getComponent())->onVisibilityChanged = nullptr;
    hidden->setVisible (false);
    // The precondition: the window is hidden and its parameter still says 1. Were the two already
    // in line, the panel's destruction would have nothing to correct.
    ASSERT_EQ (buttonValue (AnalysisWindowKind::metering), 1.0f);

    panel.reset();

    EXPECT_EQ (hidden.getComponent(), nullptr) << "its parameter went to 0, which closed it";
    EXPECT_EQ (buttonValue (AnalysisWindowKind::metering), 0.0f);
    EXPECT_EQ (slot (AnalysisWindowKind::vectorscope), shown) << "a shown window stays open";
    EXPECT_EQ (buttonValue (AnalysisWindowKind::vectorscope), 1.0f);
}

TEST_F (WindowButtonPanelTest, SyncSetsEachParameterFromItsWindow)
{
    panel.reset(); // the function alone, without attachments
    auto* shown = processor->getAnalysisWindows().open (AnalysisWindowKind::spectrogram);
    auto* hidden = processor->getAnalysisWindows().open (AnalysisWindowKind::waveform);
    ASSERT_TRUE (shown != nullptr && hidden != nullptr);
    dynamic_cast<NEVOWindowing::WaveformWindow*> (hidden)->onVisibilityChanged = nullptr;
    // With the callback cleared, hiding does not reach the parameter, which stays at 1 with its
    // window hidden.
    hidden->setVisible (false);

    setButton (AnalysisWindowKind::spectrogram, 0.0f); // shown, parameter off
    setButton (AnalysisWindowKind::polarSample, 1.0f); // no window, parameter on
    // Three mismatches are in place: a shown window with 0, a hidden window with 1, and no window
    // with 1. Visibility decides, so they become 1, 0 and 0.
    syncGraphWindowButtonParameters (processor->getMainParameters(), *processor);

    EXPECT_EQ (buttonValue (AnalysisWindowKind::spectrogram), 1.0f);
    EXPECT_EQ (buttonValue (AnalysisWindowKind::waveform), 0.0f);
    EXPECT_EQ (buttonValue (AnalysisWindowKind::polarSample), 0.0f);
    EXPECT_EQ (slot (AnalysisWindowKind::waveform), hidden) << "without attachments nothing closes";
}

TEST_F (WindowButtonPanelTest, LoudSwitchWritesOnlyTheMeterParameter)
{
    ScopedInterfaceFonts fonts;
    // The loudness button gets its bounds from the popup's layout, and the image below is made in
    // the button's size.
    popup().setSize (GraphButtonPopup::popupWidth, GraphButtonPopup::popupHeight);
    auto& loud = popup().getLoudnessButton();
    EXPECT_TRUE (loud.switchVisible);
    {
        juce::Image image (juce::Image::ARGB, loud.getWidth(), loud.getHeight(), true);
        juce::Graphics g (image);
        loud.paintButton (g, false, false); // places the switch
    }
    const auto sw = loud.getSwitchBounds();
    // An empty rectangle would turn the clicks on its centre into clicks somewhere else, so the
    // test stops here if the switch has no place yet.
    ASSERT_FALSE (sw.isEmpty());
    ASSERT_EQ (loudnessEnabled(), 0.0f);

    clickAt (loud, sw.getCentreX(), sw.getCentreY());
    EXPECT_EQ (loudnessEnabled(), 1.0f);
    EXPECT_TRUE (loud.getSwitchState());
    EXPECT_EQ (slot (AnalysisWindowKind::loudness), nullptr) << "the switch opens no window";

    // Ten pixels from the left edge is on the body, outside the switch. The same button thus does
    // two jobs, told apart by where it is clicked.
    clickAt (loud, 10.0f, (float) loud.getHeight() / 2.0f);
    EXPECT_NE (slot (AnalysisWindowKind::loudness), nullptr) << "the body toggles the window";
    EXPECT_EQ (loudnessEnabled(), 1.0f);
    clickAt (loud, 10.0f, (float) loud.getHeight() / 2.0f);
    EXPECT_EQ (slot (AnalysisWindowKind::loudness), nullptr);

    // Switched off again through the switch, with the window already closed, so neither state
    // depends on the other.
    clickAt (loud, sw.getCentreX(), sw.getCentreY());
    EXPECT_EQ (loudnessEnabled(), 0.0f);
}

TEST_F (WindowButtonPanelTest, LoudSwitchFollowsTheParameterWithoutWritingBack)
{
    struct Counter : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float) override { ++changes; }
        // Atomic because parameter listeners are called on the thread that makes the change.
        std::atomic<int> changes { 0 };
    } counter;
    processor->getMainParameters().addParameterListener ("loudnessMeterEnabled", &counter);

    processor->getMainParameters().getParameter ("loudnessMeterEnabled")->setValueNotifyingHost (1.0f);
    EXPECT_FALSE (popup().getLoudnessButton().getSwitchState()) << "posted, not set inside the callback";
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return popup().getLoudnessButton().getSwitchState(); }));
    // The switch has already followed; these extra messages give a late write-back the chance to
    // reach the counter before it is read.
    testsupport::pumpMessages (20);
    EXPECT_EQ (counter.changes.load(), 1);

    // The value tree state keeps only a pointer to the listener, so it must be removed before the
    // local counter goes out of scope.
    processor->getMainParameters().removeParameterListener ("loudnessMeterEnabled", &counter);

    // A popup built while the parameter is on starts with the switch on.
    WindowButtonPanel fresh (processor->getMainParameters(), *processor);
    // Read without pumping: the initial state is set during construction, not by a posted update.
    EXPECT_TRUE (fresh.getPopup().getLoudnessButton().getSwitchState());
}

TEST_F (WindowButtonPanelTest, LoudSwitchFollowsAChangeFromAnotherThread)
{
    std::thread other (
        [this] { processor->getMainParameters().getParameter ("loudnessMeterEnabled")->setValueNotifyingHost (1.0f); });
    // Joining blocks the message thread, so the change must not wait for that thread. The switch
    // can follow only once messages are pumped below.
    other.join();
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return popup().getLoudnessButton().getSwitchState(); }));

    // A window parameter set on another thread reaches the attachment on the message thread.
    std::thread automation ([this] { setButton (AnalysisWindowKind::vectorscope, 1.0f); });
    automation.join();
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return slot (AnalysisWindowKind::vectorscope) != nullptr; }));
}

TEST_F (WindowButtonPanelTest, TextsBeforeAndAfterTheFirstLanguageChange)
{
    const char* const initial[] = { "VECTORSCOPE", "POLAR SAMPLE", "POLAR LEVEL", "SPECTRUM",
                                    "SPECTROGRAM", "WAVEFORM",     "METERING",    "LOUD" };
    for (int i = 0; i < 8; ++i)
    {
        // The captions the popup is built with. They are longer than the English ones below, and
        // tooltips arrive only with the first language change.
        EXPECT_EQ (popup().getWindowButton (i).getButtonText(), juce::String (initial[i])) << i;
        EXPECT_TRUE (popup().getWindowButton (i).getTooltip().isEmpty()) << i;
    }
    EXPECT_EQ (popup().getWindowButton (4).getName(), "Spectrogram");
    EXPECT_EQ (popup().getCloseButton().getButtonText(), juce::String::charToString ((juce::juce_wchar) 0x2715));
    // Built in the interface language: no English caption before the first language change.
    EXPECT_EQ (panel->getGraphsButton().getButtonText(), "GRAPH");

    changeLanguage ("en");
    const char* const english[] = { "VECTOR",      "P.SAMPLE", "P.LEVEL",  "FFT",
                                    "SPECTROGRAM", "WAVEFORM", "METERING", "LOUD" };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (popup().getWindowButton (i).getButtonText(), juce::String (english[i])) << i;
    EXPECT_EQ (popup().getWindowButton (4).getTooltip(), "Open spectrogram window");
    EXPECT_TRUE (popup().getWindowButton (0).getTooltip().startsWith ("Open Vectorscope window."));
    EXPECT_TRUE (popup().getWindowButton (7).getTooltip().startsWith ("Open Loudness window."));
    EXPECT_EQ (panel->getGraphsButton().getButtonText(), "GRAPH");

    // The index is a parameter, while the loaded strings belong to the locale manager, so both are
    // set. The index goes first so that it is in place when the notice arrives.
    setCurrentLanguageIndex (processor->getMainParameters(), 4);
    changeLanguage ("de");
    const char* const german[] = { "VEKTOR",       "P.SAMPLE",   "P.PEGEL", "FFT",
                                   "SPEKTROGRAMM", "WELLENFORM", "MESSUNG", "LAUT" };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (popup().getWindowButton (i).getButtonText(), juce::String::fromUTF8 (german[i])) << i;
    EXPECT_EQ (popup().getWindowButton (4).getTooltip(), "Spektrogramm-Fenster öffnen");
    EXPECT_TRUE (popup().getWindowButton (6).getTooltip().startsWith ("Metering"));
    EXPECT_EQ (panel->getGraphsButton().getButtonText(), "GRAPH");
    // TearDown resets the index only, so the shared locale manager is put back to English here.
    changeLanguage ("en");
}

TEST_F (WindowButtonPanelTest, GraphsTextAfterSelectionChangesAndClicks)
{
    changeLanguage ("en");
    ASSERT_EQ (panel->getGraphsButton().getButtonText(), "GRAPH");

    clickCentre (panel->getGraphsButton());
    EXPECT_EQ (panel->getGraphsButton().getButtonText(), "GRAPH") << "a direct click keeps the text";

    // The popup is open from the click above, so this closes it and drives the GRAPHS button from
    // code instead of by mouse.
    clickCentre (panel->getArrowButton().toggleButton); // setSelected through the arrow
    EXPECT_EQ (panel->getGraphsButton().getButtonText(), "GRAPH");

    changeLanguage ("en");
    panel->hideGraphButtonPopup();
    EXPECT_EQ (panel->getGraphsButton().getButtonText(), "GRAPH");
}

TEST_F (WindowButtonPanelTest, LanguageNoticeFromAnotherThreadRunsOnlyWithAParent)
{
    // Spelled as UTF-8 bytes, so the comparison does not depend on how the source file is encoded.
    const juce::String russian (juce::CharPointer_UTF8 ("\xd0\x93\xd0\xa0\xd0\x90\xd0\xa4\xd0\x98\xd0\x9a"));
    setCurrentLanguageIndex (processor->getMainParameters(), 1);
    std::thread other ([this] { panel->localeChanged(); });
    other.join();
    // The other thread has finished, but the message thread has not run since, so the old caption
    // must still be there.
    EXPECT_EQ (panel->getGraphsButton().getButtonText(), "GRAPH") << "posted";
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return panel->getGraphsButton().getButtonText() == russian; }));

    // Without a parent the posted call does nothing.
    panel->hideGraphButtonPopup();
    // Taken after the popup call, so anything that call does to the caption is already included.
    const auto before = panel->getGraphsButton().getButtonText();
    top.removeChildComponent (panel.get());
    // Another index, so that a posted call that did run would have a different language to show.
    setCurrentLanguageIndex (processor->getMainParameters(), 0);
    std::thread again ([this] { panel->localeChanged(); });
    again.join();
    // Nothing is expected to happen, so there is no condition to poll for; the loop just runs long
    // enough for the posted call to be handled.
    testsupport::pumpMessages (30);
    EXPECT_EQ (panel->getGraphsButton().getButtonText(), before);
}

TEST_F (WindowButtonPanelTest, DemoTargetsDriveThePopup)
{
    TargetRegistry registry;
    panel->registerDemoTargets (registry);

    // Demo scripts look targets up by these ids, so renaming one in the panel has to fail here.
    for (const auto* id :
         { "panel.windowButton", "button.windowButton.graphsToggle", "button.windowButton.arrow",
           "state.graphsPopupVisible", "panel.graphButtonPopup", "button.graphPopup.close",
           "button.windowButton.vectorscope", "button.windowButton.loudness", "toggle.graphPopup.loudnessPower" })
        EXPECT_NE (registry.findTarget (id), nullptr) << id;

    const auto* state = registry.findTarget ("state.graphsPopupVisible");
    // Writing the state target opens or closes the popup, and reading it reports 1 while it is
    // open, so it works in both directions.
    state->setValue (1.0);
    EXPECT_TRUE (panel->isPopupOpen());
    EXPECT_EQ ((double) state->getValue(), 1.0);
    state->setValue (0.0);
    EXPECT_FALSE (panel->isPopupOpen());

    registry.findTarget ("toggle.graphPopup.loudnessPower")->setValue (true);
    EXPECT_EQ (loudnessEnabled(), 1.0f);
}

TEST_F (WindowButtonPanelTest, PopupPictureWithOpenWindowsLit)
{
    ScopedInterfaceFonts fonts;
    changeLanguage ("en");
    clickCentre (panel->getGraphsButton());
    // These two windows light their buttons; the others stay unlit for comparison.
    processor->getAnalysisWindows().open (AnalysisWindowKind::fft);
    processor->getAnalysisWindows().open (AnalysisWindowKind::loudness);

    auto image = widgettest::backdropImage (GraphButtonPopup::popupWidth, GraphButtonPopup::popupHeight,
                                            juce::Colour (0xff140a24));
    {
        juce::Graphics g (image);
        popup().paintEntireComponent (g, true);
    }
    widgettest::saveScreenshotIn ("analysis-windows", widgettest::enlarged (image, 2), "window_button_popup");

    // A lit button differs from an unlit one at the same place in its row.
    const auto centreOf = [&] (AnalysisWindowKind kind) { return windowButton (kind).getBounds().getCentre(); };
    // Button bounds are relative to the popup, which fills the image, so they serve as pixel
    // positions. Both buttons are in the left column with centres at x 52, so x 22 is sampled, 14
    // in from the left edge, at y 167 and y 129.
    const auto fft = centreOf (AnalysisWindowKind::fft), polar = centreOf (AnalysisWindowKind::polarLevel);
    EXPECT_NE (image.getPixelAt (fft.x - 30, fft.y), image.getPixelAt (polar.x - 30, polar.y));
}

namespace closecrosstest
{
/** The character the bundled faces leave out on purpose: it paints the missing-glyph box. */
constexpr juce::juce_wchar missingGlyph = 0xE000;

/** A close button as the popup builds it, but drawing the given text: what a text without a glyph looks like. */
juce::Image paintTextCloseButton (juce::juce_wchar character, juce::Rectangle<int> size, juce::Colour backdrop)
{
    // The test expects this picture to differ from the popup's button. A difference in size or
    // settings alone would satisfy it, so keep these lines in step with how the popup sets up its
    // button.
    HorizontalButton button ("CloseButton");
    button.setButtonText (juce::String::charToString (character));
    button.setClickingTogglesState (false);
    button.disableSelectionFill();
    button.setSize (size.getWidth(), size.getHeight());
    return widgettest::paintButtonOver (button, false, false, backdrop);
}
} // namespace closecrosstest

TEST (GraphButtonPopupCloseCross, DrawsACrossInTheTextColourNotTheMissingGlyphBox)
{
    ScopedInterfaceFonts fonts;
    widgettest::DefaultThemeAfterTest restoreTheme;
    auto processor = testsupport::makeProcessor();

    for (const bool light : { false, true })
    {
        SCOPED_TRACE (light ? "light" : "dark");
        // The theme comes before the popup is built, and the popup is new in each round, so no
        // colours carry over from the dark round to the light one.
        themetest::setDarkOrLightTheme (light);
        GraphButtonPopup popup (processor->getMainParameters(), *processor);
        popup.setSize (GraphButtonPopup::popupWidth, GraphButtonPopup::popupHeight);
        popup.refreshTheme();
        auto& close = popup.getCloseButton();
        ASSERT_EQ (close.getBounds(), juce::Rectangle<int> (168, 8, 24, 24));

        // Copied after the theme is set, since the theme colours change with it. Both pictures
        // need the same backdrop to be comparable.
        const auto backdrop = ThemeColours::backgroundDeep;
        const auto image = widgettest::paintButtonOver (close, false, false, backdrop);
        EXPECT_FALSE (
            widgettest::sameImage (image, closecrosstest::paintTextCloseButton (closecrosstest::missingGlyph,
                                                                                close.getLocalBounds(), backdrop)))
            << "the close button paints the missing-glyph box";

        // Both diagonals through the centre carry the text colour; the middles of the sides of the cross's square
        // (where a box would have its outline) and the corners of the face stay clear of it.
        const auto text = ThemeColours::textOnThemeCopyV19;
        // The face is 24 by 24, so its diagonals are (x, x) and (x, 23 - x). With x from 9 to 14
        // the second runs from (9, 14) to (14, 9), and both stay near the centre, inside the ends
        // of the strokes.
        for (int x = 9; x <= 14; ++x)
        {
            EXPECT_TRUE (widgettest::pixelNear (image, x, x, text, 24));
            EXPECT_TRUE (widgettest::pixelNear (image, x, 23 - x, text, 24));
        }
        // The tolerance is wider here, 60 instead of 24, which makes the check stricter: even a
        // faint trace of the text colour at these points fails.
        for (const auto& [x, y] : { std::pair { 12, 6 }, std::pair { 12, 17 }, std::pair { 6, 12 },
                                    std::pair { 17, 12 }, std::pair { 12, 4 }, std::pair { 4, 12 } })
            EXPECT_FALSE (widgettest::pixelNear (image, x, y, text, 60)) << x << ", " << y;

        auto picture = widgettest::backdropImage (GraphButtonPopup::popupWidth, GraphButtonPopup::popupHeight,
                                                  ThemeColours::backgroundDeep);
        {
            juce::Graphics g (picture);
            popup.paintEntireComponent (g, true);
        }
        testsupport::saveScreenshot (widgettest::enlarged (picture, 2), "finish",
                                     light ? "window_button_popup_light" : "window_button_popup_dark");
    }
}
