/*
 * Drives the real bottom bar through a fixture that owns the processor, an extra parameter tree
 * and the bar, and checks its layout, language menu, status pills, dialog and tour targets. Many
 * changes reach the bar as posted messages, so the tests pump the message loop between cause and
 * check, and some look before pumping to prove that the change was posted. Timer work is run by
 * calling timerCallback() directly. Language and theme live in shared managers, so tests that
 * change them put them back.
 */
#include "EditorTestSupport.h"
#include "ParameterHostProcessor.h"
#include "TestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "presets/ui/MigrationDialog.h"
#include "ui/editor/BottomBarPanel.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeColours.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** A tree with the two parameters the bar listens to, as a host of the demo player would have them. */
juce::AudioProcessorValueTreeState::ParameterLayout playerLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "demoPlayerEnabled", 1 }, "Player",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
    // Seven whole steps, 0 to 6, so index 4 is the normalised value 4 / 6.
    layout.add (
        std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "current_language", 1 }, "Language", 0, 6, 0));
    return layout;
}

// Owns all the bar depends on and brings up English first, so expected texts do not depend on
// which test ran before. With withPlayer set, the bar listens to playerTree instead of the
// processor's own parameters; the migration registry comes from the processor either way.
struct BarFixture
{
    explicit BarFixture (bool withPlayer = false) : processor (editortest::makeProcessorWith())
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        testsupport::pumpMessages (10);
        auto& state = withPlayer ? playerTree : processor->getMainParameters();
        bar = std::make_unique<BottomBarPanel> (state, *processor);
        bar->setSize (960, 40);
    }

    ~BarFixture()
    {
        // The bar goes first, by hand, so that the pump below can run messages still queued while
        // the processor and the trees exist.
        bar.reset();
        testsupport::pumpMessages (5);
    }

    Migration::Registry& registry() { return processor->getMigrationRegistry(); }

    /** A manual definition with a unique id, which never runs by itself. */
    std::string addWaitingItem (int count, std::vector<Migration::Precondition> preconditions = {})
    {
        Migration::Definition definition;
        definition.id = "waiting-" + juce::Uuid().toString().toStdString();
        definition.kind = 2;
        definition.preconditions = std::move (preconditions);
        // Captured by value: the registry calls this after addWaitingItem() has returned.
        definition.pendingCount = [count] { return count; };
        definition.run = [] (Migration::Progress&) { return Migration::Result {}; };
        registry().registerDefinition (definition);
        return definition.id;
    }

    ScopedInterfaceFonts fonts;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    testsupport::ParameterHostProcessor host;
    juce::AudioProcessorValueTreeState playerTree { host, nullptr, "PLAYER", playerLayout() };
    std::unique_ptr<BottomBarPanel> bar;
};

/** Counts language loads (one delivery per load). */
struct LoadCounter : LocaleListener
{
    // Listens for as long as it lives, so its scope decides which loads are counted.
    LoadCounter() { LocaleManager::getInstance().addListener (this); }
    ~LoadCounter() override { LocaleManager::getInstance().removeListener (this); }
    void localeChanged() override { ++loads; }
    int loads = 0;
};
} // namespace

//==============================================================================
TEST (BottomBar, LayoutOfTheButtonsAndTheEmptyAreas)
{
    BarFixture f;
    auto& bar = *f.bar;
    // Inside a 5 px margin the three controls follow each other with gaps of 8: 5 + 80 + 8 = 93,
    // then 93 + 62 + 8 = 163.
    EXPECT_EQ (bar.getMenu().getBounds(), juce::Rectangle<int> (5, 5, 80, 30));
    EXPECT_EQ (bar.getLanguageButton().getBounds(), juce::Rectangle<int> (93, 5, 62, 30));
    EXPECT_EQ (bar.getBlackoutButton().getBounds(), juce::Rectangle<int> (163, 5, 30, 30));
    EXPECT_EQ (bar.getMenu().getMenuButton().getBounds(), juce::Rectangle<int> (0, 0, 80, 30));
    EXPECT_EQ (bar.getMenu().getArrowButton().getBounds(), juce::Rectangle<int> (56, 5, 20, 20));
    EXPECT_FALSE (bar.isMigrationPillVisible());
    EXPECT_TRUE (bar.getMigrationPill().getBounds().isEmpty());

    // A shown pill sits left of the 70 px area; its width is max(78, text + 28).
    f.addWaitingItem (3);
    // Called on the test's own thread, this updates the pill before it returns, so no pump is
    // needed. From another thread the update is posted.
    f.registry().refreshStatus();
    ASSERT_TRUE (bar.isMigrationPillVisible());
    const auto pill = bar.getMigrationPill().getBounds();
    const auto textWidth =
        juce::roundToInt (makeFont (12.0f, true).getStringWidthFloat (bar.getMigrationPill().getButtonText()));
    // A text 40 px wide would give 68 and so the minimum of 78; one of 60 px gives 88.
    EXPECT_EQ (pill.getWidth(), juce::jmax (78, textWidth + 28));
    EXPECT_EQ (pill.getRight(), 960 - 5 - 70);
    EXPECT_EQ (pill.getY(), 5);
    EXPECT_EQ (pill.getHeight(), 30);

    // Under 10 px: an empty inner area and zero-size children.
    bar.setSize (8, 40);
    for (auto* child :
         { static_cast<juce::Component*> (&bar.getMenu()), static_cast<juce::Component*> (&bar.getLanguageButton()),
           static_cast<juce::Component*> (&bar.getBlackoutButton()),
           static_cast<juce::Component*> (&bar.getMigrationPill()) })
        EXPECT_EQ (child->getWidth(), 0);
    bar.setSize (960, 8);
    EXPECT_EQ (bar.getMenu().getHeight(), 0);
    EXPECT_EQ (bar.getBlackoutButton().getHeight(), 0);
}

