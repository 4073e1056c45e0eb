/*
 * Carries audio from the host's buffer through the processor and back, and keeps the latency,
 * metering, load, reset and settling state that goes with it. processBlock applies a pending
 * reset, takes one parameter snapshot and cuts the block into parts; each part is copied to a work
 * buffer, written to the dry delay line, run through processPipeline and copied back. Other
 * threads talk to the audio thread through atomics and short locks: requests are left as flags
 * that the next block picks up, and work unfit for the audio thread is handed over with
 * triggerAsyncUpdate.
 */
#include "core/NEVOLimiterAudioProcessor.h"

#include "dsp/FiniteSamples.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace
{
// How long a settling transition lasts, counted in processed samples rather than wall time, so it
// stands still while no audio runs.
constexpr double settlingSeconds = 1.5;
constexpr double highLoadPercent = 90.0;
constexpr float silentOutputPeak = 0.0001f;
constexpr float dropoutInputPeakThreshold = 0.01f;

// The work buffers hold at least a typical host block, so a host that announces tiny blocks and
// sends larger ones is not processed a few frames at a time, and at most this many frames, so an
// offline render with huge blocks does not size them to the whole block.
constexpr int minimumWorkBlockFrames = 512;
constexpr int maximumWorkBlockFrames = 8192;

// Indexed by the reason code held in settleReason, so the order of the entries must follow the
// codes; getSettlingReasonText checks the range before it reads here.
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
    // Nothing is copied: writes through the view land in the original buffer, which must outlive
    // the view and keep its storage.
    return { buffer.getArrayOfWritePointers(), numChannels, start, numSamples };
}

void copyChannels (juce::AudioBuffer<float>& destination, int destinationStart, const juce::AudioBuffer<float>& source,
                   int sourceStart, int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
        destination.copyFrom (channel, destinationStart, source, channel, sourceStart, numSamples);
}

// A NaN in b is passed over and a is returned; a NaN in a is kept.
float larger (float a, float b) noexcept { return b > a ? b : a; }

/** Silences the buffer's samples that are not finite: none reaches the dry path, the meters or the
    rings. True when one of them was infinite. */
bool silenceNonFinite (juce::AudioBuffer<float>& buffer) noexcept
{
    bool infinite = false;
    // The call stands before the ||. The other way round, the first infinite sample found would
    // stop the later channels from being silenced.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        infinite = silenceNonFiniteSamples (buffer.getWritePointer (channel), buffer.getNumSamples()) || infinite;
    return infinite;
}

/** Writes count values into a circular line of the given length from position at. */
void copyAcrossTheEnd (const float* from, float* line, int at, int length, int count) noexcept
{
    // With length 1000, at 990 and count 64, ten values go to the end of the line and 54 to its
    // start. count must not exceed length, or the second copy would run past the line.
    const auto first = juce::jmin (count, length - at);
    std::copy (from, from + first, line + at);
    std::copy (from + first, from + count, line);
}

/** Reads count values from a circular line of the given length from position at. */
void copyAcrossTheEnd (const float* line, int at, int length, float* to, int count) noexcept
{
    // The mirror of the writing overload, split at the same place; at must lie inside the line and
    // count must not exceed length.
    const auto first = juce::jmin (count, length - at);
    std::copy (line + at, line + at + first, to);
    std::copy (line, line + (count - first), to + first);
}

double elapsedMs (juce::int64 startTicks) noexcept
{
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks) * 1000.0;
}
} // namespace

//==============================================================================
void NEVOLimiterAudioProcessor::sizeProcessingBuffers (int samplesPerBlock)
{
    preparedBlockSamples = juce::jmax (1, samplesPerBlock);
    // 64 announced samples give 512 frames, 1024 give 1024 and 65536 give 8192; a block longer
    // than the result is processed in parts.
    workBlockCapacity = juce::jlimit (minimumWorkBlockFrames, maximumWorkBlockFrames, preparedBlockSamples);

    const auto channels = juce::jmax (1, getTotalNumInputChannels(), getTotalNumOutputChannels());
    for (auto* buffer : { &workBuffer, &inputCopy, &dryBuffer })
    {
        // Storage is replaced only when the shape changes, so preparing again with the same
        // settings keeps it. The clear below runs in both cases, so no old audio is left over.
        if (buffer->getNumChannels() != channels || buffer->getNumSamples() != workBlockCapacity)
            buffer->setSize (channels, workBlockCapacity);
        buffer->clear();
    }
}

