/*
 * Drives the top-level editor against a processor holding chosen saved properties, and checks its
 * starting size, the swap between main view and blackout overlay, the delayed size save and the
 * painted pixels. The tests act as the message thread: posted calls, button clicks and delayed
 * saves run when a test pumps messages, so where a pump stands decides what a check sees. The
 * locale and theme managers are singletons that outlive a test, so their counts are compared with
 * a baseline taken in the same test. The saved-size groups depend on the display the process has,
 * and either skip or fail when it is not the one they need.
 */
#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "EditorTestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/editor/BottomBarPanel.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeAutoSwitcher.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/foundation/ThemePersistence.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <thread>

// The top-level editor: views, blackout overlay, size policy, debounced size save and headless goldens.

using editortest::makeProcessorWith;

namespace
{
using View = MasterEditor::ActiveView;

bool hasDisplays() { return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty(); }

/** Set by the CTest entries that run a group in its own environment: there a skip would hide a fault. */
bool environmentIsPromised (const char* variable)
{
    // Exactly "1" counts as a promise; a value such as "0" or "true" leaves the test free to skip.
    return juce::SystemStats::getEnvironmentVariable (variable, {}) == "1";
}

// An editor without a constrainer gives 0 x 0, so a comparison with real limits fails instead of
// dereferencing null.
juce::Point<int> constrainerMinimum (juce::AudioProcessorEditor& editor)
{
    auto* c = editor.getConstrainer();
    return c != nullptr ? juce::Point<int> { c->getMinimumWidth(), c->getMinimumHeight() } : juce::Point<int> {};
}

juce::Point<int> constrainerMaximum (juce::AudioProcessorEditor& editor)
{
    auto* c = editor.getConstrainer();
    return c != nullptr ? juce::Point<int> { c->getMaximumWidth(), c->getMaximumHeight() } : juce::Point<int> {};
}
} // namespace

//==============================================================================
// Saved sizes. Each group needs a process of its own: without any display, or on a 1280 x 1000 screen
// (CTest runs them so; elsewhere they skip).

TEST (MasterEditorSavedSizeWithoutDisplay, OutOfLimitSizesGiveTheDefaultAndAValidOneIsKept)
{
    // With a display the constrainer's maximum would follow the screen, as the small-screen test
    // shows, and the figures below would not hold.
    if (hasDisplays())
    {
        // A fatal assertion returns from the test, so a broken promise is reported as a failure
        // before the skip is reached.
        ASSERT_FALSE (environmentIsPromised ("ORVALENT_EXPECT_NO_DISPLAY")) << "a display exists";
        GTEST_SKIP() << "needs a process without any display (ctest runs it with DISPLAY unset)";
    }

    struct Case
    {
        // An invalid pair is replaced as a whole, not clamped side by side: 1000 x 300 gives 960 x
        // 780, not 1000 x 560.
        int savedW, savedH, expectedW, expectedH;
    };
    // 2600 is above the maximum width, 300 below the minimum height, 1300 x 500 below the height minimum and
    // at aspect 2.6, 2000 x 800 at aspect 2.5; 2000 x 850 (aspect 2.35) is within every limit.
    const Case cases[] = {
        { 2600, 1000, 960, 780 }, { 1000, 300, 960, 780 },  { 1300, 500, 960, 780 },
        { 2000, 800, 960, 780 },  { 2000, 850, 2000, 850 },
    };
    for (const auto& c : cases)
    {
        // The saved size goes in before the editor is built, because the size is checked straight
        // after construction without pumping messages.
        auto processor = makeProcessorWith ({ { "ui_editor_main_w", c.savedW }, { "ui_editor_main_h", c.savedH } });
        MasterEditor editor (*processor);
        EXPECT_EQ (editor.getWidth(), c.expectedW) << c.savedW << " x " << c.savedH;
        EXPECT_EQ (editor.getHeight(), c.expectedH) << c.savedW << " x " << c.savedH;
        ASSERT_NE (editor.getMainView(), nullptr);
        // The main view fills the editor at once, with no later layout pass needed.
        EXPECT_EQ (editor.getMainView()->getBounds(), editor.getLocalBounds());
        // Only the minimum clamps apply without a display.
        EXPECT_EQ (constrainerMaximum (editor), juce::Point<int> (2550, 2040));
    }
}

