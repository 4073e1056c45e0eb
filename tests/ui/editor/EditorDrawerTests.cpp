/*
 * These tests drive the editor's open, hide and toggle calls and check which drawers are open,
 * where they lie, how they are stacked and which parameter and panel state follows. A fixture
 * gives the editor a hand-moved clock, so a slide advances only when a test steps it and mid-slide
 * states can be checked exactly. Opening state changes at the call, while visibility and final
 * bounds follow once the slide has run, hence the order of checks around finishSlides(). A table
 * of member pointers runs the same checks over the five right-hand drawers, which exclude one
 * another and the library. Their hosts are null until first opened.
 */
#include "EditorTestSupport.h"
#include "presets/ui/PresetPanel.h"
#include "services/ui/FreeAccountPanelComponent.h"
#include "services/ui/VersionManager.h"
#include "standalone/ui/AudioSettingsDrawerPanel.h"
#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/SlideTestSupport.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/editor/TopBarPanel.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/panels/ColorPanel.h"
#include "ui/panels/LibraryPanel.h"
#include "ui/panels/OptimizationDataPanel.h"
#include "ui/panels/SettingsGeneralPanel.h"

#include <thread>

// The main editor's right-hand drawers and its library drawer.

using Editor = NEVOLimiterAudioProcessorEditorV2;

namespace
{
/** The main editor inside a parent, its slides on a hand-moved clock. */
struct DrawerFixture
{
    // Passing false leaves the editor without a parent, the case in which the account drawer
    // refuses to open.
    explicit DrawerFixture (bool withParent = true)
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        processor = editortest::makeProcessorWith();
        editor = std::make_unique<Editor> (*processor, processor->getMainParameters());
        // Set before a test can open anything, so the drawers created later slide on the manual
        // clock as well.
        editor->setSlideClock (clock.clock());
        if (withParent)
        {
            parent.setSize (editor->getWidth(), editor->getHeight());
            parent.addAndMakeVisible (*editor);
        }
    }

    ~DrawerFixture()
    {
        // The editor was built on references to the processor and its parameters, so it goes
        // first. A test may already have reset it; a second reset does nothing.
        editor.reset();
        processor.reset();
    }

    // An entry is null while its drawer has not been opened, so callers must check it unless they
    // have opened all five.
    std::vector<RightSlidePanelHost*> hosts() const
    {
        return { editor->getAccountHost(), editor->getColourHost(), editor->getAudioSettingsHost(),
                 editor->getSettingsGeneralHost(), editor->getOptimizationDataHost() };
    }

    /** Moves the clock and runs one timer step of every slide. */
    void step (int ms)
    {
        // Time moves once, before the loop, so slides running side by side are stepped at the same
        // instant. Idle ones are skipped.
        clock.advance (ms);
        for (auto* host : hosts())
            if (host != nullptr && host->isAnimating())
                host->advanceAnimation();
        if (auto* library = editor->getLibraryPanel(); library != nullptr && library->isAnimating())
            library->advanceAnimation();
    }

    void finishSlides()
    {
        step (0); // the library drawer takes its start time on the first step
        // 300 ms covers a whole slide, whereas a step of 150 ms leaves one visibly under way.
        step (300);
    }

    // A higher index is nearer the front; a component that is not a child of the editor gives -1.
    int zIndex (juce::Component* c) const { return editor->getIndexOfChildComponent (c); }

    // Members are destroyed in reverse order, so the fonts, the clock and the parent outlast the
    // editor that uses them.
    ScopedInterfaceFonts fonts;
    slidetest::ManualClock clock;
    juce::Component parent;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    std::unique_ptr<Editor> editor;
};

/** Counts the host notifications of one parameter. */
struct HostNotifications : juce::AudioProcessorListener
{
    HostNotifications (juce::AudioProcessor& p, juce::AudioProcessorParameter& watched)
        : processor (p), index (watched.getParameterIndex())
    {
        // The listener is registered for its own lifetime and must be destroyed before the
        // processor. In a test, declare it after the fixture.
        processor.addListener (this);
    }
    ~HostNotifications() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float) override
    {
        // Counts by index and ignores the value, so a repeated notification with an unchanged
        // value would show up too.
        count += parameterIndex == index ? 1 : 0;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    int index;
    int count = 0;
};

