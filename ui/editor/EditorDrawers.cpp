// The main editor's right-hand drawers and its library drawer.

#include "core/NEVOLimiterAudioProcessor.h"
#include "presets/ui/PresetPanel.h"
#include "services/ui/FreeAccountPanelComponent.h"
#include "services/ui/VersionManager.h"
#include "standalone/ui/AudioSettingsDrawerPanel.h"
#include "ui/editor/BottomBarPanel.h"
#include "ui/editor/BottomMenuComponent.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/editor/TopBarPanel.h"
#include "ui/foundation/MessageThreadPost.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/panels/ColorPanel.h"
#include "ui/panels/LibraryPanel.h"
#include "ui/panels/OptimizationDataPanel.h"
#include "ui/panels/OptimizationPanel.h"
#include "ui/panels/SettingsGeneralPanel.h"

using Editor = NEVOLimiterAudioProcessorEditorV2;

namespace
{
// Given to the right-hand hosts and to the library panel alike, so the two kinds of drawer keep
// the same inset.
constexpr int drawerTopInset = 40;
constexpr int drawerWidth = 420;
// The comparison is strict: an editor 699 px high gets the compact colour panel, one of 700 px
// does not.
constexpr int compactColourPanelBelowHeight = 700;
// The page is added, selected and compared by this id, so these uses have to share one constant.
const juce::String presetsPageId ("presets");
} // namespace

/** Runs the operation on the message thread: now when already there, else through a posted call. */
#define ORVALENT_ON_MESSAGE_THREAD(operation)                                                                          \
    if (postUnlessOnMessageThread (this, [] (Editor& e) { e.operation(); }))                                           \
    return

// Wraps an editor method for a panel's callback. The SafePointer makes a late call do nothing once
// the editor is gone, where a plain this would dangle.
std::function<void()> Editor::safeCallback (Operation operation)
{
    return [safe = juce::Component::SafePointer<Editor> (this), operation]
    {
        if (safe != nullptr)
            (safe.getComponent()->*operation)();
    };
}

//==============================================================================
RightSlidePanelHost& Editor::makeDrawerHost (std::unique_ptr<RightSlidePanelHost>& slot,
                                             std::unique_ptr<juce::Component> panel,
                                             std::function<void (Editor&)> shown, std::function<void (Editor&)> hidden)
{
    // Assigning to the slot would destroy a host already in it, so the open methods call this only
    // while their slot is null.
    slot = std::make_unique<RightSlidePanelHost>();
    auto& host = *slot;
    host.topInset = drawerTopInset;
    host.panelWidth = drawerWidth;
    // A host built after setSlideClock() picks up the stored clock here; without one it keeps its
    // own.
    if (slideClock)
        host.setClock (slideClock);

    juce::Component::SafePointer<Editor> safe (this);
    host.onHidden = [safe, hidden]
    {
        if (safe != nullptr)
            hidden (*safe);
    };
    host.onShown = [safe, shown]
    {
        if (safe != nullptr)
            shown (*safe);
    };

    // The host takes over the panel here, with its callbacks already in place. addChildComponent
    // does not change visibility; the open methods call show() afterwards.
    host.setContent (std::move (panel));
    addChildComponent (host);
    return host;
}

void Editor::closeDrawer (Drawer drawer)
{
    // The hide methods accept a drawer that was never built, so any value can be passed at any
    // time. Without a default case, compilers can warn when a new drawer is missing here.
    switch (drawer)
    {
        case Drawer::account: hideAccountPanelPopup(); break;
        case Drawer::colour: hideColorPanelPopup(); break;
        case Drawer::audioSettings: hideAudioSettingsDrawer(); break;
        case Drawer::optimisationData: hideOptimizationDataDrawer(); break;
        case Drawer::settingsGeneral: hideSettingsGeneralDrawer(); break;
    }
}

void Editor::closeLibraryIfOpen()
{
    if (libraryPanel != nullptr && libraryPanel->isDrawerOpen())
        libraryPanel->hideDrawer();
}

