#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class NEVOLimiterAudioProcessor;

/** The row with the GRAPHS button and its analysis-window popup. For now only what the editor calls. */
class WindowButtonPanel : public juce::Component
{
public:
    WindowButtonPanel (juce::AudioProcessorValueTreeState&, NEVOLimiterAudioProcessor&) {}

    /** Closes the popup; safe when it is closed already. */
    void hideGraphButtonPopup() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowButtonPanel)
};
