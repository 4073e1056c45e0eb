#include "ui/panels/SettingsGeneralPanel.h"

SettingsGeneralPanel::SettingsGeneralPanel (juce::AudioProcessorValueTreeState& state)
    : DrawerCardPanel ([] { return LocaleManager::getInstance().translate ("mobile_topbar_settings"); }),
      parameters (state)
{
}

void SettingsGeneralPanel::registerDemoTargets (TargetRegistry& registry)
{
    registry.registerPanel ("panel.settingsGeneral", this, "General settings drawer opened from the bottom menu.");
}
