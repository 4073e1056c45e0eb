/*
 * Checks the user manual's dialog and window from outside: page choice, search, layout, texts,
 * opening in a browser, closing, and what the web view really paints. Each test first makes a
 * ScopedManualEnvironment, which swaps the process-wide hooks for recorders and gives the pages
 * folders of their own, so dialogs made after it are destroyed before the hooks go back. Dialog
 * tests need no display and read the result from the last requested URL, the files written or the
 * recorded launches and messages. Window tests need a display and run the message loop, because
 * clicks and focus arrive through it. The render test turns the real web view on again and judges
 * screenshots by the share of pixels near a colour.
 */
#include "TestPaths.h"
#include "platform/MessageLoop.h"
#include "PreparedProcessor.h"
#include "TestSupport.h"
#include "UserManualTestSupport.h"
#include "services/TaskDispatcherServices.h"
#include "ui/DesktopTestSupport.h"
#include "ReferencePicture.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>
#include <tuple>
#include <unistd.h>

using manualtest::ScopedManualEnvironment;

namespace
{
// Runs the loop for a fixed time. It suits steps that must be delivered but leave nothing to wait
// for, such as triggerClick, which only posts the click; pumpUntil serves where a condition tells
// that the step is done.
void pump (int milliseconds) { platform::runMessageLoopFor (milliseconds); }

using testsupport::pumpUntil;

// GTEST_SKIP returns from the enclosing function, so this has to stand in the test body itself,
// before anything that opens a window. The if is left without braces, and the semicolon at the
// place of use ends it.
#define SKIP_WITHOUT_DISPLAY()                                                                                         \
    if (! uitest::prepareDesktopForWindows())                                                                          \
    GTEST_SKIP() << "needs an X display (ctest runs under xvfb-run)"

/** Skips, or fails where the outside tools are required, when the program cannot be found. */
#define REQUIRE_TOOL(program, package)                                                                                 \
    if (juce::ChildProcess probe; ! probe.start (juce::StringArray { "sh", "-c", "command -v " program }, 0) ||        \
                                  (probe.waitForProcessToFinish (5000), probe.getExitCode() != 0))                     \
    {                                                                                                                  \
        if (manualtest::outsideToolsRequired())                                                                        \
            FAIL() << program " is missing: install the Debian package " package;                                      \
        GTEST_SKIP() << program " is missing (Debian package " package "): skipped outside CI";                        \
    }
} // namespace

//==============================================================================
TEST (UserManualDialog, SelectorListsSevenLanguagesAndOnlyAnotherOneReloads)
{
    // Declared before the dialog, and so destroyed after it: the hooks and folders outlast
    // whatever uses them.
    const ScopedManualEnvironment env;
    for (const auto* code : { "en", "de", "pt" })
        env.writePage (env.dataFolder, code, juce::String ("<html><head></head><body>") + code + "</body></html>");

    UserManualDialog dialog ("en");
    auto& combo = dialog.getLanguageCombo();
    // The order matters, since an entry's id is its index plus one (a JUCE combo box keeps id 0
    // for "nothing selected"). Portuguese stands at index 5 and so has the id 6 used below.
    const char* entries[] { "ENGLISH (EN)", "DEUTSCH (DE)",   "ESPAÑOL (ES)", "FRANÇAIS (FR)",
                            "日本語 (JP)",  "PORTUGUÊS (PT)", "РУССКИЙ (RU)" };
    ASSERT_EQ (combo.getNumItems(), 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (combo.getItemId (i), i + 1);
        EXPECT_EQ (combo.getItemText (i), juce::String::fromUTF8 (entries[i]));
    }
    EXPECT_EQ (combo.getSelectedId(), 1);

    // The copy the web view would load is deleted first, so that a reload would show itself by
    // writing the file again.
    const auto englishCopy = UserManualDialog::getTemporaryPageFile ("en", true);
    ASSERT_TRUE (englishCopy.deleteFile());
    combo.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (englishCopy.exists()) << "choosing the shown language loads nothing";

    // The synchronous notification runs the dialog's handler before setSelectedId returns, so the
    // language, the copy and the URL can be read at once, without running the loop.
    combo.setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (dialog.getCurrentLanguage(), "pt");
    EXPECT_TRUE (UserManualDialog::getTemporaryPageFile ("pt", true).loadFileAsString().contains ("pt</body>"));
    EXPECT_EQ (dialog.getLastRequestedUrl(),
               juce::URL (UserManualDialog::getTemporaryPageFile ("pt", true)).toString (false));

    // A string outside the seven codes, here one shaped like a path, ends as "en" in the dialog
    // and moves the selector from id 6 back to 1.
    dialog.setLanguage ("../../etc/passwd");
    EXPECT_EQ (dialog.getCurrentLanguage(), "en") << "an unknown code means English";
    EXPECT_EQ (combo.getSelectedId(), 1);
}