void Editor::closeDrawersAndLibraryExcept (Drawer keep)
{
    // A new drawer has to be added to this list, or it stays open behind the others. The hide
    // methods also reset linked state: opening the colour drawer sets nav4_button back to 0.
    for (auto drawer :
         { Drawer::account, Drawer::colour, Drawer::audioSettings, Drawer::optimisationData, Drawer::settingsGeneral })
        if (drawer != keep)
            closeDrawer (drawer);
    closeLibraryIfOpen();
}

// Restores the stacking order of what is visible: library at the bottom, top bar over it,
// right-hand drawers over both. With replace set, the slide bounds are worked out again first.
void Editor::raiseOverlays (bool replace)
{
    if (libraryPanel != nullptr && libraryPanel->isVisible())
    {
        if (replace)
            libraryPanel->updateSlideBounds();
        libraryPanel->toFront (false);
        if (topBar != nullptr)
            topBar->toFront (false);
    }

    // isVisible() is asked rather than isOpen(), so the order depends on what is on screen. If
    // several hosts are visible, the last in this list ends in front.
    for (auto* host : { accountHost.get(), colourHost.get(), audioSettingsHost.get(), settingsGeneralHost.get(),
                        optimizationDataHost.get() })
        if (host != nullptr && host->isVisible())
        {
            if (replace)
                host->updateSlideBounds();
            host->toFront (false);
        }
}

bool Editor::closeTopmostOverlay()
{
    // Of what is open, the one highest among the editor's children closes; the library first takes away a dialog
    // its preset browser shows, if any.
    juce::Component* topmost = nullptr;
    std::function<void()> close;
    // Keeps the candidate with the highest child index, which in JUCE is the one nearest the
    // front. With a drawer at index 5 and the menu card at 9, the card wins. A component that is
    // not a direct child has index -1 and loses to one that is.
    const auto consider = [this, &topmost, &close] (juce::Component* shown, bool open, std::function<void()> closing)
    {
        if (shown == nullptr || ! open)
            return;
        if (topmost == nullptr || getIndexOfChildComponent (shown) > getIndexOfChildComponent (topmost))
        {
            topmost = shown;
            close = std::move (closing);
        }
    };

    const std::pair<RightSlidePanelHost*, Operation> drawers[] = {
        { accountHost.get(), &Editor::hideAccountPanelPopup },
        { colourHost.get(), &Editor::hideColorPanelPopup },
        { audioSettingsHost.get(), &Editor::hideAudioSettingsDrawer },
        { settingsGeneralHost.get(), &Editor::hideSettingsGeneralDrawer },
        { optimizationDataHost.get(), &Editor::hideOptimizationDataDrawer },
    };
    // The init capture hide = hide is needed because C++17 lambdas cannot capture a structured
    // binding directly.
    for (const auto& [host, hide] : drawers)
        consider (host, host != nullptr && host->isOpen(), [this, hide = hide] { (this->*hide)(); });

    if (libraryPanel != nullptr)
        consider (libraryPanel.get(), libraryPanel->isDrawerOpen(),
                  [this]
                  {
                      // When a dialog was dismissed the library stays open, so closing it takes
                      // another call. This call still reports true.
                      if (presetBrowser != nullptr && presetBrowser->getDialogLayer().dismissTopmost())
                          return;
                      libraryPanel->hideDrawer();
                      raiseOverlays();
                  });

    if (bottomBar != nullptr)
    {
        auto& menu = bottomBar->getMenu();
        consider (&menu.getPopup(), menu.isMenuOpen(), [&menu] { menu.closeMenu(); });
    }

    if (topmost == nullptr)
        return false;
    // Runs after all candidates were compared, so one call closes one thing. False above tells the
    // caller that nothing was open.
    close();
    return true;
}

void Editor::setSlideClock (SlideTimeline::Clock clock)
{
    // Stored for hosts that are built later; those that already exist get it below.
    slideClock = std::move (clock);
    for (auto* host : { accountHost.get(), colourHost.get(), audioSettingsHost.get(), settingsGeneralHost.get(),
                        optimizationDataHost.get() })
        if (host != nullptr)
            host->setClock (slideClock);
    if (libraryPanel != nullptr)
        libraryPanel->setClock (slideClock);
}