using Operation = void (Editor::*)();
// One drawer's operations as member pointers, so a test can call them on whichever editor its
// fixture holds.
struct DrawerCase
{
    const char* name;
    Operation open, close;
    RightSlidePanelHost* (Editor::*host)() const noexcept;
};

// The order matters to the first test, which opens the rows in turn and expects the last one, the
// optimisation data, to be left open.
const DrawerCase drawerCases[] = {
    { "account", &Editor::showAccountPanelPopup, &Editor::hideAccountPanelPopup, &Editor::getAccountHost },
    { "colour", &Editor::showColorPanelPopup, &Editor::hideColorPanelPopup, &Editor::getColourHost },
    { "audio settings", &Editor::openAudioSettingsDrawer, &Editor::hideAudioSettingsDrawer,
      &Editor::getAudioSettingsHost },
    { "general settings", &Editor::openSettingsGeneralDrawer, &Editor::hideSettingsGeneralDrawer,
      &Editor::getSettingsGeneralHost },
    { "optimisation data", &Editor::openOptimizationDataDrawer, &Editor::hideOptimizationDataDrawer,
      &Editor::getOptimizationDataHost },
};
} // namespace

TEST (EditorDrawers, EachDrawerIsCreatedOnFirstOpeningAsA420WideSlideBelowTheTopBar)
{
    DrawerFixture f;
    for (const auto& c : drawerCases)
    {
        EXPECT_EQ ((f.editor.get()->*c.host)(), nullptr) << c.name;
        (f.editor.get()->*c.open)();
        // Fetched again after the call, because opening is what creates the host.
        auto* host = (f.editor.get()->*c.host)();
        ASSERT_NE (host, nullptr) << c.name;
        EXPECT_TRUE (host->isOpen()) << c.name;
        EXPECT_EQ (host->getParentComponent(), f.editor.get()) << c.name;
        EXPECT_NE (host->getContent(), nullptr) << c.name;
        f.finishSlides();
        EXPECT_EQ (host->getBounds(), juce::Rectangle<int> (960 - 420, 40, 420, 740)) << c.name;
        // The content's bounds are relative to its host, so it fills the host from 0, 0 wherever
        // the host has slid to.
        EXPECT_EQ (host->getContent()->getBounds(), juce::Rectangle<int> (0, 0, 420, 740)) << c.name;
    }
    // Opening each in turn closed the one before: only the last is open.
    int open = 0;
    // No null check is needed here: the loop above has opened all five drawers.
    for (auto* host : f.hosts())
        open += host->isOpen() ? 1 : 0;
    EXPECT_EQ (open, 1);
    EXPECT_TRUE (f.editor->getOptimizationDataHost()->isOpen());
    EXPECT_TRUE (f.editor->getColourPanel()->drawerHosted);
    EXPECT_TRUE (f.editor->getAccountPanel()->hosted);
}

TEST (EditorDrawers, ColourOverGeneralSlidesGeneralOutAndKeepsItsPanel)
{
    DrawerFixture f;
    f.editor->openSettingsGeneralDrawer();
    f.finishSlides();
    auto* general = f.editor->getSettingsGeneralPanel();
    // A mark on the panel itself. A rebuilt panel could land at the same address, so the pointer
    // comparison below would not be enough to show that it was kept.
    general->getProperties().set ("remembered", 42);

    f.editor->showColorPanelPopup();
    auto* generalHost = f.editor->getSettingsGeneralHost();
    auto* colourHost = f.editor->getColourHost();
    EXPECT_FALSE (generalHost->isOpen());
    EXPECT_TRUE (f.editor->isColorPanelPopupOpen());
    // Half-way through, the old drawer is still sliding out while the new one slides in, so both
    // are visible and their stacking matters.
    f.step (150);
    EXPECT_TRUE (generalHost->isVisible());
    EXPECT_TRUE (colourHost->isVisible());
    EXPECT_GT (f.zIndex (generalHost), f.zIndex (colourHost)) << "the fixed order puts general settings above colour";
    f.step (150);
    EXPECT_FALSE (generalHost->isVisible());
    EXPECT_EQ (colourHost->getX(), 540);

    // General settings is closed at this point, so the toggle opens it and thereby closes colour;
    // the second toggle below closes it again.
    f.editor->toggleSettingsGeneralDrawer();
    EXPECT_EQ (f.editor->getSettingsGeneralPanel(), general);
    EXPECT_EQ ((int) general->getProperties()["remembered"], 42);
    EXPECT_FALSE (f.editor->isColorPanelPopupOpen());
    f.editor->toggleSettingsGeneralDrawer();
    EXPECT_FALSE (generalHost->isOpen());
}

