/*
 * Drives the colour panel and its rows through their own widgets and checks that shown text,
 * edited seeds, undo depth and theme file agree. An edit travels from a row's onChange into the
 * panel's edited seeds and on to the ThemeManager singleton, adds an undo step if the seeds
 * differ, and starts a timer whose callback writes the file. The singleton and the file outlive a
 * panel, so each test builds a ColourFixture before it creates rows or opens a panel. Callbacks
 * and timers are often called by hand; where a result arrives through the message loop, the test
 * pumps messages before it checks.
 */
#include "ColorPanelTestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/widgets/WidgetTestSupport.h"
#include "ui/foundation/LanguageTexts.h"

using namespace colourtest;

namespace
{
/** Return as the keyboard gives it: the entry posts the commit. */
void pressReturn (juce::TextEditor& editor)
{
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The pump delivers the posted commit; checks made before it would still read the old text and
    // colour.
    testsupport::pumpMessages (10);
}
} // namespace

//==============================================================================
TEST (ColorPanelRows, HexEntriesAcceptSixOrEightDigitsAndRestoreAnythingElse)
{
    ColourFixture f;
    ColorPanel::ColourRow row;
    juce::Colour reported;
    int reports = 0;
    row.onChange = [&] (juce::Colour c)
    {
        reported = c;
        ++reports;
    };
    // The false argument keeps the change quiet: text and colour are updated, but onChange is not
    // called, so the count stays at 0.
    row.setColour (juce::Colour (0xff102030), false);
    EXPECT_EQ (reports, 0);
    EXPECT_EQ (row.getHexEntry().getText(), "#102030");

    // The reports field is the running total after the case, not the number of reports for that
    // case alone.
    struct Case
    {
        const char* typed;
        const char* shown;
        juce::uint32 colour;
        int reports;
    };
    // The cases build on each other, so their order matters: a rejected entry shows the text of
    // the last accepted colour. The empty entry therefore brings back #A1B2C3 from the case before
    // it, and the total stays at 2.
    const Case cases[] {
        { "#12ab", "#102030", 0xff102030, 0 },     // four digits: rejected, previous text back
        { "12ab34", "#12AB34", 0xff12ab34, 1 },    // no hash
        { "#a1b2c3d4", "#A1B2C3", 0xffa1b2c3, 2 }, // eight digits: the first six, opaque
        { "", "#A1B2C3", 0xffa1b2c3, 2 },
    };
    for (const auto& c : cases)
    {
        // Set without a change message, so that Return alone is what commits the text.
        row.getHexEntry().setText (c.typed, false);
        pressReturn (row.getHexEntry());
        EXPECT_EQ (row.getHexEntry().getText(), c.shown) << c.typed;
        EXPECT_EQ (row.getColour().getARGB(), c.colour) << c.typed;
        EXPECT_EQ (reports, c.reports) << c.typed;
    }
    // The empty entry reported nothing, so this is still the colour from "#a1b2c3d4". Its last two
    // digits must not end up as the alpha.
    EXPECT_EQ (reported.getAlpha(), 0xff);
    EXPECT_EQ (row.getSwatch().findColour (juce::TextButton::buttonColourId).getARGB(), 0xffa1b2c3u);
}

TEST (ColorPanelRows, TheEntryInkIsBlackOrWhiteByBrightness)
{
    ColourFixture f;
    ColorPanel::ColourRow row;
    // Yellow and blue both have a channel at full strength yet take opposite inks, so the choice
    // can't rest on the largest channel. The grey 0x8c is 140 of 255, about 0.55, and still takes
    // white, which puts the switch point for greys above the middle.
    for (auto [argb, ink] : { std::pair { 0xffffff00u, 0xff000000u }, std::pair { 0xff0000ffu, 0xffffffffu },
                              std::pair { 0xff8c8c8cu, 0xffffffffu }, std::pair { 0xffffffffu, 0xff000000u } })
    {
        row.setColour (juce::Colour (argb), false);
        EXPECT_EQ (row.getInkColour().getARGB(), ink) << std::hex << argb;
        EXPECT_EQ (row.getHexEntry().findColour (juce::TextEditor::textColourId).getARGB(), ink);
        EXPECT_EQ (row.getHexEntry().findColour (juce::TextEditor::backgroundColourId).getARGB(), argb);
        // 0x59 is 89 of 255, an outline of about 35 percent opacity.
        EXPECT_EQ (row.getHexEntry().findColour (juce::TextEditor::outlineColourId).getAlpha(), 0x59);
    }
}