TEST (MasterEditorSavedSizeOnSmallScreen, ASavedSizeIsClampedToTheUserAreaLess40)
{
    // Read once up front, since both the missing display and the wrong screen size must fail when
    // the environment was promised.
    const bool promised = environmentIsPromised ("ORVALENT_EXPECT_SMALL_SCREEN");
    // The display list is looked at after the desktop has been prepared; the short circuit keeps
    // that order.
    if (! uitest::prepareDesktopForWindows() || ! hasDisplays())
    {
        ASSERT_FALSE (promised) << "no X display";
        GTEST_SKIP() << "needs an X display";
    }
    // The dereference relies on the display check above, as there is no primary display when the
    // list is empty.
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // The user area leaves out taskbars and docks, so a 1280 x 1000 screen with a panel on it does
    // not qualify either.
    if (area.getWidth() != 1280 || area.getHeight() != 1000)
    {
        ASSERT_FALSE (promised) << "the screen is " << area.toString();
        GTEST_SKIP() << "needs a 1280 x 1000 screen (ctest runs it on its own Xvfb)";
    }

    // 1600 x 1000 is a valid size that is merely too big here. Each side is cut to the user area
    // less 40: 1280 - 40 = 1240 and 1000 - 40 = 960. The minimum stays at 900 x 560.
    auto processor = makeProcessorWith ({ { "ui_editor_main_w", 1600 }, { "ui_editor_main_h", 1000 } });
    MasterEditor editor (*processor);
    EXPECT_EQ (editor.getWidth(), 1240);
    EXPECT_EQ (editor.getHeight(), 960);
    EXPECT_EQ (constrainerMaximum (editor), juce::Point<int> (1240, 960));
    EXPECT_EQ (constrainerMinimum (editor), juce::Point<int> (900, 560));

    // Not on screen yet: the triggers that fired so far performed nothing.
    testsupport::pumpMessages (50);
    // Checked after pumping, so a sync that construction had posted would have run by now and
    // would show.
    EXPECT_FALSE (editor.isInitialLayoutSyncDone());

    // The layout sync waits until the editor is on screen, so it needs both a desktop window and
    // visibility before the pump can see it done.
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return editor.isInitialLayoutSyncDone(); }));
    EXPECT_EQ (editor.getInitialLayoutSyncCount(), 1);

    // Later triggers do not run it again.
    editor.setTopLeftPosition (20, 30);
    // Hiding and showing again repeats a trigger. The count would reveal a second sync even if
    // that sync left the size unchanged.
    editor.setVisible (false);
    editor.setVisible (true);
    testsupport::pumpMessages (100);
    EXPECT_EQ (editor.getInitialLayoutSyncCount(), 1);
    EXPECT_EQ (editor.getWidth(), 1240);
    EXPECT_EQ (editor.getHeight(), 960);
    editor.removeFromDesktop();
}

//==============================================================================
TEST (MasterEditor, StartsOnTheMainViewWithItsLimitsAndBindsTheTheme)
{
    auto processor = makeProcessorWith();
    auto& themes = Theme::ThemeManager::getInstance();
    // The theme manager is shared by the whole process, so the number of roots is compared with
    // this baseline rather than with a fixed figure.
    const auto rootsBefore = themes.getRootComponents().size();
    {
        // The inner scope destroys the editor while the processor lives on, so the checks after it
        // can still ask about the processor's state.
        MasterEditor editor (*processor);
        EXPECT_EQ (editor.getActiveView(), View::Main);
        EXPECT_EQ (editor.getWidth(), 960);
        EXPECT_EQ (editor.getHeight(), 780);
        EXPECT_EQ (constrainerMinimum (editor), juce::Point<int> (900, 560));
        EXPECT_TRUE (editor.isResizable());
        EXPECT_EQ (editor.getBlackoutOverlay(), nullptr);
        EXPECT_FALSE (editor.isCompactLayoutPreferred());
        EXPECT_TRUE (ThemeAutoSwitcher::getInstance().isAttachedTo (processor->getMainParameters().state));
        EXPECT_EQ (themes.getRootComponents().size(), rootsBefore + 1);
    }
    // The editor's destructor must undo both registrations; a root left behind would point at a
    // dead component.
    EXPECT_FALSE (ThemeAutoSwitcher::getInstance().isAttachedTo (processor->getMainParameters().state));
    EXPECT_EQ (themes.getRootComponents().size(), rootsBefore);
}

