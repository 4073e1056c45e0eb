#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class NEVOLimiterAudioProcessor;

using ProcessorEditorFactory = std::function<juce::AudioProcessorEditor*(NEVOLimiterAudioProcessor&)>;

/**
    Builds the processor's editor with the factory the interface installed (installInterfaceHooks), so the
    processor does not depend on the interface layer; null while none is installed. Message thread.
*/
juce::AudioProcessorEditor* createProcessorEditor (NEVOLimiterAudioProcessor& processor);

/** Installs the editor's factory: once, at start-up, before the first processor exists. */
void installProcessorEditorFactory (ProcessorEditorFactory factory);
