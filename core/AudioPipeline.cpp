/*
 * Carries each host block through input gain, the crossfeed engine and output gain, and feeds the
 * meters, taps and load figures on the way. process cuts the block into parts that fit the work
 * buffers; each part is stored in a dry delay line, processed in a work copy, replaced by the
 * delayed dry signal when bypassed or faded from it when bypass ends, and copied back. prepare
 * must have sized the buffers before audio is handled. Requests for latency updates, resets and
 * settling travel through atomic flags, which the next block or handleAsyncUpdate on the message
 * thread picks up.
 */
#include "core/AudioPipeline.h"

#include "core/AnalysisTaps.h"
#include "core/MainParameterTable.h"
#include "dsp/FiniteSamples.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace
{
// advanceSettling turns this into a frame count, for example 72000 at 48 kHz.
constexpr double settlingSeconds = 1.5;
constexpr int dryDelayHeadroomSamples = 65573;
constexpr double dryDelayExtraMs = 15.0;
constexpr double fallbackMeterSampleRate = 48000.0;

// The work buffers hold at least a typical host block, so a host that announces tiny blocks and
// sends larger ones is not processed a few frames at a time, and at most this many frames, so an
// offline render with huge blocks does not size them to the whole block.
constexpr int minimumWorkBlockFrames = 512;
constexpr int maximumWorkBlockFrames = 8192;

// Indexed by the settling reason, so the order of the texts must follow the reason codes. Entry 0
// stands for no settling and is never looked up by getSettlingReasonText.
constexpr const char* settlingReasonTexts[] = {
    "",
    "Enhanced sidechain at 96 kHz+",
    "Standard sidechain above 48 kHz",
    "sample rate above 196 kHz",
    "limiter settling transition",
};

/** A buffer that refers to numSamples frames of the first numChannels channels of another, from start. */
juce::AudioBuffer<float> viewOf (juce::AudioBuffer<float>& buffer, int numChannels, int start, int numSamples) noexcept
{
    // No samples are copied: writing to the view writes to the buffer behind it, which must
    // outlive the view.
    return { buffer.getArrayOfWritePointers(), numChannels, start, numSamples };
}

void copyChannels (juce::AudioBuffer<float>& destination, int destinationStart, const juce::AudioBuffer<float>& source,
                   int sourceStart, int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
        destination.copyFrom (channel, destinationStart, source, channel, sourceStart, numSamples);
}

// Returns a when the comparison is false, so a b that is not a number never replaces a valid a.
float larger (float a, float b) noexcept { return b > a ? b : a; }

/** A gain slider's setting in dB, within its parameter's range; a value that is not a number counts as 0 dB. */
float sliderDecibels (float value, ParameterIdentifier id) noexcept
{
    const auto& row = mainParameterRows[mainParameterIndex (id)];
    return std::isfinite (value) ? juce::jlimit (row.minimum, row.maximum, value) : 0.0f;
}
// Both IDs must be found in the parameter table at compile time, as sliderDecibels uses the index
// without checking it.
static_assert (mainParameterIndex (ParamId::input) < numMainParameters &&
               mainParameterIndex (ParamId::output) < numMainParameters);

/** Silences the buffer's samples that are not finite: none reaches the dry path, the meters or the
    rings. True when one of them was infinite. */
bool silenceNonFinite (juce::AudioBuffer<float>& buffer) noexcept
{
    bool infinite = false;
    // The call stands left of the ||, so every channel is cleaned even after an infinite sample
    // was found; the other way round, the short circuit would skip the remaining channels.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        infinite = silenceNonFiniteSamples (buffer.getWritePointer (channel), buffer.getNumSamples()) || infinite;
    return infinite;
}

/** Writes count values into a circular line of the given length from position at. */
void copyAcrossTheEnd (const float* from, float* line, int at, int length, int count) noexcept
{
    // With length 10, at 8 and count 5, two values go to positions 8 and 9 and three to 0 to 2.
    // Needs at inside the line and count no larger than length, as it wraps only once.
    const auto first = juce::jmin (count, length - at);
    std::copy (from, from + first, line + at);
    std::copy (from + first, from + count, line);
}

/** Reads count values from a circular line of the given length from position at. */
void copyAcrossTheEnd (const float* line, int at, int length, float* to, int count) noexcept
{
    // The same split as for writing: up to the end of the line first, then the rest from its
    // start.
    const auto first = juce::jmin (count, length - at);
    std::copy (line + at, line + at + first, to);
    std::copy (line, line + (count - first), to + first);
}

double elapsedMs (juce::int64 startTicks) noexcept
{
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks) * 1000.0;
}

bool isMessageThread() { return juce::MessageManager::existsAndIsCurrentThread(); }
} // namespace

