#pragma once

#include "ui/foundation/ThemeManager.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/widgets/RoundedPanelBase.h"

#include <memory>

/** The right-column card that holds a graph panel of its own (split mode, active while
    ParamId::graphInspectorActive is on). Message thread only. */
class GraphInspectorPanel : public RoundedPanelBase, public Theme::ThemeRefreshable
{
public:
    static constexpr int inset = 5;

    GraphInspectorPanel (juce::AudioProcessorValueTreeState& parameters, NEVOLimiterAudioProcessor& processor);
    ~GraphInspectorPanel() override;

    /** Lays itself out when a layout is pending. */
    void flushPendingLayout();

    void resized() override;
    void paintContent (juce::Graphics&) override {}
    void refreshTheme() override;

    GraphPanel* getGraphPanel() const noexcept { return graphPanel.get(); }

private:
    std::unique_ptr<GraphPanel> graphPanel;
    int pendingLayout = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphInspectorPanel)
};
