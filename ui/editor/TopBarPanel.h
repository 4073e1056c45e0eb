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

    /** Shows whether the audio-settings drawer is open. */
    void setAudioSettingsButtonToggled (bool toggled) { audioSettingsButtonToggled = toggled; }
    bool isAudioSettingsButtonToggled() const noexcept { return audioSettingsButtonToggled; }

private:
    bool audioSettingsButtonToggled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBarPanel)
};
