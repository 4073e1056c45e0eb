/*
 * Gives its whole area to one navigation component and keeps a window-button panel hidden;
 * setPanels takes both, either of which may be null, and each resized lays out the first and hides
 * the second again.
 */
#include "ui/editor/NavigationMasterPanel.h"

#include "ui/graphs/WindowButtonPanel.h"

NavigationMasterPanel::NavigationMasterPanel() : RoundedPanelBase (15.0f)
{
    setOutlineThickness (1.4f);
    repaint();
    setGlassEnabled (true);
    repaint();
}

NavigationMasterPanel::~NavigationMasterPanel() = default;

void NavigationMasterPanel::setPanels (juce::Component* navigation, WindowButtonPanel* windowButtons)
{
    navigationPanel = navigation;
    windowButtonPanel = windowButtons;

    // Adding gives the component no bounds; they come with the next resized. One that is already a
    // child is not added again.
    if (navigationPanel != nullptr && navigationPanel->getParentComponent() != this)
        addAndMakeVisible (navigationPanel);

    if (windowButtonPanel != nullptr)
    {
        windowButtonPanel->hideGraphButtonPopup();
        windowButtonPanel->setVisible (false);
    }
}

void NavigationMasterPanel::hideWindowButtons()
{
    if (windowButtonPanel != nullptr)
    {
        windowButtonPanel->hideGraphButtonPopup();
        windowButtonPanel->setVisible (false);
    }
    resized();
}

void NavigationMasterPanel::resized()
{
    if (navigationPanel != nullptr)
    {
        navigationPanel->setBounds (0, 0, juce::jmax (getWidth(), 0), getHeight());
        navigationPanel->setVisible (true);
    }
    if (windowButtonPanel != nullptr)
        windowButtonPanel->setVisible (false);
}

void NavigationMasterPanel::refreshTheme()
{
    // The cast yields null for a missing panel as well as for one that is not refreshable, so one
    // test covers both.
    if (auto* refreshable = dynamic_cast<Theme::ThemeRefreshable*> (navigationPanel))
        refreshable->refreshTheme();
    repaint();
}