void Editor::setOptimizationDataNavState (bool open)
{
    // Without this parameter the drawer still works, and there is just nothing to keep in step.
    auto* parameter = parameterTree.getParameter ("nav4_button");
    if (parameter == nullptr)
        return;

    const auto* raw = parameterTree.getRawParameterValue ("nav4_button");
    // Written only when the on/off state differs, so the host is not notified for nothing. A raw
    // value of 0.3 already counts as closed: asking for closed writes nothing, asking for open
    // writes 1. This makes repeated calls with the same state harmless.
    if (raw == nullptr || (raw->load() > 0.5f) != open)
        parameter->setValueNotifyingHost (open ? 1.0f : 0.0f);
}

//==============================================================================
void Editor::openOptimizationDataDrawer()
{
    // The macro expands to an if with a return, ended by this semicolon. It has to come first: off
    // the message thread the whole method is posted and starts over there.
    ORVALENT_ON_MESSAGE_THREAD (openOptimizationDataDrawer);

    closeDrawersAndLibraryExcept (Drawer::optimisationData);

    // The drawer takes over from the in-column panel, which stays hidden when the drawer closes.
    optimisationRowVisible = false;
    // The panel is hidden before relayout(), so the column is laid out without it.
    if (optimisationPanel != nullptr)
        optimisationPanel->setVisible (false);
    relayout();
    // Set at once here and again by the shown callback, where the check in
    // setOptimizationDataNavState() drops the repeat.
    setOptimizationDataNavState (true);

    // The drawer is built at its first opening and kept, so later openings reuse the host, the
    // panel and their callbacks.
    if (optimizationDataHost == nullptr)
    {
        auto panel = std::make_unique<OptimizationDataPanel> (parameterTree, processor);
        // Taken before std::move empties the unique_ptr; from then on the host owns the panel.
        optimizationDataPanel = panel.get();
        optimizationDataPanel->onClose = safeCallback (&Editor::hideOptimizationDataDrawer);
        makeDrawerHost (
            optimizationDataHost, std::move (panel),
            [] (Editor& e)
            {
                e.setOptimizationDataNavState (true);
                e.raiseOverlays();
            },
            [] (Editor& e)
            {
                // Also covers a drawer that its host hides without going through
                // hideOptimizationDataDrawer().
                e.setOptimizationDataNavState (false);
                e.raiseOverlays();
            });
        if (registry != nullptr)
            optimizationDataPanel->registerDemoTargets (*registry);
    }

    // With no drawer to show, the parameter set above goes back to 0, so it does not claim an open
    // drawer.
    if (optimizationDataHost == nullptr || optimizationDataPanel == nullptr)
    {
        setOptimizationDataNavState (false);
        return;
    }

    // The bounds come before show(), so the slide uses the editor's present size, which may have
    // changed since the last opening. prepareToShow() runs at every opening, not just the first.
    optimizationDataHost->updateSlideBounds();
    optimizationDataHost->show();
    optimizationDataPanel->prepareToShow();
    raiseOverlays();
}

void Editor::hideOptimizationDataDrawer()
{
    ORVALENT_ON_MESSAGE_THREAD (hideOptimizationDataDrawer);

    // Cleared right away instead of waiting for the hidden callback, and also when the drawer was
    // never built.
    setOptimizationDataNavState (false);
    if (optimizationDataHost != nullptr)
        optimizationDataHost->hide();
}

void Editor::openSettingsGeneralDrawer()
{
    ORVALENT_ON_MESSAGE_THREAD (openSettingsGeneralDrawer);

    closeDrawersAndLibraryExcept (Drawer::settingsGeneral);

    // Built once, as the data drawer is, but no parameter or button mirrors this one, so its
    // callbacks only restore the stacking order.
    if (settingsGeneralHost == nullptr)
    {
        auto panel = std::make_unique<SettingsGeneralPanel> (parameterTree);
        settingsGeneralPanel = panel.get();
        settingsGeneralPanel->onClose = safeCallback (&Editor::hideSettingsGeneralDrawer);
        makeDrawerHost (
            settingsGeneralHost, std::move (panel), [] (Editor& e) { e.raiseOverlays(); },
            [] (Editor& e) { e.raiseOverlays(); });
        if (registry != nullptr)
            settingsGeneralPanel->registerDemoTargets (*registry);
    }

    settingsGeneralHost->updateSlideBounds();
    settingsGeneralHost->show();
    raiseOverlays();
}