// Handles one host block: the parameters, the health timing and the peaks are taken once for the
// whole block, while the audio itself goes through processPart in pieces that fit the work
// buffers.
void NEVOLimiterAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // While a prepare runs the buffers are being replaced: silence rather than the input.
    if (preparing.load())
    {
        buffer.clear();
        return;
    }
    // The part loop steps by workBlockCapacity, so a capacity of 0 would never advance. The input
    // passes through untouched.
    if (workBlockCapacity < 1)
        return;

    // Has to come before the snapshot is pushed: applying a reset empties the snapshot queues and
    // would throw this block's entry away.
    applyPendingResetRequest();
    // Infinite samples are gone after this call, so the result is kept and handed to analyseBlock,
    // which could no longer find them itself.
    const auto infiniteInput = silenceNonFinite (buffer);

    // One snapshot serves every part, so a parameter changed from another thread cannot take
    // effect in the middle of the block.
    ParameterSnapshot snapshot;
    copyParameterSnapshot (snapshot);
    const auto measure = snapshot.nav4_button.load (std::memory_order_relaxed);
    const auto numSamples = buffer.getNumSamples();
    const auto sampleRate = getSampleRate();
    // endBlock divides by a duration made from these two values, so an empty block or an unknown
    // rate is not timed.
    const auto timed = measure && numSamples > 0 && sampleRate > 0.0;

    if (timed)
        processingHealth.beginBlock();

    // Measured now because processPart writes its result over the input in the same buffer.
    const auto inputPeak = numSamples > 0 ? buffer.getMagnitude (0, numSamples) : 0.0f;

    for (auto* queue : snapshotQueues)
        if (queue != nullptr)
            queue->push (snapshot);

    // With a capacity of 8192, a block of 20000 frames runs as 8192, 8192 and 3616.
    for (int start = 0; start < numSamples; start += workBlockCapacity)
        processPart (buffer, start, juce::jmin (workBlockCapacity, numSamples - start), midi, snapshot);

    if (timed)
    {
        // Runs before endBlock, so the time of the analysis is part of the measured block time.
        // recordLoad, by contrast, times each part's pipeline alone.
        processingHealth.analyseBlock (buffer, infiniteInput);
        processingHealth.endBlock (numSamples, sampleRate);
    }

    // Counted before watchSilence runs, so the block index stored with a dropout includes the
    // silent block itself.
    blocksProcessed.fetch_add (1);
    lastCallbackMs.store ((juce::int64) juce::Time::getMillisecondCounter());

    const auto outputPeak = numSamples > 0 ? buffer.getMagnitude (0, numSamples) : 0.0f;
    lastOutputPeak.store (outputPeak);
    lastInputPeak.store (inputPeak);
    watchSilence (inputPeak, outputPeak);
}

// Processes one part in the work buffer and settles which signal leaves it: the pipeline's result,
// the delayed dry signal while bypassed, or a ramp between the two after bypass ends. numSamples
// must not exceed workBlockCapacity.
void NEVOLimiterAudioProcessor::processPart (juce::AudioBuffer<float>& buffer, int start, int numSamples,
                                             juce::MidiBuffer& midi, const ParameterSnapshot& snapshot)
{
    const auto bypass = snapshot.bypass.load (std::memory_order_relaxed);
    const auto numChannels = juce::jmin (buffer.getNumChannels(), workBuffer.getNumChannels());

    auto work = viewOf (workBuffer, numChannels, 0, numSamples);
    copyChannels (work, 0, buffer, start, numChannels, numSamples);
    // Must see the part before the pipeline changes it in place; it fills delayedDry, which both
    // the ramp and the bypass output below draw on.
    writeDryDelay (work);

    // bypassState still holds the previous part's setting, so the ramp starts once, on the first
    // part after bypass is switched off. Switching bypass on cancels a ramp that is still running.
    if (bypass)
        bypassRamp.stop();
    else if (bypassState)
        bypassRamp.start (getSampleRate());

    const auto rampRuns = bypassRamp.isRunning();
    // Taken before processPipeline because, without a valid delayed signal, fillRampDry falls back
    // to the contents of work, which are still dry here.
    if (rampRuns)
        fillRampDry (work);

    processPipeline (work, midi, snapshot);

    // The pipeline has run even in bypass, which keeps meters, rings and settling going; its
    // output is then replaced by dry audio delayed by the reported latency. Without a valid
    // delayed signal the undelayed work buffer stays.
    if (bypass && delayedDryValid)
        copyChannels (work, 0, delayedDry, 0, juce::jmin (numChannels, delayedDry.getNumChannels()), numSamples);

    if (rampRuns)
    {
        auto dry = viewOf (dryBuffer, numChannels, 0, numSamples);
        bypassRamp.apply (work, dry);
    }

    copyChannels (buffer, start, work, 0, numChannels, numSamples);
    // Updated last, since the ramp decision above compares the new setting with this one.
    bypassState = bypass;
}