TEST (ColorPanelRows, ValueLabelsShowRoundedPercentagesAndTheBipolarSign)
{
    ColourFixture f;
    ColorPanel::PastelRow pastel;
    ColorPanel::BipolarPastelRow bipolar;
    // The amount is a fraction, with 1.0 as 100 percent; the two texts are what each row type
    // shows for it.
    struct Case
    {
        float amount;
        const char* pastel;
        const char* bipolar;
    };
    // 0.004 is 0.4 percent and rounds to 0, and the bipolar label then has no plus, so the sign
    // has to follow the rounded number. The -1.0 case lies below the pastel slider's minimum of 0,
    // yet the label still shows -100%: it follows the amount that was set, not the slider's limit.
    for (const auto& c : { Case { 0.0f, "0%", "0%" }, Case { 0.25f, "25%", "+25%" }, Case { -1.0f, "-100%", "-100%" },
                           Case { 0.004f, "0%", "0%" }, Case { 1.0f, "100%", "+100%" } })
    {
        pastel.setAmount (c.amount);
        bipolar.setAmount (c.amount);
        EXPECT_EQ (pastel.getValueLabel().getText(), c.pastel) << c.amount;
        EXPECT_EQ (bipolar.getValueLabel().getText(), c.bipolar) << c.amount;
    }
    EXPECT_EQ (bipolar.getSlider().getMinimum(), -100.0);
    EXPECT_EQ (pastel.getSlider().getMinimum(), 0.0);

    // Starts outside the range of -1 to 1, so a callback that never came could not pass for a
    // result.
    float reported = 9.0f;
    bipolar.onChange = [&] (float v) { reported = v; };
    // The slider counts in percent while onChange reports a fraction: -40 becomes -0.4.
    bipolar.getSlider().setValue (-40.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (reported, -0.4f);
    EXPECT_EQ (bipolar.getValueLabel().getText(), "-40%");

    // Rows: padding 10 / 8, value label, slider 148 x 28 centred, labels on the rest.
    bipolar.setSize (400, 52);
    // From the right: 400 - 10 - 48 = 342 for the value label, then a gap of 10 and the slider
    // gives 342 - 10 - 148 = 184. Another gap of 10 ends the name label at 174, so it is 164 wide.
    // Vertically the label gets 52 - 2 * 8 = 36 and the slider starts at (52 - 28) / 2 = 12.
    EXPECT_EQ (bipolar.getValueLabel().getBounds(), juce::Rectangle<int> (342, 8, 48, 36));
    EXPECT_EQ (bipolar.getSlider().getBounds(), juce::Rectangle<int> (184, 12, 148, 28));
    EXPECT_EQ (bipolar.getNameLabel().getBounds(), juce::Rectangle<int> (10, 8, 164, 22));
}

TEST (ColorPanelRows, TheToggleRowReportsItsStateWithOnOffText)
{
    ColourFixture f;
    ColorPanel::ToggleRow row;
    bool reported = false;
    row.onChange = [&] (bool on) { reported = on; };
    EXPECT_EQ (row.getButton().getButtonText(), "Off");
    // The state is set quietly and the handler called by hand, which needs no message loop. The
    // state has to come first, because the handler reports what it finds on the button.
    row.getButton().setToggleState (true, juce::dontSendNotification);
    row.getButton().onClick();
    EXPECT_TRUE (reported);
    EXPECT_EQ (row.getButton().getButtonText(), "On");
    // Turning the row off here must change the text only; the captured value staying true shows
    // that onChange was not called.
    row.setState (false);
    EXPECT_EQ (row.getButton().getButtonText(), "Off");
    EXPECT_TRUE (reported) << "setting silently reports nothing";
}

TEST (ColorPanelRows, APickerReportsToItsRowAndASecondOneClosesTheFirst)
{
    ColourFixture f;
    auto& panel = f.open();
    panel.setSize (480, 896);
    auto& first = panel.getColourRow (0);
    auto& second = panel.getColourRow (2);

    panel.showPickerForRow (first);
    auto* picker = panel.getPicker();
    ASSERT_NE (picker, nullptr);
    // Centred in the panel: (480 - 280) / 2 = 100 and (896 - 350) / 2 = 273.
    EXPECT_EQ (picker->getBounds(), juce::Rectangle<int> (100, 273, 280, 350));
    EXPECT_EQ (picker->getParentComponent(), &panel);

    // The selector is changed quietly and the listener called directly, so exactly one report is
    // made. As the callback gets null for its source, the colour has to come from the selector
    // itself.
    picker->getSelector().setCurrentColour (juce::Colour (0xff336699), juce::dontSendNotification);
    picker->changeListenerCallback (nullptr);
    EXPECT_EQ (first.getColour().getARGB(), 0xff336699u);
    EXPECT_EQ (panel.getEditedSeeds().backgroundBase.getARGB(), 0xff336699u);
    EXPECT_EQ (panel.getUndoDepth(), 1u);

    panel.showPickerForRow (second);
    EXPECT_NE (panel.getPicker(), nullptr);
    // getPicker names one callout only, so the children are counted by type to show that the first
    // one has really left the panel. From here on the local picker pointer must not be used;
    // getPicker is asked again instead.
    int pickers = 0;
    for (auto* child : panel.getChildren())
        pickers += dynamic_cast<ColorPanel::ColourPickerCallout*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (pickers, 1);
    // A new picker starts from its own row's colour, not from the one chosen in the picker before
    // it.
    EXPECT_EQ (panel.getPicker()->getSelector().getCurrentColour().getARGB(), second.getColour().getARGB());

    // Too small for 280 x 350: the callout shrinks to the panel's size less 16 in each direction,
    // 200 - 16 = 184 and 300 - 16 = 284.
    panel.setSize (200, 300);
    panel.showPickerForRow (second);
    EXPECT_EQ (panel.getPicker()->getBounds().getWidth(), 184);
    EXPECT_EQ (panel.getPicker()->getBounds().getHeight(), 284);

    panel.getPicker()->getCloseButton().onClick();
    EXPECT_EQ (panel.getPicker(), nullptr);
}

TEST (ColorPanelRows, ReturnAndFocusLossBothCommitInAWindow)
{
    // Checked before the fixture is built, so nothing is opened where there is no display for a
    // window.
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";

    ColourFixture f;
    auto& panel = f.open();
    // Declared after the fixture, so the window goes first at the end of the test, while the panel
    // it shows still exists.
    ScopedWindow window (panel);

    auto& row = panel.getColourRow (1);
    auto& entry = row.getHexEntry();
    entry.grabKeyboardFocus();
    testsupport::pumpMessages (20);
    entry.setText ("00ff00", false);
    // Without a window manager the window may never be focused; then the entry is told directly.
    panel.getColourRow (2).getHexEntry().grabKeyboardFocus();
    testsupport::pumpMessages (20);
    // The direct call is made only if the focus change has not committed yet; otherwise the entry
    // would be told twice.
    if (row.getColour().getARGB() != 0xff00ff00u)
        entry.focusLost (juce::Component::focusChangedByMouseClick);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return row.getColour().getARGB() == 0xff00ff00u; }, 2000));
    EXPECT_EQ (entry.getText(), "#00FF00");
    EXPECT_EQ (panel.getEditedSeeds().panelTint.getARGB(), 0xff00ff00u);

    // The picker opens in front, over the scrolling content.
    panel.showPickerForRow (row);
    testsupport::pumpMessages (20);
    // JUCE paints children in order, so the last child is the one in front.
    EXPECT_EQ (panel.getChildren().getLast(), panel.getPicker());
    panel.closePicker();
}

