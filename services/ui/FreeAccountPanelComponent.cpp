#include "services/ui/FreeAccountPanelComponent.h"

#include "ui/foundation/MessageThreadPost.h"

namespace
{
juce::String checkForUpdatesText() { return LocaleManager::getInstance().translate ("accountpanel_check_for_updates"); }
} // namespace

FreeAccountPanelComponent::FreeAccountPanelComponent (juce::AudioProcessorValueTreeState* state, bool)
    : DrawerCardPanel ([] { return LocaleManager::getInstance().translate ("accountpanel_title"); }),
      parameters (state), checkForUpdatesButton (checkForUpdatesText())
{
    checkForUpdatesButton.setStateTexts (checkForUpdatesText(), checkForUpdatesText());
    checkForUpdatesButton.onClick = [this]
    {
        if (onCheckForUpdates)
            onCheckForUpdates();
    };
    addAndMakeVisible (checkForUpdatesButton);
}

void FreeAccountPanelComponent::layoutBody (juce::Rectangle<int> body)
{
    checkForUpdatesButton.setBounds (body.removeFromTop (36).withWidth (juce::jmin (body.getWidth(), 220)));
}

void FreeAccountPanelComponent::localeChanged()
{
    if (postUnlessOnMessageThread (this, [] (FreeAccountPanelComponent& panel) { panel.localeChanged(); }))
        return;

    checkForUpdatesButton.setStateTexts (checkForUpdatesText(), checkForUpdatesText());
    DrawerCardPanel::localeChanged();
}

void FreeAccountPanelComponent::registerDemoTargets (TargetRegistry& registry)
{
    registry.registerPanel ("panel.accountPanel", this, "Account drawer.");
}
