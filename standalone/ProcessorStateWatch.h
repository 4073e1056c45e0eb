#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

/**
    Tells when a processor's saved state may have changed: a parameter's value, and for the product's processor
    any property or child of its two parameter trees' states, or a state put in their place.

    Threads: construction, destruction and onChange on the message thread (the one it is made on). The framework may
   call the callbacks on any thread (a host's automation, the audio thread); off the message thread they do nothing,
   take no lock of their own and allocate nothing, and a parameter's change is told when the framework copies the value
   into the product's parameter tree on the message thread.
*/
class ProcessorStateWatch : private juce::AudioProcessorParameter::Listener, private juce::ValueTree::Listener
{
public:
    ProcessorStateWatch (juce::AudioProcessor& processor, std::function<void()> onChange);
    ~ProcessorStateWatch() override;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { tell(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { tell(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { tell(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { tell(); }
    void valueTreeRedirected (juce::ValueTree&) override { tell(); }

    void tell();

    juce::AudioProcessor& processor;
    std::function<void()> onChange;
    const juce::Thread::ThreadID messageThread;
    // The parameter trees' own state members: a listener there follows a state that replaces the tree.
    std::vector<juce::ValueTree*> watchedStates;

    JUCE_DECLARE_NON_COPYABLE (ProcessorStateWatch)
};
