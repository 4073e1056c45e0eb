#pragma once

#include "dsp/VisualizationEngine.h"
#include "platform/MessageTimer.h"
#include "ui/widgets/ColumnResizeDividerComponent.h"
#include "ui/editor/NavigationMasterPanel.h"
#include "ui/foundation/FrameClock.h"
#include "ui/editor/OneShotTimer.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/widgets/AppDesLookAndFeel.h"
#include "ui/widgets/SlideTimeline.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class NEVOLimiterAudioProcessor;
class DynamicBackgroundContainer;
class TopBarPanel;
class BottomBarPanel;
class MeterContainerWithSliders;
class MeterRowWithSliders;
class NavigationPanel;
class WindowButtonPanel;
class OptimizationPanel;
class HelpPanel;
class GraphPanel;
class GraphInspectorPanel;
class CrossfeedPanel;
class LibraryPanel;
class PresetPanel;
class EventDrivenTooltip;
class VersionManager;
class TargetRegistry;
class RightSlidePanelHost;
class FreeAccountPanelComponent;
class ColorPanel;
class AudioSettingsDrawerPanel;
class SettingsGeneralPanel;
class OptimizationDataPanel;
class MeterBackdrop;
class EscapeKeyRoute;

/**
    The full editor of the Main view: the background, the bars, the navigation column, the main area
    (graph panel or crossfeed panel) and the optional right column with its divider, the tooltip and
    the meters. It restores its size, right-column width and last route from the processor's state and
    saves them back. Message thread; the setters marked "any thread" re-post themselves.
*/
class NEVOLimiterAudioProcessorEditorV2 : public juce::AudioProcessorEditor,
                                          private juce::AudioProcessorValueTreeState::Listener,
                                          private juce::ValueTree::Listener,
                                          private LocaleListener,
                                          private juce::AsyncUpdater,
                                          private platform::MessageTimer
{
public:
    enum class MainRoute : int32_t
    {
        input = 0,
        hearingCorrection = 1,
        limiter = 2,
        crossfeed = 3,
        correctiveEq = 4,
        macro = 5,
        graphs = 6,
        essentials = 7
    };

    NEVOLimiterAudioProcessorEditorV2 (NEVOLimiterAudioProcessor& processor, juce::AudioProcessorValueTreeState& state);
    ~NEVOLimiterAudioProcessorEditorV2() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    // Routes and panel visibility. The first six may be called on any thread.
    void setActiveMainRoute (MainRoute route);
    void setGraphPanelVisible (bool visible);
    void setGraphInspectorPanelVisible (bool visible);
    void setRightColumnOpen (bool open);
    void setCrossfeedVisualsVisible (bool visible);
    void setCrossfeedPanelVisible (bool visible);
    void setMetersVisible (bool visible);
    void setHelpPanelVisible (bool visible);
    /** Switches the meters between row and container form. */
    void toggleMeterLayout();

    MainRoute getActiveMainRoute() const noexcept { return activeRoute; }
    bool isGraphPanelVisible() const noexcept { return graphPanelVisible; }
    bool isGraphInspectorVisible() const noexcept { return graphInspectorVisible; }
    bool isRightColumnOpen() const noexcept { return rightColumnOpen; }
    bool areMetersVisible() const noexcept { return metersVisible; }
    bool isHelpRowVisible() const noexcept { return helpRowVisible; }
    bool isCrossfeedPanelVisible() const noexcept { return crossfeedPanelVisible; }
    /** The crossfeed panel exists and shows its visuals (dashboard) layout. */
    bool areCrossfeedVisualsShown() const noexcept;
    bool isMeterRowMode() const noexcept { return meterRowMode; }
    bool isConstructionComplete() const noexcept { return constructionComplete; }

    //==============================================================================
    // Layout
    /** The right-column width for that available content width: 0 when it cannot fit. */
    int clampRightColumnWidth (int availableWidth) const noexcept;
    int computeMinimumWidth() const noexcept;
    int computeMinimumHeight() const noexcept;
    int getRightColumnWidth() const noexcept { return rightColumnWidth; }
    int getRightColumnAvailableWidth() const noexcept { return rightColumnAvailableWidth; }
    /** The component shown in the main area for the active route; null when neither exists. */
    juce::Component* getPrimaryMainComponent() const noexcept;

    //==============================================================================
    // Right-hand drawers: at most one stays open, opening one closes the others and the library drawer.
    // The open, show, hide and toggle operations may be called on any thread.
    void openOptimizationDataDrawer();
    void hideOptimizationDataDrawer();
    void openSettingsGeneralDrawer();
    void hideSettingsGeneralDrawer();
    void openAudioSettingsDrawer();
    void hideAudioSettingsDrawer();
    void showColorPanelPopup();
    void hideColorPanelPopup();
    void showAccountPanelPopup();
    void hideAccountPanelPopup();
    void toggleOptimizationDataDrawer();
    void toggleSettingsGeneralDrawer();
    void toggleAudioSettingsDrawer();
    void toggleColorPanelPopup();
    void toggleAccountPanelPopup();
    bool isColorPanelPopupOpen() const noexcept;
    bool isAccountPanelPopupOpen() const noexcept;

    /** Mirrors whether the optimisation-data drawer is open into "nav4_button" (notifying only on a change). */
    void setOptimizationDataNavState (bool open);
    /** Re-applies the compact rule (height below 700 px) to an existing colour panel and re-places its host. */
    void syncColorPanelLayout();
    /** Restacks: the visible library drawer, then the top bar, then the visible drawers in their fixed
        order (the optimisation-data drawer on top); with replace, each is re-placed first. */
    void raiseOverlays (bool replace = false);
    /** Escape: closes the topmost of what is open over the page (the bottom menu, a right-hand drawer, the library
        drawer, and before the library a dialog on the preset browser). False when nothing was open. */
    bool closeTopmostOverlay();

    //==============================================================================
    // The library drawer (message thread).
    /** Shows the "presets" page and opens the drawer, closing the right-hand drawers. */
    void openLibraryPresetsPage();
    /** Closes the drawer when it is open on "presets", else opens it there. The top bar's preset control
        calls this. */
    void toggleLibraryPresetsPage();

    /** The clock every slide of this editor reads (drawers made later included); tests install their own. */
    void setSlideClock (SlideTimeline::Clock clock);

    RightSlidePanelHost* getAccountHost() const noexcept { return accountHost.get(); }
    RightSlidePanelHost* getColourHost() const noexcept { return colourHost.get(); }
    RightSlidePanelHost* getAudioSettingsHost() const noexcept { return audioSettingsHost.get(); }
    RightSlidePanelHost* getSettingsGeneralHost() const noexcept { return settingsGeneralHost.get(); }
    RightSlidePanelHost* getOptimizationDataHost() const noexcept { return optimizationDataHost.get(); }
    FreeAccountPanelComponent* getAccountPanel() const noexcept { return accountPanel; }
    ColorPanel* getColourPanel() const noexcept { return colourPanel; }
    AudioSettingsDrawerPanel* getAudioSettingsPanel() const noexcept { return audioSettingsPanel; }
    SettingsGeneralPanel* getSettingsGeneralPanel() const noexcept { return settingsGeneralPanel; }
    OptimizationDataPanel* getOptimizationDataPanel() const noexcept { return optimizationDataPanel; }
    LibraryPanel* getLibraryPanel() const noexcept { return libraryPanel.get(); }
    juce::Component* getLibraryPresetsPage() const noexcept { return libraryPresetsPage; }
    VersionManager* getVersionManager() const noexcept { return versionManager.get(); }

    void registerDemoTargets (TargetRegistry& registry);

    //==============================================================================
    // Children, for the layout and its tests (null until built).
    DynamicBackgroundContainer* getBackground() const noexcept { return background.get(); }
    TopBarPanel* getTopBar() const noexcept { return topBar.get(); }
    BottomBarPanel* getBottomBar() const noexcept { return bottomBar.get(); }
    NavigationPanel* getNavigationPanel() const noexcept { return navigationPanel.get(); }
    NavigationMasterPanel* getNavigationMaster() const noexcept { return navigationMaster.get(); }
    ColumnResizeDividerComponent* getDivider() const noexcept { return divider.get(); }
    EventDrivenTooltip* getTooltip() const noexcept { return tooltip.get(); }
    GraphInspectorPanel* getGraphInspector() const noexcept { return graphInspector.get(); }
    HelpPanel* getHelpPanel() const noexcept { return helpPanel.get(); }
    CrossfeedPanel* getCrossfeedPanel() const noexcept { return crossfeedPanel.get(); }
    OptimizationPanel* getOptimisationPanel() const noexcept { return optimisationPanel.get(); }
    /** Stands behind the shown meters: what lies under them, kept as one image. */
    MeterBackdrop* getMeterBackdrop() const noexcept { return meterBackdrop.get(); }

    /** The content area and the right column of the last layout (the right column empty when closed). */
    juce::Rectangle<int> getMainAreaBounds() const noexcept { return mainAreaBounds; }
    juce::Rectangle<int> getRightColumnBounds() const noexcept { return rightColumnBounds; }

    /** Whether the tooltip follows the mouse ("tooltip_enabled"). */
    bool isTooltipWatching() const noexcept { return tooltipWatching; }

    /** The editor's ticks a second, on average however fast the window's blanks come; each runs at the blank
        after it, or at once after this many ticks without a blank. */
    static constexpr double ticksPerSecond = 60.0;
    static constexpr int ticksWithoutBlank = 2;
    /** The crossfeed visibility check runs on every sixth tick of this editor. */
    static constexpr int crossfeedCheckTicks = 6;
    static constexpr int tooltipRelayTicks = 3;
    /** The crossfeed panel refreshes on every second tick, in place of a timer of its own. */
    static constexpr int crossfeedRefreshTicks = 2;
    int getTickCounter() const noexcept { return tickCounter; }

    static juce::String mainRouteToString (MainRoute route);
    static std::optional<MainRoute> mainRouteFromString (const juce::String& text);

    static constexpr int defaultWidth = 960, defaultHeight = 780;
    static constexpr int minimumSavedWidth = 900, minimumSavedHeight = 560;
    static constexpr int maximumWidth = 2550, maximumHeight = 2040;
    static constexpr int tooltipDelayMs = 900;

private:
    class TooltipRelay;

    /** The meters, the help text and the crossfeed panel follow on it. */
    void tick();
    void timerCallback() override { frameClock.tick(); }
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}
    void localeChanged() override;
    void handleAsyncUpdate() override;

    void applyTooltipEnabled (bool enabled);
    void layoutColumns();
    void layoutBottomRowsInMainArea (juce::Rectangle<int>& content, bool meterRowShown);
    /** The backdrop follows the meters shown. */
    void placeMeterBackdrop();
    /** The texts of the bars, the help strip and the preset browser's footer follow the picture under them: on
        every layout and when the background's picture changed. */
    void followPictureUnderStrips();
    using Operation = void (NEVOLimiterAudioProcessorEditorV2::*)();

    enum class Drawer
    {
        account,
        colour,
        audioSettings,
        optimisationData,
        settingsGeneral
    };

    void closeDrawer (Drawer drawer);
    void closeDrawersAndLibraryExcept (Drawer drawer);
    void closeLibraryIfOpen();
    /** A new host with its callbacks and panel, added hidden on top of the children. */
    RightSlidePanelHost& makeDrawerHost (std::unique_ptr<RightSlidePanelHost>& slot,
                                         std::unique_ptr<juce::Component> panel,
                                         std::function<void (NEVOLimiterAudioProcessorEditorV2&)> shown,
                                         std::function<void (NEVOLimiterAudioProcessorEditorV2&)> hidden);
    /** A callback running the editor operation through a safe pointer; nothing once the editor is gone. */
    std::function<void()> safeCallback (Operation operation);
    void applyColourCompactRule();
    void showConsolidatedAccountPopup();
    void createLibraryPanel();
    /** The top bar's preset arrows follow the preset browser's ALL / FACTORY / USER choice (all while there is
        no browser) and its display is refreshed when that choice changes. Called when either is built. */
    void bindTopBarToPresetBrowser();
    void clearDrawerCallbacks();
    void mirrorGraphInspectorParameter();
    void schedulePersistEditorSize();
    void persistEditorSize();
    void persistRightColumnWidth();
    void updateMeterVisibilityForGraphs();
    void updateMeterDisplayFlags();
    void persistMainRoute();
    void restoreLayoutState();
    void applyRestoredRoute();
    void startVersionCheck();
    void setCardToggle (int card, bool on);
    void setParameter (const juce::String& id, float value);
    void relayout() { resized(); }

    NEVOLimiterAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterTree;

    std::atomic<bool> sizePersistPending { false };
    int lastSavedWidth = 0, lastSavedHeight = 0;
    // The debounced save; owned, so nothing is left pending when the editor goes.
    OneShotTimer sizeSaveTimer { [this] { persistEditorSize(); } };
    FrameClock frameClock { *this, ticksWithoutBlank, [this] { tick(); } };

    AppDesLookAndFeel lookAndFeel;

    VisualizationEngine::Consumer analysisConsumer; // while the background reads the hub's results
    std::unique_ptr<DynamicBackgroundContainer> background;
    std::unique_ptr<TopBarPanel> topBar;
    std::unique_ptr<BottomBarPanel> bottomBar;
    std::unique_ptr<NavigationMasterPanel> navigationMaster;
    std::unique_ptr<MeterContainerWithSliders> meterContainer;
    std::unique_ptr<NavigationPanel> navigationPanel;
    std::unique_ptr<WindowButtonPanel> windowButtons;
    std::unique_ptr<OptimizationPanel> optimisationPanel;
    std::unique_ptr<HelpPanel> helpPanel;
    std::unique_ptr<GraphPanel> graphPanel;
    std::unique_ptr<GraphInspectorPanel> graphInspector;
    std::unique_ptr<ColumnResizeDividerComponent> divider;

    int rightColumnWidth = 600;
    int dragStartWidth = 600;
    int rightColumnAvailableWidth = 0;

    std::unique_ptr<LibraryPanel> libraryPanel;
    juce::Component* libraryPresetsPage = nullptr;
    juce::Component::SafePointer<PresetPanel> presetBrowser;

    std::unique_ptr<MeterRowWithSliders> meterRow;
    std::unique_ptr<MeterBackdrop> meterBackdrop;
    std::unique_ptr<CrossfeedPanel> crossfeedPanel;
    std::unique_ptr<EventDrivenTooltip> tooltip;
    std::unique_ptr<TooltipRelay> tooltipRelay;

    bool graphPanelVisible = false;
    bool graphInspectorVisible = false;
    bool rightColumnOpen = false;
    MainRoute activeRoute = MainRoute::graphs;
    MainRoute restoredRoute = MainRoute::graphs;
    bool restoredRouteValid = false;
    bool constructionComplete = false;
    bool optimisationRowVisible = false;
    bool helpRowVisible = false;
    bool metersVisible = true;
    bool crossfeedPanelVisible = false;
    bool meterRowMode = true;
    bool metersHiddenForGraphs = false;
    bool metersVisibleBeforeGraphs = false;

    std::unique_ptr<RightSlidePanelHost> accountHost;
    FreeAccountPanelComponent* accountPanel = nullptr;
    std::unique_ptr<RightSlidePanelHost> colourHost;
    ColorPanel* colourPanel = nullptr;
    std::unique_ptr<RightSlidePanelHost> audioSettingsHost;
    AudioSettingsDrawerPanel* audioSettingsPanel = nullptr;
    std::unique_ptr<RightSlidePanelHost> settingsGeneralHost;
    SettingsGeneralPanel* settingsGeneralPanel = nullptr;
    std::unique_ptr<RightSlidePanelHost> optimizationDataHost;
    OptimizationDataPanel* optimizationDataPanel = nullptr;
    SlideTimeline::Clock slideClock;

    TargetRegistry* registry = nullptr;
    std::unique_ptr<VersionManager> versionManager;
    std::unique_ptr<EscapeKeyRoute> escapeRoute;

    // One per editor: a counter shared by every editor of the process lets one editor starve another's check.
    int tickCounter = 0;
    int tooltipTickCounter = 0;
    int crossfeedRefreshCounter = 0;
    juce::Rectangle<int> mainAreaBounds, rightColumnBounds;
    bool tooltipWatching = false;
    bool listeningToTooltipParameter = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NEVOLimiterAudioProcessorEditorV2)
};
