#pragma once

#include "ui/views/ViewBackdrop.h"
#include "ui/views/WaveformComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class NEVOLimiterAudioProcessor;

/** The holder of the waveform view: builds it on the processor's waveform ring and parameter tree. The view
    repaints itself as its trace moves. Hosts switch the view on and off and pass the sample rate. Message
    thread only. */
class SharedWaveformContainer : public juce::Component, public AxisLabels::KeepOutTarget, public ViewBackdrop::Target
{
public:
    SharedWaveformContainer (juce::AudioProcessorValueTreeState& tree, NEVOLimiterAudioProcessor& processor,
                             bool withBackground, int readerMode);
    ~SharedWaveformContainer() override;

    WaveformComponent* getWaveformComponent() noexcept { return waveform.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    /** The view fills the holder: the area goes to it as it is. */
    void setLabelKeepOut (juce::Rectangle<int> area) override;
    /** The view draws itself over the backdrop (the holder paints nothing under it without its own background). */
    void setViewBackdrop (const ViewBackdrop* backdrop) override;

private:
    std::unique_ptr<juce::Component> background;
    std::unique_ptr<WaveformComponent> waveform;
    juce::AudioProcessorValueTreeState& parameters;
    bool withBackground = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedWaveformContainer)
};