//==============================================================================
AudioPipeline::AudioPipeline (juce::AudioProcessor& ownerToUse, juce::AudioProcessorValueTreeState& crossfeedTree,
                              AnalysisTaps& tapsToWrite, ProcessorObservers& observersToCall)
    : owner (ownerToUse), taps (tapsToWrite), observers (observersToCall)
{
    // The manager receives the tree's values before the engine is built on it, and the listener
    // comes last because it refers to both.
    crossfeedParameterManager = std::make_unique<CrossfeedParameterManager>();
    pullCrossfeedParameters (*crossfeedParameterManager, crossfeedTree);
    crossfeedProcessor = std::make_unique<CrossfeedProcessor> (*crossfeedParameterManager);
    // Goes through the request method because that one sorts out the thread: it updates at once on
    // the message thread and posts otherwise.
    crossfeedProcessor->onLatencyChange = [this] { requestHostLatencyUpdate(); };
    crossfeedParameterListener =
        std::make_unique<CrossfeedParameterListener> (crossfeedTree, *crossfeedParameterManager, *crossfeedProcessor);
}

AudioPipeline::~AudioPipeline()
{
    // Cancelled first, so no queued handleAsyncUpdate reaches the pipeline while its parts are
    // being taken down.
    cancelPendingUpdate();
    stop();
    // The engine goes before its manager, and the listener before both.
    crossfeedParameterListener.reset();
    crossfeedProcessor.reset();
    crossfeedParameterManager.reset();
}

void AudioPipeline::stop()
{
    parameterUpdateManager.stop();
    if (crossfeedParameterManager != nullptr)
        crossfeedParameterManager->stop();

    outputMomentaryMeter.release();
    inputMomentaryMeter.release();
    outputLoudnessAnalyzer.stop();
    inputLoudnessAnalyzer.stop();
}

int AudioPipeline::computeDryDelayLength (double sampleRate, int samplesPerBlock) noexcept
{
    // At 48 kHz with blocks of 512 this gives 720 + 65573 + 512 = 66805 frames. A rate that is
    // zero, negative or not finite adds no extra, and a block size below 1 counts as 1, so the
    // length is always positive for ordinary block sizes.
    const auto extra =
        (sampleRate > 0.0 && std::isfinite (sampleRate)) ? (int) std::ceil (sampleRate * dryDelayExtraMs / 1000.0) : 0;
    return extra + dryDelayHeadroomSamples + juce::jmax (1, samplesPerBlock);
}

void AudioPipeline::prepare (double sampleRate, int samplesPerBlock)
{
    // Raised before anything is resized: a block that begins while it is set is answered with
    // silence and touches none of the buffers.
    preparing.store (true);
    parameterUpdateManager.setSampleRate (sampleRate);
    clearSnapshotQueues();

    taps.prepare (sampleRate);

    clearSettlingUnlessRunning();

    // The bypass state and gains start from the current settings, so the first block after a
    // prepare sees no change of bypass and starts no fade.
    const auto& current = parameterUpdateManager.getCurrentSnapshot();
    clearBypassRamp (current.bypass.load());
    inputGain.prepare (sampleRate, sliderDecibels (current.input.load(), ParamId::input));
    outputGain.prepare (sampleRate, sliderDecibels (current.output.load(), ParamId::output));
    sizeProcessingBuffers (samplesPerBlock);

    const auto delayChannels = juce::jmax (1, owner.getTotalNumOutputChannels());
    dryDelayLength = computeDryDelayLength (sampleRate, samplesPerBlock);
    // Reallocated only when the shape changes. Old audio would survive a skipped setSize, which is
    // why clearDryDelay follows in either case.
    if (dryDelayLine.getNumChannels() != delayChannels || dryDelayLine.getNumSamples() != dryDelayLength)
        dryDelayLine.setSize (delayChannels, dryDelayLength);
    // Holds one part, so it relies on sizeProcessingBuffers having set workBlockCapacity above.
    if (delayedDry.getNumChannels() != delayChannels || delayedDry.getNumSamples() != workBlockCapacity)
        delayedDry.setSize (delayChannels, workBlockCapacity);
    clearDryDelay();

    crossfeedParameterManager->setSampleRate (sampleRate);
    crossfeedParameterManager->start();

    // The engine is told the largest part it will be handed, which may exceed the host's figure.
    crossfeedProcessor->prepare (sampleRate, workBlockCapacity);

    inputLoudnessAnalyzer.prepare (sampleRate, samplesPerBlock);
    outputLoudnessAnalyzer.prepare (sampleRate, samplesPerBlock);

    // The momentary meters get 48 kHz in place of a rate that is zero, negative or not finite.
    const auto meterRate = (std::isfinite (sampleRate) && sampleRate > 0.0) ? sampleRate : fallbackMeterSampleRate;
    for (auto* meter : { &inputMomentaryMeter, &outputMomentaryMeter })
    {
        meter->setSampleRate (meterRate);
        meter->reset();
    }

    // Suppressed while completeFullReset prepares the processor again, so observers do not take
    // that for a new preparation by the host.
    if (! hooksSuppressed && observers.prepared)
        observers.prepared (sampleRate, samplesPerBlock);

    // Until this is positive, updateHostLatency returns without telling the host anything.
    preparedSampleRate.store (sampleRate);

    // Read only after the engine has been prepared, since its latency may depend on the rate and
    // block size it was given.
    const auto latency = crossfeedProcessor->getLatencySamples();
    crossfeedLatency.store (latency);
    totalLatency.store (latency);
    pendingLatency.store (latency);
    prepared.store (true);

    // On the message thread the host is told directly. reportedLatency is stored and preparing is
    // lowered first, because setLatencySamples can notify the host while it runs.
    if (isMessageThread())
    {
        reportedLatency.store (latency);
        preparing.store (false);
        if (owner.getLatencySamples() != latency)
            owner.setLatencySamples (latency);
    }
    else
    {
        preparing.store (false);
        // Off the message thread the report is posted. reportedLatency keeps its old value until
        // then, so the dry delay follows what the host has been told. The exchange lets only the
        // first request post an update.
        if (! latencyUpdatePending.exchange (true))
            triggerAsyncUpdate();
    }
}