TEST (EditorDrawers, EveryDrawerClosesTheLibraryAndTheLibraryClosesThemAll)
{
    DrawerFixture f;
    auto* library = f.editor->getLibraryPanel();
    ASSERT_NE (library, nullptr);
    for (const auto& c : drawerCases)
    {
        // From the second row on, the library is still open from the end of the row before, so
        // this call must also leave an open library open.
        f.editor->openLibraryPresetsPage();
        f.finishSlides();
        ASSERT_TRUE (library->isDrawerOpen()) << c.name;

        (f.editor.get()->*c.open)();
        // The open flag drops at the call itself; the library stays visible until its slide-out
        // has finished, which is why visibility is checked only after the slides.
        EXPECT_FALSE (library->isDrawerOpen()) << c.name;
        f.finishSlides();
        EXPECT_FALSE (library->isVisible()) << c.name;

        // The other direction: the drawer from this row is open now and must give way to the
        // library.
        f.editor->openLibraryPresetsPage();
        EXPECT_FALSE ((f.editor.get()->*c.host)()->isOpen()) << c.name;
        EXPECT_TRUE (library->isDrawerOpen()) << c.name;
        f.finishSlides();
        (f.editor.get()->*c.close)();
        f.finishSlides();
    }
}

TEST (EditorDrawers, Nav4FollowsTheOptimisationDrawerWithOneNotificationEachWay)
{
    DrawerFixture f;
    auto* nav4 = f.processor->getMainParameters().getParameter ("nav4_button");
    ASSERT_NE (nav4, nullptr);
    // Attached before the first opening, so the count starts from the parameter's initial off
    // state.
    HostNotifications notifications (*f.processor, *nav4);

    f.editor->openOptimizationDataDrawer();
    EXPECT_EQ (nav4->getValue(), 1.0f);
    EXPECT_EQ (notifications.count, 1);
    EXPECT_EQ (f.editor->getOptimizationDataPanel()->getPrepareCount(), 1);
    f.finishSlides(); // onShown repeats "on" quietly
    EXPECT_EQ (notifications.count, 1);

    f.editor->openSettingsGeneralDrawer(); // closing through another drawer clears it as its close begins
    EXPECT_EQ (nav4->getValue(), 0.0f);
    EXPECT_EQ (notifications.count, 2);
    f.finishSlides(); // onHidden repeats "off" quietly
    EXPECT_EQ (notifications.count, 2);

    f.editor->toggleOptimizationDataDrawer();
    EXPECT_EQ (nav4->getValue(), 1.0f);
    f.editor->getOptimizationDataPanel()->onClose();
    EXPECT_EQ (nav4->getValue(), 0.0f);
    // Two notifications came from the first opening and closing, the third from the toggle and the
    // fourth from the panel's own close callback.
    EXPECT_EQ (notifications.count, 4);

    // Already on: no second notification.
    f.editor->setOptimizationDataNavState (true);
    // The parameter was off after the close above, so the first of these two calls accounts for
    // the fifth notification and this one must add none.
    f.editor->setOptimizationDataNavState (true);
    EXPECT_EQ (notifications.count, 5);
}

