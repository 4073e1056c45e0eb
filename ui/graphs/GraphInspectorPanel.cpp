/*
 * Wraps one graph panel in a rounded card, keeps it inset from the card's edges and passes theme
 * changes on to it.
 */
#include "ui/graphs/GraphInspectorPanel.h"
#include "core/MainParameterTable.h"

#include <algorithm>

GraphInspectorPanel::GraphInspectorPanel (juce::AudioProcessorValueTreeState& parameters,
                                          NEVOLimiterAudioProcessor& processor)
    : RoundedPanelBase (15.0f)
{
    setOutlineThickness (1.4f);
    repaint();
    graphPanel = std::make_unique<GraphPanel> (parameters, processor, ParamId::graphInspectorActive,
                                               GraphLayout::PanelMode::split);
    addAndMakeVisible (*graphPanel);
    graphPanel->refreshTheme();
    repaint();
}

GraphInspectorPanel::~GraphInspectorPanel() = default;

void GraphInspectorPanel::flushPendingLayout()
{
    if (pendingLayout == 0)
        return;
    pendingLayout = 0;
    resized();
    repaint();
}

void GraphInspectorPanel::resized()
{
    // graphPanel is used unchecked, so the constructor must not set a size before creating it. A
    // card 8 pixels wide gives a width of 0, not -2.
    graphPanel->setBounds (inset, inset, std::max (0, getWidth() - 2 * inset), std::max (0, getHeight() - 2 * inset));
}

void GraphInspectorPanel::refreshTheme()
{
    graphPanel->refreshTheme();
    repaint();
}
