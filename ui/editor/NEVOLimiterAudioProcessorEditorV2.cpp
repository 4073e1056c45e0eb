/*
 * Builds the editor's components, restores its saved size and state, refreshes the panels from one
 * shared tick and takes everything down in a set order. Children are stacked in the order they are
 * added, with the background first. State changes set a flag, the component's visibility and often
 * a navigation button, then go through relayout(). Parameter and locale notices are brought to the
 * message thread through safe pointers before they touch a component. The destructor cuts the
 * callbacks and timers first, then frees the panels, and the background last.
 */
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/editor/EditorSizeKeys.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "core/AnalysisTaps.h"
#include "services/ui/VersionManager.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/editor/BottomBarPanel.h"
#include "ui/editor/EscapeKeyRoute.h"
#include "ui/editor/MeterBackdrop.h"
#include "ui/editor/NavigationPanel.h"
#include "ui/editor/TopBarPanel.h"
#include "ui/foundation/MessageThreadPost.h"
#include "presets/ui/PresetPanel.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/graphs/GraphInspectorPanel.h"
#include "ui/graphs/WindowButtonPanel.h"
#include "ui/panels/CrossfeedPanel.h"
#include "ui/panels/HelpPanel.h"
#include "ui/panels/LibraryPanel.h"
#include "ui/panels/OptimizationPanel.h"
#include "ui/views/MeterRowWithSliders.h"
#include "ui/widgets/EventDrivenTooltip.h"
#include "core/MainParameterTable.h"

namespace
{

// Takes null so that callers need not test panels that may not exist.
void setVisibleIfPresent (juce::Component* component, bool visible)
{
    if (component != nullptr)
        component->setVisible (visible);
}
} // namespace

//==============================================================================
class NEVOLimiterAudioProcessorEditorV2::TooltipRelay
{
public:
    explicit TooltipRelay (NEVOLimiterAudioProcessorEditorV2& owner) : editor (&owner) {}

    // Climbs from the component under the mouse through its parents to the first tooltip that is
    // not empty, so a child without a text of its own shows that of the control around it. The
    // help panel is touched only when the text found differs from the last one.
    void update()
    {
        if (helpPanel == nullptr || editor == nullptr || ! editor->isVisible())
            return;

        juce::String text;
        for (auto* c = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(); c != nullptr;
             c = c->getParentComponent())
            if (auto* client = dynamic_cast<juce::TooltipClient*> (c))
                if (auto tip = client->getTooltip(); tip.isNotEmpty())
                {
                    text = tip;
                    break;
                }

        if (text == lastText)
            return;

        // Remembered even when empty: leaving a control then brings the default text back once,
        // not on every call.
        lastText = text;
        if (text.isNotEmpty())
        {
            helpPanel->setHelpText (text);
        }
        else
        {
            helpPanel->showDefaultText();
        }
    }

    // Not owned; the editor owns this relay and frees it in its destructor.
    NEVOLimiterAudioProcessorEditorV2* editor;
    // Set by the editor after construction; while it is null, update() does nothing. The relay
    // must be freed before the panel.
    HelpPanel* helpPanel = nullptr;
    juce::String lastText;
};

//==============================================================================
juce::String NEVOLimiterAudioProcessorEditorV2::mainRouteToString (MainRoute route)
{
    // mainRouteFromString() matches against these texts, so changing one makes text stored earlier
    // unreadable. The return after the switch serves only a value outside the enum.
    switch (route)
    {
        case MainRoute::input: return "input";
        case MainRoute::hearingCorrection: return "hearing_correction";
        case MainRoute::limiter: return "limiter";
        case MainRoute::crossfeed: return "crossfeed";
        case MainRoute::correctiveEq: return "corrective_eq";
        case MainRoute::macro: return "macro";
        case MainRoute::graphs: return "graphs";
        case MainRoute::essentials: return "essentials";
    }
    return "graphs";
}