TEST (EditorDrawers, TheColourPanelIsCompactBelow700AndKeepsItsLayoutWhileResizing)
{
    // The two heights sit on either side of the limit: 699 is compact, 700 is not.
    for (auto [height, compact] : { std::pair { 699, true }, std::pair { 700, false } })
    {
        DrawerFixture f;
        // The height has to be set before the panel opens, since opening is when the layout is
        // chosen.
        f.editor->setSize (1000, height);
        f.editor->showColorPanelPopup();
        EXPECT_EQ (f.editor->getColourPanel()->compactLayout, compact) << height;
        EXPECT_EQ (f.editor->getColourPanel()->getSaveButton().isVisible(), compact) << height;

        // Crosses the limit the opposite way: 699 grows to 900 and 700 shrinks to 600. The layout
        // must stay as chosen while the drawer's height follows, to 860 or 560.
        f.editor->setSize (1000, compact ? 900 : 600);
        f.finishSlides();
        EXPECT_EQ (f.editor->getColourPanel()->compactLayout, compact) << "kept while resizing, " << height;
        EXPECT_EQ (f.editor->getColourHost()->getBounds(),
                   juce::Rectangle<int> (1000 - 420, 40, 420, (compact ? 900 : 600) - 40))
            << "the layout re-places the drawer";

        // An explicit sync judges the present height afresh, so each case flips to the opposite
        // layout.
        f.editor->syncColorPanelLayout();
        EXPECT_EQ (f.editor->getColourPanel()->compactLayout, ! compact) << "re-applied on request, " << height;
    }
}

TEST (EditorDrawers, TheAccountDrawerNeedsAParentAndChecksForUpdatesByHand)
{
    {
        DrawerFixture f (false);
        // General settings does open without a parent, which shows that the requirement belongs to
        // the account drawer alone.
        f.editor->openSettingsGeneralDrawer();
        f.editor->showAccountPanelPopup();
        EXPECT_EQ (f.editor->getAccountHost(), nullptr) << "no parent: nothing opens";
        EXPECT_FALSE (f.editor->isAccountPanelPopupOpen());
        EXPECT_FALSE (f.editor->getSettingsGeneralHost()->isOpen()) << "the others close all the same";
    }

    DrawerFixture f;
    f.editor->toggleAccountPanelPopup();
    ASSERT_TRUE (f.editor->isAccountPanelPopupOpen());
    auto* manager = f.editor->getVersionManager();
    ASSERT_NE (manager, nullptr);
    // Cleared first, so that only the button's click can account for the flag being true
    // afterwards.
    manager->manualCheck = false;
    // triggerClick() posts the click instead of running it at once, so the message loop has to be
    // pumped before the result can be seen. The close button below needs the same.
    f.editor->getAccountPanel()->getCheckForUpdatesButton().triggerClick();
    testsupport::pumpUntil ([&] { return manager->manualCheck; }, 1000);
    EXPECT_TRUE (manager->manualCheck);
    EXPECT_EQ (manager->targetComponent.getComponent(), f.editor.get());

    f.editor->getAccountPanel()->getCloseButton().triggerClick();
    testsupport::pumpUntil ([&] { return ! f.editor->isAccountPanelPopupOpen(); }, 1000);
    EXPECT_FALSE (f.editor->isAccountPanelPopupOpen());
}

TEST (EditorDrawers, AnOpenFromAWorkerThreadActsOnlyOnThePostedCall)
{
    DrawerFixture f;
    std::thread worker ([&] { f.editor->openSettingsGeneralDrawer(); });
    worker.join();
    // join() does not run the message loop, so the posted call is still waiting: the host must not
    // exist until messages are pumped. The toggle below is checked the same way.
    EXPECT_EQ (f.editor->getSettingsGeneralHost(), nullptr);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return f.editor->getSettingsGeneralHost() != nullptr; }));
    EXPECT_TRUE (f.editor->getSettingsGeneralHost()->isOpen());

    std::thread closer ([&] { f.editor->toggleSettingsGeneralDrawer(); });
    closer.join();
    EXPECT_TRUE (f.editor->getSettingsGeneralHost()->isOpen());
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! f.editor->getSettingsGeneralHost()->isOpen(); }));

    // Posted for an editor that is gone: nothing happens.
    std::thread late ([&] { f.editor->showColorPanelPopup(); });
    late.join();
    // The editor is destroyed while the worker's call is still queued. Pumping then delivers it,
    // and the test passes if that does no harm.
    f.editor.reset();
    testsupport::pumpMessages (30);
}

