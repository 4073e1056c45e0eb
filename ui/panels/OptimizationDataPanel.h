#pragma once

#include "ui/foundation/TargetRegistry.h"
#include "ui/panels/DrawerCardPanel.h"
#include "ui/panels/OptimizationPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class NEVOLimiterAudioProcessor;

/** The optimisation-data drawer's panel: a titled card holding the optimisation readout. */
class OptimizationDataPanel : public DrawerCardPanel
{
public:
    OptimizationDataPanel (juce::AudioProcessorValueTreeState& state, NEVOLimiterAudioProcessor& processor);

    /** Called as the drawer starts sliding in: refreshes the readout. Any thread. */
    void prepareToShow();

    int getPrepareCount() const noexcept { return prepareCount; }
    OptimizationPanel& getContent() noexcept { return content; }

    void registerDemoTargets (TargetRegistry& registry);

private:
    void layoutBody (juce::Rectangle<int> body) override { content.setBounds (body); }

    juce::AudioProcessorValueTreeState& parameters;
    OptimizationPanel content;
    int prepareCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptimizationDataPanel)
};