std::optional<NEVOLimiterAudioProcessorEditorV2::MainRoute>
NEVOLimiterAudioProcessorEditorV2::mainRouteFromString (const juce::String& text)
{
    // Counts on the enum values running from 0 without gaps and on essentials being the last: a
    // route added after it would not be found. "macro" is found at i = 5, while an unknown text
    // gives nullopt and not the graphs route.
    for (int i = 0; i <= (int) MainRoute::essentials; ++i)
        if (text == mainRouteToString ((MainRoute) i))
            return (MainRoute) i;
    return std::nullopt;
}

//==============================================================================
NEVOLimiterAudioProcessorEditorV2::NEVOLimiterAudioProcessorEditorV2 (NEVOLimiterAudioProcessor& p,
                                                                      juce::AudioProcessorValueTreeState& state)
    : juce::AudioProcessorEditor (p), processor (p), parameterTree (state)
{
    startTimerAtRate (ticksPerSecond);
    auto& locale = LocaleManager::getInstance();
    locale.setLanguage ("en");
    locale.addListener (this);

    {
        // A state without a saved size gives 0, which fails the minimum below.
        const int w = parameterTree.state.getProperty (EditorSizeKeys::mainWidth, 0);
        const int h = parameterTree.state.getProperty (EditorSizeKeys::mainHeight, 0);
        // A height of 0 gives aspect 0 instead of a division by zero. A saved 1800 x 700 lies
        // within the size limits but has aspect 2.57, above 2.4, so the default 960 x 780 is used.
        const auto aspect = h > 0 ? (double) w / (double) h : 0.0;
        const bool valid = w >= minimumSavedWidth && h >= minimumSavedHeight && w <= maximumWidth &&
                           h <= maximumHeight && aspect >= 1.0 && aspect <= 2.4;
        // Width and height fall back together, never one alone. setSize() calls resized() at once,
        // when no child has been built yet, so the layout has to cope with null children.
        setSize (valid ? w : defaultWidth, valid ? h : defaultHeight);
    }

    restoreLayoutState();

    background = std::make_unique<DynamicBackgroundContainer> (parameterTree, false);
    addAndMakeVisible (*background);
    if (auto* engine = processor.getAnalysisTaps().getVisualizationEngine())
    {
        // The hub works for the editor only while its background reads the results.
        background->onAnalysisReadingChanged = [this, engine] (bool reads)
        { engine->keepRegistered (analysisConsumer, reads, VisualizationEngine::meteringResults); };
        // The callback above reports later changes only, so the present state is registered by
        // hand.
        engine->keepRegistered (analysisConsumer, background->readsAnalysisResults(),
                                VisualizationEngine::meteringResults);
        background->setAnalysisResults (engine->getResults());
        background->attachAudioFeed();
        background->captureSnapshot();
    }
    background->setSampleRing (&processor.getAnalysisTaps().getSpectrumRing());
    background->captureSnapshot();

    topBar = std::make_unique<TopBarPanel> (parameterTree, processor);
    {
        // The callbacks hold a safe pointer, so one that runs after the editor is gone does
        // nothing.
        juce::Component::SafePointer<NEVOLimiterAudioProcessorEditorV2> safe (this);
        topBar->onOpenAudioSettings = [safe]
        {
            if (safe != nullptr)
                safe->openAudioSettingsDrawer();
        };
        topBar->onCloseAudioSettings = [safe]
        {
            if (safe != nullptr)
                safe->hideAudioSettingsDrawer();
        };
        topBar->onPresetButtonClicked = [safe]
        {
            if (safe != nullptr)
                safe->toggleLibraryPresetsPage();
        };
    }
    bindTopBarToPresetBrowser();

    bottomBar = std::make_unique<BottomBarPanel> (parameterTree, processor);

    meterContainer = std::make_unique<MeterContainerWithSliders> (
        juce::String(), processor, parameterTree, &lookAndFeel, MeterContainerWithSliders::Source::main);

    navigationPanel = std::make_unique<NavigationPanel> (parameterTree, processor, this);
    windowButtons = std::make_unique<WindowButtonPanel> (parameterTree, processor);
    graphPanel =
        std::make_unique<GraphPanel> (parameterTree, processor, ParamId::nav1Button, GraphLayout::PanelMode::full);
    graphInspector = std::make_unique<GraphInspectorPanel> (parameterTree, processor);

    optimisationPanel = std::make_unique<OptimizationPanel> (parameterTree, processor);
    helpPanel = std::make_unique<HelpPanel> (parameterTree, processor);
    // Without a crossfeed parameter tree there is no panel, which is why later uses test it for
    // null.
    if (processor.getCrossfeedParameterTree() != nullptr)
    {
        auto* owner = &processor;
        crossfeedPanel = std::make_unique<CrossfeedPanel> (processor.getCrossfeedParameters(), processor,
                                                           [owner] { return owner->getSampleRate(); });
        crossfeedPanel->useOwnerTick(); // refreshed on every other tick of this editor
    }

    navigationMaster = std::make_unique<NavigationMasterPanel>();
    navigationMaster->setPanels (navigationPanel.get(), windowButtons.get());

    meterRow = std::make_unique<MeterRowWithSliders> (juce::String(), processor, parameterTree, &lookAndFeel,
                                                      MeterRowWithSliders::Source::main);
    divider = std::make_unique<ColumnResizeDividerComponent>();
    {
        juce::Component::SafePointer<NEVOLimiterAudioProcessorEditorV2> safe (this);
        divider->onDragStart = [safe]
        {
            // The width at the start of the drag is kept because each offset is counted from there
            // and not from the previous move.
            if (safe != nullptr)
                safe->dragStartWidth = safe->rightColumnWidth;
        };
        divider->onDrag = [safe] (int offset)
        {
            if (safe == nullptr)
                return;
            // The column lies on the right, so dragging right narrows it: from 600, an offset of
            // 50 gives 550 and an offset of -50 gives 650.
            safe->rightColumnWidth = safe->dragStartWidth - offset;
            // The available width is 0 until a layout has set it, and clamping against that would
            // give a width of 0.
            if (safe->rightColumnAvailableWidth > 0)
                safe->rightColumnWidth = safe->clampRightColumnWidth (safe->rightColumnAvailableWidth);
            safe->relayout();
            safe->repaint();
        };
        divider->onDragEnd = [safe]
        {
            // Saved once when the drag ends, not on every move.
            if (safe != nullptr)
                safe->persistRightColumnWidth();
        };
    }

    tooltip = std::make_unique<EventDrivenTooltip>();
    tooltip->setDelay (tooltipDelayMs);

    tooltipRelay = std::make_unique<TooltipRelay> (*this);
    tooltipRelay->helpPanel = helpPanel.get();

    if (processor.getCrossfeedParameterTree() != nullptr && crossfeedPanel != nullptr)
        crossfeedPanelVisible = true;

    createLibraryPanel();

    for (auto* child : std::initializer_list<juce::Component*> { topBar.get(), bottomBar.get(), meterContainer.get(),
                                                                 navigationMaster.get(), optimisationPanel.get() })
        if (child != nullptr)
            addAndMakeVisible (child);
    // Hidden until its row is shown: shown, it makes its text editor, which keeps the framework asking the
    // display where the pointer is ten times a second for as long as it exists.
    if (helpPanel != nullptr)
        addChildComponent (*helpPanel);
    if (graphPanel != nullptr)
        addChildComponent (*graphPanel);
    if (graphInspector != nullptr)
        addAndMakeVisible (*graphInspector);
    addChildComponent (*divider);
    if (meterRow != nullptr)
        addAndMakeVisible (*meterRow);
    // Added hidden and, for now, in front of the meters; MeterBackdrop::follow() moves it just
    // behind the ones shown.
    meterBackdrop = std::make_unique<MeterBackdrop>();
    addChildComponent (*meterBackdrop);
    if (crossfeedPanel != nullptr)
        addAndMakeVisible (*crossfeedPanel);
    if (libraryPanel != nullptr)
        addChildComponent (*libraryPanel);

    // The bars and the help strip fill nothing: their texts take their colour from the picture under them.
    background->onPictureChanged = [this] { followPictureUnderStrips(); };

    navigationMaster->hideWindowButtons();
    relayout();

    setGraphInspectorPanelVisible (false);
    optimisationRowVisible = false;
    setVisibleIfPresent (optimisationPanel.get(), false);
    relayout();
    setOptimizationDataNavState (false);
    // The flag, the component and the navigation button are separate states, so all three are set
    // here to agree before the layout.
    helpRowVisible = false;
    setVisibleIfPresent (helpPanel.get(), false);
    setCardToggle ((int) NavigationPanel::Card::help, false);
    relayout();

    metersVisible = true;
    // The container and the row are two forms of the same meters; meterRowMode picks which one
    // shows.
    setVisibleIfPresent (meterContainer.get(), ! meterRowMode);
    setVisibleIfPresent (meterRow.get(), meterRowMode);
    updateMeterDisplayFlags();
    setCardToggle ((int) NavigationPanel::Card::meters, true);
    relayout();

    setCrossfeedPanelVisible (true);
    if (auto* open = parameterTree.getRawParameterValue (ParamId::rightColumnOpen))
        setRightColumnOpen (open->load() > 0.5f);

    setLookAndFeel (&lookAndFeel);

    {
        juce::Component::SafePointer<NEVOLimiterAudioProcessorEditorV2> safe (this);
        // Both forms get the same callback, so each can switch to the other.
        auto toggle = [safe]
        {
            if (safe != nullptr)
                safe->toggleMeterLayout();
        };
        if (meterRow != nullptr)
        {
            meterRow->setVisible (metersVisible && meterRowMode);
            meterRow->setRowDismissCallback (toggle);
        }
        if (meterContainer != nullptr)
        {
            meterContainer->setVisible (metersVisible && ! meterRowMode);
            meterContainer->setRowToggleCallback (toggle);
        }
    }

    tooltip->startWatching (this);
    tooltipWatching = true;

    parameterTree.addParameterListener (ParamId::tooltipEnabled, this);
    // Tells the destructor that there is a listener to remove.
    listeningToTooltipParameter = true;
    // A listener hears of changes only, so the present value is passed in by hand. When it is off,
    // this ends the watching that was started just above.
    if (auto* enabled = parameterTree.getRawParameterValue (ParamId::tooltipEnabled))
        parameterChanged (ParamId::tooltipEnabled, enabled->load());

    setResizeLimits (computeMinimumWidth(), computeMinimumHeight(), maximumWidth, maximumHeight);
    setResizable (true, false);

    versionManager = std::make_unique<VersionManager>();
    {
        juce::Component::SafePointer<NEVOLimiterAudioProcessorEditorV2> safe (this);
        // Posted because the editor has no parent while its constructor runs, and
        // startVersionCheck() returns at once without one.
        juce::MessageManager::callAsync (
            [safe]
            {
                if (safe != nullptr)
                    safe->startVersionCheck();
            });
    }

    // Comes after all the panels have been built and laid out, as a route chooses among them.
    applyRestoredRoute();
    escapeRoute = std::make_unique<EscapeKeyRoute> (*this, [this] { return closeTopmostOverlay(); });
    constructionComplete = true;
}

