#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class NEVOLimiterAudioProcessor;

/**
    Builds the processor's editor. Declared here so the processor does not depend on the interface
    layer; the plug-in target defines it (plugin/EditorFactory.cpp). Message thread.
*/
juce::AudioProcessorEditor* createProcessorEditor (NEVOLimiterAudioProcessor& processor);