// Runs the chain for one part in place: settling, clearing of unused outputs, input metering, the
// crossfeed processor, then latency, rings and loudness readings. The order matters because
// metering needs both the signal before the processor and the one after it.
void NEVOLimiterAudioProcessor::processPipeline (juce::AudioBuffer<float>& work, juce::MidiBuffer&,
                                                 const ParameterSnapshot& snapshot)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto numSamples = work.getNumSamples();
    advanceSettling (numSamples);

    // With one input and two outputs, channel 1 is cleared here, so whatever the host left in that
    // channel is not processed or metered as input.
    for (auto channel = getTotalNumInputChannels();
         channel < juce::jmin (getTotalNumOutputChannels(), work.getNumChannels()); ++channel)
        work.clear (channel, 0, numSamples);

    const auto loudnessOn = snapshot.loudnessMeterEnabled.load (std::memory_order_relaxed);
    const auto momentaryOn = snapshot.inputLevelingEnabled.load (std::memory_order_relaxed);
    const auto measure = snapshot.nav4_button.load (std::memory_order_relaxed);
    const auto startTicks = juce::Time::getHighResolutionTicks();

    // The crossfeed processor overwrites work, while the rings need the input and the output of
    // the same frames side by side.
    auto input = viewOf (inputCopy, work.getNumChannels(), 0, numSamples);
    copyChannels (input, 0, work, 0, work.getNumChannels(), numSamples);

    if (input.getNumChannels() > 0)
    {
        const auto* left = input.getReadPointer (0);
        // A single channel is passed as both left and right.
        const auto* right = input.getReadPointer (juce::jmin (1, input.getNumChannels() - 1));
        // The full loudness analysis takes precedence over the momentary meter, and
        // updateLoudnessReadings makes the same choice for the output; the two must stay in step.
        if (loudnessOn)
            inputLoudnessAnalyzer.pushSamples (left, right, numSamples);
        else if (momentaryOn)
            inputMomentaryMeter.process (left, right, numSamples);
    }

    if (crossfeedProcessor != nullptr && work.getNumChannels() > 0 &&
        ! snapshot.bypass.load (std::memory_order_relaxed))
        crossfeedProcessor->process (work);

    // Asked after the processor has run, so a latency that changed during this part is noticed at
    // once.
    checkLatency();

    if (getTotalNumInputChannels() > 0 && work.getNumChannels() > 0)
        pushFramesToRings (input, work);

    updateLoudnessReadings (work, loudnessOn, momentaryOn);

    if (measure)
        recordLoad (startTicks, numSamples);
}

//==============================================================================
void NEVOLimiterAudioProcessor::checkLatency() noexcept
{
    // Publishes the current latency and asks for a host update when it differs from the reported
    // one. Without a crossfeed processor the latency is 0.
    const auto latency = crossfeedProcessor != nullptr ? crossfeedProcessor->getLatencySamples() : 0;
    crossfeedLatency.store (latency);
    totalLatency.store (latency);
    pendingLatency.store (latency);

    // The exchange runs only when the latencies differ, and it lets through just the first block
    // that notices; later blocks do not trigger again until updateHostLatency has cleared the
    // flag.
    if (latency != reportedLatency.load() && ! latencyUpdatePending.exchange (true))
        triggerAsyncUpdate();
}

// The second half of checkLatency: tells the host about a changed latency. It acts on the message
// thread alone, and not before a sample rate has been prepared.
void NEVOLimiterAudioProcessor::updateHostLatency()
{
    // Cleared before the latency is read, so a change that arrives during this method can trigger
    // another update instead of being lost.
    latencyUpdatePending.store (false);
    if (! juce::MessageManager::existsAndIsCurrentThread() || preparedSampleRate.load() <= 0.0)
        return;

    // Asked now rather than taken from the last block, so a change made while no audio runs still
    // reaches the host.
    if (crossfeedProcessor != nullptr)
        totalLatency.store (crossfeedProcessor->getLatencySamples());

    const auto latency = totalLatency.load();
    if (latency >= 0 && latency != reportedLatency.load())
    {
        pendingLatency.store (latency);
        // Stored before the host is told, so blocks running meanwhile already find the values
        // equal and ask for no further update. writeDryDelay takes its delay from here too.
        reportedLatency.store (latency);
        setLatencySamples (latency);
    }
}

