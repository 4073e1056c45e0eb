#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <cstring>

/** The per-band averaging of the spectrum and the spectrogram views: a band's level in dB back to an amplitude,
    mixed with the new magnitude, and the mix in dB again. */
namespace SpectrumSmoothing
{
/** 10^(dB / 20) above -100 dB, 0 at or below it, with the library's pow. */
inline float amplitudeWithLibrary (float db) { return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f; }

/** 20 log10 (v) within -100 .. 0 dB for v above 0, -100 otherwise, with the library's log10. */
inline float decibelsWithLibrary (float v)
{
    return v > 0.0f ? juce::jlimit (-100.0f, 0.0f, 20.0f * std::log10 (v)) : -100.0f;
}

namespace detail
{
inline float floatFromBits (std::uint32_t bits) noexcept
{
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

inline std::uint32_t bitsOf (float f) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &f, sizeof bits);
    return bits;
}

/** a where c holds, else b, through a mask: no branch for the compiler to keep. */
inline float pick (bool c, float a, float b) noexcept
{
    const auto mask = 0u - (std::uint32_t) c;
    return floatFromBits ((bitsOf (a) & mask) | (bitsOf (b) & ~mask));
}
} // namespace detail

/** As amplitudeWithLibrary, without branches (a loop over it vectorises); within about two units in the last place. */
inline float amplitudeOf (float db) noexcept
{
    // q = db / 20 as the library's argument, then q = n log10 2 + r with |r| <= log10 2 / 2; log10 2 in a high part
    // that n times is exact and a low part, so r keeps its digits. A level that is not a number takes the floor.
    float q = db / 20.0f;
    q = detail::pick (q > -5.5f, q, -5.5f);
    q = detail::pick (q < 2.0f, q, 2.0f);
    // The nearest n: truncation of a positive number (floor would call the library where SSE4.1 is missing).
    const auto n = (std::int32_t) (q * 3.32192802f + 32.5f) - 32;
    const auto nf = (float) n;
    const float r = (q - nf * 0.301025390625f) - nf * 4.60503898e-6f;
    const float y = r * 2.30258512f; // 10^r = e^y, |y| < 0.35

    float p = 1.0f / 5040.0f;
    p = p * y + 1.0f / 720.0f;
    p = p * y + 1.0f / 120.0f;
    p = p * y + 1.0f / 24.0f;
    p = p * y + 1.0f / 6.0f;
    p = p * y + 0.5f;
    p = p * y + 1.0f;
    p = p * y + 1.0f;

    const float octaves = detail::floatFromBits ((std::uint32_t) (n + 127) << 23);
    return detail::pick (db > -100.0f, p * octaves, 0.0f);
}

/** As decibelsWithLibrary, without branches (a loop over it vectorises); within 2e-5 dB of it. */
inline float decibelsOf (float v) noexcept
{
    // Below 1e-6 is below the floor; a value that is not a number becomes 1e-6 here and -100 dB below.
    float x = detail::pick (v > 1.0e-6f, v, 1.0e-6f);
    x = detail::pick (x < 1.0f, x, 1.0f);

    // x = m 2^e with m within sqrt (1/2) .. sqrt (2).
    const auto bits = detail::bitsOf (x);
    const bool above = detail::floatFromBits ((bits & 0x7fffffu) | 0x3f800000u) > 1.41421354f;
    const auto e = (std::int32_t) (bits >> 23) - 127 + (std::int32_t) above;
    const float m = detail::floatFromBits ((bits & 0x7fffffu) | (0x3f800000u - ((std::uint32_t) above << 23)));

    // ln m = 2 atanh (s) with s = (m - 1) / (m + 1), |s| < 0.172: the series to s^9.
    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    float p = 1.0f / 9.0f;
    p = p * s2 + 1.0f / 7.0f;
    p = p * s2 + 1.0f / 5.0f;
    p = p * s2 + 1.0f / 3.0f;
    p = p * s2 + 1.0f;
    const float lnM = (s + s) * p;

    // e octaves of 20 log10 2 dB, the high part exact, and ln m in dB (20 / ln 10).
    const auto ef = (float) e;
    float db = ef * 6.0205078125f + (ef * 9.21007796e-5f + lnM * 8.68588924f);
    db = detail::pick (db > -100.0f, db, -100.0f);
    db = detail::pick (db < 0.0f, db, 0.0f);
    db = detail::pick (v >= 1.0f, 0.0f, db);
    return detail::pick (v > 0.0f, db, -100.0f);
}

/**
    targets[j] = decibelsWithLibrary ((1 - a) amplitudeWithLibrary (previous[j]) + a magnitudes[j]) for count bands,
    bit for bit: only mixes that lie clearly below the floor (under 9.9e-6, -100.09 dB) or at 1 and above skip the
    logarithm.
*/
inline void averagedTargetsWithLibrary (const float* previous, const float* magnitudes, float a, float* targets,
                                        int count) noexcept
{
    const float keep = 1.0f - a;
    for (int j = 0; j < count; ++j)
    {
        const float v = keep * amplitudeWithLibrary (previous[j]) + a * magnitudes[j];
        targets[j] = (v > 0.0f && v < 9.9e-6f) ? -100.0f : (v >= 1.0f ? 0.0f : decibelsWithLibrary (v));
    }
}

/** As averagedTargetsWithLibrary with amplitudeOf and decibelsOf: within a few 1e-5 dB. */
inline void averagedTargets (const float* previous, const float* magnitudes, float a, float* targets,
                             int count) noexcept
{
    const float keep = 1.0f - a;
    for (int j = 0; j < count; ++j)
        targets[j] = decibelsOf (keep * amplitudeOf (previous[j]) + a * magnitudes[j]);
}
} // namespace SpectrumSmoothing