TEST (MasterEditorBlackout, TwoSwitchesGiveOneOverlayWithTheWakeButtonAndNoMainEditor)
{
    auto processor = makeProcessorWith();
    MasterEditor editor (*processor);
    // A size other than the default shows that the overlay and its button are placed from the
    // editor's current bounds.
    editor.setSize (1000, 700);

    // Called on the message thread the switch takes effect before it returns, so no pumping is
    // needed here, unlike in the worker thread test.
    editor.switchToBlackout();
    auto* overlay = editor.getBlackoutOverlay();
    ASSERT_NE (overlay, nullptr);
    editor.switchToBlackout();
    // The same pointer means that the second switch kept the existing overlay instead of replacing
    // it.
    EXPECT_EQ (editor.getBlackoutOverlay(), overlay);
    // The main view is gone, not just hidden, so a pointer taken from getMainView() must not be
    // used after a switch.
    EXPECT_EQ (editor.getMainView(), nullptr);
    EXPECT_EQ (editor.getActiveView(), View::Blackout);

    // Counting by type finds a second overlay; the count of all children below then rules out a
    // main view left in the tree.
    int overlays = 0;
    for (auto* child : editor.getChildren())
        overlays += dynamic_cast<ExtractedProductBlackoutOverlay*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (overlays, 1);
    EXPECT_EQ (editor.getNumChildComponents(), 1);

    EXPECT_EQ (overlay->getBounds(), editor.getLocalBounds());
    auto& wake = overlay->getWakeButton();
    EXPECT_EQ (wake.getButtonText(), "WAKE");
    // x = 856 and y = 592. With a 64 x 28 button that leaves 80 pixels to the right edge (1000 -
    // 856 - 64) and 80 to the bottom (700 - 592 - 28).
    EXPECT_EQ (wake.getBounds(), juce::Rectangle<int> (1000 - 144, 700 - 108, 64, 28));
    EXPECT_EQ (wake.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff222222));
    EXPECT_EQ (wake.findColour (juce::TextButton::textColourOffId), juce::Colour (0xff666666));

    // Blackout lifts the main view's 900 x 560 minimum so that the window can shrink to almost
    // nothing.
    EXPECT_EQ (constrainerMinimum (editor), juce::Point<int> (1, 1));
    editor.setSize (1, 1);
    EXPECT_EQ (editor.getWidth(), 1);
}

