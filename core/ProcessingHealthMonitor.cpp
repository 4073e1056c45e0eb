/*
 * Times audio blocks against their real duration and watches their samples for sudden silence and
 * clipping. A block passes through beginBlock, analyseBlock and endBlock in that order; the start
 * ticks and the last RMS are carried between calls on the audio thread, so relaxed ordering is
 * enough for them. analyseBlock combines the flags into hasProblem, so an overload that endBlock
 * finds afterwards joins it with the next analysed block.
 */
#include "core/ProcessingHealthMonitor.h"

namespace
{
double elapsedMsSince (juce::int64 startTicks) noexcept
{
    const auto ticks = juce::Time::getHighResolutionTicks() - startTicks;
    return juce::Time::highResolutionTicksToSeconds (ticks) * 1000.0;
}
} // namespace

void ProcessingHealthMonitor::beginBlock() noexcept
{
    blockStartTicks.store (juce::Time::getHighResolutionTicks(), std::memory_order_relaxed);
}

void ProcessingHealthMonitor::analyseBlock (const juce::AudioBuffer<float>& buffer, bool clippedInput) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    double sumOfSquares = 0.0;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < numSamples; ++i)
            sumOfSquares += (double) samples[i] * (double) samples[i];
    }

    // Non-finite samples give a NaN RMS, which raises nothing; a later finite RMS arms the watch again.
    const auto rms = std::sqrt (sumOfSquares / (double) numSamples);
    // Compares neighbouring blocks: RMS 0.01 then 0.00005 counts, but 0.01, 0.0005, 0.00005 does
    // not, since the last step starts below 0.001.
    if (lastRms.load (std::memory_order_relaxed) > silenceFromRms && rms < silenceBelowRms)
    {
        silenceDetected.store (true);
        silenceCount.fetch_add (1);
    }
    lastRms.store (rms, std::memory_order_relaxed);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        if (clippedInput || std::any_of (samples, samples + numSamples, [] (float s) { return std::abs (s) > 1.0f; }))
        {
            clipDetected.store (true);
            clipCount.fetch_add (1);
            // One clipped channel is enough; going on could count the same block again.
            break;
        }
    }

    hasProblem.store (silenceDetected.load() || clipDetected.load() || overloadDetected.load());
}

void ProcessingHealthMonitor::endBlock (int numSamples, double sampleRate) noexcept
{
    const auto ms = elapsedMsSince (blockStartTicks.load (std::memory_order_relaxed));
    const auto weight = smoothing.load (std::memory_order_relaxed);

    lastBlockMs.store (ms, std::memory_order_relaxed);
    // With the default weight of 0.1, an average of 1 ms and a block of 2 ms give 0.9 + 0.2 = 1.1
    // ms.
    averageBlockMs.store ((1.0 - weight) * averageBlockMs.load (std::memory_order_relaxed) + weight * ms,
                          std::memory_order_relaxed);
    if (ms > peakBlockMs.load (std::memory_order_relaxed))
        peakBlockMs.store (ms, std::memory_order_relaxed);

    const auto blockDurationMs = (double) numSamples * 1000.0 / sampleRate;
    loadPercent.store (ms / blockDurationMs * 100.0, std::memory_order_relaxed);
    // 480 samples at 48 kHz last 10 ms, so an overload starts at 9.8 ms.
    if (ms >= blockDurationMs * overloadShare)
    {
        overloadDetected.store (true);
        overloadCount.fetch_add (1);
    }
}

void ProcessingHealthMonitor::reset() noexcept
{
    lastBlockMs.store (0.0);
    averageBlockMs.store (0.0);
    peakBlockMs.store (0.0);
    loadPercent.store (0.0);
    hasProblem.store (false);
    silenceDetected.store (false);
    clipDetected.store (false);
    overloadDetected.store (false);
    silenceCount.store (0);
    clipCount.store (0);
    overloadCount.store (0);
    // Not above silenceFromRms, so a silent first block after the reset raises nothing.
    lastRms.store (0.001);
}