//==============================================================================
void NEVOLimiterAudioProcessor::pushFramesToRings (const juce::AudioBuffer<float>& input,
                                                   const juce::AudioBuffer<float>& output) noexcept
{
    const auto numSamples = output.getNumSamples();
    const auto stereo = getTotalNumInputChannels() >= 2 && input.getNumChannels() >= 2;
    // With mono input the right pointers refer to channel 0, so every frame carries the same value
    // on both sides.
    const auto rightChannel = stereo ? 1 : 0;
    const auto* inL = input.getReadPointer (0);
    const auto* inR = input.getReadPointer (rightChannel);
    const auto* outL = output.getReadPointer (0);
    const auto* outR = output.getReadPointer (rightChannel);
    auto* engine = crossfeedProcessor.get();
    auto* hub =
        (visualizationEngine != nullptr && visualizationEngine->isEnabled()) ? visualizationEngine.get() : nullptr;
    // Returns the count before this part, which is the index of its first frame. It advances even
    // when no ring is read, so waveform indices keep following the audio through times without a
    // reader.
    const auto firstIndex = sampleCounter.fetch_add (numSamples);

    // Only the rings someone reads are written.
    const auto meters = meteringRing.readersWant (numSamples);
    const auto waveform = waveformRing.readersWant (numSamples);

    // In stretches, so the gains are read once per frame and each ring moves its index once.
    constexpr int stretch = 256;
    // Fixed arrays on the stack, so nothing is allocated here. A part of 600 frames is handled as
    // 256, 256 and 88.
    float gainsLeft[stretch], gainsRight[stretch];
    for (int start = 0; (meters || waveform) && start < numSamples; start += stretch)
    {
        const auto count = juce::jmin (stretch, numSamples - start);
        for (int j = 0; j < count; ++j)
        {
            // Gain 1 stands for unchanged audio when there is no engine; with mono input the right
            // side repeats the left gain.
            gainsLeft[j] = engine != nullptr ? engine->getGainTraceSample (0, start + j) : 1.0f;
            gainsRight[j] = (engine != nullptr && stereo) ? engine->getGainTraceSample (1, start + j) : gainsLeft[j];
        }

        if (meters)
            meteringRing.pushEach (count,
                                   [&] (int j)
                                   {
                                       const auto i = start + j;
                                       return MeteringFrame { inL[i],  inR[i],       outL[i],
                                                              outR[i], gainsLeft[j], gainsRight[j] };
                                   });
        if (waveform)
            waveformRing.pushEach (count,
                                   [&] (int j)
                                   {
                                       const auto i = start + j;
                                       return WaveformFrame { inL[i],       inR[i],        outL[i],       outR[i],
                                                              gainsLeft[j], gainsRight[j], firstIndex + i };
                                   });
    }

    if (hub != nullptr)
        hub->pushPolarSamples (inL, inR, numSamples);

    const auto outputFrame = [outL, outR] (int i) { return StereoSample { outL[i], outR[i] }; };
    // These four rings take the same output frames, but each decides by its own readers whether it
    // is written.
    for (auto* ring : { &vectorscopeRing, &spectrumRing, &polarSampleRing, &polarLevelRing })
        if (ring->readersWant (numSamples))
            ring->pushEach (numSamples, outputFrame);

    // Comes after all the pushes, so the woken workers find this part's frames already in the
    // rings.
    if (visualizationEngine != nullptr)
        visualizationEngine->wakeWorkersWithWork();
}

