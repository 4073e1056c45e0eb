#pragma once

#include "standalone/CustomStandalonePluginHolder.h"
#include "standalone/ui/DeviceListTexts.h"

/**
    The holder's own audio and MIDI settings: the framework's device selector with an input-mute
    toggle above it. Shown by showAudioSettingsDialog in a modal dialog. Message thread only.
*/
class CustomStandalonePluginHolder::SettingsComponent : public juce::Component
{
public:
    SettingsComponent (CustomStandalonePluginHolder& holder, juce::AudioDeviceManager& deviceManager,
                       int maxAudioInputChannels, int maxAudioOutputChannels);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::AudioDeviceSelectorComponent& getDeviceSelector() noexcept { return deviceSelector; }
    juce::ToggleButton& getMuteToggle() noexcept { return shouldMuteButton; }
    juce::Label& getFeedbackLabel() noexcept { return shouldMuteLabel; }

private:
    CustomStandalonePluginHolder& owner;
    juce::AudioDeviceSelectorComponent deviceSelector;
    DeviceListTexts deviceListTexts { deviceSelector };
    juce::Label shouldMuteLabel;
    juce::ToggleButton shouldMuteButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
};