//==============================================================================
TEST (ColorPanel, ADragRecordsOneStepPerChangeAtMost32AndWritesOnceAfterTheLast)
{
    ColourFixture f;
    auto& panel = f.open();
    auto& slider = panel.getPastelRow().getSlider();

    // One change more than the 32 steps the history holds, so the last pass has to drop the oldest
    // step and keep the depth at 32.
    for (int value = 1; value <= 33; ++value)
    {
        slider.setValue (value, juce::sendNotificationSync);
        EXPECT_EQ (panel.getUndoDepth(), (size_t) juce::jmin (value, 32)) << value;
        // The loop pumps no messages, so the running timer can't fire between two changes. This is
        // what makes the check for an absent file reliable, however slow the machine is.
        EXPECT_TRUE (panel.isTimerRunning());
        EXPECT_FALSE (themeFile().exists()) << "nothing written during the drag";
    }
    slider.setValue (33, juce::sendNotificationSync); // no change: no step
    EXPECT_EQ (panel.getUndoDepth(), 32u);
    // The theme manager follows every step of the drag at once; only the file waits for the timer.
    EXPECT_NEAR (Theme::ThemeManager::getInstance().getSeeds().pastelAmount, 0.33f, 1e-6f);

    // Called by hand in place of waiting for the delay. One call writes the pending state and
    // stops the timer.
    panel.timerCallback();
    EXPECT_FALSE (panel.isTimerRunning());
    const auto root = readThemeFile();
    EXPECT_NEAR ((double) root["current"]["pastelAmount"], 0.33, 1e-6);

    // The 33rd step dropped the oldest (amount 0): undoing all 32 ends at 0.01.
    for (int i = 0; i < 32; ++i)
        panel.getUndoButton().onClick();
    // A step holds the seeds from before its change, so the 33 changes stored 0.00 to 0.32. With
    // 0.00 dropped, the last of 32 undos restores 0.01.
    EXPECT_NEAR (panel.getEditedSeeds().pastelAmount, 0.01f, 1e-6f);
    EXPECT_EQ (panel.getPastelRow().getValueLabel().getText(), "1%");
    EXPECT_FALSE (panel.getUndoButton().isEnabled());
    // Calling onClick goes past the button's disabled state, so the handler itself has to cope
    // with an empty history.
    panel.getUndoButton().onClick(); // empty: nothing happens
    EXPECT_NEAR (panel.getEditedSeeds().pastelAmount, 0.01f, 1e-6f);
}