TEST (MasterEditorBlackout, WakingBuildsOneEditorAtTheSavedMainSizeAndSavesTheBlackoutSize)
{
    // A size unlike the 960 x 780 default, so that restoring the saved size cannot be mistaken for
    // falling back to the default.
    auto processor = makeProcessorWith ({ { "ui_editor_main_w", 1200 }, { "ui_editor_main_h", 800 } });
    MasterEditor editor (*processor);
    ASSERT_EQ (editor.getWidth(), 1200);

    editor.switchToBlackout();
    // The Main size was saved on the way out; the host may now shrink the window.
    editor.setSize (300, 200);
    // triggerClick() posts the click, so the switch happens during the pump. It also removes the
    // overlay that owns the button, so no reference to either is kept.
    editor.getBlackoutOverlay()->getWakeButton().triggerClick();
    testsupport::pumpMessages (30);

    EXPECT_EQ (editor.getActiveView(), View::Main);
    EXPECT_EQ (editor.getBlackoutOverlay(), nullptr);
    ASSERT_NE (editor.getMainView(), nullptr);
    int mainEditors = 0;
    for (auto* child : editor.getChildren())
        mainEditors += dynamic_cast<NEVOLimiterAudioProcessorEditorV2*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (mainEditors, 1);

    // A switch to the view already shown must change nothing; the size and limit checks below run
    // after this second call and cover it too.
    editor.switchToMain();
    EXPECT_EQ (editor.getNumChildComponents(), 1) << "waking twice builds one editor";

    const auto& state = processor->getMainParameters().state;
    // The blackout size has its own pair of properties, so shrinking to 300 x 200 does not
    // overwrite the 1200 x 800 to which waking returns.
    EXPECT_EQ ((int) state.getProperty ("ui_editor_blackout_w"), 300);
    EXPECT_EQ ((int) state.getProperty ("ui_editor_blackout_h"), 200);
    EXPECT_EQ (editor.getWidth(), 1200);
    EXPECT_EQ (editor.getHeight(), 800);
    EXPECT_EQ (editor.getMainView()->getBounds(), editor.getLocalBounds());
    // Waking must also put back the main limits, or the 1 x 1 minimum from the blackout would
    // remain in force.
    EXPECT_EQ (constrainerMinimum (editor), juce::Point<int> (900, 560));
}

TEST (MasterEditorBlackout, ASwitchFromAWorkerThreadActsOnlyWhenThePostedCallRuns)
{
    auto processor = makeProcessorWith();
    MasterEditor editor (*processor);

    // Joining proves that the call has returned, yet the view is still Main: components may be
    // changed only on the message thread, and that thread has not pumped yet.
    std::thread worker ([&] { editor.switchToBlackout(); });
    worker.join();
    EXPECT_EQ (editor.getActiveView(), View::Main);
    EXPECT_NE (editor.getMainView(), nullptr);

    ASSERT_TRUE (testsupport::pumpUntil ([&] { return editor.getActiveView() == View::Blackout; }));
    EXPECT_EQ (editor.getMainView(), nullptr);
    EXPECT_NE (editor.getBlackoutOverlay(), nullptr);

    // A posted switch for an editor that is gone does nothing.
    auto doomed = std::make_unique<MasterEditor> (*processor);
    // The call is posted while the editor lives and comes due after its destruction, so it must
    // notice that its target is gone. No expectation follows; the test passes by getting through
    // the pump without touching freed memory.
    std::thread late ([&] { doomed->switchToBlackout(); });
    late.join();
    doomed.reset();
    testsupport::pumpMessages (30);
}

TEST (MasterEditorBlackout, TenCyclesLeaveTheLocaleListenersAndThemeRootsAsTheyWere)
{
    auto processor = makeProcessorWith();
    // The short pump lets work posted by the construction finish, so that the baselines below are
    // taken from a settled editor.
    MasterEditor editor (*processor);
    testsupport::pumpMessages (10);

    auto& locale = LocaleManager::getInstance();
    auto& themes = Theme::ThemeManager::getInstance();
    const auto listeners = locale.getNumListeners();
    const auto roots = themes.getRootComponents().size();

    // A registration left behind shows in the first cycle already; the repeats show it does not build up.
    for (int i = 0; i < 10; ++i)
    {
        editor.switchToBlackout();
        // The 28 is the net drop in listeners when the main view is replaced by the overlay.
        // Adding or removing a locale listener in either one changes it, and this figure must then
        // follow.
        ASSERT_EQ (locale.getNumListeners(), listeners - 28) << "the main editor's registrations went with it";
        editor.switchToMain();
    }
    testsupport::pumpMessages (30);

    EXPECT_EQ (locale.getNumListeners(), listeners);
    EXPECT_EQ (themes.getRootComponents().size(), roots);
    EXPECT_EQ (editor.getNumChildComponents(), 1);
}

