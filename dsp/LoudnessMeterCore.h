#pragma once

#include "dsp/KWeightingFilter.h"
#include "dsp/LoudnessHistogram.h"
#include "dsp/TruePeak.h"

#include <cstddef>
#include <cstdint>

/**
    A sliding loudness window of `Slots` hops. The squared samples of the current hop are summed one
    by one; a completed hop is added to every accumulator, and each accumulator is read and cleared
    in turn, so the one read holds exactly the last `Slots` hops.
*/
template <int Slots>
struct LoudnessWindow
{
    static constexpr int numSlots = Slots;

    double accumulators[2][static_cast<std::size_t> (Slots)];
    double hopSquares[2];
    int samplesInHop;
    int slot; // 1..Slots
    double loudness;
    std::int64_t hopsCompleted;
};

/** Gated integrated loudness (BS.1770): the momentary blocks above -70 LUFS and their running sums. */
struct GatingHistory
{
    double integrated;
    LoudnessHistogram blocks;
    double gatedPowerSum;
    std::int64_t gatedCount;
    double relativeThreshold;
    std::int64_t blocksMeasured;

    void clear() noexcept;

    /** Takes the next momentary block and updates the relative threshold and the integrated loudness. */
    void addBlock (double power, double lufs) noexcept;
};

/** Loudness range (EBU Tech 3342): the short-term values at or above -70 LUFS and their running sums. */
struct LoudnessRangeHistory
{
    LoudnessHistogram values;
    double keptPowerSum; // sum of 10^(v/10) over the kept values
    std::int64_t keptCount;
    std::int64_t length; // every short-term value, kept or not

    void clear() noexcept;
    void add (double shortTermLufs) noexcept;
};

/**
    State of the BS.1770 / EBU R128 loudness meter: K-weighting, momentary (400 ms) and short-term
    (3 s) windows, gated integrated loudness, loudness range, and the true-peak histories.
    One plain record, zero-filled when allocated; the functions below are its only users, and one
    thread at a time uses it. Memory is fixed: nothing grows with the length of a measurement.
*/
struct LoudnessMeterState
{
    static constexpr int numChannelWeights = 5;

    struct WindowStage
    {
        double sampleRate;
        double channelWeights[numChannelWeights];
        bool deleted;
        int setupState;
        bool settingsChanged;
    };

    // Meter properties
    bool deleted;
    int setupState;
    double sampleRate;
    double channelWeights[numChannelWeights];
    double cachedSampleRate;
    double cachedChannelWeights[numChannelWeights];

    WindowStage windowStage;

    // K-weighting; filter.rate is the rate its coefficients are designed for
    KWeightingFilter filter;
    bool filterSettingsChanged;

    double weightsInUse[2];
    LoudnessWindow<4> momentary;
    LoudnessWindow<30> shortTerm;

    int momentaryHop;
    double momentaryLength;
    int momentarySlots;
    int shortTermHop;
    double shortTermLength;
    int shortTermSlots;

    TruePeakHistories truePeak;

    GatingHistory gating;
    double range;
    LoudnessRangeHistory rangeHistory;

    bool constructed;
};

/** Returns the state, writing the defaults first when it has never been constructed. */
LoudnessMeterState& loudnessMeterGetState (LoudnessMeterState& state) noexcept;

/** Marks meter, window stage and filter deleted and the record not constructed. */
void loudnessMeterInit (LoudnessMeterState& state) noexcept;

/** Writes the defaults and sets the meter up. */
void loudnessMeterConstruct (LoudnessMeterState& state) noexcept;

/** A fresh meter for the given rate, ready for its first step: init, construct, set the rate. */
void loudnessMeterStart (LoudnessMeterState& state, double sampleRate) noexcept;

/** Sets the rate; a set-up meter is reset to it. */
void loudnessMeterSetSampleRate (LoudnessMeterState& state, double sampleRate) noexcept;

/**
    Takes over the rate and weights; once measuring, clears the filter, designs it for the rate and
    restarts the momentary and short-term windows. Integrated loudness, range and the true-peak
    histories run on.
*/
void loudnessMeterReset (LoudnessMeterState& state) noexcept;

/** Marks everything released; the next set-up starts a fresh measurement. */
void loudnessMeterRelease (LoudnessMeterState& state) noexcept;

/**
    Starts the whole measurement afresh at the next step: windows, gating, range and true-peak
    histories. This is what a user's reset of the display asks for.
*/
void loudnessMeterRestartMeasurement (LoudnessMeterState& state) noexcept;

/** Measures one stereo block. Allocates nothing. */
void loudnessMeterStep (LoudnessMeterState& state, const double* left, const double* right, int frames) noexcept;

/** Restarts both windows for the window stage's rate. */
void resetLoudnessWindows (LoudnessMeterState& state) noexcept;

/**
    Loudness range of the history (EBU Tech 3342: absolute gate -70 LUFS inclusive, relative gate
    -20 LU, 10th to 95th percentile by nearest rank). An empty history returns `previous`; a history
    with nothing above the gates returns 0.
*/
double computeLoudnessRange (const LoudnessRangeHistory& history, double previous) noexcept;