void Editor::hideSettingsGeneralDrawer()
{
    ORVALENT_ON_MESSAGE_THREAD (hideSettingsGeneralDrawer);

    if (settingsGeneralHost != nullptr)
        settingsGeneralHost->hide();
}

void Editor::openAudioSettingsDrawer()
{
    ORVALENT_ON_MESSAGE_THREAD (openAudioSettingsDrawer);

    closeDrawersAndLibraryExcept (Drawer::audioSettings);

    if (audioSettingsHost == nullptr)
    {
        auto panel = std::make_unique<AudioSettingsDrawerPanel> (parameterTree);
        audioSettingsPanel = panel.get();
        audioSettingsPanel->onCloseRequested = safeCallback (&Editor::hideAudioSettingsDrawer);
        makeDrawerHost (
            audioSettingsHost, std::move (panel),
            [] (Editor& e)
            {
                // The top bar can be absent, so its button is updated only when there is one to
                // update.
                if (e.topBar != nullptr)
                    e.topBar->setAudioSettingsButtonToggled (true);
                e.raiseOverlays();
            },
            [] (Editor& e)
            {
                // A single close can reach prepareToHide() twice, from hideAudioSettingsDrawer()
                // and from here. Opening another drawer calls it as well, even if this one is
                // closed. It therefore has to tolerate repeated calls.
                if (e.audioSettingsPanel != nullptr)
                    e.audioSettingsPanel->prepareToHide();
                if (e.topBar != nullptr)
                    e.topBar->setAudioSettingsButtonToggled (false);
                e.raiseOverlays();
            });
        if (registry != nullptr)
            audioSettingsPanel->registerDemoTargets (*registry);
    }

    audioSettingsHost->updateSlideBounds();
    // The button is lit before the slide begins; the shown callback sets the same state again.
    if (topBar != nullptr)
        topBar->setAudioSettingsButtonToggled (true);
    audioSettingsHost->show();
    audioSettingsPanel->prepareToShow();
    raiseOverlays();
}

void Editor::hideAudioSettingsDrawer()
{
    ORVALENT_ON_MESSAGE_THREAD (hideAudioSettingsDrawer);

    if (audioSettingsPanel != nullptr)
        audioSettingsPanel->prepareToHide();
    if (topBar != nullptr)
        topBar->setAudioSettingsButtonToggled (false);
    if (audioSettingsHost != nullptr)
        audioSettingsHost->hide();
}

void Editor::applyColourCompactRule()
{
    // colourPanel is used without a null check, so callers must make sure it exists.
    // syncColorPanelLayout() checks it, and showColorPanelPopup() builds it first.
    const bool compact = getHeight() < compactColourPanelBelowHeight;
    if (compact == colourPanel->compactLayout)
        return;

    colourPanel->compactLayout = compact;
    // JUCE calls resized() when the size changes, not when a field does, so the new layout has to
    // be applied by hand.
    colourPanel->resized();
    colourPanel->repaint();
}

void Editor::syncColorPanelLayout()
{
    // Before the first opening there is nothing to lay out; showColorPanelPopup() applies the rule
    // itself.
    if (colourHost == nullptr || colourPanel == nullptr)
        return;

    applyColourCompactRule();
    colourHost->updateSlideBounds();
}

void Editor::showColorPanelPopup()
{
    ORVALENT_ON_MESSAGE_THREAD (showColorPanelPopup);

    closeDrawersAndLibraryExcept (Drawer::colour);

    if (colourHost == nullptr)
    {
        auto panel = std::make_unique<ColorPanel> (parameterTree);
        colourPanel = panel.get();
        // Set after construction, so a repaint is asked for to bring the panel's look in line with
        // the flag.
        colourPanel->drawerHosted = true;
        colourPanel->repaint();
        colourPanel->onClose = safeCallback (&Editor::hideColorPanelPopup);
        makeDrawerHost (
            colourHost, std::move (panel), [] (Editor& e) { e.raiseOverlays(); },
            [] (Editor& e) { e.raiseOverlays(); });
        if (registry != nullptr)
            colourPanel->registerDemoTargets (*registry);
    }

    // Applied at every opening and before the bounds, so a panel just built also gets the layout
    // for the current editor height.
    applyColourCompactRule();
    colourHost->updateSlideBounds();
    colourHost->show();
    raiseOverlays();
}