TEST (ColorPanel, ABuiltInThemeEqualToTheSeedsAddsNoStepButRestartsTheTimer)
{
    ColourFixture f;
    auto& panel = f.open();
    EXPECT_FALSE (panel.isTimerRunning());
    // Theme 0 equals the seeds already in use. A step for it would make the next Undo appear to do
    // nothing, but the choice still schedules a write.
    panel.getPresetCircle (0).onClick();
    EXPECT_EQ (panel.getUndoDepth(), 0u);
    EXPECT_TRUE (panel.isTimerRunning());
    EXPECT_FALSE (panel.getUndoButton().isEnabled());

    panel.getPresetCircle (3).onClick();
    EXPECT_EQ (panel.getUndoDepth(), 1u);
    EXPECT_EQ (Theme::ThemeManager::getInstance().getSeeds(), Theme::getBuiltInThemeSeeds (3));
    // Rows map to fixed seeds: row 0 edits backgroundBase, row 1 panelTint, row 2 accentPrimary
    // and row 3 accentSecondary, as the other tests show.
    EXPECT_EQ (panel.getColourRow (2).getColour(), Theme::getBuiltInThemeSeeds (3).accentPrimary);
    EXPECT_TRUE (panel.getUndoButton().isEnabled());

    panel.getUndoButton().onClick();
    EXPECT_EQ (panel.getUndoDepth(), 0u);
    EXPECT_FALSE (panel.getUndoButton().isEnabled()) << "undoing the last step disables Undo";
    // Undo has to reach all three places: the history, the shared theme manager and the colours
    // shown in the rows.
    EXPECT_EQ (Theme::ThemeManager::getInstance().getSeeds(), ThemeSeeds());
    EXPECT_EQ (panel.getColourRow (2).getColour(), ThemeSeeds().accentPrimary);
}

