#pragma once

#include "ui/graphs/GraphLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

class NEVOLimiterAudioProcessor;

/** The panel of analysis graph tiles. For now only what the editor calls; not built yet. */
class GraphPanel : public juce::Component
{
public:
    GraphPanel (juce::AudioProcessorValueTreeState&, NEVOLimiterAudioProcessor&, const juce::String& activeParameterId,
                GraphLayout::PanelMode)
    {
        juce::ignoreUnused (activeParameterId);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphPanel)
};