void NEVOLimiterAudioProcessor::updateLoudnessReadings (const juce::AudioBuffer<float>& output, bool loudnessOn,
                                                        bool momentaryOn) noexcept
{
    // Has to precede the stores below; applied after them, the reset would wipe the values just
    // measured.
    loudnessReadings.applyPendingReset();

    if (loudnessOn)
    {
        if (output.getNumChannels() > 0)
            outputLoudnessAnalyzer.pushSamples (output.getReadPointer (0),
                                                output.getReadPointer (juce::jmin (1, output.getNumChannels() - 1)),
                                                output.getNumSamples());

        const auto figures = [] (const LoudnessAnalyzer& analyzer)
        {
            // Each loudness figure is published twice; the larger of the pair is shown.
            const auto pair = [&analyzer] (LoudnessAnalyzer::Result first) {
                // Relies on the enum listing the two results of a pair next to each other. The
                // true peaks below are passed on separately instead of being merged.
                return larger (analyzer.getResult (first), analyzer.getResult ((LoudnessAnalyzer::Result) (first + 1)));
            };

            return std::array<float, 6> { pair (LoudnessAnalyzer::momentaryFirst),
                                          pair (LoudnessAnalyzer::shortTermFirst),
                                          pair (LoudnessAnalyzer::integratedFirst),
                                          pair (LoudnessAnalyzer::rangeFirst),
                                          analyzer.getResult (LoudnessAnalyzer::truePeakFirst),
                                          analyzer.getResult (LoudnessAnalyzer::truePeakSecond) };
        };

        const auto in = figures (inputLoudnessAnalyzer);
        const auto out = figures (outputLoudnessAnalyzer);
        // Input figures fill places 0 to 5 and output figures 6 to 11. The momentary branch writes
        // 0 and 6 directly, so a change of order has to be made in both.
        loudnessReadings.store (
            { in[0], in[1], in[2], in[3], in[4], in[5], out[0], out[1], out[2], out[3], out[4], out[5] });
    }
    else if (momentaryOn)
    {
        // Without output channels the meter's last value is repeated, so the reading holds rather
        // than drops.
        const auto outputMomentary =
            output.getNumChannels() > 0
                ? outputMomentaryMeter.process (output.getReadPointer (0),
                                                output.getReadPointer (juce::jmin (1, output.getNumChannels() - 1)),
                                                output.getNumSamples())
                : outputMomentaryMeter.getLastValue();

        // Starts from the initial values, so figures the momentary meters do not measure show no
        // leftovers of an earlier full analysis. With both meters off nothing is stored and the
        // last readings stay.
        auto values = LoudnessMeterReadings::initialValues;
        values[0] = inputMomentaryMeter.getLastValue();
        values[6] = outputMomentary;
        loudnessReadings.store (values);
    }
}

//==============================================================================
void NEVOLimiterAudioProcessor::recordLoad (juce::int64 startTicks, int numSamples) noexcept
{
    // Sets the time since startTicks against the part's duration: 480 samples at 48 kHz last 10
    // ms, so 1.5 ms of work is a load of 15 percent. Called once per part, so a long host block
    // can add several history entries.
    const auto sampleRate = getSampleRate();
    if (numSamples <= 0 || sampleRate <= 0.0)
        return;

    const auto pipelineMs = elapsedMs (startTicks);
    const auto blockMs = (double) numSamples / sampleRate * 1000.0;
    const auto load = pipelineMs / blockMs * 100.0;

    lastLoadPercent.store (load);
    lastPipelineMs.store (pipelineMs);
    if (load > peakLoadPercent.load())
        peakLoadPercent.store (load);
    currentLoadPercent.store (load);
    highLoad.store (load >= highLoadPercent);

    // The optimisation panel holds the lock only briefly; rather than wait, this block's entry is skipped.
    const std::unique_lock lock (loadHistoryLock, std::try_to_lock);
    if (! lock.owns_lock())
        return;

    // A clear that found the lock busy is made up for here, before the new entry, so that entry is
    // the first in the emptied history.
    if (loadHistoryClearPending.exchange (false))
    {
        loadHistory.fill (0.0);
        loadHistoryIndex.store (0);
    }

    const auto index = loadHistoryIndex.load();
    loadHistory[(size_t) index] = load;
    averageLoadPercent.store (std::accumulate (loadHistory.begin(), loadHistory.end(), 0.0) / (double) loadHistorySize);
    // Wraps from 99 to 0, so once the history is full each new entry replaces the oldest.
    loadHistoryIndex.store ((index + 1) % loadHistorySize);
}

void NEVOLimiterAudioProcessor::clearLoadFigures() noexcept
{
    for (auto* figure :
         { &lastLoadPercent, &averageLoadPercent, &peakLoadPercent, &currentLoadPercent, &lastPipelineMs })
        figure->store (0.0);
    highLoad.store (false);

    // May run on the audio thread, which never waits: a busy lock leaves the clearing to the next measured block.
    const std::unique_lock lock (loadHistoryLock, std::try_to_lock);
    if (! lock.owns_lock())
    {
        loadHistoryClearPending.store (true);
        return;
    }

    loadHistory.fill (0.0);
    loadHistoryIndex.store (0);
}

