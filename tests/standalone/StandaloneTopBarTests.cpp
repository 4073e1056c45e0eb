/*
 * Opens the standalone window around the product's own processor and drives it as a user would,
 * with clicks and key presses, then checks the processor, the state files and the editor. The
 * fixture opens a window before each test and closes it afterwards; closing and opening again
 * within a test stands for a restart, because both windows use the same scratch folder. A callback
 * replaces the file chooser: it records each request and answers at once with the file the test
 * set beforehand. Clicks and menu choices take effect through the message loop, so a test pumps
 * messages before it looks at the result.
 */
#include "ScreenshotSupport.h"
#include "StandaloneTestSupport.h"
#include "TestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/widgets/PeerInput.h"

#include "standalone/CustomStandaloneFilterWindow.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/editor/TopBarPanel.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

// The standalone program's window with the product's editor: the top bar reaches the window's state menu
// (save, load, reset) and shows the input-mute switch, whose unmute is kept across a restart.

using namespace standalonetest;

namespace standalonetopbar
{
/** The product's window on the "Test" device, with no device chosen by the user; the save and load
    commands take the file set in nextPick instead of asking. */
struct ProductWindowFixture : ::testing::Test
{
    // Without a display the skip macro returns from here, so no window is made and the test body
    // does not run. TearDown still runs, and closing a null window there does nothing.
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        openWindow();
    }

    void TearDown() override
    {
        closeWindow();
        // The language belongs to a single shared manager, and some tests switch it, so English is
        // put back for whichever test runs next.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }

    // Also serves as the second half of a restart: the scratch folder lives as long as the
    // fixture, so a second window finds the files the first one left.
    void openWindow()
    {
        auto options = makeTestOptions (scratch.folder);
        // Replaces the recording processor that the test options normally supply; the helpers
        // below cast to this type and read its parameters.
        options.createProcessor = [] { return std::make_unique<NEVOLimiterAudioProcessor>(); };
        // The callback captures the fixture, which outlives the window. It answers before it
        // returns, so nextPick must be set before the menu item is chosen, and an empty file
        // stands for a cancelled chooser.
        options.pickStateFile =
            [this] (bool saving, const juce::File& startAt, std::function<void (const juce::File&)> picked)
        {
            picks.push_back ({ saving, startAt });
            picked (nextPick);
        };
        window = std::make_unique<CustomStandaloneFilterWindow> ("Orvalent Crossfeed 2", juce::Colours::black,
                                                                 std::move (options), [] {});
        testsupport::pumpMessages (20);
    }

    // May be called with no window open. Pointers to the editor, its top bar or the processor must
    // not be used after it.
    void closeWindow()
    {
        window.reset();
        testsupport::pumpMessages (20);
    }

    // Needs an open window whose processor is the product's, as the cast is dereferenced
    // unchecked. It looks the processor up on each call because a reset replaces it, so don't keep
    // the reference across one.
    NEVOLimiterAudioProcessor& processor() const
    {
        return *dynamic_cast<NEVOLimiterAudioProcessor*> (window->getPluginHolder()->processor.get());
    }

    /** The top bar of the editor the window shows now. */
    TopBarPanel* topBar() const
    {
        // A depth-first search that returns the first match. It is a std::function because a
        // lambda cannot name itself to recurse, and it runs afresh each time because a reset
        // builds a new editor with a new bar.
        std::function<TopBarPanel*(juce::Component&)> find = [&find] (juce::Component& parent) -> TopBarPanel*
        {
            if (auto* bar = dynamic_cast<TopBarPanel*> (&parent))
                return bar;
            for (auto* child : parent.getChildren())
                if (auto* bar = find (*child))
                    return bar;
            return nullptr;
        };
        return window->getContentComponent() != nullptr ? find (*window->getContentComponent()) : nullptr;
    }

    float cutoff() const { return processor().getCrossfeedParameters().getRawParameterValue ("cf_cutoff")->load(); }

    void setCutoff (float hz)
    {
        auto* parameter = processor().getCrossfeedParameters().getParameter ("cf_cutoff");
        // The host call takes a value from 0 to 1, so the frequency is converted first. The tests
        // compare the value read back with a tolerance of 1.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (hz));
    }

    // Counts modal components in the whole program, alerts as well as menus, so zero means that
    // neither is open.
    static int numModal() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    /** Clicks the top bar's options button and waits for its menu. A menu of a program in the background closes at
        once, and another test's window on the same display may take the focus between the two: it tries again. */
    juce::Component* openStateMenu()
    {
        auto* bar = topBar();
        if (bar == nullptr || bar->getOptionsButton() == nullptr)
            return nullptr;
        // A failed attempt to take the focus uses up one of the three tries without a click. A
        // click that brings no modal component within the wait leads to the next try.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (! uitest::takeKeyboardFocus (*window))
                continue;
            bar->getOptionsButton()->triggerClick();
            // Any modal component satisfies this wait, so an alert left open earlier would be
            // mistaken for the menu. Index 0 is the one in front.
            if (testsupport::pumpUntil ([] { return numModal() > 0; }, 2000))
                return juce::ModalComponentManager::getInstance()->getModalComponent (0);
        }
        ADD_FAILURE() << "the window could not keep the keyboard focus for its menu";
        return nullptr;
    }