TEST (EditorDrawers, ReopeningAnOpenDrawerOnlyRestoresTheStackingOrder)
{
    DrawerFixture f;
    f.editor->showColorPanelPopup();
    f.finishSlides();
    auto* host = f.editor->getColourHost();
    // Puts the background in front of the open drawer, so that the repeated open has an order to
    // restore.
    f.editor->getBackground()->toFront (false);
    ASSERT_LT (f.zIndex (host), f.zIndex (f.editor->getBackground()));

    f.editor->showColorPanelPopup();
    EXPECT_FALSE (host->isAnimating());
    // The last child index is the frontmost place.
    EXPECT_EQ (f.zIndex (host), f.editor->getNumChildComponents() - 1);

    // A layout pass re-places and restacks the open drawer too.
    f.editor->getBackground()->toFront (false);
    f.editor->setSize (1200, 800);
    EXPECT_EQ (f.zIndex (host), f.editor->getNumChildComponents() - 1);
    // 1200 - 420 = 780 across, and 800 - 40 = 760 high.
    EXPECT_EQ (host->getBounds(), juce::Rectangle<int> (780, 40, 420, 760));
}

TEST (EditorDrawers, TheAudioSettingsPanelCloseAndTheEditorGoingMidSlide)
{
    DrawerFixture f;
    f.editor->toggleAudioSettingsDrawer();
    auto* panel = f.editor->getAudioSettingsPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getVolumeSection(), nullptr) << "the plug-in form has no system volume";
    f.finishSlides();
    // Calls the panel's callback directly, as its owner would receive it, without needing a
    // button.
    panel->onCloseRequested();
    EXPECT_FALSE (f.editor->getAudioSettingsHost()->isOpen());

    // Destroyed with slides running: no callback reaches the editor, "nav4_button" ends off.
    f.editor->openOptimizationDataDrawer();
    // 100 ms is part of the way through the slide, so the editor is destroyed while the drawer is
    // still moving.
    f.step (100);
    f.editor.reset();
    // The processor outlives the editor in the fixture, so the parameter can still be read. The
    // pump after it gives any leftover callbacks the chance to run.
    EXPECT_EQ (editortest::parameterValue (*f.processor, "nav4_button"), 0.0f);
    testsupport::pumpMessages (30);
}

//==============================================================================
TEST (EditorLibrary, ThePresetsPageTogglesAndClosesTheRightDrawers)
{
    DrawerFixture f;
    auto* library = f.editor->getLibraryPanel();
    auto* presets = dynamic_cast<PresetPanel*> (f.editor->getLibraryPresetsPage());
    ASSERT_NE (presets, nullptr);
    EXPECT_TRUE (presets->isEmbedded());
    EXPECT_EQ (library->topOffset, 40);
    EXPECT_FALSE (library->isVisible());
    EXPECT_EQ (library->getParentComponent(), f.editor.get());

    f.editor->showColorPanelPopup();
    f.finishSlides();
    // What a click on the pill body of the top bar's preset control does.
    f.editor->toggleLibraryPresetsPage();
    EXPECT_TRUE (library->isDrawerOpen());
    EXPECT_EQ (library->currentPageId(), "presets");
    EXPECT_FALSE (f.editor->isColorPanelPopupOpen());
    EXPECT_FALSE (presets->isOpen) << "the page opens when the slide ends";
    f.finishSlides();
    EXPECT_TRUE (presets->isOpen);
    // The list arrives through the message loop, not the slide clock, so it is waited for by
    // pumping. A count of exactly 1 also means that opening did not read it twice.
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return presets->getListReloadCount() == 1; }))
        << "the list read on opening arrives";
    // Unlike the right-hand drawers, the library covers the editor's full width below the top 40
    // pixels.
    EXPECT_EQ (library->getBounds(), juce::Rectangle<int> (0, 40, 960, 740));

    f.editor->toggleLibraryPresetsPage();
    EXPECT_FALSE (library->isDrawerOpen());
    EXPECT_FALSE (presets->isOpen) << "closed as the slide-out starts";
    f.finishSlides();
    EXPECT_FALSE (library->isVisible());
}

