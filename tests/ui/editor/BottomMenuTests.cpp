/*
 * Drives the bottom bar's menu popup by clicking its real buttons, then reads bounds, toggle
 * states, texts and tooltips. MenuFixture builds a processor and its editor, and a test reaches
 * the buttons through menu() and popup(). JUCE delivers triggerClick as a message, so the message
 * loop is pumped between a click and the expectations on it. The language, the manual factory and
 * the manual hooks are shared by the whole process, so a test that changes one sets it back at its
 * end.
 */
#include "ui/DesktopTestSupport.h"
#include "EditorTestSupport.h"
#include "TestSupport.h"
#include "TopBarTestSupport.h"
#include "ComponentSearch.h"
#include "services/ui/FreeAccountPanelComponent.h"
#include "ui/TooltipTestSupport.h"
#include "services/TaskDispatcherServices.h"
#include "ui/editor/BottomBarPanel.h"
#include "ui/editor/BottomMenuComponent.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/panels/UserManualWindow.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
/** A main editor of 960 x 780 on a fresh processor, in the standalone form when asked. */
struct MenuFixture
{
    explicit MenuFixture (bool standalone)
    {
        // English is loaded before the editor exists, so the texts start from a known language
        // whatever an earlier test left behind.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        // The standalone access has to be in place before the processor and the editor are made,
        // so that both are built in the form asked for.
        if (standalone)
            access.emplace();
        processor = editortest::makeProcessorWith();
        editor = std::make_unique<NEVOLimiterAudioProcessorEditorV2> (*processor, processor->getMainParameters());
    }

    // Teardown runs against the order of construction: the editor is built on the processor, and
    // both were made under the standalone access. The last pump lets messages still queued from
    // the teardown run here and not in the next test.
    ~MenuFixture()
    {
        editor.reset();
        processor.reset();
        access.reset();
        testsupport::pumpMessages (5);
    }

    // Both accessors go through the editor, so neither may be used once a test has reset it. The
    // popup object exists before its first opening, which lets its texts be read while it is
    // closed.
    BottomMenuComponent& menu() { return editor->getBottomBar()->getMenu(); }
    BottomMenuPopup& popup() { return menu().getPopup(); }

    ScopedInterfaceFonts fonts;
    std::optional<topbartest::FakeStandaloneAccess> access;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    std::unique_ptr<NEVOLimiterAudioProcessorEditorV2> editor;
};

/** Replaces the manual factory for one test. */
struct RecordingManualFactory
{
    // The installed lambda keeps this, so the recorder must stay at one address and outlive every
    // call to the factory. The destructor puts the saved factory back.
    RecordingManualFactory() : saved (getManualWindowFactory())
    {
        getManualWindowFactory() = [this] (const juce::String& code) { codes.add (code); };
    }
    ~RecordingManualFactory() { getManualWindowFactory() = saved; }

    ManualWindowFactory saved;
    juce::StringArray codes;
};
} // namespace

TEST (BottomMenu, TheStandalonePopupSitsAboveTheButtonWithSixRows)
{
    MenuFixture f (true);
    ASSERT_EQ (f.editor->getBounds(), juce::Rectangle<int> (0, 0, 960, 780));
    auto& menu = f.menu();
    EXPECT_FALSE (menu.isMenuOpen());
    EXPECT_EQ (f.popup().getParentComponent(), nullptr) << "not added before the first opening";

    menu.getMenuButton().triggerClick();
    testsupport::pumpMessages (20);
    ASSERT_TRUE (menu.isMenuOpen());
    EXPECT_EQ (f.popup().getParentComponent(), f.editor.get());
    EXPECT_TRUE (f.popup().isVisible());
    // Six rows give a height of 38 + 6 x 38 = 266 and a bottom edge at 475 + 266 = 741. With five
    // rows the height is 228 and the top 513, which is 741 again: the bottom edge stays and the
    // top moves.
    EXPECT_EQ (f.popup().getBounds(), juce::Rectangle<int> (5, 475, 240, 266));
    EXPECT_TRUE (menu.getArrowButton().toggleButton.getToggleState());

    const juce::Component* rows[] = { &f.popup().getDataButton(),         &f.popup().getAccountButton(),
                                      &f.popup().getSettingsButton(),     &f.popup().getColorButton(),
                                      f.popup().getAudioSettingsButton(), &f.popup().getManualButton() };
    // The step of 38 is a row of 30 and a gap of 8. The sixth row therefore starts at 38 + 5 x 38
    // = 228 and ends at 258, leaving a margin of 8 below it.
    int y = 38;
    for (const auto* row : rows)
    {
        // The audio settings row is handed out as a pointer, unlike the other five, so it is
        // checked before its bounds are read.
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (8, y, 224, 30));
        y += 38;
    }
    EXPECT_EQ (f.popup().getCloseButton().getBounds(), juce::Rectangle<int> (208, 8, 24, 24));
    EXPECT_EQ (f.popup().getAudioSettingsButton()->getButtonText(), "AUDIO SETTINGS");
    EXPECT_EQ (f.popup().getSettingsButton().getButtonText(), "SETTINGS");

    // A relayout of the bar keeps it in place; the close button closes it.
    f.editor->setSize (1000, 780);
    EXPECT_EQ (f.popup().getBounds(), juce::Rectangle<int> (5, 475, 240, 266));
    f.popup().getCloseButton().triggerClick();
    testsupport::pumpMessages (20);
    EXPECT_FALSE (menu.isMenuOpen());
    EXPECT_FALSE (f.popup().isVisible());
    // The popup was closed from its own button, so the menu and arrow buttons have to be switched
    // off to match, or they would show an open menu that is gone.
    EXPECT_FALSE (menu.getMenuButton().getToggleState());
    EXPECT_FALSE (menu.getArrowButton().toggleButton.getToggleState());
}