TEST (BottomBar, ThePlayerNoteIsCentredOnTheInnerWidthAndHalfIsOff)
{
    BarFixture f (true);
    auto& bar = *f.bar;
    auto* player = f.playerTree.getParameter ("demoPlayerEnabled");
    EXPECT_FALSE (bar.isPlayerStatusShown());

    player->setValueNotifyingHost (0.5f);
    // The pump matters here: without it the next check would pass simply because the change had
    // not arrived.
    testsupport::pumpMessages (20);
    EXPECT_FALSE (bar.isPlayerStatusShown()) << "exactly 0.5 counts as off";

    player->setValueNotifyingHost (1.0f);
    EXPECT_FALSE (bar.isPlayerStatusShown()) << "the change is posted";
    testsupport::pumpMessages (20);
    ASSERT_TRUE (bar.isPlayerStatusShown());
    auto& label = bar.getPlayerStatusLabel();
    EXPECT_EQ (label.getText(), LocaleManager::getInstance().translate ("bottombar_internal_audio_player_enabled"));
    const auto t =
        juce::jmin (label.getWidth(), (int) std::ceil (label.getFont().getStringWidthFloat (label.getText())) + 34);
    EXPECT_EQ (label.getWidth(), t);
    // 950 is the bar's 960 less both margins. A label of 200 px would start at (950 - 200) / 2 + 5
    // = 380.
    EXPECT_EQ (label.getX(), (950 - t) / 2 + 5) << "centred on the inner width, not the centre area";
    EXPECT_EQ (label.getY(), 5);
    EXPECT_EQ (label.getHeight(), 30);

    player->setValueNotifyingHost (0.0f);
    testsupport::pumpMessages (20);
    EXPECT_FALSE (bar.isPlayerStatusShown());
    EXPECT_FALSE (label.isVisible());
}

TEST (BottomBar, ChoosingGermanWritesTheParameterAndLoadsTheTableOnce)
{
    BarFixture f;
    auto& bar = *f.bar;
    // The order is a contract: the position in this list is the value of the language parameter,
    // and the menu item ID is that position plus 1.
    ASSERT_EQ (bar.getLanguageCodes(), (juce::StringArray { "en", "ru", "jp", "pt", "de", "es", "fr" }));
    EXPECT_EQ (bar.getLanguageNames()[4], "DEUTSCH (DE)");

    // The menu as it would open: seven items, English ticked.
    const auto menu = bar.buildLanguageMenu();
    int items = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        EXPECT_EQ (item.isTicked, item.itemID == 1) << item.text;
        EXPECT_EQ (item.text, bar.getLanguageNames()[item.itemID - 1]);
        ++items;
    }
    EXPECT_EQ (items, 7);

    {
        LoadCounter counter;
        // 0 is what a dismissed popup menu returns and 8 lies past the seven items; both must be
        // ignored. Only 5 counts: it picks index 4, German. Had either of the others loaded a
        // language, the counter would end above 1.
        bar.handleLanguageMenuResult (0);
        bar.handleLanguageMenuResult (8);
        bar.handleLanguageMenuResult (5);
        testsupport::pumpMessages (40);
        EXPECT_NEAR (editortest::parameterValue (*f.processor, "current_language"), 4.0f / 6.0f, 1.0e-6f);
        EXPECT_EQ (LocaleManager::getInstance().getCurrentLanguage(), "de");
        EXPECT_EQ (counter.loads, 1) << "the parameter callback finds the language loaded";
        EXPECT_EQ (bar.getCurrentLanguageIndex(), 4);
    }
    // The manager outlives the fixture, so English is restored for later tests. The pump lets the
    // parameter's callback run while the bar still exists.
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    setCurrentLanguageIndex (f.processor->getMainParameters(), 0);
    testsupport::pumpMessages (20);
}