void AudioPipeline::release()
{
    // Lowered first, so a full reset still waiting for the message thread is dropped rather than
    // preparing a released processor again.
    prepared.store (false);
    resetProcessingState (false, true);
}

void AudioPipeline::requestHostLatencyUpdate()
{
    if (isMessageThread())
    {
        updateHostLatency();
        return;
    }

    // Further requests made before the update has run find the flag set and post nothing; the one
    // update reads the newest latency anyway.
    if (! latencyUpdatePending.exchange (true))
        triggerAsyncUpdate();
}

void AudioPipeline::handleAsyncUpdate()
{
    // One callback can stand for several triggers, so the flags tell which work is due, and both
    // may be. Each method lowers its own flag.
    if (latencyUpdatePending.load())
        updateHostLatency();
    if (fullResetPending.load())
        completeFullReset();
}

void AudioPipeline::copyParameterSnapshot (ParameterSnapshot& destination) const noexcept
{
    parameterUpdateManager.getCurrentSnapshot().copyTo (destination);
}

void AudioPipeline::reloadCrossfeedParameters() { crossfeedParameterListener->reload(); }

void AudioPipeline::resetLoudnessMeasurement()
{
    inputLoudnessAnalyzer.reset();
    outputLoudnessAnalyzer.reset();
    inputMomentaryMeter.reset();
    outputMomentaryMeter.reset();
    // Only a request: updateLoudnessReadings applies it in the next part that is processed, ahead
    // of storing new values there.
    taps.getLoudnessReadings().requestReset();
}

//==============================================================================
void AudioPipeline::sizeProcessingBuffers (int samplesPerBlock)
{
    preparedBlockSamples = juce::jmax (1, samplesPerBlock);
    // A host block of 64 gives 512 frames, 2048 stays 2048 and 32768 gives 8192; process splits
    // larger blocks into parts of this size.
    workBlockCapacity = juce::jlimit (minimumWorkBlockFrames, maximumWorkBlockFrames, preparedBlockSamples);

    // The larger of the input and output counts, and at least one, so a mono input with a stereo
    // output still has room for both output channels.
    const auto channels = juce::jmax (1, owner.getTotalNumInputChannels(), owner.getTotalNumOutputChannels());
    for (auto* buffer : { &workBuffer, &inputCopy, &dryBuffer })
    {
        if (buffer->getNumChannels() != channels || buffer->getNumSamples() != workBlockCapacity)
            buffer->setSize (channels, workBlockCapacity);
        // Cleared even when the size is unchanged, as the buffer then still holds audio from
        // before.
        buffer->clear();
    }
}