// A search is a navigation to the same copy with a new fragment: q carries the term, n counts the
// searches. The counter makes two searches for one term differ in their URL, #n=1&q=Gain and then
// #n=2&q=Gain.
TEST (UserManualDialog, SearchNavigatesToTheCopyWithACountedFragmentAndIgnoresAnEmptyTerm)
{
    const ScopedManualEnvironment env;
    env.writePage (env.dataFolder, "en", "<html><head></head><body>Gain</body></html>");
    UserManualDialog dialog ("en");
    const auto base = juce::URL (UserManualDialog::getTemporaryPageFile ("en", true)).toString (false);

    dialog.runSearch ("Gain");
    EXPECT_EQ (dialog.getLastRequestedUrl(), base + "#n=1&q=Gain");
    dialog.runSearch ("Gain");
    EXPECT_EQ (dialog.getLastRequestedUrl(), base + "#n=2&q=Gain") << "the same term searches again";
    // The empty term must not use up a number either: the next real search gets n=3.
    dialog.runSearch ({});
    EXPECT_EQ (dialog.getLastRequestedUrl(), base + "#n=2&q=Gain") << "an empty term does nothing";

    // This time the search goes through the box and the button. The blank becomes %20 and each
    // quote %22, so the term cannot be cut short or read as part of the URL's own syntax.
    dialog.getSearchBox().setText ("say \"x\"");
    dialog.getSearchButton().triggerClick();
    pump (50);
    EXPECT_EQ (dialog.getLastRequestedUrl(), base + "#n=3&q=say%20%22x%22");
}

TEST (UserManualDialog, LayoutFollowsTheBarAndTheWidth)
{
    // The buttons are laid out from the right with gaps of 10: 1000 - 10 - 80 puts Close at 910,
    // 910 - 10 - 120 the browser button at 780, and 780 - 10 - 80 Search at 690. The box, label
    // and selector run from the left. The 30 pixel height leaves 5 above and below in a bar of 40.
    const ScopedManualEnvironment env;
    UserManualDialog dialog ("en");
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 1000, 700));
    EXPECT_EQ (dialog.getCloseButton().getBounds(), juce::Rectangle<int> (910, 5, 80, 30));
    EXPECT_EQ (dialog.getOpenBrowserButton().getBounds(), juce::Rectangle<int> (780, 5, 120, 30));
    EXPECT_EQ (dialog.getSearchButton().getBounds(), juce::Rectangle<int> (690, 5, 80, 30));
    EXPECT_EQ (dialog.getSearchBox().getBounds(), juce::Rectangle<int> (10, 5, 200, 30));
    EXPECT_EQ (dialog.getLanguageLabel().getBounds(), juce::Rectangle<int> (220, 5, 70, 30));
    EXPECT_EQ (dialog.getLanguageCombo().getBounds(), juce::Rectangle<int> (295, 5, 150, 30));

    // Too small on purpose: sizes must stop at zero and not turn negative. A height of 8 less 5
    // above and 5 below gives 0. Across, Close takes 160 to 240 and the browser button 30 to 150,
    // which leaves 10 to 20 for Search, so it shrinks to 10 and nothing remains for the box and
    // the selector.
    dialog.setSize (250, 8);
    EXPECT_EQ (dialog.getCloseButton().getBounds(), juce::Rectangle<int> (160, 5, 80, 0));
    EXPECT_EQ (dialog.getOpenBrowserButton().getBounds(), juce::Rectangle<int> (30, 5, 120, 0));
    EXPECT_EQ (dialog.getSearchButton().getBounds().getWidth(), 10);
    EXPECT_EQ (dialog.getSearchBox().getBounds().getWidth(), 0);
    EXPECT_EQ (dialog.getLanguageCombo().getBounds().getWidth(), 0);

    // Painted off screen: the base background and a readable bar.
    dialog.setSize (1000, 700);
    // The sampled point (500, 600) lies below the bar, where a web view would be; without one the
    // dialog's own background shows there.
    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (500, 600).getARGB(), ThemeColours::background.getARGB());
    widgettest::saveScreenshotIn ("manual", image, "dialog_without_web_view");
}