void Editor::hideColorPanelPopup()
{
    ORVALENT_ON_MESSAGE_THREAD (hideColorPanelPopup);

    if (colourHost != nullptr)
        colourHost->hide();
}

void Editor::showAccountPanelPopup()
{
    ORVALENT_ON_MESSAGE_THREAD (showAccountPanelPopup);

    // The other drawers close even when the next call finds the editor without a parent and shows
    // nothing.
    closeDrawersAndLibraryExcept (Drawer::account);
    showConsolidatedAccountPopup();
}

void Editor::showConsolidatedAccountPopup()
{
    // An editor that is not placed in a window or another component builds no account drawer.
    if (getParentComponent() == nullptr)
        return;

    if (accountHost == nullptr)
    {
        // The panel gets a pointer to the parameter tree, which belongs to the editor's side; the
        // host will own the panel itself.
        auto panel = std::make_unique<FreeAccountPanelComponent> (&parameterTree, false);
        accountPanel = panel.get();
        accountPanel->hosted = true;
        accountPanel->repaint();

        juce::Component::SafePointer<Editor> safe (this);
        // Besides the editor being alive, the callback wants it to have a parent, the same
        // condition under which the drawer opens.
        accountPanel->onCloseRequested = [safe]
        {
            if (safe != nullptr && safe->getParentComponent() != nullptr)
                safe->hideAccountPanelPopup();
        };
        accountPanel->onCheckForUpdates = [safe]
        {
            // All three are checked at the time of the click, since the version manager may be
            // absent by then.
            if (safe == nullptr || safe->getParentComponent() == nullptr || safe->versionManager == nullptr)
                return;
            safe->versionManager->startManualCheck (safe.getComponent());
        };
        makeDrawerHost (
            accountHost, std::move (panel), [] (Editor& e) { e.raiseOverlays(); },
            [] (Editor& e) { e.raiseOverlays(); });
        if (registry != nullptr)
            accountPanel->registerDemoTargets (*registry);
    }

    // Repeats the closing for a call that does not come through showAccountPanelPopup().
    closeDrawersAndLibraryExcept (Drawer::account);
    accountHost->updateSlideBounds();
    accountHost->show();
    raiseOverlays();
}

void Editor::hideAccountPanelPopup()
{
    ORVALENT_ON_MESSAGE_THREAD (hideAccountPanelPopup);

    if (accountHost != nullptr)
        accountHost->hide();
}

// Defines one toggle method per drawer. The thread check comes before isOpen(), so the state is
// read when the toggle really runs, not when it was posted. A missing host counts as closed and
// leads to the open method, which builds it.
#define ORVALENT_DRAWER_TOGGLE(toggle, host, open, close)                                                              \
    void Editor::toggle()                                                                                              \
    {                                                                                                                  \
        ORVALENT_ON_MESSAGE_THREAD (toggle);                                                                           \
        if (host != nullptr && host->isOpen())                                                                         \
            close();                                                                                                   \
        else                                                                                                           \
            open();                                                                                                    \
    }

// The first argument becomes the method's name and is also what gets posted from another thread.
ORVALENT_DRAWER_TOGGLE (toggleOptimizationDataDrawer, optimizationDataHost, openOptimizationDataDrawer,
                        hideOptimizationDataDrawer)
ORVALENT_DRAWER_TOGGLE (toggleSettingsGeneralDrawer, settingsGeneralHost, openSettingsGeneralDrawer,
                        hideSettingsGeneralDrawer)
ORVALENT_DRAWER_TOGGLE (toggleAudioSettingsDrawer, audioSettingsHost, openAudioSettingsDrawer, hideAudioSettingsDrawer)
ORVALENT_DRAWER_TOGGLE (toggleColorPanelPopup, colourHost, showColorPanelPopup, hideColorPanelPopup)
ORVALENT_DRAWER_TOGGLE (toggleAccountPanelPopup, accountHost, showAccountPanelPopup, hideAccountPanelPopup)

#undef ORVALENT_DRAWER_TOGGLE

bool Editor::isColorPanelPopupOpen() const noexcept { return colourHost != nullptr && colourHost->isOpen(); }

