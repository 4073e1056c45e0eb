// Routes and panel visibility of the main editor, and their persistence.

#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/editor/EditorSizeKeys.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/editor/NavigationPanel.h"
#include "ui/foundation/MessageThreadPost.h"
#include "ui/graphs/GraphInspectorPanel.h"
#include "ui/panels/CrossfeedPanel.h"
#include "ui/panels/HelpPanel.h"
#include "ui/views/MeterRowWithSliders.h"
#include "core/MainParameterTable.h"

namespace
{
// Property names in the saved state; renaming one makes values stored under the old name
// unreachable.
const juce::Identifier lastRouteKey ("ui_editor_last_main_route");
const juce::Identifier crossfeedVisualsKey ("ui_editor_crossfeed_visuals");

using Card = NavigationPanel::Card;

} // namespace

// Leaving graphs also drops the graph panel and its card. Entering graphs does not set
// graphPanelVisible; setGraphPanelVisible() does that before it calls here. A call from another
// thread is handed on through the lambda and ends at once.
void NEVOLimiterAudioProcessorEditorV2::setActiveMainRoute (MainRoute route)
{
    if (postUnlessOnMessageThread (this, [route] (auto& e) { e.setActiveMainRoute (route); }))
        return;

    activeRoute = route;
    if (route != MainRoute::graphs)
    {
        graphPanelVisible = false;
        if (graphPanel != nullptr)
            graphPanel->setVisible (false);
        setCardToggle ((int) Card::graphs, false);
    }

    if (auto* nav1 = parameterTree.getParameter (ParamId::nav1Button))
        nav1->setValueNotifyingHost (route == MainRoute::graphs ? 1.0f : 0.0f);

    // Must come after the route and graphPanelVisible are updated, because it decides from both.
    updateMeterVisibilityForGraphs();
    persistMainRoute();
}

void NEVOLimiterAudioProcessorEditorV2::setGraphPanelVisible (bool visible)
{
    if (postUnlessOnMessageThread (this, [visible] (auto& e) { e.setGraphPanelVisible (visible); }))
        return;

    // Set before the route changes, so that the nested setActiveMainRoute() already finds the
    // panel visible and hides the meters.
    graphPanelVisible = visible;
    if (graphPanel != nullptr)
        graphPanel->setVisible (visible);
    // Hiding the panel on the graphs route falls back to input; on another route the route stays
    // as it is.
    if (visible)
        setActiveMainRoute (MainRoute::graphs);
    else if (activeRoute == MainRoute::graphs)
        setActiveMainRoute (MainRoute::input);
    updateMeterVisibilityForGraphs();
    relayout();
}

// Hides the meters while graphs are shown and puts back the earlier state afterwards. With meters
// on, entering stores true and switches them off, and leaving calls setMetersVisible(true). A
// change made in between is overridden by the stored state.
void NEVOLimiterAudioProcessorEditorV2::updateMeterVisibilityForGraphs()
{
    if (activeRoute == MainRoute::graphs && graphPanelVisible)
    {
        // Entering can run this more than once. A second pass would store the already hidden state
        // as the one to restore.
        if (metersHiddenForGraphs)
            return;

        metersVisibleBeforeGraphs = metersVisible;
        metersHiddenForGraphs = true;
        if (metersVisible)
        {
            metersVisible = false;
            if (meterContainer != nullptr)
                meterContainer->setVisible (false);
            if (meterRow != nullptr)
                meterRow->setVisible (false);
            updateMeterDisplayFlags();
            setCardToggle ((int) Card::meters, false);
            relayout();
        }
    }
    else if (metersHiddenForGraphs)
    {
        // Cleared first, so the restore is done once for each visit to graphs.
        metersHiddenForGraphs = false;
        if (metersVisibleBeforeGraphs != metersVisible)
            setMetersVisible (metersVisibleBeforeGraphs);
    }
}

void NEVOLimiterAudioProcessorEditorV2::setGraphInspectorPanelVisible (bool visible)
{
    if (postUnlessOnMessageThread (this, [visible] (auto& e) { e.setGraphInspectorPanelVisible (visible); }))
        return;

    graphInspectorVisible = visible;
    if (graphInspector != nullptr)
        graphInspector->setVisible (visible);
    relayout();
}

void NEVOLimiterAudioProcessorEditorV2::setRightColumnOpen (bool open)
{
    if (postUnlessOnMessageThread (this, [open] (auto& e) { e.setRightColumnOpen (open); }))
        return;

    rightColumnOpen = open;
    setCardToggle ((int) Card::split, open);
    relayout();
}

bool NEVOLimiterAudioProcessorEditorV2::areCrossfeedVisualsShown() const noexcept
{
    return crossfeedPanel != nullptr && crossfeedPanel->isDashboardModeEnabled();
}

// Switches between the two faces of the crossfeed panel; passing false shows the plain one and
// does not hide the panel. Exactly one of the two cards ends up on.
void NEVOLimiterAudioProcessorEditorV2::setCrossfeedVisualsVisible (bool visible)
{
    if (postUnlessOnMessageThread (this, [visible] (auto& e) { e.setCrossfeedVisualsVisible (visible); }))
        return;

    if (crossfeedPanel == nullptr)
        return;

    crossfeedPanelVisible = true;
    // Has to precede the route change, which saves the dashboard mode along with the route.
    crossfeedPanel->setDashboardModeEnabled (visible);
    crossfeedPanel->setVisible (true);
    setActiveMainRoute (MainRoute::crossfeed);
    setCardToggle ((int) Card::crossfeed, ! visible);
    setCardToggle ((int) Card::visuals, visible);
    relayout();
}