NEVOLimiterAudioProcessorEditorV2::~NEVOLimiterAudioProcessorEditorV2()
{
    // Goes first, since its callback closes panels that are about to be freed.
    escapeRoute.reset();
    stopTimer();
    // Drops a layout already queued, which would otherwise reach a half-destroyed editor.
    cancelPendingUpdate();
    // This callback reaches the bars and the help strip, which are freed before the background.
    if (background != nullptr)
        background->onPictureChanged = nullptr;

    // The parameter mirrors the open optimisation-data drawer, which goes with the editor; it is
    // cleared so that it does not stay on with no drawer. The host is notified only when it was
    // on.
    if (auto* nav4 = parameterTree.getParameter (ParamId::nav4Button); nav4 != nullptr && nav4->getValue() > 0.5f)
        nav4->setValueNotifyingHost (0.0f);

    if (listeningToTooltipParameter)
        parameterTree.removeParameterListener (ParamId::tooltipEnabled, this);
    LocaleManager::getInstance().removeListener (this);
    if (tooltip != nullptr)
        tooltip->stopWatching (this);
    tooltipWatching = false;

    clearDrawerCallbacks();
    registry = nullptr;
    // The look-and-feel is a member and must not be destroyed while a component still refers to
    // it.
    setLookAndFeel (nullptr);

    versionManager.reset();
    optimizationDataHost.reset();
    settingsGeneralHost.reset();
    audioSettingsHost.reset();
    colourHost.reset();
    accountHost.reset();
    // These plain pointers refer to panels that were given to the hosts above, so they are cleared
    // once the hosts are gone.
    optimizationDataPanel = nullptr;
    settingsGeneralPanel = nullptr;
    audioSettingsPanel = nullptr;
    colourPanel = nullptr;
    accountPanel = nullptr;
    // Holds a plain pointer to the help panel, so it goes before that panel.
    tooltipRelay.reset();
    tooltip.reset();
    crossfeedPanel.reset();
    meterBackdrop.reset();
    meterRow.reset();
    libraryPresetsPage = nullptr;
    libraryPanel.reset();
    divider.reset();
    graphInspector.reset();
    graphPanel.reset();
    helpPanel.reset();
    optimisationPanel.reset();
    windowButtons.reset();
    navigationPanel.reset();
    meterContainer.reset();
    navigationMaster.reset();
    bottomBar.reset();
    topBar.reset();
    // Cleared before the background is freed, so that nothing in its destruction can call back
    // into this editor.
    if (background != nullptr)
        background->onAnalysisReadingChanged = nullptr;
    background.reset();
}