TEST (BottomBar, TheChevronOpensTheMenuAndEndsOff)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display (ctest runs under xvfb-run)";
    BarFixture f;
    auto& button = f.bar->getLanguageButton();
    // Switching the chevron on opens the menu, and the button must fall back to off by itself
    // while the menu is still open.
    button.setChevronState (true, true);
    EXPECT_FALSE (button.getSwitchState());
    // Checks and cleans up in one call: it returns true only if a menu was there to close.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "a menu was open";
    testsupport::pumpMessages (20);
}

TEST (BottomBar, TheBlackoutButtonReachesTheMasterEditorOnly)
{
    {
        BarFixture f;
        // There is nothing to assert: the click, which triggerClick() delivers as a message, just
        // has to pass without harm.
        f.bar->getBlackoutButton().triggerClick();
        testsupport::pumpMessages (20); // outside a master editor: nothing
    }

    ScopedInterfaceFonts fonts;
    auto processor = editortest::makeProcessorWith();
    MasterEditor master (*processor);
    auto* main = dynamic_cast<NEVOLimiterAudioProcessorEditorV2*> (master.getChildComponent (0));
    ASSERT_NE (main, nullptr);
    ASSERT_NE (main->getBottomBar(), nullptr);
    main->getBottomBar()->getBlackoutButton().triggerClick();
    testsupport::pumpMessages (20);
    EXPECT_EQ (master.getActiveView(), MasterEditor::ActiveView::Blackout);
}

//==============================================================================
TEST (BottomBarStatus, TheMigrationPillFollowsTheRegistry)
{
    auto& locale = LocaleManager::getInstance();
    {
        BarFixture f;
        auto& pill = f.bar->getMigrationPill();
        f.addWaitingItem (3);
        f.addWaitingItem (2);
        // Both items are counted together, 3 + 2 = 5, and nothing blocks them, so the pill pulses.
        f.registry().refreshStatus();
        EXPECT_TRUE (f.bar->isMigrationPillVisible());
        EXPECT_EQ (pill.getButtonText(), juce::String (juce::CharPointer_UTF8 ("MIGRATE · 5")));
        EXPECT_TRUE (pill.isPulseEnabled());
        EXPECT_EQ (pill.getTooltip(), locale.translate ("migration_pill_tooltip_ready").replace ("{count}", "5"));
    }
    {
        BarFixture f;
        auto& pill = f.bar->getMigrationPill();
        Migration::Precondition signedIn;
        // A precondition that is not met leaves the count in place, but stops the pulse and
        // switches the tooltip to the blocked text.
        signedIn.isMet = [] { return false; };
        f.addWaitingItem (4, { signedIn });
        f.registry().refreshStatus();
        EXPECT_EQ (pill.getButtonText(), juce::String (juce::CharPointer_UTF8 ("MIGRATE · 4")));
        EXPECT_FALSE (pill.isPulseEnabled());
        EXPECT_EQ (pill.getTooltip(), locale.translate ("migration_pill_tooltip_blocked").replace ("{count}", "4"));
    }
    {
        BarFixture f;
        Migration::Definition silent;
        silent.id = "kind0-" + juce::Uuid().toString().toStdString();
        silent.preconditions.push_back ({ [] { return false; } });
        // Seven pending items and still no pill: with kind left at its default, a blocked
        // definition is not announced.
        silent.pendingCount = [] { return 7; };
        silent.run = [] (Migration::Progress&) { return Migration::Result {}; };
        f.registry().registerDefinition (silent);
        f.registry().refreshStatus();
        EXPECT_FALSE (f.bar->isMigrationPillVisible());
        EXPECT_EQ (f.bar->getMigrationPill().getWidth(), 0);
        EXPECT_FALSE (f.bar->getMigrationPill().isVisible());
    }
}