// No text editor lives until the search box is first used (each keeps the framework polling the pointer); the
// stand-in before it paints what the box paints, at both scales.
TEST (UserManualDialog, TheSearchBoxIsMadeOnFirstUseAndLooksTheSameBefore)
{
    const ScopedManualEnvironment env;
    // Counts text editors at any depth, the root included. The inner function is a std::function
    // captured by reference because a lambda cannot name itself; it is only called while it is in
    // scope.
    const auto editors = [] (juce::Component& root)
    {
        std::function<int (juce::Component&)> count = [&count] (juce::Component& c)
        {
            int n = dynamic_cast<juce::TextEditor*> (&c) != nullptr ? 1 : 0;
            for (auto* child : c.getChildren())
                n += count (*child);
            return n;
        };
        return count (root);
    };
    // Each scale needs a new dialog, because the box is made once and the picture before it can
    // then no longer be taken.
    for (const auto scale : { 1.0f, 2.0f })
    {
        UserManualDialog dialog ("en");
        EXPECT_FALSE (dialog.hasSearchBox());
        EXPECT_EQ (editors (dialog), 0);
        // Covers the box, the label and the selector, which ends at 295 + 150 = 445, and stops
        // short of the buttons that start at 690.
        const juce::Rectangle<int> bar (0, 0, 460, 40);
        const auto before = dialog.createComponentSnapshot (bar, true, scale);

        ManualSearchStandIn* standIn = nullptr;
        for (auto* child : dialog.getChildren())
            if (auto* found = dynamic_cast<ManualSearchStandIn*> (child))
                standIn = found;
        ASSERT_NE (standIn, nullptr);
        EXPECT_TRUE (standIn->isVisible());
        // Called directly because the dialog is not on a desktop, and the framework gives keyboard
        // focus only to components that are showing.
        standIn->focusGained (juce::Component::focusChangedByTabKey); // as a click or a tab does
        ASSERT_TRUE (dialog.hasSearchBox());
        EXPECT_FALSE (standIn->isVisible());
        EXPECT_EQ (editors (dialog), 1);
        EXPECT_EQ (dialog.getSearchBox().getBounds(), standIn->getBounds());
        const auto after = dialog.createComponentSnapshot (bar, true, scale);
        EXPECT_EQ (testsupport::differingPixels (before, after), 0) << scale;
    }

    // Assistive technology finds a text field before the box exists, and pressing it makes the box.
    UserManualDialog dialog ("en");
    ManualSearchStandIn* standIn = nullptr;
    for (auto* child : dialog.getChildren())
        if (auto* found = dynamic_cast<ManualSearchStandIn*> (child))
            standIn = found;
    ASSERT_NE (standIn, nullptr);
    // Off screen the framework makes no handler: the one a window would ask for.
    const auto handler = standIn->createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::editableText);
    EXPECT_FALSE (handler->getTitle().isEmpty());
    // Making the handler and reading its role and title must not create the box; only the press
    // below may.
    EXPECT_FALSE (dialog.hasSearchBox());
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (dialog.hasSearchBox());
    EXPECT_EQ (editors (dialog), 1);
}

// Reads the texts in English, German and English again on one living dialog, so it checks that
// existing components are updated and not merely built in the right language.
TEST (UserManualDialog, TextsFollowTheLanguageAndTheButtonsArePlainSolidActions)
{
    const ScopedManualEnvironment env;
    auto& locale = LocaleManager::getInstance();
    ASSERT_TRUE (locale.loadEmbeddedLanguage ("en"));
    // Lets messages from the language load go out before the dialog exists; the later loads are
    // likewise followed by a pump before the texts are read.
    pump (20);
    UserManualDialog dialog ("en");
    EXPECT_EQ (dialog.getCloseButton().getButtonText(), "Close");
    EXPECT_EQ (dialog.getOpenBrowserButton().getButtonText(), "Open in Browser");
    EXPECT_EQ (dialog.getSearchButton().getButtonText(), "Search");
    EXPECT_EQ (dialog.getLanguageLabel().getText(), "Language:");
    // Asking for the box makes it, so the German placeholder further down is checked on a box that
    // was made under English.
    EXPECT_EQ (dialog.getSearchBox().getTextToShowWhenEmpty(), "Search manual...");
    EXPECT_FALSE (dialog.getSearchButton().getClickingTogglesState());
    EXPECT_TRUE (dialog.getCloseButton().isFilledStyle() && dialog.getOpenBrowserButton().isFilledStyle());
    EXPECT_FALSE (dialog.getSearchButton().isFilledStyle());

    ASSERT_TRUE (locale.loadEmbeddedLanguage ("de"));
    pump (50);
    EXPECT_EQ (dialog.getCloseButton().getButtonText(), juce::String::fromUTF8 ("Schließen"));
    EXPECT_EQ (dialog.getSearchBox().getTextToShowWhenEmpty(), "Handbuch durchsuchen...");
    // The locale manager is one shared instance, so the language is put back to English here.
    ASSERT_TRUE (locale.loadEmbeddedLanguage ("en"));
    pump (50);
    EXPECT_EQ (dialog.getCloseButton().getButtonText(), "Close");

    // The click is only posted, so the pump is what runs the handler. Nothing is compared
    // afterwards: the test passes if handling the click without a window around the dialog gets
    // through.
    dialog.getCloseButton().triggerClick();
    pump (20);
    SUCCEED() << "outside a window the close button does nothing";
}