//==============================================================================
void NEVOLimiterAudioProcessorEditorV2::tick()
{
    updateMeterDisplayFlags();

    if (meterContainer != nullptr)
        meterContainer->refreshIfEnabled();
    if (meterRow != nullptr)
        meterRow->refreshIfEnabled();

    // The help text follows the mouse on every third tick, without a timer of its own.
    if (++tooltipTickCounter >= tooltipRelayTicks)
    {
        tooltipTickCounter = 0;
        if (tooltipRelay != nullptr)
            tooltipRelay->update();
    }

    // Runs on every second tick, about 30 times a second at 60 ticks. The panel was told to use
    // its owner's tick, so this call stands in for its own timer.
    if (++crossfeedRefreshCounter >= crossfeedRefreshTicks)
    {
        crossfeedRefreshCounter = 0;
        if (crossfeedPanel != nullptr)
            crossfeedPanel->timerCallback();
    }

    // Ticks one to five return here and the sixth goes on, so the checks below run about ten times
    // a second.
    if (++tickCounter < crossfeedCheckTicks)
        return;

    tickCounter = 0;
    // The background may have changed to a live style or a new snapshot since the last layout.
    placeMeterBackdrop();
    if (crossfeedPanel == nullptr)
        return;

    // A laid-out editor shows the crossfeed panel exactly when it is the route's main component: asking for
    // anything else would only be undone by the layout (on the graphs page, on every sixth tick).
    const bool laidOut = getWidth() >= 1 && getHeight() >= 1;
    const bool shown = laidOut ? getPrimaryMainComponent() == crossfeedPanel.get() : crossfeedPanelVisible;
    if (crossfeedPanel->isVisible() != shown)
    {
        // Passes on the wanted state, not the computed one; the layout that follows settles it for
        // the active route.
        crossfeedPanel->setVisible (crossfeedPanelVisible);
        relayout();
    }
}

