#pragma once

#include "ui/foundation/ThemeManager.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/widgets/RoundedPanelBase.h"

#include <memory>

/** The right-column card that holds a graph panel of its own. For now only what the editor calls. */
class GraphInspectorPanel : public RoundedPanelBase, public Theme::ThemeRefreshable
{
public:
    explicit GraphInspectorPanel (std::unique_ptr<GraphPanel> panel)
        : RoundedPanelBase (15.0f), graphPanel (std::move (panel))
    {
        setOutlineThickness (1.4f);
    }

    /** Lays itself out when a layout is pending. */
    void flushPendingLayout() {}

    void refreshTheme() override {}

    GraphPanel* getGraphPanel() const noexcept { return graphPanel.get(); }

private:
    std::unique_ptr<GraphPanel> graphPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphInspectorPanel)
};