void AudioPipeline::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // While a prepare runs the buffers are being replaced: silence rather than the input.
    if (preparing.load())
    {
        buffer.clear();
        return;
    }
    // Without a capacity the part loop below would never advance.
    if (workBlockCapacity < 1)
        return;

    // Applied at the block's start, before the snapshot is taken, so no reset falls between two
    // parts of one block.
    applyPendingResetRequest();
    // Remembered here because the cleaned buffer no longer shows it; the health analysis at the
    // end of the block takes it as an argument.
    const auto infiniteInput = silenceNonFinite (buffer);

    // One copy serves the whole block, so all its parts run with the same settings even if a
    // parameter moves meanwhile.
    ParameterSnapshot snapshot;
    copyParameterSnapshot (snapshot);
    const auto measure = snapshot.nav4_button.load (std::memory_order_relaxed);
    const auto numSamples = buffer.getNumSamples();
    const auto sampleRate = owner.getSampleRate();
    const auto timed = measure && numSamples > 0 && sampleRate > 0.0;

    if (timed)
        figures.health.beginBlock();

    // Taken after the cleaning and before the INPUT slider's gain, so it is the level as the host
    // delivered it.
    const auto inputPeak = numSamples > 0 ? buffer.getMagnitude (0, numSamples) : 0.0f;

    // One snapshot for each host block, not for each part; slots without a queue are null.
    for (auto* queue : snapshotQueues)
        if (queue != nullptr)
            queue->push (snapshot);

    // With a capacity of 512, a block of 1200 frames runs as parts of 512, 512 and 176.
    for (int start = 0; start < numSamples; start += workBlockCapacity)
        processPart (buffer, start, juce::jmin (workBlockCapacity, numSamples - start), midi, snapshot);

    if (timed)
    {
        figures.health.analyseBlock (buffer, infiniteInput);
        figures.health.endBlock (numSamples, sampleRate);
    }

    const auto outputPeak = numSamples > 0 ? buffer.getMagnitude (0, numSamples) : 0.0f;
    figures.recordBlock (inputPeak, outputPeak);
}

void AudioPipeline::processPart (juce::AudioBuffer<float>& buffer, int start, int numSamples, juce::MidiBuffer& midi,
                                 const ParameterSnapshot& snapshot)
{
    // The part is worked on in a copy because the pipeline changes it in place; the dry signal is
    // secured before that happens.
    const auto bypass = snapshot.bypass.load (std::memory_order_relaxed);
    const auto numChannels = juce::jmin (buffer.getNumChannels(), workBuffer.getNumChannels());

    auto work = viewOf (workBuffer, numChannels, 0, numSamples);
    copyChannels (work, 0, buffer, start, numChannels, numSamples);

    // bypassState still holds the previous part's setting. True then and false now means bypass
    // has just ended, which starts the fade; switching bypass on stops a running fade and takes
    // effect at once.
    if (bypass)
        bypassRamp.stop();
    else if (bypassState)
        bypassRamp.start (owner.getSampleRate());

    // Read once, so the dry signal is filled and applied for the same part even if the fade ends
    // within it.
    const auto rampRuns = bypassRamp.isRunning();
    // The delayed dry is read out only for the bypass and the ramp, its only readers.
    writeDryDelay (work, bypass || rampRuns);
    // Must come before processPipeline, because without a valid delayed dry it copies work, which
    // is still unprocessed here.
    if (rampRuns)
        fillRampDry (work);

    // Runs in bypass too: the gains and the engine are skipped inside, while the meters, taps,
    // latency check and settling count go on.
    processPipeline (work, midi, snapshot);

    // The bypassed signal comes from the delay line, so it keeps the latency reported to the host.
    // If the line could not be read, the undelayed input in work goes out.
    if (bypass && delayedDryValid)
        copyChannels (work, 0, delayedDry, 0, juce::jmin (numChannels, delayedDry.getNumChannels()), numSamples);

    if (rampRuns)
    {
        auto dry = viewOf (dryBuffer, numChannels, 0, numSamples);
        bypassRamp.apply (work, dry);
    }

    copyChannels (buffer, start, work, 0, numChannels, numSamples);
    // Updated last, as the comparison above needs the old value; from the next part on, the end of
    // bypass no longer counts as new.
    bypassState = bypass;
}

