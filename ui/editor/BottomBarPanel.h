#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class NEVOLimiterAudioProcessor;

/** The strip along the bottom of the main editor. For now only what the editor calls; not built yet. */
class BottomBarPanel : public juce::Component
{
public:
    BottomBarPanel (juce::AudioProcessorValueTreeState&, NEVOLimiterAudioProcessor&) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomBarPanel)
};
