#pragma once

#include "core/NEVOLimiterAudioProcessor.h"

#include <memory>

namespace testsupport
{
/** A fresh processor, as the plug-in wrappers make it (the interface's programs install its hooks first). */
inline std::unique_ptr<NEVOLimiterAudioProcessor> makeProcessor()
{
    return std::make_unique<NEVOLimiterAudioProcessor>();
}

/** Prepares the way hosts do: rate and block size first, then prepareToPlay (which alone leaves
    getSampleRate() at 0). */
inline void prepare (juce::AudioProcessor& processor, double sampleRate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

/** A fresh processor, prepared. */
inline std::unique_ptr<NEVOLimiterAudioProcessor> makePreparedProcessor (double sampleRate = 48000.0,
                                                                         int blockSize = 512)
{
    auto processor = makeProcessor();
    prepare (*processor, sampleRate, blockSize);
    return processor;
}

/** A prepared processor with the helpers tests use on it: a bus layout other than stereo, plain-value
    parameter edits and one-call processing. */
struct PreparedProcessor
{
    explicit PreparedProcessor (double sampleRate = 48000.0, int blockSize = 512,
                                const juce::AudioChannelSet& layout = juce::AudioChannelSet::stereo())
        : processor (makeProcessor())
    {
        if (layout != juce::AudioChannelSet::stereo())
        {
            juce::AudioProcessor::BusesLayout buses;
            buses.inputBuses.add (layout);
            buses.outputBuses.add (layout);
            processor->setBusesLayout (buses);
        }

        prepare (sampleRate, blockSize);
    }

    void prepare (double sampleRate, int blockSize) { testsupport::prepare (*processor, sampleRate, blockSize); }

    /** Sets a main-tree parameter to a plain value, notifying its listeners as an edit would. */
    void setParameter (const juce::String& id, float plainValue)
    {
        auto* parameter = processor->getMainParameters().getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    int channels() const { return processor->getTotalNumOutputChannels(); }

    NEVOLimiterAudioProcessor* operator->() const { return processor.get(); }
    NEVOLimiterAudioProcessor& operator*() const { return *processor; }

    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
};

/** A block whose sample i of channel c is signal (start + i, c). */
template <typename Signal>
juce::AudioBuffer<float> makeBlock (int channels, int numSamples, int start, Signal&& signal)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, signal (start + i, c));
    return buffer;
}

/** A signal that never repeats within a test and differs between channels. */
inline float rampSignal (int n, int channel)
{
    return (float) ((n % 1000) + 1) * 0.0005f * (channel == 0 ? 1.0f : -1.0f);
}
} // namespace testsupport