// Waits for the history lock, unlike clearLoadFigures, so it is not for the audio thread. While it
// holds the lock, recordLoad skips its history entry instead of waiting.
void NEVOLimiterAudioProcessor::resetLoadStatistics()
{
    for (auto* figure :
         { &lastLoadPercent, &averageLoadPercent, &peakLoadPercent, &currentLoadPercent, &lastPipelineMs })
        figure->store (0.0);
    highLoad.store (false);

    const std::lock_guard lock (loadHistoryLock);
    loadHistory.fill (0.0);
    loadHistoryIndex.store (0);
}

// consecutiveSilentBlocks is left alone: a silence that is still going on has a count above 0 and
// therefore cannot latch as a new dropout. The next one needs sound first.
void NEVOLimiterAudioProcessor::resetGlitchRecord() noexcept
{
    dropoutLatched.store (false);
    dropoutInputPeak.store (0.0f);
    dropoutOutputPeak.store (0.0f);
    dropoutBlockIndex.store (0);
    totalSilentBlocks.store (0);
}

// The history is copied under the lock, so the caller gets an array that no block is halfway
// through changing.
std::array<double, NEVOLimiterAudioProcessor::loadHistorySize> NEVOLimiterAudioProcessor::getLoadHistory() const
{
    const std::lock_guard lock (loadHistoryLock);
    return loadHistory;
}

// Counts silent output blocks and latches the first case where sound at the input meets silence at
// the output. For example, input peak 0.2 with output peak 0 latches if the block before was not
// silent.
void NEVOLimiterAudioProcessor::watchSilence (float inputPeak, float outputPeak) noexcept
{
    if (! (outputPeak < silentOutputPeak))
    {
        consecutiveSilentBlocks.store (0);
        return;
    }

    const auto previous = consecutiveSilentBlocks.fetch_add (1);
    totalSilentBlocks.fetch_add (1);
    // Only the first block of a silent run can latch; input that grows loud later in the same run
    // does not. An existing record is kept until resetGlitchRecord.
    if (previous == 0 && inputPeak > dropoutInputPeakThreshold && ! dropoutLatched.load())
    {
        dropoutLatched.store (true);
        dropoutInputPeak.store (inputPeak);
        dropoutOutputPeak.store (outputPeak);
        dropoutBlockIndex.store (blocksProcessed.load());
    }
}

//==============================================================================
void NEVOLimiterAudioProcessor::writeDryDelay (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto length = dryDelayLength;
    const auto numSamples = buffer.getNumSamples();
    // Withdrawn before the checks, so after an early return the callers do not output the previous
    // part's delayed audio.
    delayedDryValid = false;
    if (length < 1 || dryDelayLine.getNumSamples() < length || numSamples == 0 ||
        delayedDry.getNumSamples() < numSamples)
        return;

    // Capped at length - 1: a delay equal to the length would make the read position fall on the
    // write position and return the sample just written.
    const auto delay = juce::jlimit (0, length - 1, reportedLatency.load());
    const auto channels = juce::jmin (dryDelayLine.getNumChannels(), buffer.getNumChannels());

    // When no write of the block reaches a position it reads before, the block is written, then read, in copies.
    const auto inCopies = numSamples + delay <= length;

    for (int channel = 0; channel < channels; ++channel)
    {
        const auto* in = buffer.getReadPointer (channel);
        auto* line = dryDelayLine.getWritePointer (channel);
        auto* out = delayedDry.getWritePointer (channel);
        auto write = dryDelayWritePos;
        // Wraps a negative start: write 10, delay 64 and length 1000 give 946.
        auto read = write - delay < 0 ? write - delay + length : write - delay;

        if (inCopies)
        {
            copyAcrossTheEnd (in, line, write, length, numSamples);
            copyAcrossTheEnd (line, read, length, out, numSamples);
            continue;
        }

        for (int j = 0; j < numSamples; ++j)
        {
            // Written before it is read, so a delay of 0 returns the current sample.
            line[write] = in[j];
            out[j] = line[read];
            if (++write == length)
                write = 0;
            if (++read == length)
                read = 0;
        }
    }

    // Channels the line does not supply are silenced, so no older audio is left in them for the
    // callers to copy.
    for (int channel = channels; channel < delayedDry.getNumChannels(); ++channel)
        delayedDry.clear (channel, 0, numSamples);

    // Moved once, after the loop, because every channel starts from the same position.
    dryDelayWritePos = (dryDelayWritePos + numSamples) % length;
    delayedDryValid = true;
}

void NEVOLimiterAudioProcessor::clearDryDelay() noexcept
{
    dryDelayLine.clear();
    delayedDry.clear();
    dryDelayWritePos = 0;
    delayedDryValid = false;
}