void AudioPipeline::processPipeline (juce::AudioBuffer<float>& work, juce::MidiBuffer&,
                                     const ParameterSnapshot& snapshot)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto numSamples = work.getNumSamples();
    advanceSettling (numSamples);

    // Output channels without an input may hold leftovers; with mono in and stereo out, channel 1
    // is silenced before anything reads it.
    for (auto channel = owner.getTotalNumInputChannels();
         channel < juce::jmin (owner.getTotalNumOutputChannels(), work.getNumChannels()); ++channel)
        work.clear (channel, 0, numSamples);

    const auto loudnessOn = snapshot.loudnessMeterEnabled.load (std::memory_order_relaxed);
    const auto momentaryOn = snapshot.inputLevelingEnabled.load (std::memory_order_relaxed);
    const auto measure = snapshot.nav4_button.load (std::memory_order_relaxed);
    const auto bypass = snapshot.bypass.load (std::memory_order_relaxed);
    const auto startTicks = juce::Time::getHighResolutionTicks();

    // Targets are set in bypass as well, so the gains are already in place when it ends.
    setGainTargets (snapshot, bypass);
    // Before the input taps, so the input meters read the level after the INPUT slider.
    if (! bypass)
        inputGain.apply (work);

    // The engine and the output gain overwrite work, while the taps need input and output side by
    // side.
    auto input = viewOf (inputCopy, work.getNumChannels(), 0, numSamples);
    copyChannels (input, 0, work, 0, work.getNumChannels(), numSamples);

    if (input.getNumChannels() > 0)
    {
        const auto* left = input.getReadPointer (0);
        // With a single channel the index becomes 0, so a mono input is measured as left and right
        // alike.
        const auto* right = input.getReadPointer (juce::jmin (1, input.getNumChannels() - 1));
        // The full loudness measurement takes precedence; the momentary meter runs only when that
        // one is off.
        if (loudnessOn)
            inputLoudnessAnalyzer.pushSamples (left, right, numSamples);
        else if (momentaryOn)
            inputMomentaryMeter.process (left, right, numSamples);
    }

    if (! bypass)
    {
        if (work.getNumChannels() > 0)
            crossfeedProcessor->process (work);
        outputGain.apply (work);
    }

    // Checked after the engine has run, so a latency change caused by this part is noticed at
    // once.
    checkLatency();

    // The input counts as stereo only when the owner has two inputs and the copy two channels; a
    // mono input with a stereo output has a second, silent channel that must not count.
    if (owner.getTotalNumInputChannels() > 0 && work.getNumChannels() > 0)
        taps.pushFrames (input, work, owner.getTotalNumInputChannels() >= 2 && input.getNumChannels() >= 2,
                         crossfeedProcessor.get());

    updateLoudnessReadings (work, loudnessOn, momentaryOn);

    // The time runs from startTicks, so the dry delay and the bypass fade in processPart are not
    // part of it.
    if (measure)
        recordLoad (startTicks, numSamples);
}

void AudioPipeline::setGainTargets (const ParameterSnapshot& snapshot, bool bypass) noexcept
{
    inputGain.setTargetDecibels (sliderDecibels (snapshot.input.load (std::memory_order_relaxed), ParamId::input));
    outputGain.setTargetDecibels (sliderDecibels (snapshot.output.load (std::memory_order_relaxed), ParamId::output));

    // The bypassed signal is the input as it came; leaving bypass fades to the gains as they are set.
    if (bypass)
    {
        inputGain.skipToTarget();
        outputGain.skipToTarget();
    }
}

//==============================================================================
void AudioPipeline::checkLatency() noexcept
{
    // The engine's latency is stored for readers, but the host is not told from here, since
    // updateHostLatency works only on the message thread.
    const auto latency = crossfeedProcessor->getLatencySamples();
    crossfeedLatency.store (latency);
    totalLatency.store (latency);
    pendingLatency.store (latency);

    // The latency is compared first, so the pending flag is claimed only when there is something
    // to report.
    if (latency != reportedLatency.load() && ! latencyUpdatePending.exchange (true))
        triggerAsyncUpdate();
}

void AudioPipeline::updateHostLatency()
{
    // Lowered before the latency is read: a change that arrives during this call can then post
    // another update instead of being lost.
    latencyUpdatePending.store (false);
    if (! juce::MessageManager::existsAndIsCurrentThread() || preparedSampleRate.load() <= 0.0)
        return;

    // Asked now rather than taken from the last block, so a change made while no audio runs still
    // reaches the host.
    totalLatency.store (crossfeedProcessor->getLatencySamples());

    const auto latency = totalLatency.load();
    // An unchanged or negative latency is not reported. reportedLatency also sets the dry delay,
    // so from here on the bypassed signal follows the new figure.
    if (latency >= 0 && latency != reportedLatency.load())
    {
        pendingLatency.store (latency);
        reportedLatency.store (latency);
        owner.setLatencySamples (latency);
    }
}