TEST (BottomMenu, ThePlugInPopupHasFiveRows)
{
    MenuFixture f (false);
    EXPECT_FALSE (f.popup().hasAudioSettingsRow());
    f.menu().getMenuButton().triggerClick();
    testsupport::pumpMessages (20);
    EXPECT_EQ (f.popup().getBounds(), juce::Rectangle<int> (5, 513, 240, 228));
    // Without the audio settings row the manual moves up to fifth place, at 38 + 4 x 38 = 190.
    EXPECT_EQ (f.popup().getManualButton().getBounds(), juce::Rectangle<int> (8, 190, 224, 30));
}

// Both buttons stand for one open state. The test opens and closes with the arrow, then opens with
// the menu button, which shows that closing by the arrow left the other button ready to open
// again.
TEST (BottomMenu, TheArrowActsAsMenu)
{
    MenuFixture f (false);
    auto& menu = f.menu();
    menu.getArrowButton().toggleButton.triggerClick();
    testsupport::pumpMessages (20);
    EXPECT_TRUE (menu.isMenuOpen());
    EXPECT_TRUE (menu.getMenuButton().getToggleState());
    menu.getArrowButton().toggleButton.triggerClick();
    testsupport::pumpMessages (20);
    EXPECT_FALSE (menu.isMenuOpen());
    EXPECT_FALSE (f.popup().isVisible());
    menu.getMenuButton().triggerClick();
    testsupport::pumpMessages (20);
    EXPECT_TRUE (menu.isMenuOpen());
}

TEST (BottomMenu, GermanTextsAndTheCloseButton)
{
    MenuFixture f (true);
    // The language is changed through the parameter and not through the locale manager, so the
    // next check also covers the step from index 4 to the code "de". The popup stays closed
    // throughout: its texts must follow the change all the same.
    setCurrentLanguageIndex (f.processor->getMainParameters(), 4);
    testsupport::pumpMessages (40);
    EXPECT_EQ (LocaleManager::getInstance().getCurrentLanguage(), "de");
    EXPECT_EQ (f.menu().getMenuButton().getButtonText(), juce::String (juce::CharPointer_UTF8 ("MENÜ")));
    EXPECT_EQ (f.popup().getCloseButton().getButtonText(), "X");
    EXPECT_EQ (f.popup().getManualButton().getButtonText(), "HANDBUCH");
    EXPECT_EQ (f.popup().getColorButton().getButtonText(), "FARBE");
    setCurrentLanguageIndex (f.processor->getMainParameters(), 0);
    testsupport::pumpMessages (40);
    EXPECT_EQ (f.menu().getMenuButton().getButtonText(), "MENU");
}

TEST (BottomMenu, ManualHasItsOwnTooltipInEachLanguage)
{
    MenuFixture f (false);
    juce::StringArray seen;
    for (int language = 0; language < 7; ++language)
    {
        setCurrentLanguageIndex (f.processor->getMainParameters(), language);
        testsupport::pumpMessages (40);
        const auto tooltip = f.popup().getManualButton().getTooltip();
        EXPECT_TRUE (tooltip.isNotEmpty()) << language;
        EXPECT_EQ (tooltip, LocaleManager::getInstance().translate ("tooltip_verticaltabbar_manual")) << language;
        // A language that fell back to another's text would repeat a string already in the list,
        // which the comparison with the translation alone would not show.
        EXPECT_FALSE (seen.contains (tooltip)) << language << ": " << tooltip;
        seen.add (tooltip);
    }
    setCurrentLanguageIndex (f.processor->getMainParameters(), 0);
    testsupport::pumpMessages (40);
    EXPECT_EQ (f.popup().getManualButton().getTooltip(), "Open the user manual");
}

