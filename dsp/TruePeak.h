#pragma once

#include <optional>
#include <vector>

struct LoudnessMeterState;

/**
    The interpolation histories of the true-peak measurement, one per oversampling factor
    (256, 128 ... 2): the last input samples of each channel that the next block's filter still
    reaches. Plain record; zero-filled is silence. Only the history of the factor in use changes.
*/
struct TruePeakHistories
{
    static constexpr int numFactors = 8;
    static constexpr int tapsPerPhase = 24;
    static constexpr int historyLength = tapsPerPhase - 1;

    double samples[numFactors][2][historyLength];

    void clear() noexcept;
};

/** Oversampling factor for a rate: the smallest power of two that lifts it to 192 kHz or more (1 from there, 256 at
 * most). */
int truePeakOversamplingFactor (double sampleRate) noexcept;

/** The interpolation filter of a factor: 24 x factor Kaiser-windowed sinc taps, centre tap 1 at 12 x factor. */
const std::vector<double>& truePeakFilterTaps (int factor);

/**
    True peak of one stereo block in dB: the block oversampled by the rate's factor, its filter
    continuing from the factor's history; the larger channel maximum. Silence gives minus infinity,
    values that are not a number are skipped unless all are; an empty block gives no value and
    leaves the histories alone. Allocates nothing once the filter tables exist.
*/
std::optional<double> measureTruePeak (TruePeakHistories& histories, double sampleRate, const double* left,
                                       const double* right, int frames) noexcept;

/** The same for the meter core's state, at its window stage's rate. */
std::optional<double> measureTruePeak (LoudnessMeterState& state, const double* left, const double* right,
                                       int frames) noexcept;