TEST (BottomBarStatus, AnAppliedRunShowsMigratedUntilTheDialogOpens)
{
    BarFixture f;
    auto& pill = f.bar->getMigrationPill();
    Migration::Definition applied;
    applied.id = "applied-" + juce::Uuid().toString().toStdString();
    applied.kind = 1;
    // Each lambda holds its own captures, so the flag sits behind a shared pointer. With a plain
    // bool captured by value, pendingCount would still return 1 after the run.
    auto ran = std::make_shared<bool> (false);
    applied.pendingCount = [ran] { return *ran ? 0 : 1; };
    applied.run = [ran] (Migration::Progress&)
    {
        *ran = true;
        Migration::Result result;
        result.migrated = 4;
        result.messages.push_back ("moved");
        return result;
    };
    f.registry().registerDefinition (applied);
    f.registry().runPendingMigrations();
    EXPECT_TRUE (f.bar->isMigrationPillVisible());
    EXPECT_EQ (pill.getButtonText(), "MIGRATED");
    EXPECT_TRUE (pill.isPulseEnabled());
    // The count is 1 although the run reported 4 migrated entries: it does not add up
    // Result::migrated.
    EXPECT_EQ (pill.getTooltip(),
               LocaleManager::getInstance().translate ("migration_pill_tooltip_done").replace ("{count}", "1"));

    // The dialog becomes a child of the bar's parent, so the bar needs one before the click.
    juce::Component top;
    top.setSize (800, 600);
    top.addAndMakeVisible (*f.bar);
    pill.triggerClick();
    testsupport::pumpMessages (20);
    auto* dialog = f.bar->getMigrationDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getParentComponent(), &top);
    // The empty text and the applied run in the completed list: 58 + 20 + 20 + 20 + 8 + 52.
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (140, 211, 520, 178));
    EXPECT_EQ (dialog->getCompletedLines().size(), 1u);
    EXPECT_FALSE (f.bar->isMigrationPillVisible()) << "gone once the dialog opened";

    // Closing leaves the parent at once and deletes the dialog through the posted callback.
    dialog->getCloseButton().triggerClick();
    testsupport::pumpMessages (30);
    EXPECT_EQ (f.bar->getMigrationDialog(), nullptr);
    EXPECT_EQ (top.getNumChildComponents(), 1);
    // top only shows the bar; the fixture owns and deletes it.
    top.removeChildComponent (f.bar.get());
}

TEST (BottomBarStatus, WorkerThreadNotificationsArePosted)
{
    BarFixture f;
    f.addWaitingItem (2);
    std::thread worker ([&] { f.registry().refreshStatus(); });
    // After the join the refresh itself is over, so whatever is still to come sits in the message
    // queue.
    worker.join();
    EXPECT_FALSE (f.bar->isMigrationPillVisible()) << "unchanged until the posted call runs";
    testsupport::pumpMessages (30);
    EXPECT_TRUE (f.bar->isMigrationPillVisible());
}

TEST (BottomBarStatus, TheSyncKeyRunsPendingMigrationsOnceAfterThePostedCall)
{
    BarFixture f;
    int runs = 0;
    Migration::Definition definition;
    definition.id = "sync-" + juce::Uuid().toString().toStdString();
    definition.pendingCount = [] { return 1; }; // stays pending: every run of the registry runs it
    definition.run = [&] (Migration::Progress&)
    {
        ++runs;
        return Migration::Result {};
    };
    f.registry().registerDefinition (definition);
    f.processor->getMainParameters().state.setProperty ("profile_sync_last_success_ms", juce::Time::currentTimeMillis(),
                                                        nullptr);
    EXPECT_EQ (runs, 0);
    testsupport::pumpMessages (30);
    EXPECT_EQ (runs, 1);
    // The definition is still pending, so if this key also triggered a run, the count would go to
    // 2.
    f.processor->getMainParameters().state.setProperty ("some_other_key", 1, nullptr);
    testsupport::pumpMessages (30);
    EXPECT_EQ (runs, 1);
}

TEST (BottomBarStatus, LimiterSettlingShowsForOneAndAHalfSecondsOfAudio)
{
    BarFixture f;
    testsupport::prepare (*f.processor, 48000.0, 512);
    auto& bar = *f.bar;
    EXPECT_FALSE (bar.isProcessingStatusShown());

    f.processor->requestLimiterSettling();
    // The bar polls the processor here; calling the callback directly avoids waiting for a real
    // timer.
    bar.timerCallback();
    ASSERT_TRUE (bar.isProcessingStatusShown());
    EXPECT_EQ (bar.getProcessingStatusLabel().getText(), "WINDOW PEAK DETECTION FORCED: LIMITER SETTLING TRANSITION");
    EXPECT_GT (bar.getProcessingStatusLabel().getWidth(), 0);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    // 72000 samples take 141 blocks of 512, or 72192 samples, the first whole number of blocks
    // past 1.5 seconds at 48 kHz. The time is counted in processed audio, so no waiting is needed.
    for (int done = 0; done < 48000 * 3 / 2; done += 512)
    {
        block.clear();
        f.processor->processBlock (block, midi);
    }
    bar.timerCallback();
    EXPECT_FALSE (bar.isProcessingStatusShown());
    EXPECT_EQ (bar.getProcessingStatusLabel().getWidth(), 0);
}