// ACCOUNT's tooltip names what its drawer holds, in every language: the contact links, the drawer's own CHECK FOR
// UPDATES caption and the version; no sign-in and no licence, which the drawer does not have.
TEST (BottomMenu, AccountTooltipNamesWhatItsDrawerHolds)
{
    MenuFixture f (false);
    juce::Component host; // the drawers open only in an editor that has a parent
    host.setSize (960, 780);
    // The fixture still owns the editor and the host only parents it. The host is declared after
    // the fixture and so is destroyed first, while the editor is alive, even when the test leaves
    // early.
    host.addAndMakeVisible (*f.editor);
    f.menu().getMenuButton().triggerClick();
    testsupport::pumpMessages (20);
    f.popup().getAccountButton().triggerClick();
    testsupport::pumpMessages (40);
    auto* drawer = testsupport::findDescendant<FreeAccountPanelComponent> (*f.editor);
    ASSERT_NE (drawer, nullptr);
    for (auto* link : std::initializer_list<juce::Component*> { &drawer->getEmailLink(), &drawer->getCommunityLink(),
                                                                &drawer->getWebsiteLink() })
        EXPECT_TRUE (link->isVisible());
    EXPECT_TRUE (drawer->getVersionLabel().getText().isNotEmpty());

    // One tooltip is added per pass, so the position in this list is the language index. The
    // checks and pictures below rely on that, with 0, 2 and 4 for "en", "jp" and "de".
    juce::StringArray tooltips;
    for (int language = 0; language < 7; ++language)
    {
        setCurrentLanguageIndex (f.processor->getMainParameters(), language);
        testsupport::pumpMessages (40);
        const auto tooltip = f.popup().getAccountButton().getTooltip();
        const auto check = drawer->getCheckForUpdatesButton().getButtonText();
        EXPECT_EQ (check, LocaleManager::getInstance().translate ("accountpanel_check_for_updates")) << language;
        EXPECT_TRUE (tooltip.contains (check)) << language << ": " << tooltip;
        tooltips.add (tooltip);
    }
    setCurrentLanguageIndex (f.processor->getMainParameters(), 0);
    testsupport::pumpMessages (40);
    EXPECT_TRUE (tooltiptest::translatedInEveryLanguage (tooltips));
    EXPECT_TRUE (tooltips[0].contains ("contact links") && tooltips[0].contains ("version")) << tooltips[0];
    // The shortened "licen" matches both the British and the American spelling.
    for (const auto* promise : { "sign in", "licen" })
        EXPECT_FALSE (tooltips[0].containsIgnoreCase (promise)) << tooltips[0];

    // The text checks above have already run, so a skip here gives up only the part that draws
    // tooltips in a window.
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "the tooltip is a window of its own";
    tooltiptest::TooltipWindowCheck window;
    for (int language = 0; language < 7; ++language)
        EXPECT_TRUE (window.drawsWhole (tooltips[language])) << language;
    for (const auto& [language, code] : { std::pair { 0, "en" }, { 4, "de" }, { 2, "jp" } })
        window.savePicture (tooltips[language], "editor", juce::String ("tooltip-account-") + code);
    host.removeAllChildren();
}

// With the colour drawer open, the popup's colour entry works as a switch: it closes the drawer
// and the popup together. The second half starts with the drawer closed and shows that the menu
// can open a different drawer afterwards.
TEST (BottomMenu, ColorWithTheColourDrawerOpenClosesItAndThePopup)
{
    MenuFixture f (false);
    f.editor->showColorPanelPopup();
    testsupport::pumpMessages (20);
    ASSERT_NE (f.editor->getColourHost(), nullptr);
    ASSERT_TRUE (f.editor->getColourHost()->isOpen());

    f.menu().getMenuButton().triggerClick();
    testsupport::pumpMessages (20);
    f.popup().getColorButton().triggerClick();
    testsupport::pumpMessages (20);
    EXPECT_FALSE (f.editor->getColourHost()->isOpen());
    EXPECT_FALSE (f.menu().isMenuOpen());
    EXPECT_FALSE (f.popup().isVisible());

    // Closed drawer: DATA opens its drawer.
    f.menu().getMenuButton().triggerClick();
    testsupport::pumpMessages (20);
    f.popup().getDataButton().triggerClick();
    testsupport::pumpMessages (20);
    ASSERT_NE (f.editor->getOptimizationDataHost(), nullptr);
    EXPECT_TRUE (f.editor->getOptimizationDataHost()->isOpen());
}