    /** Picks the menu's item at that index (separators skipped) with the keyboard, as a user may, and
        waits until the menu has gone and its item has run. */
    void chooseFromStateMenu (int index)
    {
        // A failed ASSERT here leaves only this helper, not the calling test, which goes on to its
        // own checks.
        auto* menu = openStateMenu();
        ASSERT_NE (menu, nullptr) << "the options button opened no menu";
        // The first press highlights the first item, so index + 1 presses are needed: index 1
        // takes two presses and lands on the load item.
        for (int i = 0; i <= index; ++i)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (testsupport::pumpUntil ([] { return numModal() == 0; }, 2000));
        // An item's action may be delivered after the menu has stopped being modal, so the count
        // reaching zero is not enough on its own.
        testsupport::pumpMessages (20);
    }

    // One request to the file chooser: whether it was for saving, and the file it was told to
    // start at.
    struct Pick
    {
        bool saving;
        juce::File startAt;
    };

    // Members are destroyed in reverse order, so the window would go before the scratch folder is
    // deleted and before the fonts are released. Keep the window declared after both.
    ScopedInterfaceFonts fonts;
    ScratchFolder scratch;
    std::unique_ptr<CustomStandaloneFilterWindow> window;
    juce::File nextPick;
    std::vector<Pick> picks;
};

// Lists the top-level items in menu order, so a position in the result is also the index
// chooseFromStateMenu takes. The ids are appended to the caller's array, which is not cleared
// first.
juce::StringArray itemTexts (const juce::PopupMenu& menu, juce::Array<int>* ids = nullptr)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
        {
            texts.add (it.getItem().text);
            if (ids != nullptr)
                ids->add (it.getItem().itemID);
        }
    return texts;
}
} // namespace standalonetopbar

using StandaloneTopBar = standalonetopbar::ProductWindowFixture;

TEST_F (StandaloneTopBar, TheOptionsButtonIsVisibleInTheWindowAndOpensTheStateMenu)
{
    auto* bar = topBar();
    ASSERT_NE (bar, nullptr);
    ASSERT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_EQ (window->getOptionsButton().getHeight(), 0) << "the window's own button stays without height";

    auto* button = bar->getOptionsButton();
    ASSERT_NE (button, nullptr);
    EXPECT_TRUE (button->isShowing());
    EXPECT_EQ (button->getWidth(), 30);
    EXPECT_EQ (button->getHeight(), 30);
    // Nothing covers it: the mouse reaches it at its centre.
    const auto centre = window->getLocalPoint (button, button->getLocalBounds().getCentre());
    // The hit test works in the window's coordinates, hence the conversion of the button's centre;
    // a component lying on top would be returned instead.
    EXPECT_EQ (window->getComponentAt (centre), button);

    juce::Array<int> ids;
    const auto texts = standalonetopbar::itemTexts (window->createStateMenu(), &ids);
    EXPECT_EQ (texts,
               juce::StringArray ({ "Save current state...", "Load a saved state...", "Reset to default state" }));
    EXPECT_EQ (ids, juce::Array<int> ({ CustomStandaloneFilterWindow::saveStateItem,
                                        CustomStandaloneFilterWindow::loadStateItem,
                                        CustomStandaloneFilterWindow::resetStateItem }));

    auto* menu = openStateMenu();
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (bar->isStateMenuShown());
    EXPECT_TRUE (window->isParentOf (menu)) << "the menu opens inside the window";
    // Allows the menu to overlap the button by one pixel: with the button's bottom edge at 40, a
    // menu starting at 39 still passes.
    EXPECT_GE (menu->getY(), window->getLocalArea (button, button->getLocalBounds()).getBottom() - 1)
        << "below the button";

    // A picture of the window's top with the menu open.
    const auto top = window->createComponentSnapshot ({ 0, 0, window->getWidth(), menu->getBottom() + 10 });
    testsupport::saveScreenshot (top, "finish", "standalone-options-menu");

    menu->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (testsupport::pumpUntil ([] { return numModal() == 0; }, 2000));
    testsupport::pumpMessages (10);
    EXPECT_FALSE (bar->isStateMenuShown());
    EXPECT_TRUE (picks.empty()) << "a dismissed menu runs nothing";
}