//==============================================================================
TEST (UserManualExternalOpening, LaunchesXdgOpenWithTheCopyWithoutTheScript)
{
    ScopedManualEnvironment env;
    env.writePage (env.dataFolder, "de", "<html><head></head><body>Handbuch</body></html>");
    UserManualDialog dialog ("de");
    // The recording launch hook of the environment takes the place of a real browser and reports
    // success.
    dialog.getOpenBrowserButton().triggerClick();
    pump (20);

    const auto file = env.privateFolder().getChildFile ("OrvalentLimiter_UserManual_de.html");
    ASSERT_EQ (env.launched.size(), 1);
    // One entry stands for one launch, with its arguments joined by line breaks, so this text
    // means exactly two arguments: the program and the file's URL.
    EXPECT_EQ (env.launched[0], "xdg-open\n" + juce::URL (file).toString (false));
    EXPECT_EQ (file.loadFileAsString(), "<html><head></head><body>Handbuch</body></html>") << "no search script";
    EXPECT_TRUE (env.messages.isEmpty());
}

// Each block has an environment of its own, so its message list starts empty and a changed hook is
// put back before the next block. No message may come with a launch.
TEST (UserManualExternalOpening, FailuresShowTheirMessages)
{
    {
        SCOPED_TRACE ("an empty page");
        ScopedManualEnvironment env;
        // Writes a file of no length. A page that exists but is empty counts as not available,
        // unlike a page that is absent, which the blocks below get past.
        env.writePage (env.dataFolder, "en", "");
        UserManualDialog dialog ("en");
        dialog.openInExternalBrowser();
        EXPECT_EQ (env.messages,
                   juce::StringArray ("info|Manual Not Available|The user manual for language 'en' is not "
                                      "available."));
        EXPECT_TRUE (env.launched.isEmpty());
    }
    {
        SCOPED_TRACE ("a failed write");
        ScopedManualEnvironment env;
        UserManualDialog dialog ("fr");
        // File::create makes the missing parent folders, so the page's target name becomes a
        // directory and writing a file of that name fails.
        env.privateFolder().getChildFile ("OrvalentLimiter_UserManual_fr.html").getChildFile ("x").create();
        dialog.openInExternalBrowser();
        EXPECT_EQ (env.messages,
                   juce::StringArray ("info|Manual Not Available|The user manual for language 'fr' is not "
                                      "available."));
        EXPECT_TRUE (env.launched.isEmpty());
    }
    {
        SCOPED_TRACE ("the file is missing after writing");
        ScopedManualEnvironment env;
        // Set after the environment has saved the hooks, so its destructor removes this one again.
        // The hook claims success and writes nothing, which leads to the dialog's own check that
        // the file is there, and to the other message, shown with the warning icon.
        getUserManualHooks().writePage = [] (const juce::File&, const juce::String&) { return true; };
        UserManualDialog claimsToWrite ("es");
        claimsToWrite.openInExternalBrowser();
        EXPECT_EQ (env.messages,
                   juce::StringArray ("warning|Manual Open Error|Manual file could not be created on disk."));
        EXPECT_TRUE (env.launched.isEmpty());
    }
}

