#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class NEVOLimiterAudioProcessor;

/** The help row that shows the text of the hovered control. For now only what the editor calls. */
class HelpPanel : public juce::Component
{
public:
    HelpPanel (juce::AudioProcessorValueTreeState&, NEVOLimiterAudioProcessor&) {}

    /** The text shown now, and the display that shows it. */
    juce::String currentHelpText;
    juce::Label textDisplay;

    /** Back to the default text of the current language. */
    void showDefaultText() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpPanel)
};
