#include "dsp/CrossfeedProcessor.h"

CrossfeedProcessor::CrossfeedProcessor (juce::AudioProcessorValueTreeState& treeToUse, CrossfeedParameterManager& managerToUse)
    : tree (treeToUse), manager (managerToUse)
{
    manager.getLiveBlock().copyTo (currentBlock);
    for (const auto& id : getParameterIds())
        tree.addParameterListener (id, this);
}

CrossfeedProcessor::~CrossfeedProcessor()
{
    for (const auto& id : getParameterIds())
        tree.removeParameterListener (id, this);
}

void CrossfeedProcessor::parameterChanged (const juce::String& parameterId, float newValue)
{
    manager.setParameter (parameterId, newValue);

    if (parameterId == "cf_enabled" || parameterId == "cf_targetSampleRate" || parameterId == "cf_bypass")
        if (onLatencyChange)
            onLatencyChange();
}

void CrossfeedProcessor::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    const auto length = juce::jmax (1, newBlockSize);
    if (gainTraces.getNumChannels() != 2 || gainTraces.getNumSamples() != length)
        gainTraces.setSize (2, length);
    reset();
}

void CrossfeedProcessor::reset()
{
    fillGainTraces (1.0f);
}

void CrossfeedProcessor::process (juce::AudioBuffer<float>&) noexcept
{
    manager.getLiveBlock().copyTo (currentBlock);
}

void CrossfeedProcessor::reloadParameters()
{
    manager.pullAllParameters (tree);
    manager.getLiveBlock().copyTo (currentBlock);
}

int CrossfeedProcessor::getLatencySamples() const noexcept
{
    const auto& live = manager.getLiveBlock();
    if (live.enabled.load() == 0)
        return 0;
    if (live.bypass.load() != 0 || live.targetSampleRate.load() == 0)
        return 1;

    const auto rate = juce::roundToInt (sampleRate);
    if (rate == 44100 || rate == 48000)
        return 36;
    if (rate == 88200 || rate == 96000)
        return 14;
    return 1;
}

void CrossfeedProcessor::fillGainTraces (float value) noexcept
{
    if (gainTraces.getNumChannels() >= 2 && gainTraces.getNumSamples() >= 1)
        for (int ch = 0; ch < gainTraces.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (gainTraces.getWritePointer (ch), value, gainTraces.getNumSamples());
}

float CrossfeedProcessor::getGainTraceSample (int channel, int index) const noexcept
{
    if (gainTraces.getNumChannels() == 0 || gainTraces.getNumSamples() == 0)
        return 1.0f;
    channel = juce::jlimit (0, gainTraces.getNumChannels() - 1, channel);
    index = juce::jlimit (0, gainTraces.getNumSamples() - 1, index);
    return gainTraces.getSample (channel, index);
}