// Starts a real child process from a folder whose name is full of shell syntax. If a shell ever
// read the path as a command, it would split the argument or leave one of the files pwned, tick or
// semi behind.
TEST (UserManualExternalOpening, APathWithShellCharactersReachesTheBrowserAsOneArgument)
{
    ScopedManualEnvironment env;
    getUserManualHooks().launch = nullptr; // the real launcher, with a recording xdg-open first on PATH

    const auto odd = env.root.folder.getChildFile ("run $(touch pwned) ' \" `touch tick` ;touch semi");
    ASSERT_TRUE (odd.createDirectory());
    // Replaces the value the environment has set for the same variable. Locals are destroyed in
    // reverse order, so this one ends before the environment's own.
    const testsupport::ScopedEnvironmentVariable runtime ("XDG_RUNTIME_DIR", odd.getFullPathName().toStdString());

    const auto bin = env.root.folder.getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory());
    const auto record = env.root.folder.getChildFile ("record.txt");
    const auto fake = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (fake.replaceWithText ("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$ORVALENT_XDG_RECORD\"\n", false,
                                       false, "\n"));
    ASSERT_TRUE (fake.setExecutePermission (true));
    // The folder goes in front, so the recording xdg-open is found first, while the rest of PATH
    // stays usable for the tools that launching needs.
    const testsupport::ScopedEnvironmentVariable path (
        "PATH",
        (bin.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin")).toStdString());
    const testsupport::ScopedEnvironmentVariable recordPath ("ORVALENT_XDG_RECORD",
                                                             record.getFullPathName().toStdString());

    // The touch commands name relative files, so they would land in the working directory. A new,
    // empty folder makes such a file easy to find.
    const auto work = env.root.folder.getChildFile ("cwd");
    ASSERT_TRUE (work.createDirectory());
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // The working directory belongs to the whole process and lies in a folder that is deleted with
    // the environment. Until it is put back only EXPECT may be used: an ASSERT would return and
    // skip that step.
    work.setAsCurrentWorkingDirectory();

    env.writePage (env.dataFolder, "en", "<html><head></head><body>Manual</body></html>");
    {
        UserManualDialog dialog ("en");
        dialog.openInExternalBrowser();
        // The size is checked as well, since the shell creates the file for the redirection before
        // printf fills it.
        EXPECT_TRUE (pumpUntil ([&] { return record.existsAsFile() && record.getSize() > 0; }, 10000));
    }
    previous.setAsCurrentWorkingDirectory();

    const auto file = odd.getChildFile ("orvalent-crossfeed-2-manual/OrvalentLimiter_UserManual_en.html");
    EXPECT_TRUE (file.existsAsFile());
    // The leading 1 shows that the path, with its blanks and quotes, arrived as one argument.
    EXPECT_EQ (record.loadFileAsString(), "1|" + juce::URL (file).toString (false));
    for (const auto* planted : { "pwned", "tick", "semi" })
    {
        EXPECT_FALSE (work.getChildFile (planted).exists()) << planted;
        EXPECT_FALSE (env.root.folder.getChildFile (planted).exists()) << planted;
    }
    EXPECT_TRUE (env.messages.isEmpty());
}

//==============================================================================
TEST (UserManualWindow, TitleSizeLimitsAndClosing)
{
    SKIP_WITHOUT_DISPLAY();
    const ScopedManualEnvironment env;

    auto* window = openUserManualWindow ("de");
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Orvalent Crossfeed 2 - User Manual");
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getDialog().getCurrentLanguage(), "de");
    EXPECT_EQ (window->getWidth(), 1000);
    EXPECT_EQ (window->getHeight(), 700);
    EXPECT_TRUE (window->isResizable());
    EXPECT_TRUE (window->isUsingNativeTitleBar());

    // Requested size, then the size expected: below the minimum gives 800 x 600, above the maximum
    // 1400 x 1000, and a size in between stays. setBoundsConstrained is used because a plain
    // setBounds does not pass through the window's limits.
    const std::tuple<int, int, int, int> sizes[] { { 100, 100, 800, 600 },
                                                   { 3000, 3000, 1400, 1000 },
                                                   { 900, 650, 900, 650 } };
    for (const auto& [w, h, expectedW, expectedH] : sizes)
    {
        window->setBoundsConstrained ({ 0, 0, w, h });
        EXPECT_EQ (window->getWidth(), expectedW);
        EXPECT_EQ (window->getHeight(), expectedH);
    }
    EXPECT_EQ (UserManualWindow::getOpenWindows(), juce::Array<UserManualWindow*> (window));

    // Closing deletes the window, so the raw pointer must not be used afterwards; the SafePointer
    // turns null at that moment.
    juce::Component::SafePointer<UserManualWindow> safe (window);
    window->getDialog().getCloseButton().triggerClick();
    pump (50);
    EXPECT_EQ (safe, nullptr) << "the close button deletes the window";
    EXPECT_TRUE (UserManualWindow::getOpenWindows().isEmpty());

    // An empty code opens the manual in English.
    auto* second = openUserManualWindow ("");
    EXPECT_EQ (second->getDialog().getCurrentLanguage(), "en");
    juce::Component::SafePointer<UserManualWindow> safeSecond (second);
    // Called directly, this deletes the window before it returns, so no pump is needed, unlike
    // after the posted click above.
    second->closeButtonPressed();
    EXPECT_EQ (safeSecond, nullptr);
}