//==============================================================================
void NEVOLimiterAudioProcessor::clearBypassRamp (bool bypass) noexcept
{
    // Sets the remembered bypass setting without a ramp, so the next part does not take a reset
    // for a change of bypass.
    bypassState = bypass;
    bypassRamp.stop();
}

void NEVOLimiterAudioProcessor::fillRampDry (const juce::AudioBuffer<float>& work) noexcept
{
    const auto numSamples = work.getNumSamples();
    for (int channel = 0; channel < work.getNumChannels(); ++channel)
    {
        // Channels beyond those of delayedDry repeat its last one. Without a valid delayed signal
        // the part's own undelayed input is used.
        if (delayedDryValid && delayedDry.getNumChannels() > 0)
            dryBuffer.copyFrom (channel, 0, delayedDry, juce::jmin (channel, delayedDry.getNumChannels() - 1), 0,
                                numSamples);
        else
            dryBuffer.copyFrom (channel, 0, work, channel, 0, numSamples);
    }
}

//==============================================================================
void NEVOLimiterAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Passes the input on, delayed by the reported latency, without running the pipeline. The dry
    // delay line is written all the while, so its contents stay current for when processBlock
    // takes over again.
    if (preparing.load())
    {
        buffer.clear();
        return;
    }

    const auto numSamples = buffer.getNumSamples();
    const auto inputChannels = getMainBusNumInputChannels();
    // Output channels without a matching main input hold no input audio, so they are silenced
    // instead of passed on.
    for (auto channel = inputChannels; channel < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
         ++channel)
        buffer.clear (channel, 0, numSamples);

    if (dryDelayLength <= 0 || workBlockCapacity < 1)
        return;

    silenceNonFinite (buffer);
    const auto channels = juce::jmin (buffer.getNumChannels(), delayedDry.getNumChannels(), inputChannels);
    for (int start = 0; start < numSamples; start += workBlockCapacity)
    {
        const auto part = juce::jmin (workBlockCapacity, numSamples - start);
        // The input is stored in the line and the delayed signal in delayedDry before the buffer
        // is overwritten, so working in place loses nothing. A part that cannot be delayed stays
        // as it came in.
        writeDryDelay (
            viewOf (buffer, juce::jmin (buffer.getNumChannels(), dryDelayLine.getNumChannels()), start, part));
        if (delayedDryValid)
            copyChannels (buffer, start, delayedDry, 0, channels, part);
    }
}

//==============================================================================
void NEVOLimiterAudioProcessor::requestReset (int level, bool flag) noexcept
{
    // Leaves a reset for the next block to carry out. Level and flag are stored before the release
    // on resetPending, so the block that sees the request also sees them. One request is held at a
    // time: a later one replaces it.
    resetLevel.store (juce::jlimit (0, 3, level));
    resetFlag.store (flag);
    resetPending.store (true, std::memory_order_release);
}

