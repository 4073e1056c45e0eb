#pragma once

#include <atomic>
#include <cstdint>

/**
    The 24 crossfeed settings as per-field atomics. Parameter listeners store into the live block
    with atomic exchanges; the audio thread copies it field by field once per crossfeed call, so a
    copy is consistent per field, not across fields.
*/
struct CrossfeedParameterBlock
{
    std::atomic<int32_t> enabled { 1 };
    std::atomic<int32_t> insertionPoint { 0 };
    std::atomic<double> cutoffHz { 700.0 };
    std::atomic<double> highShelfHz { 950.0 };
    std::atomic<double> feedbackDb { 6.0 };
    std::atomic<double> boostDb { 2.0 };
    std::atomic<int32_t> enableFc { 1 };
    std::atomic<int32_t> approach { 1 };
    std::atomic<double> focus { 0.0 };
    std::atomic<double> width { 0.0 };
    std::atomic<double> inputDb { (double) -4.4703484e-7f };
    std::atomic<double> outputDb { (double) -4.4703484e-7f };
    std::atomic<double> wetDry { 60.0 };
    std::atomic<int32_t> bypass { 0 };
    std::atomic<int32_t> regulate { 1 };
    std::atomic<double> peakSmoother { (double) 0.86f };
    std::atomic<double> rmsSmoother { (double) 0.90000004f };
    std::atomic<double> limiterRelease { 0.1500000059604645 };
    std::atomic<int32_t> targetSampleRate { 1 };
    std::atomic<int32_t> legacyWarping { 0 };
    std::atomic<double> maxGainDb { 12.0 };
    std::atomic<double> minGainDb { -12.0 };
    std::atomic<double> limiterThreshold { 1.0 };
    std::atomic<double> outTrim { 0.22 };

    /** Copies every field in record order, each with an atomic exchange into the destination. */
    void copyTo (CrossfeedParameterBlock& destination) const noexcept
    {
        const auto copy = [] (const auto& from, auto& to) { to.exchange (from.load()); };
        copy (enabled, destination.enabled);
        copy (insertionPoint, destination.insertionPoint);
        copy (cutoffHz, destination.cutoffHz);
        copy (highShelfHz, destination.highShelfHz);
        copy (feedbackDb, destination.feedbackDb);
        copy (boostDb, destination.boostDb);
        copy (enableFc, destination.enableFc);
        copy (approach, destination.approach);
        copy (focus, destination.focus);
        copy (width, destination.width);
        copy (inputDb, destination.inputDb);
        copy (outputDb, destination.outputDb);
        copy (wetDry, destination.wetDry);
        copy (bypass, destination.bypass);
        copy (regulate, destination.regulate);
        copy (peakSmoother, destination.peakSmoother);
        copy (rmsSmoother, destination.rmsSmoother);
        copy (limiterRelease, destination.limiterRelease);
        copy (targetSampleRate, destination.targetSampleRate);
        copy (legacyWarping, destination.legacyWarping);
        copy (maxGainDb, destination.maxGainDb);
        copy (minGainDb, destination.minGainDb);
        copy (limiterThreshold, destination.limiterThreshold);
        copy (outTrim, destination.outTrim);
    }
};