TEST (ColorPanel, DestroyingWithinTheDelayStillWritesAndHidingWritesNothing)
{
    ColourFixture f;
    auto& panel = f.open();
    // The true argument makes this count as a user's edit, which leaves a write pending.
    panel.getColourRow (3).setColour (juce::Colour (0xff224466), true);
    panel.setVisible (false);
    EXPECT_FALSE (themeFile().exists()) << "hiding writes nothing";

    // Destroys the panel, so the reference above is invalid from here on. No messages were pumped
    // since the edit, which leaves the destructor as the one that writes.
    f.panels.clear();
    ASSERT_TRUE (themeFile().existsAsFile());
    EXPECT_EQ (readThemeFile()["current"]["accentSecondary"].toString(), "#224466");

    // No edit pending: the destructor writes nothing.
    themeFile().deleteFile();
    f.open();
    f.panels.clear();
    EXPECT_FALSE (themeFile().exists());
}

TEST (ColorPanel, SeedChangesFromElsewhereAreFollowedWithoutSteps)
{
    ColourFixture f;
    auto& panel = f.open();
    // The change reaches the panel through the message loop, hence the pump. A panel that took it
    // for an edit of its own would add an undo step and write the file for a change made
    // elsewhere.
    Theme::ThemeManager::getInstance().setSeeds (seedsWithBackground (0xff203040));
    testsupport::pumpMessages (30);
    EXPECT_EQ (panel.getColourRow (0).getColour().getARGB(), 0xff203040u);
    EXPECT_EQ (panel.getEditedSeeds().backgroundBase.getARGB(), 0xff203040u);
    EXPECT_EQ (panel.getUndoDepth(), 0u);
    EXPECT_FALSE (panel.isTimerRunning());
}

//==============================================================================
TEST (ColorPanel, TheBackgroundListHas27StylesAndALanguageChangeLeavesTheParameter)
{
    ColourFixture f;
    auto* parameter = f.processor->getMainParameters().getParameter ("backgroundStyle");
    ASSERT_NE (parameter, nullptr);
    // Set before the panel opens, so the list has to take its first selection from the parameter.
    // Parameters store 0 to 1, so the index 22 is converted first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (22.0f));

    auto& panel = f.open();
    auto& dropdown = panel.getBackgroundStyleDropdown();
    EXPECT_EQ (ColorPanel::buildBackgroundStyleOptions().size(), 27);
    EXPECT_EQ (dropdown.getComboBox().getNumItems(), 27);
    EXPECT_EQ (dropdown.getItemText (22), "Crossfeed");
    EXPECT_EQ (dropdown.getSelectedItemIndex(), 22);

    // Counts changes of the parameter value. Refilling the list can disturb its selection, and if
    // that reached the parameter the user's style would be lost.
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        int changes = 0;
    } counter;
    parameter->addListener (&counter);

    // The language index in the main parameters and the texts loaded into LocaleManager are
    // separate states, so both are changed.
    setCurrentLanguageIndex (f.processor->getMainParameters(), 1);
    LocaleManager::getInstance().loadEmbeddedLanguage ("ru");
    testsupport::pumpMessages (30);
    panel.localeChanged();
    EXPECT_EQ (dropdown.getSelectedItemIndex(), 22);
    EXPECT_NE (dropdown.getItemText (0), "Orbs") << "refilled in the new language";
    EXPECT_EQ (counter.changes, 0);
    EXPECT_TRUE (dropdown.isAttached());
    // The counter lives on the stack and the parameter outlives it. It also has to be gone before
    // the next step, which changes the parameter on purpose.
    parameter->removeListener (&counter);

    // Still bound: choosing an item moves the parameter.
    dropdown.getComboBox().setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_EQ (juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())), 4);
    setCurrentLanguageIndex (f.processor->getMainParameters(), 0);
}

