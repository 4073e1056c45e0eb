#pragma once

#include "ui/foundation/InterfaceFonts.h"

#include <juce_audio_processors/juce_audio_processors.h>

class NEVOLimiterAudioProcessor;

/** The top-level editor that the processor's editor factory returns; the host owns it. */
class MasterEditor : public juce::AudioProcessorEditor
{
public:
    explicit MasterEditor (NEVOLimiterAudioProcessor& processor);
    ~MasterEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    ScopedInterfaceFonts interfaceFonts; // first: every text below is measured in the bundled face
    NEVOLimiterAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterEditor)
};