// A menu with no editor above it has nowhere to open settings, so the entry must do no more than
// close the popup.
TEST (BottomMenu, AnEntryOutsideAnEditorOnlyCloses)
{
    ScopedInterfaceFonts fonts;
    auto processor = editortest::makeProcessorWith();
    BottomMenuComponent menu (processor->getMainParameters());
    menu.setSize (80, 30);
    EXPECT_EQ (findParentEditor (&menu), nullptr);
    menu.getMenuButton().triggerClick();
    testsupport::pumpMessages (20);
    EXPECT_TRUE (menu.isMenuOpen());
    menu.getPopup().getSettingsButton().triggerClick();
    testsupport::pumpMessages (20);
    EXPECT_FALSE (menu.isMenuOpen());
}

TEST (BottomMenu, ManualUsesTheFactoryWithTheCurrentLanguage)
{
    // Declared before the fixture, so the recorder is destroyed after the editor and the factory
    // stays replaced for the editor's whole life.
    RecordingManualFactory factory;
    MenuFixture f (false);
    // French has to be loaded after the fixture is built, because its constructor loads English.
    LocaleManager::getInstance().loadEmbeddedLanguage ("fr");
    testsupport::pumpMessages (20);
    f.menu().getMenuButton().triggerClick();
    testsupport::pumpMessages (20);
    f.popup().getManualButton().triggerClick();
    testsupport::pumpMessages (20);
    // Comparing the whole array also proves that one click calls the factory exactly once.
    EXPECT_EQ (factory.codes, juce::StringArray { "fr" });
    EXPECT_FALSE (f.menu().isMenuOpen());
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    testsupport::pumpMessages (20);
}

TEST (BottomMenu, ManualTwiceOpensTwoWindowsThatTheLastProcessorCloses)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display (ctest runs under xvfb-run)";
    // The windows are expected to close with the last processor, so one still alive elsewhere
    // would keep them open and spoil the final check.
    ASSERT_EQ (TaskDispatcherServices::getInstance().getUseCount(), 0) << "no other processor may live here";
    auto& hooks = getUserManualHooks();
    // Plain auto drops the reference, so this is a copy that the change on the next line does not
    // touch.
    const auto saved = hooks;
    hooks.createWebView = false;

    {
        // The inner scope ends the fixture, and with it the processor, before the check that no
        // window is left.
        MenuFixture f (false);
        for (int i = 0; i < 2; ++i)
        {
            // Choosing an entry closes the popup, so the menu is opened anew on each pass.
            f.menu().getMenuButton().triggerClick();
            testsupport::pumpMessages (20);
            f.popup().getManualButton().triggerClick();
            testsupport::pumpMessages (20);
        }
        const auto windows = UserManualWindow::getOpenWindows();
        ASSERT_EQ (windows.size(), 2);
        EXPECT_EQ (windows[0]->getDialog().getCurrentLanguage(), "en");
        EXPECT_TRUE (windows[1]->isVisible());
        // Resetting the editor early separates its end from the processor's. The fixture's
        // destructor then resets an empty pointer, which does nothing.
        f.editor.reset();
        EXPECT_EQ (UserManualWindow::getOpenWindows().size(), 2) << "the editor does not own them";
    }
    EXPECT_TRUE (UserManualWindow::getOpenWindows().isEmpty()) << "the last processor closed both";
    hooks = saved;
}

TEST (BottomMenu, Screenshot)
{
    MenuFixture f (true);
    f.menu().getMenuButton().triggerClick();
    testsupport::pumpMessages (20);
    // The popup's area grown by 10 runs from y 465 to 751, and the union adds the left 260 pixels
    // of the bar. The part that falls left of the editor, from x -5, is cut off by the snapshot's
    // clipping.
    const auto popupArea = f.popup().getBounds().expanded (10).getUnion (
        f.editor->getLocalArea (f.editor->getBottomBar(), f.editor->getBottomBar()->getLocalBounds()).withWidth (260));
    const auto image = f.editor->createComponentSnapshot (popupArea, true);
    editortest::savePng (image, "bottom-menu");
    EXPECT_GT (image.getHeight(), 266);
}