TEST (UserManualWindow, ItsBarShowsTheSameTextAfterTheEditorThatOpenedItCloses)
{
    SKIP_WITHOUT_DISPLAY();
    const ScopedManualEnvironment env;

    // Held by pointer so that it can be dropped in the middle of the test while the window stays
    // open.
    auto editorFonts = std::make_unique<ScopedInterfaceFonts>(); // what the editor holds while it is open
    auto* window = openUserManualWindow ("en");
    ASSERT_NE (window, nullptr);
    juce::Component::SafePointer<UserManualWindow> safe (window);
    auto& dialog = window->getDialog();
    // Takes a new picture at each call, so the bar is really painted again after the editor's
    // fonts are gone.
    const auto bar = [&dialog] { return dialog.createComponentSnapshot ({ 0, 0, dialog.getWidth(), 40 }, true, 1.0f); };
    const auto withEditor = bar();

    editorFonts.reset();
    EXPECT_EQ (testsupport::differingPixels (bar(), withEditor), 0) << "the window keeps the interface face";
    window->closeButtonPressed();
    EXPECT_EQ (safe, nullptr);
    // Holds only if nothing else in the process keeps a ScopedInterfaceFonts at this point.
    EXPECT_EQ (ScopedInterfaceFonts::getTypeface (false), nullptr) << "removed with the last window";
}

TEST (UserManualWindow, TheSearchBoxHasACaretOnlyWhileFocused)
{
    SKIP_WITHOUT_DISPLAY();
    const ScopedManualEnvironment env;

    auto* window = openUserManualWindow ("en");
    ASSERT_NE (window, nullptr);
    juce::Component::SafePointer<UserManualWindow> safe (window);
    auto& box = window->getDialog().getSearchBox();
    // Searches afresh at every call, because the caret is created and deleted with the focus and a
    // kept pointer would dangle.
    const auto caret = [&box]() -> juce::CaretComponent*
    {
        std::function<juce::CaretComponent*(juce::Component&)> find = [&find] (juce::Component& c)
        {
            if (auto* found = dynamic_cast<juce::CaretComponent*> (&c))
                return found;
            for (auto* child : c.getChildren())
                if (auto* found = find (*child))
                    return found;
            // The cast gives all return statements one type; a bare nullptr would break the
            // deduction of the lambda's return type.
            return static_cast<juce::CaretComponent*> (nullptr);
        };
        return find (box);
    };
    // The window's own activation, which gives the window the focus, is let through first.
    pumpUntil ([&] { return window->isActiveWindow(); }, 2000);
    // Leaves time for focus events that follow the activation, so that they do not mix with the
    // focus calls made by hand below.
    pump (200);
    EXPECT_FALSE (box.hasKeyboardFocus (false));
    EXPECT_EQ (caret(), nullptr) << "no caret, and so no caret timer, while unfocused";

    box.focusGained (juce::Component::focusChangedDirectly);
    ASSERT_NE (caret(), nullptr) << "told of the focus, it makes its caret";
    EXPECT_FALSE (caret()->isVisible()) << "which shows only while the box really has the focus";
    box.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (caret(), nullptr);

    // Without a window manager the window may not keep the focus; what follows needs it.
    box.grabKeyboardFocus();
    // Where the focus is not granted within two seconds these checks are passed over and the test
    // goes on; the box has no caret then either, so the checks after the block still hold.
    if (pumpUntil ([&] { return box.hasKeyboardFocus (false); }, 2000))
    {
        ASSERT_NE (caret(), nullptr);
        EXPECT_TRUE (caret()->isVisible());
        EXPECT_FALSE (caret()->getBounds().isEmpty());
    }
    window->getDialog().getLanguageCombo().grabKeyboardFocus();
    EXPECT_TRUE (pumpUntil ([&] { return ! box.hasKeyboardFocus (false); }, 2000));
    EXPECT_EQ (caret(), nullptr);

    window->closeButtonPressed();
    EXPECT_EQ (safe, nullptr);
}