//==============================================================================
void AudioPipeline::updateLoudnessReadings (const juce::AudioBuffer<float>& output, bool loudnessOn,
                                            bool momentaryOn) noexcept
{
    // Runs even with both meters switched off, so a requested reset does not wait until one is
    // turned on.
    taps.getLoudnessReadings().applyPendingReset();

    if (loudnessOn)
    {
        if (output.getNumChannels() > 0)
            outputLoudnessAnalyzer.pushSamples (output.getReadPointer (0),
                                                output.getReadPointer (juce::jmin (1, output.getNumChannels() - 1)),
                                                output.getNumSamples());

        const auto published = [] (const LoudnessAnalyzer& analyzer)
        {
            // Each loudness figure is published twice; the larger of the pair is shown.
            const auto pair = [&analyzer] (LoudnessAnalyzer::Result first) {
                // Adds one to the enum value, so the second figure of each pair must directly
                // follow the first in LoudnessAnalyzer::Result.
                return larger (analyzer.getResult (first), analyzer.getResult ((LoudnessAnalyzer::Result) (first + 1)));
            };

            return std::array<float, 6> { pair (LoudnessAnalyzer::momentaryFirst),
                                          pair (LoudnessAnalyzer::shortTermFirst),
                                          pair (LoudnessAnalyzer::integratedFirst),
                                          pair (LoudnessAnalyzer::rangeFirst),
                                          analyzer.getResult (LoudnessAnalyzer::truePeakFirst),
                                          analyzer.getResult (LoudnessAnalyzer::truePeakSecond) };
        };

        const auto in = published (inputLoudnessAnalyzer);
        const auto out = published (outputLoudnessAnalyzer);
        // Six input figures come first, then six output figures in the same order; the momentary
        // branch below relies on this when it writes 0 and 6.
        taps.getLoudnessReadings().store (
            { in[0], in[1], in[2], in[3], in[4], in[5], out[0], out[1], out[2], out[3], out[4], out[5] });
    }
    else if (momentaryOn)
    {
        // Without an output channel there is nothing to measure, so the last value stays.
        const auto outputMomentary =
            output.getNumChannels() > 0
                ? outputMomentaryMeter.process (output.getReadPointer (0),
                                                output.getReadPointer (juce::jmin (1, output.getNumChannels() - 1)),
                                                output.getNumSamples())
                : outputMomentaryMeter.getLastValue();

        // Starts from the initial values, so figures of an earlier full measurement do not linger
        // beside the two momentary ones.
        auto values = LoudnessMeterReadings::initialValues;
        // Only read here: processPipeline has already fed the input meter with this part.
        values[0] = inputMomentaryMeter.getLastValue();
        values[6] = outputMomentary;
        taps.getLoudnessReadings().store (values);
    }
}

//==============================================================================
void AudioPipeline::recordLoad (juce::int64 startTicks, int numSamples) noexcept
{
    const auto sampleRate = owner.getSampleRate();
    if (numSamples <= 0 || sampleRate <= 0.0)
        return;

    // The second figure is the time the part lasts as audio: 512 frames at 48 kHz are about 10.67
    // ms. The guard above keeps the rate from being a zero divisor.
    figures.recordLoad (elapsedMs (startTicks), (double) numSamples / sampleRate * 1000.0);
}

//==============================================================================
void AudioPipeline::writeDryDelay (const juce::AudioBuffer<float>& buffer, bool readOut) noexcept
{
    const auto length = dryDelayLength;
    const auto numSamples = buffer.getNumSamples();
    // Lowered at the start, so each early return leaves it false and callers fall back to the
    // undelayed signal.
    delayedDryValid = false;
    if (length < 1 || dryDelayLine.getNumSamples() < length || numSamples == 0 ||
        delayedDry.getNumSamples() < numSamples)
        return;

    // Uses the latency the host was told, not the engine's newest, so the dry signal matches what
    // the host compensates. The limit keeps the read position within the line.
    const auto delay = juce::jlimit (0, length - 1, reportedLatency.load());
    const auto channels = juce::jmin (dryDelayLine.getNumChannels(), buffer.getNumChannels());

    // When no write of the block reaches a position it reads before, the block is written, then read, in copies.
    const auto inCopies = numSamples + delay <= length;

    for (int channel = 0; channel < channels; ++channel)
    {
        const auto* in = buffer.getReadPointer (channel);
        auto* line = dryDelayLine.getWritePointer (channel);
        auto* out = delayedDry.getWritePointer (channel);
        // Each channel starts from the same shared position, which moves on once after the loop.
        auto write = dryDelayWritePos;
        // With length 10, write position 3 and delay 5, the difference of -2 wraps to read
        // position 8.
        auto read = write - delay < 0 ? write - delay + length : write - delay;

        // Without a read-out there is nothing to overwrite too early, so the block only has to fit
        // into the line.
        if (inCopies || (! readOut && numSamples <= length))
        {
            copyAcrossTheEnd (in, line, write, length, numSamples);
            if (readOut)
                copyAcrossTheEnd (line, read, length, out, numSamples);
            continue;
        }

        // With length 10, delay 7, 5 frames and write position 0, reading covers 3 to 7. Writing
        // the whole block first would destroy 3 and 4, while here they are read before the write
        // gets there. Writing before reading also makes a delay of 0 return the current sample.
        for (int j = 0; j < numSamples; ++j)
        {
            line[write] = in[j];
            out[j] = line[read];
            if (++write == length)
                write = 0;
            if (++read == length)
                read = 0;
        }
    }

    // Moves on even without a read-out, so the history is complete when bypass is switched on.
    dryDelayWritePos = (dryDelayWritePos + numSamples) % length;
    if (! readOut)
        return;

    // Channels the block did not have would otherwise repeat the audio of an earlier part.
    for (int channel = channels; channel < delayedDry.getNumChannels(); ++channel)
        delayedDry.clear (channel, 0, numSamples);
    delayedDryValid = true;
}