// Showing keeps the current dashboard mode, while hiding switches it off. The route is changed
// only when showing.
void NEVOLimiterAudioProcessorEditorV2::setCrossfeedPanelVisible (bool visible)
{
    if (postUnlessOnMessageThread (this, [visible] (auto& e) { e.setCrossfeedPanelVisible (visible); }))
        return;

    if (visible)
    {
        if (crossfeedPanel != nullptr)
            setActiveMainRoute (MainRoute::crossfeed);
        else
            visible = false;
    }

    if (crossfeedPanel != nullptr && ! visible)
        crossfeedPanel->setDashboardModeEnabled (false);

    crossfeedPanelVisible = visible;
    if (crossfeedPanel != nullptr)
        crossfeedPanel->setVisible (visible);

    if (meterRow != nullptr)
        meterRow->setVisible (metersVisible && meterRowMode);
    if (meterContainer != nullptr)
        meterContainer->setVisible (metersVisible && ! meterRowMode);
    updateMeterDisplayFlags();

    // Read after the mode may have been reset above, so the cards match the panel: at most one is
    // on, and none when hidden.
    const bool dashboard = visible && crossfeedPanel != nullptr && crossfeedPanel->isDashboardModeEnabled();
    setCardToggle ((int) Card::crossfeed, visible && ! dashboard);
    setCardToggle ((int) Card::visuals, dashboard);
    relayout();
}

// Shows the form that meterRowMode selects and hides the other. Call it on the message thread, as
// it touches components directly and does not hand the call over.
void NEVOLimiterAudioProcessorEditorV2::setMetersVisible (bool visible)
{
    metersVisible = visible;
    if (meterContainer != nullptr)
        meterContainer->setVisible (visible && ! meterRowMode);
    if (meterRow != nullptr)
        meterRow->setVisible (visible && meterRowMode);
    updateMeterDisplayFlags();
    setCardToggle ((int) Card::meters, visible);
    relayout();
}

void NEVOLimiterAudioProcessorEditorV2::setHelpPanelVisible (bool visible)
{
    helpRowVisible = visible;
    if (helpPanel != nullptr)
        helpPanel->setVisible (visible);
    setCardToggle ((int) Card::help, visible);
    relayout();
}

// Enables at most one meter form, and neither while meters are hidden. Call it after each change
// of metersVisible or meterRowMode.
void NEVOLimiterAudioProcessorEditorV2::updateMeterDisplayFlags()
{
    const bool containerOn = metersVisible && ! meterRowMode;
    const bool rowOn = metersVisible && meterRowMode;

    if (meterContainer != nullptr)
        meterContainer->setDisplayEnabled (containerOn);
    if (meterRow != nullptr)
        meterRow->setDisplayEnabled (rowOn);
}

// Leaves metersVisible alone, so toggling while meters are hidden only picks the form that appears
// next.
void NEVOLimiterAudioProcessorEditorV2::toggleMeterLayout()
{
    meterRowMode = ! meterRowMode;
    if (meterRow != nullptr)
        meterRow->setVisible (metersVisible && meterRowMode);
    if (meterContainer != nullptr)
        meterContainer->setVisible (metersVisible && ! meterRowMode);
    updateMeterDisplayFlags();
    relayout();
}

void NEVOLimiterAudioProcessorEditorV2::persistMainRoute()
{
    // applyRestoredRoute() runs the normal setters, which end up here. Without this guard,
    // restoring crossfeed would overwrite the saved visuals flag before it is read.
    if (! constructionComplete)
        return;

    // A ValueTree copy refers to the same shared data, so these writes reach parameterTree.state.
    auto state = parameterTree.state;
    state.setProperty (lastRouteKey, mainRouteToString (activeRoute), nullptr);
    state.setProperty (crossfeedVisualsKey, crossfeedPanel != nullptr && crossfeedPanel->isDashboardModeEnabled(),
                       nullptr);
}

// Only reads values into members; applyRestoredRoute() acts on the route later. The column width
// defaults to 600 and is limited to the same range as in the layout, so a stored 900 becomes 700.
void NEVOLimiterAudioProcessorEditorV2::restoreLayoutState()
{
    const auto& state = parameterTree.state;
    rightColumnWidth = juce::jlimit (240, 700, (int) state.getProperty (EditorSizeKeys::rightColumnWidth, 600));

    const auto route = mainRouteFromString (state.getProperty (lastRouteKey).toString());
    restoredRouteValid = route.has_value();
    // The fallback only fills the member; applyRestoredRoute() ignores it while restoredRouteValid
    // is false.
    restoredRoute = route.value_or (MainRoute::graphs);
}

// Only crossfeed and graphs are restored; with another or no valid route the current one stays.
void NEVOLimiterAudioProcessorEditorV2::applyRestoredRoute()
{
    if (restoredRouteValid && restoredRoute == MainRoute::crossfeed)
    {
        setCrossfeedPanelVisible (true);
        if ((bool) parameterTree.state.getProperty (crossfeedVisualsKey, false))
            setCrossfeedVisualsVisible (true);
    }
    else if (restoredRouteValid && restoredRoute == MainRoute::graphs)
    {
        setCrossfeedPanelVisible (false);
        setGraphPanelVisible (true);
    }

    // Set in every case, even with nothing restored, since route changes are saved only from here
    // on.
    constructionComplete = true;
}