TEST (UserManualWindow, TheLastProcessorClosesEveryOpenWindow)
{
    SKIP_WITHOUT_DISPLAY();
    const ScopedManualEnvironment env;
    // Windows close when the last processor goes, so one left over from elsewhere would keep them
    // open and make the final check fail.
    ASSERT_EQ (TaskDispatcherServices::getInstance().getUseCount(), 0) << "no other processor may live here";

    auto first = testsupport::makeProcessor();
    auto second = testsupport::makeProcessor();
    openUserManualWindow ("en");
    openUserManualWindow ("fr");
    EXPECT_EQ (UserManualWindow::getOpenWindows().size(), 2);

    first.reset();
    EXPECT_EQ (UserManualWindow::getOpenWindows().size(), 2) << "another instance still lives";

    second.reset();
    EXPECT_TRUE (UserManualWindow::getOpenWindows().isEmpty());

    // From another thread the message manager's lock is taken for the closing.
    openUserManualWindow ("en");
    // The message thread must keep running its loop while the other thread waits for the lock.
    // Joining at once would block both, so the join comes after the wait.
    std::thread closer ([] { closeAllUserManualWindows(); });
    EXPECT_TRUE (pumpUntil ([] { return UserManualWindow::getOpenWindows().isEmpty(); }, 10000));
    closer.join();
}

//==============================================================================
namespace
{
/** Captures the X window (with the web view's own window inside it) through ImageMagick. */
juce::Image captureXWindow (juce::Component& window, const juce::String& name)
{
    auto* peer = window.getPeer();
    // A component that is not on the desktop has no native window to capture. The caller gets an
    // invalid image, as it does when the tool cannot be started.
    if (peer == nullptr)
        return {};

    const auto folder = juce::File (testpaths::screenshotDir).getChildFile ("manual");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // Without this, a failed capture would load the picture of an earlier run and pass for a new
    // one.
    file.deleteFile();

    juce::ChildProcess import;
    // The native handle is the X window's id, which import takes as a hexadecimal number with 0x
    // in front.
    const auto id = "0x" + juce::String::toHexString ((juce::pointer_sized_int) peer->getNativeHandle());
    if (! import.start (juce::StringArray { "import", "-window", id, file.getFullPathName() }, 0))
        return {};
    import.waitForProcessToFinish (20000);
    return juce::ImageFileFormat::loadFrom (file);
}

/** Share of the pixels in the area that are within a few steps of the colour. */
double shareNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // Looks at every third pixel in both directions, about a ninth of the area. An area of 900 x
    // 600 gives 300 x 200 = 60000 samples, so a share of 0.0005 means 30 of them. Each channel
    // must differ by less than 12: near 0a0a0a (10) the values 0 to 21 count. An empty area gives
    // 0 and avoids dividing by zero.
    int near = 0, all = 0;
    for (int y = area.getY(); y < area.getBottom(); y += 3)
        for (int x = area.getX(); x < area.getRight(); x += 3)
        {
            const auto p = image.getPixelAt (x, y);
            ++all;
            if (std::abs (p.getRed() - colour.getRed()) < 12 && std::abs (p.getGreen() - colour.getGreen()) < 12 &&
                std::abs (p.getBlue() - colour.getBlue()) < 12)
                ++near;
        }
    return all == 0 ? 0.0 : (double) near / all;
}

/** Captures the window until the picture shows what the check looks for: the web engine paints in its own
    process, some time after it reports a load or runs a search, later still on a loaded machine. */
juce::Image captureXWindowShowing (juce::Component& window, const juce::String& name,
                                   const std::function<bool (const juce::Image&)>& shows)
{
    // At least one capture is made, even if it takes longer than the time allowed.
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    for (;;)
    {
        auto shot = captureXWindow (window, name);
        // A failed capture ends the wait at once, and running out of time returns the last picture
        // although the check never held. Callers therefore test for validity and repeat the
        // comparison themselves. Every round overwrites the same file, so the last picture remains
        // on disk.
        if (! shot.isValid() || shows (shot) || juce::Time::getMillisecondCounter() > end)
            return shot;
        pump (500);
    }
}

/** Opens a window with real web view, waits for the page and returns the window's web view area. */
UserManualWindow* openAndWaitForPage (const juce::String& code, juce::String& failure)
{
    juce::StringArray finished;
    // Made directly and not through openUserManualWindow, so that the callback is in place before
    // setLanguage starts the load and no early report is missed. The window deletes itself on
    // closing, so the caller ends it with closeButtonPressed. It is returned even after a failure,
    // which only the failure text reports.
    auto* window = new UserManualWindow();
    auto& dialog = window->getDialog();
    dialog.onPageFinishedLoading = [&finished] (const juce::String& url) { finished.add (url); };
    dialog.setLanguage (code);
    window->setTopLeftPosition (20, 20);
    window->setVisible (true);
    window->toFront (true);

    if (dialog.getWebView() == nullptr)
        failure = "no web view was made";
    else if (! pumpUntil ([&] { return finished.contains (dialog.getLastRequestedUrl()); }, 30000))
        failure = "the page did not finish loading: " + dialog.getLastRequestedUrl() +
                  " (seen: " + finished.joinIntoString (", ") + ")";
    // The callback refers to the local list, so it has to be removed before this function returns.
    dialog.onPageFinishedLoading = nullptr;
    pump (1500); // the engine paints after it reports the load
    return window;
}
} // namespace