void AudioPipeline::clearDryDelay() noexcept
{
    dryDelayLine.clear();
    delayedDry.clear();
    dryDelayWritePos = 0;
    delayedDryValid = false;
}

//==============================================================================
void AudioPipeline::clearBypassRamp (bool bypass) noexcept
{
    // Taking the current setting as the previous one means the next part finds no change and
    // starts no fade.
    bypassState = bypass;
    bypassRamp.stop();
}

void AudioPipeline::fillRampDry (const juce::AudioBuffer<float>& work) noexcept
{
    const auto numSamples = work.getNumSamples();
    for (int channel = 0; channel < work.getNumChannels(); ++channel)
    {
        // Channels beyond those of the delay repeat its last one. Without a valid delay the
        // unprocessed part itself is the source to fade from.
        if (delayedDryValid && delayedDry.getNumChannels() > 0)
            dryBuffer.copyFrom (channel, 0, delayedDry, juce::jmin (channel, delayedDry.getNumChannels() - 1), 0,
                                numSamples);
        else
            dryBuffer.copyFrom (channel, 0, work, channel, 0, numSamples);
    }
}

//==============================================================================
void AudioPipeline::processBypassed (juce::AudioBuffer<float>& buffer)
{
    if (preparing.load())
    {
        buffer.clear();
        return;
    }

    const auto numSamples = buffer.getNumSamples();
    // Counts the main bus only, so output channels beyond it are silenced rather than passing
    // through whatever they hold.
    const auto inputChannels = owner.getMainBusNumInputChannels();
    for (auto channel = inputChannels;
         channel < juce::jmin (owner.getTotalNumOutputChannels(), buffer.getNumChannels()); ++channel)
        buffer.clear (channel, 0, numSamples);

    // Before a prepare there is no delay line, so the input goes out undelayed.
    if (dryDelayLength <= 0 || workBlockCapacity < 1)
        return;

    // Done before the samples enter the delay line, where a bad one would come out again later,
    // possibly in process.
    silenceNonFinite (buffer);
    const auto channels = juce::jmin (buffer.getNumChannels(), delayedDry.getNumChannels(), inputChannels);
    // Works in parts because delayedDry holds only workBlockCapacity frames. It shares the line
    // and its position with process, so the history continues when the host changes between the
    // two.
    for (int start = 0; start < numSamples; start += workBlockCapacity)
    {
        const auto part = juce::jmin (workBlockCapacity, numSamples - start);
        writeDryDelay (
            viewOf (buffer, juce::jmin (buffer.getNumChannels(), dryDelayLine.getNumChannels()), start, part));
        if (delayedDryValid)
            copyChannels (buffer, start, delayedDry, 0, channels, part);
    }
}

//==============================================================================
void AudioPipeline::requestReset (int level, bool flag) noexcept
{
    // Level and flag are stored before the pending mark, whose release store pairs with the
    // exchange in applyPendingResetRequest. A newer request replaces one not yet applied.
    resetLevel.store (juce::jlimit (0, 3, level));
    resetFlag.store (flag);
    resetPending.store (true, std::memory_order_release);
}

void AudioPipeline::applyPendingResetRequest()
{
    // The exchange takes the request, so it is applied once.
    if (! resetPending.exchange (false, std::memory_order_acq_rel))
        return;

    const auto level = resetLevel.load();
    const auto flag = resetFlag.exchange (true);
    // Level 0 is used up without effect.
    if (level <= 0)
        return;

    // Keeps resetProcessingState from calling stateReset; the observers get the single
    // resetRequestApplied below. The earlier value is restored afterwards, so an outer suppression
    // stays in force.
    const auto hooksWereSuppressed = hooksSuppressed.exchange (true);

    dryBuffer.clear();
    clearBypassRamp (parameterUpdateManager.getCurrentSnapshot().bypass.load());

    // Level 1 stops at the dry buffer, the bypass fade and the snapshot queues. Level 2 also
    // clears the load figures but leaves the meters running, and level 3 adds the delay line and
    // the new preparation.
    if (level >= 2)
        resetProcessingState (flag, false);

    // A full reset clears the audio state here; the re-preparation joins and starts threads and
    // may allocate, so it runs on the message thread with processing suspended.
    if (level >= 3 && owner.getSampleRate() > 0.0 && owner.getBlockSize() > 0)
    {
        clearDryDelay();
        clearSettlingUnlessRunning();
        fullResetPending.store (true);
        triggerAsyncUpdate();
    }

    clearSnapshotQueues();

    hooksSuppressed.store (hooksWereSuppressed);
    if (! hooksWereSuppressed && observers.resetRequestApplied)
        observers.resetRequestApplied (flag, level);
}