bool Editor::isAccountPanelPopupOpen() const noexcept { return accountHost != nullptr && accountHost->isOpen(); }

// Cuts the links from panels and hosts back to the editor. A SafePointer turns null only in the
// Component base destructor, after the editor's own members are gone, so during teardown the
// callbacks have to be cleared rather than rely on it.
void Editor::clearDrawerCallbacks()
{
    if (presetBrowser != nullptr)
        presetBrowser->onSourceFilterChanged = nullptr;
    if (colourPanel != nullptr)
        colourPanel->onClose = nullptr;
    if (accountPanel != nullptr)
    {
        accountPanel->onCloseRequested = nullptr;
        // The table below has room for one callback per panel, so this second one is cleared here.
        accountPanel->onCheckForUpdates = nullptr;
    }

    // Pairs each host with the address of its panel's close callback, so it can be emptied in
    // place. Either half is null when that part was not built.
    const std::pair<RightSlidePanelHost*, std::function<void()>*> drawers[] = {
        { accountHost.get(), accountPanel != nullptr ? &accountPanel->onCloseRequested : nullptr },
        { colourHost.get(), colourPanel != nullptr ? &colourPanel->onClose : nullptr },
        { audioSettingsHost.get(), audioSettingsPanel != nullptr ? &audioSettingsPanel->onCloseRequested : nullptr },
        { settingsGeneralHost.get(), settingsGeneralPanel != nullptr ? &settingsGeneralPanel->onClose : nullptr },
        { optimizationDataHost.get(), optimizationDataPanel != nullptr ? &optimizationDataPanel->onClose : nullptr }
    };
    for (auto& [host, close] : drawers)
    {
        if (host != nullptr)
        {
            host->onShown = nullptr;
            host->onHidden = nullptr;
        }
        if (close != nullptr)
            *close = nullptr;
    }
}

//==============================================================================
void Editor::createLibraryPanel()
{
    libraryPanel = std::make_unique<LibraryPanel> (LibraryPanel::drawerMode);
    libraryPanel->topOffset = drawerTopInset;
    // As with the hosts, a clock that was set before the library existed is handed on now.
    if (slideClock)
        libraryPanel->setClock (slideClock);

    juce::Component::SafePointer<Editor> safe (this);
    // Closing and opening both change what is visible, so both restore the stacking order.
    libraryPanel->onClosed = [safe]
    {
        if (safe != nullptr)
            safe->raiseOverlays();
    };
    libraryPanel->onOpened = [safe]
    {
        if (safe != nullptr)
            safe->raiseOverlays();
    };
    libraryPanel->onSlideStep = [safe]
    {
        // The drawer slides out from under the top bar.
        if (safe != nullptr && safe->topBar != nullptr && safe->topBar->isVisible())
            safe->topBar->toFront (false);
    };

    auto presets = std::make_unique<PresetPanel> (parameterTree, processor);
    presets->setEmbeddedMode();
    // Shared by the close request and by loading a preset, so choosing a preset also closes the
    // drawer.
    const auto hideLibrary = [safe]
    {
        if (safe != nullptr && safe->libraryPanel != nullptr)
            safe->libraryPanel->hideDrawer();
    };
    presets->onCloseRequested = hideLibrary;
    presets->onPresetLoaded = hideLibrary;

    // Has to be taken before presets is moved into the library panel below, as the unique_ptr is
    // null after that.
    juce::Component::SafePointer<PresetPanel> safePresets (presets.get());
    LibraryPanel::PageHooks hooks;
    // The hooks tie the browser to its page: showing the page opens the panel, hiding it closes
    // the panel.
    hooks.onShow = [safePresets]
    {
        if (safePresets != nullptr)
            safePresets->openPanel();
    };
    hooks.onHide = [safePresets]
    {
        if (safePresets != nullptr)
            safePresets->closePanel();
    };

    // A second pointer that does not own; the library panel receives the browser itself on the
    // next line.
    presetBrowser = presets.get();
    libraryPresetsPage = libraryPanel->addPage (presetsPageId, "presetpanel_title", std::move (presets), hooks);
    // The top bar's preset control is bound to toggleLibraryPresetsPage where the top bar is built.
    bindTopBarToPresetBrowser();
}

