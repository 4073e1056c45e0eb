#pragma once

#include "ui/foundation/TargetRegistry.h"
#include "ui/panels/DrawerCardPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The general settings drawer's panel: for now its titled card. */
class SettingsGeneralPanel : public DrawerCardPanel
{
public:
    explicit SettingsGeneralPanel (juce::AudioProcessorValueTreeState& state);

    void registerDemoTargets (TargetRegistry& registry);

private:
    juce::AudioProcessorValueTreeState& parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsGeneralPanel)
};
