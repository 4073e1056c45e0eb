/*
 * Turns corner frequencies, decibel settings and a mix percentage into filter coefficients, path
 * gains and mix weights. The functions hold no state, so calls may come in any order. The shelf
 * depth feeds both the automatic corner and the one-pole shelf, which keeps the two consistent for
 * a given boost.
 */
#include "dsp/CrossfeedFilterDesign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
using std::numbers::pi;
constexpr double minimumCornerHz = 20.0;
constexpr double minimumNormalisedCorner = 0.00001;
constexpr double maximumNormalisedCorner = 0.99999;
constexpr double shelfOctavesPerDecibel = 1.0 / 12.0;
constexpr double maximumShelfOctaves = 10.0;
constexpr double directPathBoostShare = 0.78;

// Keeps the corner strictly between 0 and Nyquist: at 1 the bilinear tangent would run towards
// infinity, at 0 the lowpass pole would land on the unit circle.
double normalisedCorner (double cornerHz, double nyquistHz) noexcept
{
    const double u = std::min (cornerHz / nyquistHz, 1.0);
    return std::max (std::min (u, maximumNormalisedCorner), minimumNormalisedCorner);
}

void setOnePole (double (&c)[6], double b0, double b1, double a1) noexcept
{
    c[0] = b0;
    c[1] = b1;
    c[2] = 0.0;
    c[3] = 1.0;
    c[4] = a1;
    c[5] = 0.0;
}
} // namespace

double decibelsToGain (double decibels) noexcept { return std::pow (10.0, decibels / 20.0); }

double boostShelfDepth (double boostDb) noexcept
{
    return std::max (1.0 - decibelsToGain (-boostDb), crossfeedEpsilon);
}

double autoHighShelfCornerHz (double cutoffHz, double feedbackDb, double boostDb, double nyquistHz) noexcept
{
    // Cutoff 700, feedback 6 and boost 2 give a depth of about 0.206 (-13.7 dB), hence 0.645
    // octaves and a corner near 1094 Hz.
    double octaves = (-feedbackDb - 20.0 * std::log10 (boostShelfDepth (boostDb))) * shelfOctavesPerDecibel;
    octaves = std::max (octaves, -maximumShelfOctaves);
    octaves = std::min (octaves, maximumShelfOctaves);
    const double corner = std::max (cutoffHz * std::pow (2.0, octaves), minimumCornerHz);
    return std::min (corner, nyquistHz);
}

CrossfeedFilterCoefficients designCrossfeedFilters (double lowpassCornerHz, double highShelfCornerHz, double feedbackDb,
                                                    double boostDb, bool assist, double designRate) noexcept
{
    CrossfeedFilterCoefficients result {};
    const double rate = std::max (1.0, designRate);
    const double nyquist = rate / 2.0;

    if (assist)
    {
        const double p = std::exp (-2.0 * pi * lowpassCornerHz / rate);
        setOnePole (result.lowpass, 1.0 - p, 0.0, -p);

        const double q = std::exp (-2.0 * pi * highShelfCornerHz / rate);
        const double boost = decibelsToGain (boostDb);
        // At 0 Hz the numerator sums to boost * (1 - q) * (1 - depth); for a positive boost 1 -
        // depth is 1 / boost, so lows keep unity gain.
        setOnePole (result.highShelf, (1.0 - (1.0 - q) * boostShelfDepth (boostDb)) * boost, -q * boost, -q);
        return result;
    }

    const double k = std::tan (normalisedCorner (lowpassCornerHz, nyquist) * pi / 2.0);
    const double b = decibelsToGain (-feedbackDb) * k / (k + 1.0);
    setOnePole (result.lowpass, b, b, (k - 1.0) / (k + 1.0));

    // Square root of the linear boost: the shelf reaches a * a at the top.
    const double a = std::pow (10.0, boostDb / 40.0);
    const double w = pi * normalisedCorner (highShelfCornerHz, nyquist);
    const double cw = std::cos (w);
    const double s = std::sqrt (a) * 2.0 * (std::sin (w) / 2.0) * std::sqrt (1.0 / a + a + 2.0);
    const double den = (a + 1.0) - (a - 1.0) * cw + s;
    auto& h = result.highShelf;
    h[0] = a * ((a + 1.0) + (a - 1.0) * cw + s) / den;
    h[1] = -2.0 * a * ((a - 1.0) + (a + 1.0) * cw) / den;
    h[2] = a * ((a + 1.0) + (a - 1.0) * cw - s) / den;
    h[3] = 1.0;
    h[4] = 2.0 * ((a - 1.0) - (a + 1.0) * cw) / den;
    h[5] = ((a + 1.0) - (a - 1.0) * cw - s) / den;
    return result;
}

CrossfeedBranchGains crossfeedBranchGains (double feedbackDb, double boostDb) noexcept
{
    return { decibelsToGain (-(feedbackDb + crossfeedEpsilon)),
             decibelsToGain (-(directPathBoostShare * boostDb + crossfeedEpsilon)) };
}

CrossfeedMixWeights crossfeedMixWeights (double wetDryPercent) noexcept
{
    const double theta = (wetDryPercent / 100.0) * pi * 0.5;
    const double s = std::sin (theta);
    const double k = std::cos (theta);
    // 60 % gives sine 0.809 and cosine 0.588, so wet 0.579 and dry 0.421. The floor of 1 prevents
    // a zero divisor beyond the range, as at 150 %.
    const double norm = std::max (s + k, 1.0);
    return { s / norm, k / norm };
}
