/*
 * Runs two biquads in series for one channel at a time, with a gain before, between and after
 * them. The rate has to be set before setUpForUse, which designs the sections and clears the
 * delays. After that, process continues from the delay elements its last call left for the
 * channel, so a stream may be cut into blocks of any size.
 */
#include "dsp/KWeightingFilter.h"

const BiquadCoefficients KWeightingFilter::preFilter48k { 1.53512485958697,  -2.69169618940638, 1.19839281085285, 1.0,
                                                          -1.69065929318241, 0.73248077421585 };

const BiquadCoefficients KWeightingFilter::rlbHighPass48k { 1.0, -2.0, 1.0, 1.0, -1.99004745483398, 0.99007225036621 };

void KWeightingFilter::design (double designRate) noexcept
{
    // Starting again from the 48 kHz constants keeps rounding from building up over repeated rate
    // changes.
    coefficients[0] = preFilter48k;
    coefficients[1] = rlbHighPass48k;
    for (auto& section : coefficients)
        redesignBiquadForRate (section, designRate);

    for (auto& s : scale)
        s = 1.0;
}

void KWeightingFilter::setUpForUse() noexcept
{
    setupState = setUp;
    design (rate);
    cascadeSetupState = setUp;
    // Has to precede clearDelays, which copies this value into the delay elements.
    initialValue = 0.0;
    clearDelays();
}

void KWeightingFilter::clearDelays() noexcept
{
    for (auto& channel : delay)
        for (auto& section : channel)
            section[0] = section[1] = initialValue;
}

void KWeightingFilter::release() noexcept
{
    deleted = true;
    // A second call finds the state already released and changes nothing more.
    if (setupState == setUp)
    {
        setupState = released;
        if (cascadeSetupState == setUp)
            cascadeSetupState = released;
    }
}

void KWeightingFilter::process (int channel, const double* input, double* output, int frames) noexcept
{
    const auto& s1 = coefficients[0];
    const auto& s2 = coefficients[1];
    const auto g0 = scale[0], g1 = scale[1], g2 = scale[2];

    // Transposed direct form II; the state stays in locals for the loop.
    auto z11 = delay[channel][0][0], z21 = delay[channel][0][1];
    auto z12 = delay[channel][1][0], z22 = delay[channel][1][1];

    for (int i = 0; i < frames; ++i)
    {
        const auto v = g0 * input[i];
        // The recursion does not read element 3 (a0), so it relies on sections scaled to a0 = 1.
        const auto y1 = s1[0] * v + z11;
        z11 = s1[1] * v + z21 - s1[4] * y1;
        z21 = s1[2] * v - s1[5] * y1;

        const auto u = g1 * y1;
        const auto y2 = s2[0] * u + z12;
        z12 = s2[1] * u + z22 - s2[4] * y2;
        z22 = s2[2] * u - s2[5] * y2;

        output[i] = g2 * y2;
    }

    delay[channel][0][0] = z11;
    delay[channel][0][1] = z21;
    delay[channel][1][0] = z12;
    delay[channel][1][1] = z22;
}
