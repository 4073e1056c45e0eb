#pragma once

#include <cmath>

/** Units and window arithmetic shared by the loudness meters (BS.1770 / EBU R128). */
namespace LoudnessUnits
{
/** The hop of the gating blocks in seconds: the double nearest 0.4 - 0.3, as the meters compute it. */
constexpr double momentaryHopSeconds = 0.4 - 0.3;

/** Momentary window length in hops: 0.4 / (0.4 - 0.3), just below 4. */
constexpr double momentaryHopsPerWindow = 0.4 / (0.4 - 0.3);

constexpr double shortTermHopSeconds = 0.1;
constexpr int shortTermHopsPerWindow = 30;

/** BS.1770's offset between 10 log10 of the K-weighted mean square and LUFS. */
constexpr double kWeightingOffsetDb = -0.691;

/** Whole frames per hop at the given rate: at least 1, also for rates that are not a number. */
inline int hopFrames (double sampleRate, double hopSeconds) noexcept
{
    constexpr double largestHopFrames = 1.0e9;
    const auto frames = std::floor (sampleRate * hopSeconds);
    if (! (frames >= 1.0))
        return 1;
    return frames > largestHopFrames ? (int) largestHopFrames : (int) frames;
}

/** LUFS of a weighted mean-square power (minus infinity for 0). */
inline double loudnessFromPower (double power) noexcept { return 10.0 * std::log10 (power) + kWeightingOffsetDb; }

/** A loudness or level in dB as the meters publish it: -100 when it is not a finite float. */
inline float publishedFigure (double lufs) noexcept
{
    const auto value = (float) lufs;
    return std::isfinite (value) ? value : -100.0f;
}
} // namespace LoudnessUnits