TEST (ColorPanel, CompactLayoutShowsSaveAndTheScrollbarRuleFollowsTheHeight)
{
    ColourFixture f;
    auto& panel = f.open();
    panel.drawerHosted = true;

    struct Case
    {
        bool compact;
        int height;
        bool scrollbar;
    };
    // The normal content needs 816 pixels: at 815 the bar appears, at 816 it is gone. In compact
    // layout the bar stays even at 900, where the content of at least 820 would fit.
    for (const auto& c : { Case { false, 815, true }, Case { false, 816, false }, Case { true, 816, true },
                           Case { true, 900, true }, Case { false, 900, false } })
    {
        panel.compactLayout = c.compact;
        panel.setSize (420, c.height);
        // Needed because setSize does nothing when the size is unchanged: from the second case to
        // the third only the compact flag differs, and the layout would remain the old one.
        panel.resized();
        EXPECT_EQ (panel.getViewport().isVerticalScrollBarShown(), c.scrollbar) << c.compact << " " << c.height;
        EXPECT_EQ (panel.getSaveButton().isVisible(), c.compact);
        // The content fills the view but never gets smaller than its minimum: compact at 816 gives
        // 820, at 900 it gives 900.
        EXPECT_EQ (panel.getContent().getHeight(), juce::jmax (c.height, c.compact ? 820 : 816));
    }

    // Normal: 420 wide, margin 16, s = 34: the button column is 388 - 7 * 34 - 48 = 102 wide, beside lines A and B.
    panel.compactLayout = false;
    panel.setSize (420, 900);
    const auto& undo = panel.getUndoButton();
    const auto& done = panel.getDoneButton();
    EXPECT_EQ (undo.getWidth(), 102);
    EXPECT_EQ (undo.getRight(), 420 - 16);
    EXPECT_EQ (done.getY(), undo.getBottom() + 6);
    EXPECT_EQ (panel.getPresetCircle (0).getWidth(), 34);
    // Ten circles and four user slots make two lines of seven, so circle 7 and slot 3 both sit on
    // the second line, level with Done.
    EXPECT_EQ (panel.getPresetCircle (7).getY(), done.getY());
    EXPECT_EQ (panel.getUserSlotButton (3).getY(), done.getY());
    EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (420 - 16 - 30, 16, 30, 30));
    EXPECT_EQ (panel.getSaveButton().getBounds(), juce::Rectangle<int>());

    // Compact: three buttons on their own line under the circles.
    panel.compactLayout = true;
    panel.resized();
    const int contentWidth = panel.getContent().getWidth();
    // Two margins of 12 and two gaps of 10 come off the width, and the rest is split in three. For
    // a content width of 412 that is 368 / 3 = 122; the two pixels left over go to Done, whose
    // right edge has to meet the margin.
    const int bw = juce::jmax (60, (contentWidth - 24 - 20) / 3);
    EXPECT_EQ (undo.getBounds().getX(), 12);
    EXPECT_EQ (undo.getWidth(), bw);
    EXPECT_EQ (panel.getSaveButton().getX(), 12 + bw + 10);
    EXPECT_EQ (done.getRight(), contentWidth - 12);
    EXPECT_EQ (undo.getHeight(), 32);
    EXPECT_GT (undo.getY(), panel.getUserSlotButton (0).getBottom());
}

