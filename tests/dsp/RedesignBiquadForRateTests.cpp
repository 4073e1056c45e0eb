#include "dsp/KWeightingFilter.h"
#include "dsp/RedesignBiquadForRate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
// |H(e^jw)| in dB of a cascade, evaluated here from its coefficients.
double cascadeGainDb (const KWeightingFilter& filter, double frequencyHz, double sampleRate)
{
    const auto z = std::polar (1.0, -2.0 * 3.14159265358979323846 * frequencyHz / sampleRate); // z^-1
    std::complex<double> h = 1.0;
    for (const auto& c : filter.coefficients)
        h *= (c[0] + c[1] * z + c[2] * z * z) / (c[3] + c[4] * z + c[5] * z * z);
    return 20.0 * std::log10 (std::abs (h));
}
} // namespace

TEST (RedesignBiquadForRate, Gives44100HzSectionsOfTheKWeighting)
{
    struct Case
    {
        const char* name;
        BiquadCoefficients at48k;
        BiquadCoefficients expected;
    };
    const Case cases[] = {
        { "pre-filter",
          KWeightingFilter::preFilter48k,
          { 1.53084123005035, -2.65097999515473, 1.16907907992159, 1.0, -1.66365511325602, 0.712595428073225 } },
        { "RLB high-pass",
          KWeightingFilter::rlbHighPass48k,
          { 0.999560064542514, -1.99912012908503, 0.999560064542514, 1.0, -1.9891696736298, 0.989199035787039 } },
    };

    for (const auto& c : cases)
    {
        auto coefficients = c.at48k;
        redesignBiquadForRate (coefficients, 44100.0);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_NEAR (coefficients[i], c.expected[i], 1.0e-12) << c.name << " coefficient " << i;
    }
}

TEST (RedesignBiquadForRate, LeavesA48kHzSectionUntouched)
{
    for (auto section : { KWeightingFilter::preFilter48k, KWeightingFilter::rlbHighPass48k })
    {
        auto coefficients = section;
        redesignBiquadForRate (coefficients, 48000.0);
        EXPECT_EQ (coefficients, section);
    }
}

TEST (KWeightingFilter, GainsAt1kHzTheOffsetThatTheLoudnessScaleTakesOff)
{
    // BS.1770 chose its -0.691 offset so that a 1 kHz tone reads its own level: the K-weighting
    // adds 0.691 dB there; the designs for other rates stay within 0.02 dB of it.
    for (auto rate : { 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 })
    {
        KWeightingFilter filter {};
        filter.design (rate);
        EXPECT_NEAR (cascadeGainDb (filter, 1000.0, rate), 0.691, 0.02) << rate << " Hz";
    }
}

TEST (KWeightingFilter, FollowsTheSameCurveAtEveryRate)
{
    // The re-derived sections keep the 48 kHz response: shelf of about +4 dB at the top, steep
    // cut at the bottom. Compared across rates at points well inside every rate's band.
    KWeightingFilter reference {};
    reference.design (48000.0);

    for (auto rate : { 32000.0, 44100.0, 96000.0, 192000.0 })
    {
        KWeightingFilter filter {};
        filter.design (rate);
        for (auto frequency : { 20.0, 50.0, 100.0, 500.0, 2000.0, 5000.0, 10000.0 })
            EXPECT_NEAR (cascadeGainDb (filter, frequency, rate), cascadeGainDb (reference, frequency, 48000.0), 0.1)
                << rate << " Hz at " << frequency << " Hz";
    }
}
