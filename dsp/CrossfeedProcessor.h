#pragma once

#include "dsp/CrossfeedParameterManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    The crossfeed engine: listens to the crossfeed parameter tree, hands changes to the manager
    and processes the processor's buffer in place on the audio thread.
*/
class CrossfeedProcessor : public juce::AudioProcessorValueTreeState::Listener
{
public:
    CrossfeedProcessor (juce::AudioProcessorValueTreeState& tree, CrossfeedParameterManager& manager);
    ~CrossfeedProcessor() override;

    void parameterChanged (const juce::String& parameterId, float newValue) override;

    void prepare (double sampleRate, int blockSize);
    void reset();
    void process (juce::AudioBuffer<float>& buffer) noexcept;
    void reloadParameters();

    /** The engine's latency in samples at the prepared rate with the current settings. */
    int getLatencySamples() const noexcept;

    void fillGainTraces (float value) noexcept;
    float getGainTraceSample (int channel, int index) const noexcept;

    static const juce::StringArray& getParameterIds() { return CrossfeedParameterManager::getParameterIds(); }

    /** Fired when a change of enable, target rate or bypass may change the latency; any thread. */
    std::function<void()> onLatencyChange;

private:
    juce::AudioProcessorValueTreeState& tree;
    CrossfeedParameterManager& manager;
    CrossfeedParameterBlock currentBlock;
    juce::AudioBuffer<float> gainTraces;
    double sampleRate = 44100.0;
    int blockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossfeedProcessor)
};
