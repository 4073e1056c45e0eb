#include "ui/panels/ColorPanel.h"

ColorPanel::ColorPanel (juce::AudioProcessorValueTreeState& state)
    : DrawerCardPanel ([] { return LocaleManager::getInstance().translate ("colorpanel_title"); }), parameters (state)
{
}

void ColorPanel::registerDemoTargets (TargetRegistry& registry)
{
    registry.registerPanel ("panel.colorPanel", this, "Colour theme drawer.");
}