//==============================================================================
TEST (MasterEditorSizeSave, ABurstOfResizesWritesTheFinalSizeOnceAndAnUnchangedSizeNothing)
{
    auto processor = makeProcessorWith();
    MasterEditor editor (*processor);
    // The recorder is attached after this wait; otherwise the construction's save would be counted
    // as part of the burst.
    testsupport::pumpMessages (350); // the construction's own save settles

    editortest::PropertyRecorder recorder (processor->getMainParameters().state);
    // However long the burst takes, the delayed save can only run once the message loop turns again.
    for (int i = 1; i <= 20; ++i)
        editor.setSize (960 + 10 * i, 780 + 5 * i);
    // The last step, i = 20, ends at 960 + 200 = 1160 by 780 + 100 = 880, and none of the twenty
    // sizes has been written yet.
    EXPECT_TRUE (recorder.changes.empty()) << "nothing is written before the delay";

    testsupport::pumpMessages (300);
    // One change per property, width first: twenty resizes collapse into a single save of the
    // final size.
    ASSERT_EQ (recorder.changes.size(), 2u);
    EXPECT_EQ (recorder.changes[0].first, "ui_editor_main_w");
    EXPECT_EQ ((int) recorder.changes[0].second, 1160);
    EXPECT_EQ (recorder.changes[1].first, "ui_editor_main_h");
    EXPECT_EQ ((int) recorder.changes[1].second, 880);

    // Away and back within the delay: the saved size again, so nothing is reported.
    recorder.changes.clear();
    // A ValueTree tells its listeners nothing when a property is set to the value it already has,
    // so an empty record means that no stored value changed.
    editor.setSize (1000, 900);
    editor.setSize (1160, 880);
    testsupport::pumpMessages (300);
    EXPECT_TRUE (recorder.changes.empty());
}

//==============================================================================
TEST (MasterEditorGoldens, MainAndBlackoutViewsPaintedHeadless)
{
    using widgettest::pixelNear;
    auto processor = makeProcessorWith();
    MasterEditor editor (*processor);
    // The pixel positions below rest on this size: the centre is 480, 390, the last column 959 and
    // the last row 779.
    ASSERT_EQ (editor.getLocalBounds(), juce::Rectangle<int> (0, 0, 960, 780));

    // As the user sees it: the default picture background fills the view.
    const auto withBackground = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    editortest::savePng (withBackground, "main-view-960x780");
    ASSERT_NE (editor.getMainView(), nullptr);
    auto* background = editor.getMainView()->getBackground();
    ASSERT_NE (background, nullptr);
    EXPECT_NE (withBackground.getPixelAt (480, 390), juce::Colour (0xff1a1a1a)) << "the background covers the fill";

    // The editor's own fill and outline, beneath the background (and the bars, which lie over the top and bottom
    // edges).
    auto* topBar = editor.getMainView()->getTopBar();
    ASSERT_NE (topBar, nullptr);
    // The graphs page holds the main slot until the crossfeed panel comes: out of the way too.
    auto* mainSlot = editor.getMainView()->getPrimaryMainComponent();
    auto* bottomBar = editor.getMainView()->getBottomBar();
    ASSERT_NE (bottomBar, nullptr);
    // The children are hidden rather than removed, so the editor's own painting shows through and
    // the view can be put back afterwards.
    background->setVisible (false);
    topBar->setVisible (false);
    bottomBar->setVisible (false);
    if (mainSlot != nullptr)
        mainSlot->setVisible (false);
    const auto main = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    editortest::savePng (main, "main-view-without-background-960x780");
    background->setVisible (true);
    topBar->setVisible (true);
    bottomBar->setVisible (true);
    if (mainSlot != nullptr)
        mainSlot->setVisible (true);
    // The centre must match the fill exactly, which also shows that nothing visible is left on top
    // of it.
    EXPECT_TRUE (pixelNear (main, 480, 390, juce::Colour (0xff1a1a1a), 0));
    // The 1-pixel outline: 0x99ffffff over 0xff1a1a1a.
    const auto outline = widgettest::over (juce::Colour (0xff1a1a1a), juce::Colour (0x99ffffff));
    // Alpha 0x99 is 0.6, so each channel is 0.6 * 255 + 0.4 * 26 = 163.4, or 0xa3. Checking the
    // blend against the literal keeps the edge checks from resting on the helper alone.
    EXPECT_TRUE (widgettest::near (outline, juce::Colour (0xffa3a3a3)));
    // One point in the middle of each edge: top, left, right and bottom.
    for (const auto& p : { juce::Point<int> (480, 0), juce::Point<int> (0, 390), juce::Point<int> (959, 390),
                           juce::Point<int> (480, 779) })
        EXPECT_TRUE (pixelNear (main, p.x, p.y, juce::Colour (0xffa3a3a3)));
    EXPECT_TRUE (pixelNear (main, 1, 390, juce::Colour (0xff1a1a1a), 0)) << "the outline is 1 pixel wide";

    editor.switchToBlackout();
    const auto blackout = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    editortest::savePng (blackout, "blackout-view-960x780");
    // The overlay is a flat fill, checked exactly at the centre and near a corner.
    EXPECT_TRUE (pixelNear (blackout, 480, 390, juce::Colour (0xff0a0a0a), 0));
    EXPECT_TRUE (pixelNear (blackout, 5, 5, juce::Colour (0xff0a0a0a), 0));
    // The button surface sits where WAKE is.
    EXPECT_FALSE (pixelNear (blackout, 960 - 144 + 3, 780 - 108 + 14, juce::Colour (0xff0a0a0a), 4));
}

