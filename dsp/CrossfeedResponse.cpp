/*
 * Turns crossfeed settings into curves in two steps: lowpass and high-shelf coefficients are
 * designed first, then both are evaluated at each plotted frequency. The design rate can differ
 * from the rate used for evaluation, so the filters carry their workingSampleRate along. Both
 * paths stay complex until they are summed, so the phase between them shapes the combined curve.
 */
#include "dsp/CrossfeedResponse.h"

#include "dsp/CrossfeedFilterDesign.h"
#include "dsp/CrossfeedRateStages.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace
{
using std::numbers::pi;
constexpr double lowestFrequencyHz = 20.0;
constexpr double highestFrequencyHz = 20000.0;
constexpr double silentDenominator = 1.0e-20;
constexpr double magnitudeFloor = 1.0e-10;

// The array holds b0, b1, b2, a0, a1, a2, and z1 is z to the power -1. A denominator close to zero
// gives 0 instead of infinity or NaN, which toDecibels then turns into its floor.
std::complex<double> evaluate (const double (&c)[6], std::complex<double> z1) noexcept
{
    const auto z2 = z1 * z1;
    const auto denominator = c[3] + c[4] * z1 + c[5] * z2;
    if (std::abs (denominator) <= silentDenominator)
        return 0.0;
    return (c[0] + c[1] * z1 + c[2] * z2) / denominator;
}

float toDecibels (std::complex<double> value) noexcept
{
    // The floor keeps log10 away from zero: 20 * log10 (1e-10) is -200 dB.
    return (float) (20.0 * std::log10 (std::max (magnitudeFloor, std::abs (value))));
}
} // namespace

CrossfeedResponseFilters designCrossfeedResponseFilters (const CrossfeedResponseSettings& settings) noexcept
{
    const double runningRate = chooseRunningSampleRate (settings.sampleRate, settings.targetSampleRate);
    // With legacyWarping the design rate can depart from the running rate, and the curve then
    // shifts by their ratio: a corner designed at 700 Hz for 48 kHz lands at 1400 Hz when run at
    // 96 kHz.
    const double designRate = std::max (1.0, settings.legacyWarping ? settings.sampleRate : runningRate);
    const double nyquist = designRate / 2.0;

    // Nyquist is applied last, so it wins over the 20 Hz minimum when the design rate is under 40
    // Hz.
    const double cutoff = std::min (nyquist, std::max (20.0, settings.cutoffHz));
    double shelfCorner = settings.enableFc
                             ? settings.highShelfHz
                             : autoHighShelfCornerHz (cutoff, settings.feedbackDb, settings.boostDb, nyquist);
    shelfCorner = std::min (nyquist, std::max (20.0, shelfCorner));

    const auto design = designCrossfeedFilters (cutoff, shelfCorner, settings.feedbackDb, settings.boostDb,
                                                settings.approach, designRate);
    CrossfeedResponseFilters result {};
    std::copy (design.lowpass, design.lowpass + 6, result.lowpass);
    std::copy (design.highShelf, design.highShelf + 6, result.shelf);
    result.workingSampleRate = runningRate;
    return result;
}

CrossfeedResponse computeCrossfeedResponse (const CrossfeedResponseSettings& settings)
{
    CrossfeedResponse response;
    const int n = CrossfeedResponse::numPoints;
    response.frequencies.resize ((size_t) n);
    response.combined.resize ((size_t) n);
    response.high.resize ((size_t) n);
    response.low.resize ((size_t) n);

    const auto filters = designCrossfeedResponseFilters (settings);
    // The paths carry the same fixed branch gains as in the engine.
    const auto scales = crossfeedBranchGains (settings.feedbackDb, settings.boostDb);
    const double rate = std::max (1.0, filters.workingSampleRate);
    const double logLowest = std::log10 (lowestFrequencyHz);
    const double logSpan = std::log10 (highestFrequencyHz) - logLowest;

    for (int i = 0; i < n; ++i)
    {
        const auto frequency = (float) std::pow (10.0, logLowest + ((double) i / (n - 1)) * logSpan);
        const double w = 2.0 * pi * (double) frequency / rate;
        // The negative sine makes this e^(-jw), the one-sample delay that evaluate expects.
        const std::complex<double> z1 (std::cos (w), -std::sin (w));

        const auto high = evaluate (filters.shelf, z1) * scales.directPath;
        const auto low = evaluate (filters.lowpass, z1) * scales.crossPath;

        response.frequencies[(size_t) i] = frequency;
        response.high[(size_t) i] = toDecibels (high);
        response.low[(size_t) i] = toDecibels (low);
        response.combined[(size_t) i] = toDecibels (high + low);
    }
    return response;
}
