#pragma once

#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/RoundedPanelBase.h"

class WindowButtonPanel;

/**
    The card of the navigation column: shows the navigation panel over its whole area and keeps the
    window-button panel closed and hidden. It holds both panels without owning them. Message thread.
*/
class NavigationMasterPanel : public RoundedPanelBase, public Theme::ThemeRefreshable
{
public:
    NavigationMasterPanel();
    ~NavigationMasterPanel() override;

    /** Stores both; adds the navigation panel as a visible child unless it already is one; closes and
        hides the window-button panel (which is not added here). Either may be null. */
    void setPanels (juce::Component* navigation, WindowButtonPanel* windowButtons);

    /** Closes and hides the window-button panel when there is one, then lays out. */
    void hideWindowButtons();

    /** 180 with a navigation panel, else 0. */
    int getPreferredWidth() const noexcept { return navigationPanel != nullptr ? preferredNavigationWidth : 0; }

    juce::Component* getNavigationPanel() const noexcept { return navigationPanel; }
    WindowButtonPanel* getWindowButtonPanel() const noexcept { return windowButtonPanel; }

    void resized() override;
    void refreshTheme() override;

    static constexpr int preferredNavigationWidth = 180;

private:
    juce::Component* navigationPanel = nullptr;
    WindowButtonPanel* windowButtonPanel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavigationMasterPanel)
};
