#pragma once

#include "dsp/KWeightingFilter.h"

#include <array>
#include <atomic>
#include <cstdint>

/**
    State of the momentary (400 ms) loudness module: eight K-weighting filters for the common
    rates plus one designed for any other rate, and the last four 100 ms hop sums per channel.
    Plain record; zero-filled is a valid "never used" state.
*/
struct MomentaryLoudnessState
{
    static constexpr int numCommonRates = 8;
    static constexpr int otherRateFilter = numCommonRates;
    static constexpr double commonRatesHz[numCommonRates] = { 44100.0,  48000.0,  88200.0,  96000.0,
                                                              176400.0, 192000.0, 352800.0, 384000.0 };
    static constexpr int numSlots = 4;

    double lastRate;
    KWeightingFilter filters[numCommonRates + 1];
    bool filtersConstructed;
    bool windowsComputed;
    int hopLength;
    double windowLength;
    int samplesInHop;
    int slot; // 1..4
    std::int64_t hopsCompleted;
    double sumLeft, sumRight;                         // squared K-weighted samples of the current hop
    double blockLeft[numSlots], blockRight[numSlots]; // hop sums over the window length, by slot
    double loudness;
};

/**
    Consumes one planar block (frames left samples, then frames right samples) at the given rate and
    returns the momentary loudness in LUFS (-100 until four hops exist). A rate different from the
    previous step's, or a non-zero forceReset, clears the filters and restarts the window.
*/
double momentaryLoudnessStep (MomentaryLoudnessState& state, const double* planarBlock, int frames, double sampleRate,
                              double forceReset) noexcept;

/** Marks every filter deleted and released. */
void momentaryLoudnessRelease (MomentaryLoudnessState& state) noexcept;

/** Puts the module back to "not yet run": the next step constructs and designs afresh. */
void momentaryLoudnessRestart (MomentaryLoudnessState& state) noexcept;

/**
    The light loudness meter: momentary loudness of a stereo signal, measured on the audio thread.

    Threads: process on the audio thread; reset from any thread (it is a request that process carries
    out before its next chunk); setSampleRate and release from the processor's prepare and release
    calls while no block is processed; getLastValue and getSampleRate from any thread.
*/
class MomentaryLoudnessMeter
{
public:
    static constexpr int chunkFrames = 512;

    MomentaryLoudnessMeter() noexcept;
    ~MomentaryLoudnessMeter();

    /** The rate used by the next process call. */
    void setSampleRate (double rate) noexcept { sampleRate.store (rate); }
    double getSampleRate() const noexcept { return sampleRate.load(); }

    /** Restarts the measurement: the value reads -100 at once, and the next process starts afresh. */
    void reset() noexcept;

    /** Releases the filters; the value becomes -100 and the next process starts afresh. */
    void release() noexcept;

    /** Consumes the samples and returns the momentary loudness in LUFS; right may be null (mono). */
    float process (const float* left, const float* right, int numSamples) noexcept;

    float getLastValue() const noexcept { return lastValue.load(); }

private:
    void applyReset() noexcept;

    MomentaryLoudnessState state {};
    std::array<double, 2 * chunkFrames> scratch {};
    std::atomic<float> lastValue { -100.0f };
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<bool> resetRequested { false };
    bool initialised = false;
};