TEST (UserManualRender, TheWebViewShowsTheEnglishManualAndTheNotInstalledPage)
{
    SKIP_WITHOUT_DISPLAY();
    REQUIRE_TOOL ("import", "imagemagick");
    REQUIRE_TOOL ("xvfb-run", "xvfb");
    // A false answer ends the test in this process before any window is opened.
    if (! uitest::onScreenOfItsOwn ("ORVALENT_MANUAL_OWN_SCREEN", "UserManualRender.*"))
        return;

    ScopedManualEnvironment env;
    // Must follow the environment, whose constructor turns the web view off and whose destructor
    // puts the earlier value back.
    getUserManualHooks().createWebView = true;
    ASSERT_TRUE (manualtest::manualSourceFolder()
                     .getChildFile (userManualFileName ("en"))
                     .copyFileTo (env.dataFolder.getChildFile (userManualFileName ("en"))));

    const juce::Colour pageBackground (0xff0a0a0a), markColour (0xffffd54a);
    {
        juce::String failure;
        auto* window = openAndWaitForPage ("en", failure);
        ASSERT_TRUE (failure.isEmpty()) << failure;
        const auto web =
            window->getLocalArea (window->getDialog().getWebView(), window->getDialog().getWebView()->getLocalBounds());

        // Clips the web view's area, now in window coordinates, to the window. Beyond its edge
        // getPixelAt returns transparent black, which would count as near the dark page colour.
        // The 20 pixel margin keeps the borders out.
        const auto area = web.getIntersection (window->getLocalBounds()).reduced (20);
        const auto shot = captureXWindowShowing (*window, "manual_en",
                                                 [&] (const juce::Image& image)
                                                 { return shareNear (image, area, pageBackground) > 0.6; });
        ASSERT_TRUE (shot.isValid());
        EXPECT_GT (shareNear (shot, area, pageBackground), 0.6) << "the dark manual page fills the web view";
        EXPECT_LT (shareNear (shot, area, juce::Colours::white), 0.05) << "not an empty white view";

        window->getDialog().runSearch ("crossfeed");
        // The marks cover little of the page, hence the small threshold.
        const auto searched = captureXWindowShowing (*window, "manual_en_search_crossfeed",
                                                     [&] (const juce::Image& image)
                                                     { return shareNear (image, area, markColour) > 0.0005; });
        ASSERT_TRUE (searched.isValid());
        EXPECT_GT (shareNear (searched, area, markColour), 0.0005) << "the hits are marked in the page";
        // No sample of the picture taken before the search has the mark's colour, so what is found
        // afterwards comes from the search.
        EXPECT_EQ (shareNear (shot, area, markColour), 0.0);
        window->closeButtonPressed();
    }
    {
        // With the English page gone and no German one written, neither folder has anything to
        // fall back on, and the dialog shows its page saying that the manual is not installed.
        ASSERT_TRUE (env.dataFolder.getChildFile (userManualFileName ("en")).deleteFile());
        juce::String failure;
        auto* window = openAndWaitForPage ("de", failure);
        ASSERT_TRUE (failure.isEmpty()) << failure;
        const auto web =
            window->getLocalArea (window->getDialog().getWebView(), window->getDialog().getWebView()->getLocalBounds());
        const auto area = web.getIntersection (window->getLocalBounds()).reduced (20);
        const juce::Colour accent (0xff4a90e2);
        const auto shot = captureXWindowShowing (*window, "manual_not_installed_de",
                                                 [&] (const juce::Image& image) {
                                                     // Both colours are needed: the dialog paints this
                                                     // background itself even without a page, so only the
                                                     // accent shows that the web view has drawn its
                                                     // content.
                                                     return shareNear (image, area, ThemeColours::background) > 0.3 &&
                                                            shareNear (image, area, accent) > 0.0005;
                                                 });
        ASSERT_TRUE (shot.isValid());
        EXPECT_GT (shareNear (shot, area, ThemeColours::background), 0.3) << "the page in the theme's background";
        EXPECT_GT (shareNear (shot, area, accent), 0.0005) << "the accent border and button";
        window->closeButtonPressed();
    }
}