void Editor::bindTopBarToPresetBrowser()
{
    // Both ends look the other up through the editor at call time, so the order they are built in does not matter.
    juce::Component::SafePointer<Editor> safe (this);
    // Either end may still be missing, in which case only the other is connected. The method has
    // to run again once the missing one is built.
    if (topBar != nullptr)
        topBar->presetSourceFilter = [safe]
        {
            auto* browser = safe != nullptr ? safe->presetBrowser.getComponent() : nullptr;
            // Without a browser the top bar is given 0 as its filter.
            return browser != nullptr ? browser->getSourceFilter() : 0;
        };

    if (presetBrowser != nullptr)
        presetBrowser->onSourceFilterChanged = [safe]
        {
            if (safe != nullptr && safe->topBar != nullptr)
                safe->topBar->updatePresetDisplay();
        };

    // With both ends present the display is refreshed once, as the browser's present filter was
    // not announced through the callback.
    if (topBar != nullptr && presetBrowser != nullptr)
        topBar->updatePresetDisplay();
}

void Editor::openLibraryPresetsPage()
{
    if (libraryPanel == nullptr)
        return;

    // The page is chosen before the drawer opens, so another page does not show first.
    libraryPanel->selectPageById (presetsPageId);
    if (! libraryPanel->isDrawerOpen())
    {
        // closeDrawersAndLibraryExcept() is not used here because it would also act on the
        // library. If the library is already open, just the page changes.
        for (auto drawer : { Drawer::account, Drawer::colour, Drawer::audioSettings, Drawer::optimisationData,
                             Drawer::settingsGeneral })
            closeDrawer (drawer);
        libraryPanel->openDrawer();
    }
    raiseOverlays();
}

void Editor::toggleLibraryPresetsPage()
{
    if (libraryPanel == nullptr)
        return;

    // Closes only when the presets page itself is showing. With the library open on another page
    // this switches to presets, and with it closed it opens there.
    if (libraryPanel->isDrawerOpen() && libraryPanel->currentPageId() == presetsPageId)
    {
        libraryPanel->hideDrawer();
        raiseOverlays();
        return;
    }
    openLibraryPresetsPage();
}

//==============================================================================
void Editor::registerDemoTargets (TargetRegistry& targets)
{
    // Each drawer as a value: 1 while its host exists and is shown; setting it opens or closes the drawer.
    const auto add = [this, &targets] (const juce::String& id, std::unique_ptr<RightSlidePanelHost> Editor::*host,
                                       Operation open, Operation close, const juce::String& description)
    {
        // The lambdas keep a pointer to the host member rather than to a host, because the host is
        // built at the first opening and may not exist yet when the target is registered.
        juce::Component::SafePointer<Editor> safe (this);
        targets.registerValueTarget (
            id, this,
            [safe, host]() -> juce::var
            {
                if (safe == nullptr)
                    return {};
                auto& slot = safe.getComponent()->*host;
                // Visibility is reported, so the value follows what is on screen.
                return slot != nullptr && slot->isVisible() ? 1.0 : 0.0;
            },
            [safe, host, open, close] (const juce::var& value)
            {
                if (safe == nullptr)
                    return;
                auto& editor = *safe.getComponent();
                const bool shown = (editor.*host) != nullptr && (editor.*host)->isVisible();
                // Values above 0.5 ask for open, the rest for closed: 0.7 opens, and exactly 0.5
                // closes. If the drawer already is as asked, neither method is called.
                if ((double) value > 0.5 && ! shown)
                    (editor.*open)();
                else if ((double) value <= 0.5 && shown)
                    (editor.*close)();
            },
            description, "drawer");
    };
    // The id, the host member and the open and close methods must belong to the same drawer; the
    // compiler cannot tell, since the types are alike.
    add ("drawer.settingsGeneral", &Editor::settingsGeneralHost, &Editor::openSettingsGeneralDrawer,
         &Editor::hideSettingsGeneralDrawer, "General settings drawer: 1 open, 0 closed.");
    add ("drawer.optimizationData", &Editor::optimizationDataHost, &Editor::openOptimizationDataDrawer,
         &Editor::hideOptimizationDataDrawer, "Optimisation data drawer: 1 open, 0 closed.");
}