void AudioPipeline::completeFullReset()
{
    // The request is used up even when the processor has been released meanwhile; the next prepare
    // does that work anyway.
    if (! fullResetPending.exchange (false) || ! prepared.load())
        return;

    const auto sampleRate = owner.getSampleRate();
    const auto samplesPerBlock = owner.getBlockSize();
    if (sampleRate <= 0.0 || samplesPerBlock <= 0)
        return;

    // Processing stays suspended until the buffers and the engine are ready again.
    owner.suspendProcessing (true);
    const auto hooksWereSuppressed = hooksSuppressed.exchange (true);
    // Goes through the owner, not through prepare alone, so the rest of the processor is prepared
    // as well.
    owner.prepareToPlay (sampleRate, samplesPerBlock);
    hooksSuppressed.store (hooksWereSuppressed);
    owner.suspendProcessing (false);
}

void AudioPipeline::resetProcessingState (bool flag, bool releaseMeters)
{
    dryBuffer.clear();
    clearBypassRamp (parameterUpdateManager.getCurrentSnapshot().bypass.load());
    figures.clearLoadFigures();

    // True only from release. A reset request runs at the start of a block and leaves the
    // analyzers and meters going.
    if (releaseMeters)
    {
        if (onMeterViewsReset)
            onMeterViewsReset();
        inputLoudnessAnalyzer.stop();
        outputLoudnessAnalyzer.stop();
        inputMomentaryMeter.release();
        outputMomentaryMeter.release();
    }

    clearSnapshotQueues();

    if (! hooksSuppressed && observers.stateReset)
        observers.stateReset (flag, releaseMeters);
}

void AudioPipeline::clearSnapshotQueues() noexcept
{
    for (auto* queue : snapshotQueues)
        if (queue != nullptr)
            queue->clear();
}

//==============================================================================
void AudioPipeline::requestLimiterSettling()
{
    // Shown at once, although the count starts only with the next part.
    settleReason.store (settlingReasonLimiterTransition);
    settleRequested.store (true);

    if (! hooksSuppressed && observers.settlingRequested)
        observers.settlingRequested();
}

void AudioPipeline::advanceSettling (int numSamples) noexcept
{
    // A request during a running settling sets the phase back to 1, so the full time starts over.
    if (settleRequested.exchange (false))
        settlePhase.store (1);

    if (settlePhase.load() == 1)
    {
        // Stored again, because clearSettlingUnlessRunning may have cleared the reason before the
        // request flag was up.
        settleReason.store (settlingReasonLimiterTransition);
        settleCount = 0;
        // At 48 kHz this is 72000 frames, which parts of 512 frames reach with the 141st. The
        // minimum of 1 covers an owner without a sample rate.
        settleLength = juce::jmax (1, juce::roundToInt (owner.getSampleRate() * settlingSeconds));
        settlePhase.store (2);
    }

    // Phase 0 is idle and 2 is counting. The part that starts the settling counts towards it too.
    if (settlePhase.load() != 0)
    {
        settleCount += juce::jmax (numSamples, 0);
        if (settleCount >= settleLength)
        {
            settleReason.store (0);
            settlePhase.store (0);
        }
    }
}

void AudioPipeline::clearSettlingUnlessRunning() noexcept
{
    // A request not yet taken up counts as running, so a prepare or full reset does not wipe the
    // reason of a settling about to start.
    const auto running = settleRequested.load() || settlePhase.load() != 0;
    if (! (settleReason.load() == settlingReasonLimiterTransition && running))
        settleReason.store (0);
}

juce::String AudioPipeline::getSettlingReasonText (int reason)
{
    // Refuses codes outside the table, so any integer may be passed.
    if (reason <= 0 || reason >= (int) std::size (settlingReasonTexts))
        return {};
    return settlingReasonTexts[reason];
}

juce::String AudioPipeline::getSettlingStatusText() const
{
    // Read once, so the test and the text use the same reason even if the audio thread clears it
    // in between.
    const auto reason = settleReason.load();
    if (reason == 0)
        return {};
    return "WINDOW peak detection forced: " + getSettlingReasonText (reason);
}