void NEVOLimiterAudioProcessorEditorV2::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID != ParamId::tooltipEnabled)
        return;

    const bool enabled = newValue > 0.5f;
    // The tree may report a change on whichever thread made it, while the tooltip may be touched
    // only on the message thread. The value travels with the message, so changes are applied as
    // they were reported.
    if (isOnMessageThread())
    {
        applyTooltipEnabled (enabled);
        return;
    }

    juce::Component::SafePointer<NEVOLimiterAudioProcessorEditorV2> safe (this);
    juce::MessageManager::callAsync (
        [safe, enabled]
        {
            if (safe != nullptr)
                safe->applyTooltipEnabled (enabled);
        });
}

// tooltipWatching keeps starts and stops in pairs: switching on twice adds the listener once.
void NEVOLimiterAudioProcessorEditorV2::applyTooltipEnabled (bool enabled)
{
    if (tooltip == nullptr)
        return;

    if (enabled)
    {
        // Already watching: the tree has the listener.
        if (! tooltipWatching)
            tooltip->startWatching (this);
        tooltipWatching = true;
    }
    else
    {
        // Hidden first, so that a tip already on screen does not stay there once the mouse is no
        // longer followed.
        tooltip->hideTooltip();
        tooltip->stopWatching (this);
        tooltipWatching = false;
    }
}