TEST_F (StandaloneTopBar, TheStateMenuReadsInEveryLanguage)
{
    // Taken while English is still loaded. The menu is built anew on each call, so the later calls
    // pick up the language loaded just before them.
    const auto english = standalonetopbar::itemTexts (window->createStateMenu());
    for (const auto* language : { "ru", "jp", "pt", "de", "es", "fr" })
    {
        SCOPED_TRACE (language);
        LocaleManager::getInstance().loadEmbeddedLanguage (language);
        const auto texts = standalonetopbar::itemTexts (window->createStateMenu());
        ASSERT_EQ (texts.size(), 3);
        for (int i = 0; i < texts.size(); ++i)
        {
            EXPECT_FALSE (texts[i].startsWithChar ('[')) << texts[i];
            // A translation spelled exactly like the English text fails too, so all three items
            // must differ in each language listed.
            EXPECT_NE (texts[i], english[i]);
        }
    }
}

TEST_F (StandaloneTopBar, SaveLoadAndResetRunFromTheTopBarsMenu)
{
    const auto chosen = scratch.folder.getChildFile ("my listening.state");
    const auto stateFile = scratch.folder.getChildFile ("plugin_state.bin");

    // Save: the picked file holds the processor's state.
    setCutoff (1234.0f);
    nextPick = chosen;
    chooseFromStateMenu (0);
    ASSERT_EQ (picks.size(), 1u);
    EXPECT_TRUE (picks.back().saving);
    ASSERT_TRUE (chosen.existsAsFile());
    EXPECT_GT (chosen.getSize(), 0);

    // Load: the saved value comes back; the chooser starts at the file last picked.
    setCutoff (300.0f);
    // Proves that the change to 300 took effect, so the 1234 seen after loading must have come
    // from the file.
    ASSERT_NEAR (cutoff(), 300.0f, 1.0f);
    // nextPick still names the file just saved, so the load reads that one.
    chooseFromStateMenu (1);
    ASSERT_EQ (picks.size(), 2u);
    EXPECT_FALSE (picks.back().saving);
    EXPECT_EQ (picks.back().startAt, chosen);
    EXPECT_NEAR (cutoff(), 1234.0f, 1.0f);

    // Reset: a new processor at its defaults, the state file gone, a fresh editor with its bar.
    ASSERT_EQ (window->getPluginHolder()->savePluginState(), StateSaveResult::saved);
    // This is the holder's own state file, not the picked one. Its bytes are kept to tell the old
    // contents from whatever is there after the reset.
    ASSERT_TRUE (stateFile.existsAsFile());
    juce::MemoryBlock savedState;
    ASSERT_TRUE (stateFile.loadFileAsData (savedState));
    processor().getMainParameters().state.setProperty ("resetProbe", true, nullptr); // only the old processor has it
    chooseFromStateMenu (2);
    EXPECT_FALSE (processor().getMainParameters().state.hasProperty ("resetProbe")) << "a new processor";
    EXPECT_NEAR (cutoff(), 700.0f, 1.0f);
    // The old state is gone; the defaults may already be written again, a moment after the reset.
    juce::MemoryBlock stateNow;
    // The kept bytes were saved with the cutoff at 1234, so a file already rewritten from the
    // defaults, with 700, differs from them.
    EXPECT_TRUE (! stateFile.exists() || (stateFile.loadFileAsData (stateNow) && stateNow != savedState));
    EXPECT_TRUE (window->getPluginHolder()->isProcessorPrepared());
    ASSERT_NE (topBar(), nullptr);
    EXPECT_TRUE (topBar()->getOptionsButton()->isShowing());
    // Still two requests: a reset asks for no file, and it leaves no menu or alert open.
    EXPECT_EQ (picks.size(), 2u);
    EXPECT_EQ (numModal(), 0);
}

