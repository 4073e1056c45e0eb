#include "dsp/RedesignBiquadForRate.h"

#include <cmath>

namespace
{
constexpr double designRateHz = 48000.0;
}

void redesignBiquadForRate (BiquadCoefficients& c, double sampleRate) noexcept
{
    if (sampleRate == designRateHz)
        return;

    const auto b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[4], a2 = c[5];

    // Analogue prototype of the 48 kHz section: squared and quality-scaled cut-off terms.
    const auto d = (a2 + 1.0) * (a1 - 2.0) - (a2 - 1.0) * a1;
    const auto k2 = ((-a1 - 2.0) * (a2 + 1.0) - (1.0 - a2) * a1) / d;
    const auto kq = ((1.0 - a2) * (a1 - 2.0) - (-a1 - 2.0) * (a2 - 1.0)) / d;
    const auto s = kq + 1.0 + k2;
    const auto k = std::sqrt (k2);

    // Band, high and low gains of the prototype.
    const auto vb = (b0 - b2) * (s * 0.5) / kq;
    const auto vh = (b0 - b1 + b2) * (s * 0.25);
    const auto vl = (b0 + b1 + b2) * (s * 0.25) / k2;

    // Warp the cut-off to the new rate and map back.
    const auto v = std::tan (std::atan (k) * (designRateHz / sampleRate));
    const auto w = v * v;
    const auto u = v / (k / kq);
    const auto b = u + 1.0 + w;

    c[0] = (vh + u * vb + vl * w) / b;
    c[1] = 2.0 * (vl * w - vh) / b;
    c[2] = (vh - u * vb + vl * w) / b;
    c[3] = 1.0;
    c[4] = 2.0 * (w - 1.0) / b;
    c[5] = (1.0 - u + w) / b;
}
