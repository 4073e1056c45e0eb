/*
 * Connects parameter changes and audio buffers to the crossfeed core. parameterChanged writes into
 * the manager's live block and, where the core must start afresh, raises pendingReset. process
 * carries out that reset, copies the live block, applies the macro map to the copy and runs the
 * buffer through the core chunk by chunk, leaving the limiter's gain in the traces. coreReady
 * tells whether the core state is initialised; while it is false, process passes audio through and
 * the latency reads 0.
 */
#include "dsp/CrossfeedProcessor.h"

#include "dsp/CrossfeedParameterTable.h"
#include "dsp/FiniteSamples.h"

#include <cmath>

CrossfeedProcessor::CrossfeedProcessor (CrossfeedParameterManager& managerToUse) : manager (managerToUse)
{
    initialiseCrossfeedCore (coreState);
    coreReady.store (true);

    manager.getLiveBlock().copyTo (currentBlock);
    enabled.store (currentBlock.enabled.load() != 0);
    insertionPoint.store (0);
}

CrossfeedProcessor::~CrossfeedProcessor()
{
    // The exchange makes sure that an initialised core is released once.
    if (coreReady.exchange (false))
        releaseCrossfeedCore (coreState);
}

void CrossfeedProcessor::parameterChanged (const juce::String& parameterId, float newValue)
{
    manager.setParameter (parameterId, newValue);

    // Only a request: process picks it up, and while the engine is disabled it stays pending.
    if (parameterId == ParamId::cfTargetSampleRate)
        pendingReset.store (true);

    if (parameterId == ParamId::cfEnabled)
        enabled.store (newValue > 0.5f);
    else if (parameterId == ParamId::cfInsertionPoint)
        insertionPoint.store (0);

    // Comes after the stores above, so a callback that asks for getLatencySamples already sees the
    // new values.
    if (parameterId == ParamId::cfEnabled || parameterId == ParamId::cfTargetSampleRate ||
        parameterId == ParamId::cfBypass)
        if (onLatencyChange)
            onLatencyChange();
}

void CrossfeedProcessor::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate.store (newSampleRate);
    blockSize = newBlockSize;

    // At least one trace sample exists even for a block size of 0.
    const int length = juce::jmax (1, newBlockSize);
    if (gainTraces.getNumChannels() != 2 || gainTraces.getNumSamples() != length)
        gainTraces.setSize (2, length);
    fillGainTraces (1.0f);
    reset();
}

void CrossfeedProcessor::reset()
{
    if (coreReady.exchange (false))
        releaseCrossfeedCore (coreState);
    initialiseCrossfeedCore (coreState);
    coreReady.store (true);
    fillGainTraces (1.0f);
}

CrossfeedCoreParameters CrossfeedProcessor::coreParametersFrom (const CrossfeedParameterBlock& b) noexcept
{
    const auto flag = [] (const std::atomic<int32_t>& field) { return (double) field.load(); };
    // Filled by position, and all values are doubles, so a swapped pair would compile unnoticed;
    // the order must match the members of CrossfeedCoreParameters.
    return { b.cutoffHz.load(),         b.highShelfHz.load(),   b.feedbackDb.load(),  b.boostDb.load(),
             flag (b.enableFc),         flag (b.approach),      b.focus.load(),       b.width.load(),
             b.inputDb.load(),          b.outputDb.load(),      b.wetDry.load(),      flag (b.bypass),
             flag (b.regulate),         b.peakSmoother.load(),  b.rmsSmoother.load(), b.limiterRelease.load(),
             flag (b.targetSampleRate), flag (b.legacyWarping), b.maxGainDb.load(),   b.minGainDb.load(),
             b.limiterThreshold.load(), b.outTrim.load() };
}

bool CrossfeedProcessor::isRunnableRate() const noexcept
{
    const double rate = sampleRate.load();
    return std::isfinite (rate) && rate > 0.0;
}