void NEVOLimiterAudioProcessorEditorV2::localeChanged()
{
    juce::Component::SafePointer<NEVOLimiterAudioProcessorEditorV2> safe (this);
    juce::MessageManager::callAsync (
        [safe]
        {
            // An editor with neither a parent nor a window is not on screen, so there is nothing
            // to repaint.
            if (safe != nullptr && (safe->getParentComponent() != nullptr || safe->getPeer() != nullptr))
                safe->repaint();
        });
}

void NEVOLimiterAudioProcessorEditorV2::followPictureUnderStrips()
{
    if (topBar != nullptr)
        topBar->followWhatLiesUnder();
    if (bottomBar != nullptr)
        bottomBar->followWhatLiesUnder();
    if (helpPanel != nullptr)
        helpPanel->followWhatLiesUnder();
    // A safe pointer, which turns null by itself when the browser is deleted.
    if (presetBrowser != nullptr)
        presetBrowser->followWhatLiesUnder();
}

void NEVOLimiterAudioProcessorEditorV2::handleAsyncUpdate()
{
    // A queued update may arrive before the editor has a size; laying out an empty area is
    // skipped.
    if (getWidth() >= 1 && getHeight() >= 1)
        relayout();
}

// At 960 x 780 the inner area is 958 x 778 from (1, 1): a repaint wholly inside it touches no
// outline pixel and returns early.
void NEVOLimiterAudioProcessorEditorV2::paint (juce::Graphics& g)
{
    // Most repaints are a meter or a view inside: the outline is drawn only where the area reaches it.
    if (getLocalBounds().reduced (1).contains (g.getClipBounds()))
        return;
    g.setColour (ThemeColours::textMuted);
    g.drawRect (getLocalBounds(), 1);
}

void NEVOLimiterAudioProcessorEditorV2::startVersionCheck()
{
    if (getParentComponent() == nullptr || versionManager == nullptr)
        return;

    versionManager->startAutomaticChecks (this);
}

// Takes the normalised value, 0 to 1, and not the parameter's own units. An unknown id is ignored.
void NEVOLimiterAudioProcessorEditorV2::setParameter (const juce::String& id, float value)
{
    if (auto* parameter = parameterTree.getParameter (id))
        parameter->setValueNotifyingHost (value);
}

// Sets the button without a notification, so showing a state does not set off the button's own
// action. A card without a button is ignored.
void NEVOLimiterAudioProcessorEditorV2::setCardToggle (int card, bool on)
{
    if (navigationPanel != nullptr)
        if (auto* button = navigationPanel->getCard ((NavigationPanel::Card) card))
            button->setToggleState (on, juce::dontSendNotification);
}