// The blackout darkens the editor in every theme: a light theme's background filled it white.
TEST (MasterEditorBlackout, TheOverlayIsDarkAndItsWakeButtonReadsInEveryTheme)
{
    auto processor = makeProcessorWith();
    auto& themes = Theme::ThemeManager::getInstance();
    struct Case
    {
        const char* name;
        ThemeSeeds seeds;
        const char* picture;
    };
    // The dark theme has to come first, because its contrast becomes the measure for the light
    // ones. The seed index counts from 0, so theme 8 is index 7.
    const std::vector<Case> cases {
        { "dark", ThemeSeeds(), "blackout-dark" },
        { "built-in theme 8 (light)", Theme::getBuiltInThemeSeeds (7), "blackout-theme-8" },
        { "built-in theme 10 (light)", Theme::getBuiltInThemeSeeds (9), "blackout-theme-10" },
    };
    // 0 means not measured yet; it cannot be mistaken for a result, as a contrast ratio is at
    // least 1.
    double darkContrast = 0.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The theme is applied before the overlay is built, so the overlay takes up its colours
        // under the theme being tested.
        themes.applySeedsLive (processor->getMainParameters().state, c.seeds);
        ExtractedProductBlackoutOverlay overlay;
        overlay.setSize (960, 780);
        const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds(), true, 1.0f);
        editortest::savePng (image, c.picture);
        // The points keep clear of the wake button near the bottom right corner, so they measure
        // the background alone.
        for (const auto point : { juce::Point<int> (10, 10), juce::Point<int> (480, 390), juce::Point<int> (950, 20) })
            EXPECT_LT (image.getPixelAt (point.x, point.y).getPerceivedBrightness(), 0.15f)
                << "at " << point.toString();

        // The wake button is dim by design; under a light theme it reads at least as well as under the dark one.
        auto& wake = overlay.getWakeButton();
        // The contrast comes from the button's assigned colours, not from pixels, so smoothed text
        // edges do not affect it.
        const auto contrast = widgettest::contrastRatio (wake.findColour (juce::TextButton::textColourOffId),
                                                         wake.findColour (juce::TextButton::buttonColourId));
        if (darkContrast == 0.0)
            darkContrast = contrast;
        // The dark case is compared with itself and passes; the small allowance absorbs rounding
        // when a light theme gives the same contrast.
        EXPECT_GE (contrast, darkContrast - 1.0e-6) << "the wake button's text on the button";
    }
    // The theme manager outlives this test, so the default seeds go back in for the tests that run
    // after it in the same process.
    themes.applySeedsLive (processor->getMainParameters().state, ThemeSeeds());
}