TEST (EditorLibrary, ALoadedPresetClosesTheDrawer)
{
    DrawerFixture f;
    auto* library = f.editor->getLibraryPanel();
    auto* presets = dynamic_cast<PresetPanel*> (f.editor->getLibraryPresetsPage());
    f.editor->openLibraryPresetsPage();
    f.finishSlides();
    // Stands in for the end of a real load. No clock step follows, so the drawer and its page must
    // be marked closed at the call itself.
    presets->presetLoadCompleted();
    EXPECT_FALSE (library->isDrawerOpen());
    EXPECT_FALSE (presets->isOpen);
}

TEST (EditorLibrary, OnAnotherPageTheToggleSwitchesToPresetsAndStaysOpen)
{
    DrawerFixture f;
    auto* library = f.editor->getLibraryPanel();
    // A second page is needed because the toggle acts differently when the library is open on a
    // page other than presets.
    library->addPage ("other", "presetpanel_title", std::make_unique<juce::Component>(), {});
    f.editor->openLibraryPresetsPage();
    f.finishSlides();
    library->selectPageById ("other");
    ASSERT_EQ (library->currentPageId(), "other");

    f.editor->toggleLibraryPresetsPage();
    EXPECT_EQ (library->currentPageId(), "presets");
    EXPECT_TRUE (library->isDrawerOpen());
    // Only the page changes: a slide starting here would mean the drawer had been closed or opened
    // again.
    EXPECT_FALSE (library->isAnimating());
}

TEST (EditorLibrary, TheTopBarStaysAboveTheSlidingDrawerOnEveryFrame)
{
    DrawerFixture f;
    auto* topBar = f.editor->getTopBar();
    if (topBar == nullptr)
        GTEST_SKIP() << "the editor builds no top bar yet";

    auto* library = f.editor->getLibraryPanel();
    int frames = 0;
    bool aboveOnEveryFrame = true;
    const auto check = [&]
    {
        ++frames;
        // Once a frame has failed the flag stays false, so later good frames cannot hide it.
        aboveOnEveryFrame = aboveOnEveryFrame && f.zIndex (topBar) > f.zIndex (library);
    };
    f.editor->openLibraryPresetsPage();
    // 40 steps of 8 ms make 320 ms, enough for a 300 ms slide and the first step that sets its
    // start time. The cap also ends the loop if a slide never finishes.
    for (int i = 0; i < 40 && library->isAnimating(); ++i)
    {
        f.step (8);
        check();
    }
    f.editor->toggleLibraryPresetsPage();
    for (int i = 0; i < 40 && library->isAnimating(); ++i)
    {
        f.step (8);
        check();
    }
    // Each loop adds at most 40 frames, so more than 60 proves that both the slide in and the
    // slide out were watched.
    EXPECT_GT (frames, 60);
    EXPECT_TRUE (aboveOnEveryFrame);
}

TEST (EditorDrawers, TourTargetsReadAndSetTheTwoDrawers)
{
    DrawerFixture f;
    TargetRegistry registry;
    f.editor->registerDemoTargets (registry);
    const auto* general = registry.findTarget ("drawer.settingsGeneral");
    const auto* optimisation = registry.findTarget ("drawer.optimizationData");
    ASSERT_NE (general, nullptr);
    ASSERT_NE (optimisation, nullptr);
    // The drawer has not been created yet; its target must still read as closed.
    EXPECT_EQ ((double) general->getValue(), 0.0);

    general->setValue (1.0);
    ASSERT_NE (f.editor->getSettingsGeneralHost(), nullptr);
    EXPECT_TRUE (f.editor->getSettingsGeneralHost()->isOpen());
    EXPECT_EQ ((double) general->getValue(), 1.0);
    // Setting a target goes through the same rule as opening by hand: one drawer opening closes
    // the other.
    optimisation->setValue (1.0);
    EXPECT_FALSE (f.editor->getSettingsGeneralHost()->isOpen());
    f.finishSlides();
    EXPECT_EQ ((double) general->getValue(), 0.0);
    optimisation->setValue (0.0);
    EXPECT_FALSE (f.editor->getOptimizationDataHost()->isOpen());

    // The registry and its targets outlive the editor here, so reading one must give a void value,
    // and setting one must do nothing harmful.
    f.editor.reset();
    EXPECT_TRUE (general->getValue().isVoid()) << "the editor is gone";
    general->setValue (1.0);
}