TEST_F (StandaloneTopBar, ACancelledPickChangesNothingAndAFailedOneSaysSoInTheLanguage)
{
    struct Case
    {
        const char* name;
        int item;
        // A function rather than a file, because the scratch folder is known only once the fixture
        // exists.
        std::function<juce::File (const juce::File& folder)> pick;
        const char* alertTitleKey; // null: no alert
    };
    const Case cases[] = {
        { "save cancelled", 0, [] (const juce::File&) { return juce::File(); }, nullptr },
        { "load cancelled", 1, [] (const juce::File&) { return juce::File(); }, nullptr },
        { "save into a folder that is not there", 0,
          [] (const juce::File& folder) { return folder.getChildFile ("missing/state.bin"); },
          "standalone_options_save_error_title" },
        { "load of a file that is not there", 1,
          [] (const juce::File& folder) { return folder.getChildFile ("absent.bin"); },
          "standalone_options_load_error_title" },
    };

    // A language other than English shows that the alert's title is really translated; an English
    // title would pass unnoticed otherwise.
    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setCutoff (900.0f);
        nextPick = c.pick (scratch.folder);
        chooseFromStateMenu (c.item);
        // Holds for all four cases, so a load that fails must leave the running processor's value
        // alone. The value 900 also differs from the default of 700, so a reset would show.
        EXPECT_NEAR (cutoff(), 900.0f, 1.0f);

        auto* alert = window->getPluginHolder()->getMessageBox().getAlertWindow();
        if (c.alertTitleKey == nullptr)
        {
            EXPECT_EQ (alert, nullptr);
            continue;
        }
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), LocaleManager::getInstance().translate (c.alertTitleKey));
        EXPECT_FALSE (alert->getName().startsWith ("Error")) << "in German";
        // The alert has to be gone before the next case, because openStateMenu would take it for
        // the menu.
        alert->exitModalState (1);
        ASSERT_TRUE (testsupport::pumpUntil ([] { return numModal() == 0; }, 2000));
    }
}

//==============================================================================
TEST_F (StandaloneTopBar, TheFirstStartIsMutedAndTheSwitchSaysSo)
{
    // The scratch folder is new for each test, so no earlier choice is stored and the muted state
    // is the default.
    ASSERT_TRUE (window->isInputMuted());
    auto* toggle = topBar()->getMuteToggle();
    ASSERT_NE (toggle, nullptr);
    EXPECT_TRUE (toggle->isShowing());
    EXPECT_TRUE (toggle->getToggleState());
    EXPECT_EQ (toggle->getStateText(), "INPUT MUTED");
    const auto centre = window->getLocalPoint (toggle, toggle->getLocalBounds().getCentre());
    EXPECT_EQ (window->getComponentAt (centre), toggle);
}