TEST (BottomBarStatus, PillAlphasOnDarkAndLightThemes)
{
    widgettest::DefaultThemeAfterTest restore;
    struct Case
    {
        bool light;
        float emphasis, glow, fill;
    };
    const Case cases[] = { { false, 0.0f, 0.14f, 0.18f },
                           { false, 1.0f, 0.24f, 0.30f },
                           { true, 0.0f, 0.06f, 0.14f },
                           { true, 1.0f, 0.12f, 0.22f } };
    for (const auto& c : cases)
    {
        ThemeSeeds seeds;
        if (c.light)
            seeds.backgroundBase = juce::Colour (0xfff2f0f5);
        Theme::ThemeManager::getInstance().setSeeds (seeds);
        ASSERT_EQ (BottomBarPanel::isLightTheme(), c.light);

        juce::Image image (juce::Image::ARGB, 120, 30, true);
        {
            juce::Graphics g (image);
            BottomBarPanel::drawStatusPillBackground (g, { 10.0f, 0.0f, 100.0f, 30.0f }, juce::Colours::white,
                                                      juce::Colours::white, c.emphasis);
        }
        SCOPED_TRACE (juce::String (c.light ? "light " : "dark ") + juce::String (c.emphasis));
        // x = 10 lies on the pill's left edge, where only the glow is expected; x = 60 is its
        // middle, where glow and fill lie on top of each other.
        const auto glowOnly = image.getPixelAt (10, 15).getFloatAlpha();
        const auto both = image.getPixelAt (60, 15).getFloatAlpha();
        EXPECT_NEAR (glowOnly, c.glow, 0.01f);
        // Two layers combine as one minus the product of what each lets through. Dark without
        // emphasis: 1 - 0.86 * 0.82 = 0.295.
        EXPECT_NEAR (both, 1.0f - (1.0f - c.glow) * (1.0f - c.fill), 0.015f);
    }
}

TEST (BottomBar, ScreenshotWithBothPills)
{
    BarFixture f (true);
    f.addWaitingItem (5);
    f.registry().refreshStatus();
    f.playerTree.getParameter ("demoPlayerEnabled")->setValueNotifyingHost (1.0f);
    testsupport::prepare (*f.processor, 48000.0, 512);
    f.processor->requestLimiterSettling();
    testsupport::pumpMessages (20);
    // The player note has arrived through the pump, while the settling note appears when the timer
    // callback polls. No audio is processed here, so the settling time does not run out in
    // between.
    f.bar->timerCallback();
    ASSERT_TRUE (f.bar->isPlayerStatusShown());
    ASSERT_TRUE (f.bar->isProcessingStatusShown());
    // Two centre pills side by side, neither overlapping the other.
    EXPECT_LE (f.bar->getPlayerStatusLabel().getRight(), f.bar->getProcessingStatusLabel().getX());

    const auto image = widgettest::paintOver (*f.bar, ThemeColours::background);
    editortest::savePng (image, "bottom-bar");
    editortest::savePng (widgettest::enlarged (image, 2), "bottom-bar-2x");
    EXPECT_EQ (image.getWidth(), 960);
}

TEST (BottomBar, TourTargetsReachTheBarsActions)
{
    BarFixture f;
    TargetRegistry registry;
    f.bar->registerDemoTargets (registry);
    EXPECT_EQ (registry.size(), 3);
    ASSERT_NE (registry.findTarget ("button.bottomBar.migrate"), nullptr);
    EXPECT_EQ (registry.findTarget ("button.bottomBar.blackout")->component.get(), &f.bar->getBlackoutButton());

    juce::Component top;
    top.setSize (800, 600);
    top.addAndMakeVisible (*f.bar);
    // Opens the dialog directly, with no pump and although the test registered no migration.
    registry.findTarget ("button.bottomBar.migrate")->trigger();
    EXPECT_NE (f.bar->getMigrationDialog(), nullptr);
    top.removeChildComponent (f.bar.get());
}
