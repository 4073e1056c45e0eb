#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class NEVOLimiterAudioProcessor;

/** The strip along the top of the main editor. For now only what the editor calls; not built yet. */
class TopBarPanel : public juce::Component
{
public:
    TopBarPanel (juce::AudioProcessorValueTreeState&, NEVOLimiterAudioProcessor&) {}

    /** Asked to open and to close the audio-settings drawer. */
    std::function<void()> onOpenAudioSettings;
    std::function<void()> onCloseAudioSettings;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBarPanel)
};