void CrossfeedProcessor::process (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    const int frames = buffer.getNumSamples();

    // Done before any early return, so a disabled or unprocessed block reads a gain of 1.
    fillGainTraces (1.0f);

    if (! enabled.load() || ! coreReady.load())
        return;

    if (pendingReset.exchange (false))
        reset();

    // Modulation changes this private copy, so the user's values in the live block stay as they
    // were set.
    manager.getLiveBlock().copyTo (currentBlock);

    if (macroEnabled.load())
        if (const auto* map = modulationMap.load())
            applyModulation (currentBlock, *map);

    // Checked after the reset, which is therefore carried out even for a buffer that cannot be
    // processed.
    if (buffer.getNumChannels() < 2 || frames <= 0 || ! isRunnableRate())
        return;

    const auto parameters = coreParametersFrom (currentBlock);
    const bool tracesFollowLimiter = currentBlock.regulate.load() != 0 && currentBlock.bypass.load() == 0;
    const double rate = sampleRate.load();
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    // A buffer of 1200 frames runs as 512, 512 and 176.
    for (int start = 0; start < frames; start += chunkFrames)
    {
        const int count = juce::jmin (frames - start, chunkFrames);
        for (int i = 0; i < count; ++i)
        {
            // A sample that is not finite would stay in the filters' state: it enters as silence.
            coreInput[i] = (double) finiteOrSilence (left[start + i]);
            // The right column starts at count, not at chunkFrames, so a short last chunk is
            // packed closer.
            coreInput[count + i] = (double) finiteOrSilence (right[start + i]);
        }

        int rows = 0;
        runCrossfeedCore (coreState, coreInput, count, rate, parameters, coreOutput, rows);

        // The core reports its own column length in rows, which also locates the right output;
        // frames beyond it keep their input.
        const int written = juce::jmin (rows, count);
        for (int i = 0; i < written; ++i)
        {
            left[start + i] = (float) coreOutput[i];
            right[start + i] = (float) coreOutput[rows + i];
        }

        if (tracesFollowLimiter)
        {
            const auto& limiterGain = coreState.regulation.limiterGain;
            // One gain per channel covers the whole chunk: the value the limiter holds once the
            // chunk is done.
            writeGainTraces (start, count, (float) juce::jlimit (0.0, 1.0, limiterGain[0]),
                             (float) juce::jlimit (0.0, 1.0, limiterGain[1]));
        }
    }
}

void CrossfeedProcessor::writeGainTraces (int start, int count, float leftGain, float rightGain) noexcept
{
    const int capacity = gainTraces.getNumSamples();
    if (gainTraces.getNumChannels() < 2 || capacity < 1)
        return;

    // Frames past the prepared length share the last trace sample, which ends up holding the newest gain.
    const int first = juce::jmin (start, capacity - 1);
    // With 256 prepared samples, the chunk from 512 to 1024 gives first 255 and end 256, so it
    // writes just the last sample.
    const int end = juce::jmax (first + 1, juce::jmin (start + count, capacity));
    juce::FloatVectorOperations::fill (gainTraces.getWritePointer (0) + first, leftGain, end - first);
    juce::FloatVectorOperations::fill (gainTraces.getWritePointer (1) + first, rightGain, end - first);
}

void CrossfeedProcessor::reloadFromManager()
{
    manager.getLiveBlock().copyTo (currentBlock);
    enabled.store (currentBlock.enabled.load() != 0);
    insertionPoint.store (0);
    pendingReset.store (true);
}

int CrossfeedProcessor::latencySamplesFor (double rate, int targetIndex, bool bypassed) noexcept
{
    return crossfeedCoreLatencySamples (rate, targetIndex, bypassed);
}

int CrossfeedProcessor::getLatencySamples() const noexcept
{
    if (! enabled.load() || ! coreReady.load() || ! isRunnableRate())
        return 0;

    // Reads the live block rather than currentBlock, so a change counts before the next process
    // call.
    const auto& live = manager.getLiveBlock();
    return latencySamplesFor (sampleRate.load(), live.targetSampleRate.load(), live.bypass.load() != 0);
}

void CrossfeedProcessor::fillGainTraces (float value) noexcept
{
    if (gainTraces.getNumChannels() >= 2 && gainTraces.getNumSamples() >= 1)
        for (int ch = 0; ch < gainTraces.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (gainTraces.getWritePointer (ch), value, gainTraces.getNumSamples());
}
