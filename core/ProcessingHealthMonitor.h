#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/**
    Health and load figures of the block processing. The audio thread calls beginBlock, analyseBlock
    and endBlock while load measurement is on; the optimisation panel reads the figures and may
    call reset from the message thread. Every figure is an atomic, so readers never race the audio
    thread; the flags and counters latch until reset.
*/
struct ProcessingHealthMonitor
{
    std::atomic<bool> hasProblem { false };
    std::atomic<bool> silenceDetected { false };
    std::atomic<bool> clipDetected { false };
    std::atomic<bool> overloadDetected { false };
    std::atomic<double> lastBlockMs { 0.0 };
    std::atomic<double> averageBlockMs { 0.0 };
    std::atomic<double> peakBlockMs { 0.0 };
    std::atomic<double> loadPercent { 0.0 };
    std::atomic<juce::int64> blockStartTicks { 0 };
    std::atomic<int> silenceCount { 0 };
    std::atomic<int> clipCount { 0 };
    std::atomic<int> overloadCount { 0 };
    std::atomic<double> smoothing { 0.1 };
    std::atomic<double> lastRms { 0.001 };

    /** A block whose measured time reaches this share of its duration counts as an overload. */
    static constexpr double overloadShare = 0.98;
    static constexpr double silenceFromRms = 0.001;
    static constexpr double silenceBelowRms = 0.0001;

    void beginBlock() noexcept;

    /** Silence (RMS falling from above 0.001 to below 0.0001) and clipping (a sample above 1, or
        clippedInput: an infinite input sample the caller has already silenced). */
    void analyseBlock (const juce::AudioBuffer<float>& buffer, bool clippedInput = false) noexcept;

    /** Times the block since beginBlock. Callers skip it for empty blocks and rates not above 0. */
    void endBlock (int numSamples, double sampleRate) noexcept;

    void reset() noexcept;
};