TEST_F (StandaloneTopBar, TheSwitchsStateIsKeptAcrossARestartWithoutAChosenDevice)
{
    // The device manager gives no XML until a device has been chosen explicitly, so the mute state
    // has to survive the restart without it.
    ASSERT_EQ (window->getPluginHolder()->deviceManager.createStateXml(), nullptr) << "no device was chosen";

    // Unmute from the top bar, restart, then mute again and restart once more.
    for (const auto muted : { false, true })
    {
        SCOPED_TRACE (muted ? "muted" : "unmuted");
        auto* toggle = topBar()->getMuteToggle();
        // Makes sure the click will change something. The first round starts from the muted
        // default, the second from the unmuted state restored by the restart.
        ASSERT_NE (toggle->getToggleState(), muted);
        toggle->triggerClick();
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return window->isInputMuted() == muted; }, 2000));
        // The window's state and the holder's flag are waited for separately, so the test does not
        // rely on both changing at the same moment.
        EXPECT_TRUE (
            testsupport::pumpUntil ([&] { return window->getPluginHolder()->muteInput.load() == muted; }, 2000));

        // The toggle pointer dies with this window, which is why the checks below fetch the top
        // bar again.
        closeWindow();
        openWindow();
        EXPECT_EQ (window->isInputMuted(), muted);
        EXPECT_EQ (window->getPluginHolder()->muteInput.load(), muted);
        EXPECT_EQ (topBar()->getMuteToggle()->getToggleState(), muted);
        EXPECT_EQ (topBar()->getMuteToggle()->getStateText(), muted ? "INPUT MUTED" : "INPUT ON");
    }
}

//==============================================================================
// In the program's own window: Escape closes the AUDIO SETTINGS drawer the top bar opened, with the focus on the
// window or on a device choice inside the drawer.
TEST_F (StandaloneTopBar, EscapeClosesTheAudioSettingsDrawer)
{
    // Returns the first component, parents before children, that the test function accepts, or
    // null when there is none.
    const auto findFirst = [] (juce::Component& root, const std::function<bool (juce::Component&)>& accept)
    {
        std::function<juce::Component*(juce::Component&)> find = [&] (juce::Component& c) -> juce::Component*
        {
            if (accept (c))
                return &c;
            for (auto* child : c.getChildren())
                if (auto* found = find (*child))
                    return found;
            return nullptr;
        };
        return find (root);
    };
    auto* editor = dynamic_cast<NEVOLimiterAudioProcessorEditorV2*> (findFirst (
        *window, [] (juce::Component& c) { return dynamic_cast<NEVOLimiterAudioProcessorEditorV2*> (&c) != nullptr; }));
    ASSERT_NE (editor, nullptr);
    auto* button = topBar()->getAudioSettingsButton();
    ASSERT_NE (button, nullptr);

    // Both rounds use the same window, so the first must leave the drawer fully closed before the
    // second clicks the button again.
    for (const bool inDrawer : { false, true })
    {
        SCOPED_TRACE (inDrawer ? "focus on a control in the drawer" : "focus on the window");
        if (! uitest::takeKeyboardFocus (*window))
            GTEST_SKIP() << "the window cannot take the keyboard focus here";
        button->triggerClick();
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return editor->getAudioSettingsHost() != nullptr; }, 2000));
        auto* host = editor->getAudioSettingsHost();
        // Waits for the opening animation to end, so that Escape meets a fully open drawer in both
        // rounds.
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return host->isOpen() && ! host->isAnimating(); }, 3000));
        ASSERT_TRUE (button->getToggleState());

        if (inDrawer)
        {
            auto* control = findFirst (*host->getContent(),
                                       [] (juce::Component& c) { return c.isShowing() && c.getWantsKeyboardFocus(); });
            ASSERT_NE (control, nullptr) << "the drawer holds no control that takes the focus";
            // Another window on the display may take the focus meanwhile: the window takes it back.
            ASSERT_TRUE (testsupport::pumpUntil (
                [&]
                {
                    if (! window->getPeer()->isFocused())
                        uitest::takeKeyboardFocus (*window);
                    // Asked again on each poll, since the focus can be lost between tries. The
                    // false argument demands that the control itself has the focus, not one of its
                    // children.
                    control->grabKeyboardFocus();
                    return control->hasKeyboardFocus (false);
                },
                2000))
                << typeid (*control).name();
        }

        peerinput::press (*window, juce::KeyPress::escapeKey);
        testsupport::deliverPostedCalls();
        EXPECT_FALSE (host->isOpen());
        EXPECT_FALSE (button->getToggleState());
        // The drawer counts as closed at once but may stay visible while it slides away, so its
        // disappearance is waited for rather than checked directly.
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return ! host->isVisible(); }, 3000));
    }
}
