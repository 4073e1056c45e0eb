#pragma once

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
    NEVOLimiterAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterEditor)
};
