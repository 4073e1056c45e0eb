#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

/**
    Puts the two lists of an audio device selector that the framework writes in English without a
    translation lookup, the buffer sizes ("512 samples (10.7 ms)") and the sample rates ("48000 Hz"),
    into the interface language. The selector rebuilds both lists whenever its device manager
    changes, so the lists are relabelled once at construction and again after each change (posted,
    so it runs after the selector has rebuilt them). Items keep their ids; only their texts change.
    Message thread only; destroy it before the selector.
*/
class DeviceListTexts : private juce::ChangeListener
{
public:
    explicit DeviceListTexts (juce::AudioDeviceSelectorComponent& selector);
    ~DeviceListTexts() override;

    /** Relabels every list item of the selector that reads as one of the framework's English items. */
    static void relabel (juce::Component& selector);

    /** A framework list item in the interface language, or the text unchanged when it is not one. */
    static juce::String translateItem (const juce::String& frameworkText);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::Component::SafePointer<juce::AudioDeviceSelectorComponent> selector;
    juce::AudioDeviceManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceListTexts)
};