// Carries out the waiting request on the thread that runs processBlock. Level 1 clears the ramp
// and the snapshot queues, level 2 also the processing state, and level 3 adds the dry delay and a
// full re-preparation later.
void NEVOLimiterAudioProcessor::applyPendingResetRequest()
{
    if (! resetPending.exchange (false, std::memory_order_acq_rel))
        return;

    const auto level = resetLevel.load();
    // Puts the flag back to true, its resting value, while taking the requested one.
    const auto flag = resetFlag.exchange (true);
    if (level <= 0)
        return;

    // Keeps resetProcessingState from calling its own observer in the middle of this reset. The
    // former value is restored at the end and decides whether resetRequestApplied is called.
    const auto hooksWereSuppressed = hooksSuppressed.exchange (true);

    dryBuffer.clear();
    clearBypassRamp (parameterUpdateManager.getCurrentSnapshot().bypass.load());

    if (level >= 2)
        resetProcessingState (flag, false);

    // A full reset clears the audio state here; the re-preparation joins and starts threads and
    // may allocate, so it runs on the message thread with processing suspended.
    if (level >= 3 && getSampleRate() > 0.0 && getBlockSize() > 0)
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

// Finishes a level 3 reset by preparing again with the current rate and block size. The request is
// consumed even if the processor is not prepared or has no valid settings, in which case nothing
// else happens.
void NEVOLimiterAudioProcessor::completeFullReset()
{
    if (! fullResetPending.exchange (false) || ! prepared.load())
        return;

    const auto sampleRate = getSampleRate();
    const auto samplesPerBlock = getBlockSize();
    if (sampleRate <= 0.0 || samplesPerBlock <= 0)
        return;

    // Holds off the audio callback while prepareToPlay replaces the buffers and threads it works
    // with.
    suspendProcessing (true);
    const auto hooksWereSuppressed = hooksSuppressed.exchange (true);
    prepareToPlay (sampleRate, samplesPerBlock);
    hooksSuppressed.store (hooksWereSuppressed);
    suspendProcessing (false);
}

void NEVOLimiterAudioProcessor::resetProcessingState (bool flag, bool releaseMeters)
{
    dryBuffer.clear();
    // Takes the bypass setting from the current parameters, not from the last part, so the reset
    // itself cannot start a ramp.
    clearBypassRamp (parameterUpdateManager.getCurrentSnapshot().bypass.load());
    clearLoadFigures();

    // Stopping the analyzers and releasing the meters is left to callers that ask for it; the
    // reset from applyPendingResetRequest passes false and keeps them running.
    if (releaseMeters)
    {
        resetUIMeteringState();
        inputLoudnessAnalyzer.stop();
        outputLoudnessAnalyzer.stop();
        inputMomentaryMeter.release();
        outputMomentaryMeter.release();
    }

    clearSnapshotQueues();

    if (! hooksSuppressed && observers.stateReset)
        observers.stateReset (flag, releaseMeters);
}

void NEVOLimiterAudioProcessor::clearSnapshotQueues() noexcept
{
    for (auto* queue : snapshotQueues)
        if (queue != nullptr)
            queue->clear();
}

//==============================================================================
void NEVOLimiterAudioProcessor::requestLimiterSettling()
{
    // The reason is stored before the request, so the status text can already name it before the
    // next block picks the request up.
    settleReason.store (settlingReasonLimiterTransition);
    settleRequested.store (true);

    if (! hooksSuppressed && observers.settlingRequested)
        observers.settlingRequested();
}

// Steps the transition along by one part. Phase 0 is idle, 1 is requested and 2 is counting; a new
// request during phase 2 goes back to 1 and starts the count again.
void NEVOLimiterAudioProcessor::advanceSettling (int numSamples) noexcept
{
    if (settleRequested.exchange (false))
        settlePhase.store (1);

    if (settlePhase.load() == 1)
    {
        settleReason.store (settlingReasonLimiterTransition);
        settleCount = 0;
        // At 48 kHz this is 72000 samples. The part that starts the transition counts too, so with
        // 480 frames per part it ends in the 150th. The lower bound of 1 covers a rate of 0.
        settleLength = juce::jmax (1, juce::roundToInt (getSampleRate() * settlingSeconds));
        settlePhase.store (2);
    }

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

void NEVOLimiterAudioProcessor::clearSettlingUnlessRunning() noexcept
{
    // A request that no block has picked up yet counts as running, so its reason is not wiped
    // before the transition begins.
    const auto running = settleRequested.load() || settlePhase.load() != 0;
    if (! (settleReason.load() == settlingReasonLimiterTransition && running))
        settleReason.store (0);
}

juce::String NEVOLimiterAudioProcessor::getSettlingReasonText (int reason)
{
    // Codes outside the table give an empty text instead of a read past its end.
    if (reason <= 0 || reason >= (int) std::size (settlingReasonTexts))
        return {};
    return settlingReasonTexts[reason];
}

juce::String NEVOLimiterAudioProcessor::getSettlingStatusText() const
{
    // Read once, so a reason that the audio thread clears in the meantime cannot change between
    // the check and the text.
    const auto reason = settleReason.load();
    if (reason == 0)
        return {};
    return "WINDOW peak detection forced: " + getSettlingReasonText (reason);
}

//==============================================================================
void NEVOLimiterAudioProcessor::setStatusMessage (const juce::String& text)
{
    // Lives outside the lock's scope: the old text is moved into it and released after unlocking,
    // which keeps freeing memory out of the spin lock.
    juce::String previous;
    {
        const juce::SpinLock::ScopedLockType lock (statusMessageLock);
        // An unchanged text returns here, so no change message is sent for it.
        if (statusMessage == text)
            return;
        previous = std::exchange (statusMessage, text);
    }
    statusBroadcaster.sendChangeMessage();
}

juce::String NEVOLimiterAudioProcessor::getStatusMessage() const
{
    // The returned copy is made while the lock is held, so setStatusMessage cannot swap the text
    // halfway through.
    const juce::SpinLock::ScopedLockType lock (statusMessageLock);
    return statusMessage;
}
