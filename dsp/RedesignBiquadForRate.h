#pragma once

#include <array>

/** One biquad section: b0, b1, b2, a0, a1, a2. */
using BiquadCoefficients = std::array<double, 6>;

/**
    Re-derives a biquad designed at 48 kHz for another sample rate: the section is split into its
    low, band and high parts and its analogue prototype is mapped again with the new rate's
    warping. At exactly 48000 Hz the coefficients are left as they are.
*/
void redesignBiquadForRate (BiquadCoefficients& coefficients, double sampleRate) noexcept;
