#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class NEVOLimiterAudioProcessor;

/** The optimisation row. For now only what the editor calls; not built yet. */
class OptimizationPanel : public juce::Component
{
public:
    OptimizationPanel (juce::AudioProcessorValueTreeState&, NEVOLimiterAudioProcessor&) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptimizationPanel)
};