TEST (ColorPanel, TourTargetsClickButtonsAndPresetIdsReplaceEarlierEntries)
{
    ColourFixture f;
    auto& panel = f.open();
    // The stale entries use ids the panel registers too, so finding the panel's own button later
    // proves that they were replaced and not kept.
    TargetRegistry registry;
    TargetRegistry::Target stale;
    stale.kind = "stale";
    registry.setTarget ("button.color.factoryPreset1", stale);
    registry.setTarget ("button.color.userSlot4", stale);
    panel.registerDemoTargets (registry);

    for (int i = 1; i <= 10; ++i)
    {
        const auto* target = registry.findTarget ("button.color.factoryPreset" + juce::String (i));
        ASSERT_NE (target, nullptr) << i;
        EXPECT_EQ (target->kind, "button");
        EXPECT_EQ (target->code, 4);
        // The ids count from 1 and the circles from 0, hence i - 1.
        EXPECT_EQ (target->component.get(), &panel.getPresetCircle (i - 1));
    }
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ (registry.findTarget ("button.color.userSlot" + juce::String (i))->component.get(),
                   &panel.getUserSlotButton (i - 1));

    // The background list is registered by its parameter id, under another kind and code than the
    // buttons.
    const auto* background = registry.findTarget ("control.color.backgroundStyle");
    ASSERT_NE (background, nullptr);
    EXPECT_EQ (background->parameterId, "backgroundStyle");
    EXPECT_EQ (background->kind, "slider");
    EXPECT_EQ (background->code, 0);

    // Preset 5 is index 4. The result is checked after a pump, as the click may arrive through the
    // message loop.
    registry.findTarget ("button.color.factoryPreset5")->trigger();
    testsupport::pumpMessages (30);
    EXPECT_EQ (Theme::ThemeManager::getInstance().getSeeds(), Theme::getBuiltInThemeSeeds (4));

    int closes = 0;
    panel.onClose = [&closes] { ++closes; };
    registry.findTarget ("button.color.close")->trigger();
    registry.findTarget ("button.color.done")->trigger();
    testsupport::pumpMessages (30);
    EXPECT_EQ (closes, 2);
    ASSERT_NE (registry.findTarget ("panel.color"), nullptr);

    // The registry still holds its targets when the panel goes, so a target has to notice that its
    // component no longer exists.
    f.panels.clear();
    registry.findTarget ("button.color.close")->trigger(); // the panel is gone: nothing happens
}

// The wheel over the drawer's sliders scrolls the drawer and changes no setting (a pass over a slider moved it, and
// the theme file was written after the delay).
TEST (ColorPanel, TheWheelOverASliderScrollsTheDrawerAndChangesNothing)
{
    ColourFixture f;
    auto& panel = f.open();
    panel.drawerHosted = true;
    panel.compactLayout = false;
    panel.setSize (420, 500);
    panel.resized();
    auto& viewport = panel.getViewport();
    // Without anything to scroll the view could not move, and the checks below would fail for the
    // wrong reason.
    ASSERT_TRUE (viewport.isVerticalScrollBarShown()) << "the drawer must be taller than its view";

    std::vector<juce::Slider*> sliders { &panel.getPastelRow().getSlider() };
    for (int i = 0; i < 2; ++i)
        sliders.push_back (&panel.getBipolarRow (i).getSlider());
    for (auto* slider : sliders)
    {
        // Back to the top for each slider, so that the position measured afterwards comes from
        // this wheel move alone.
        viewport.setViewPosition (0, 0);
        const auto before = slider->getValue();
        widgettest::wheelAt (*slider, slider->getLocalBounds().getCentre().toFloat(), -0.5f);

        EXPECT_EQ (slider->getValue(), before) << slider->getName();
        EXPECT_GT (viewport.getViewPositionY(), 0) << "the drawer did not scroll";
    }
    // Depth and timer are checked as well as the values: a slider that moved and returned would
    // leave a step or a pending write behind.
    EXPECT_EQ (panel.getUndoDepth(), 0u);
    EXPECT_FALSE (panel.isTimerRunning()) << "a change is waiting to be written";
}
