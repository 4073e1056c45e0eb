#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SPECTRUM_SMOOTHING_SSE2 1
#else
#define SPECTRUM_SMOOTHING_SSE2 0
#endif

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

#if SPECTRUM_SMOOTHING_SSE2
/** As amplitudeWithLibrary for four levels; within about two units in the last place of it. */
inline __m128 amplitudesOf (__m128 db) noexcept
{
    // q = db / 20 as the library's argument, then q = n log10 2 + r with |r| <= log10 2 / 2; log10 2 in a high part
    // that n times is exact and a low part, so r keeps its digits.
    const __m128 q =
        _mm_min_ps (_mm_max_ps (_mm_div_ps (db, _mm_set1_ps (20.0f)), _mm_set1_ps (-5.5f)), _mm_set1_ps (2.0f));
    const __m128i n = _mm_cvtps_epi32 (_mm_mul_ps (q, _mm_set1_ps (3.32192802f)));
    const __m128 nf = _mm_cvtepi32_ps (n);
    const __m128 r = _mm_sub_ps (_mm_sub_ps (q, _mm_mul_ps (nf, _mm_set1_ps (0.301025390625f))),
                                 _mm_mul_ps (nf, _mm_set1_ps (4.60503898e-6f)));
    const __m128 y = _mm_mul_ps (r, _mm_set1_ps (2.30258512f)); // 10^r = e^y, |y| < 0.35

    __m128 p = _mm_set1_ps (1.0f / 5040.0f);
    for (const float c : { 1.0f / 720.0f, 1.0f / 120.0f, 1.0f / 24.0f, 1.0f / 6.0f, 0.5f, 1.0f, 1.0f })
        p = _mm_add_ps (_mm_mul_ps (p, y), _mm_set1_ps (c));

    const __m128 octaves = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (127)), 23));
    return _mm_and_ps (_mm_mul_ps (p, octaves), _mm_cmpgt_ps (db, _mm_set1_ps (-100.0f)));
}

/** As decibelsWithLibrary for four values; within 2e-5 dB of it. */
inline __m128 decibelsOf (__m128 v) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 positive = _mm_cmpgt_ps (v, _mm_setzero_ps());
    const __m128 atLeastOne = _mm_cmpge_ps (v, one);
    // Below 1e-6 is below the floor; a value that is not a number becomes 1e-6 here and -100 dB below.
    const __m128 x = _mm_min_ps (_mm_max_ps (v, _mm_set1_ps (1.0e-6f)), one);

    // x = m 2^e with m within sqrt (1/2) .. sqrt (2).
    const __m128i bits = _mm_castps_si128 (x);
    __m128i e = _mm_sub_epi32 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (127));
    __m128 m =
        _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 (0x7fffff)), _mm_set1_epi32 (0x3f800000)));
    const __m128 above = _mm_cmpgt_ps (m, _mm_set1_ps (1.41421354f));
    m = _mm_or_ps (_mm_and_ps (above, _mm_mul_ps (m, _mm_set1_ps (0.5f))), _mm_andnot_ps (above, m));
    e = _mm_sub_epi32 (e, _mm_castps_si128 (above));

    // ln m = 2 atanh (s) with s = (m - 1) / (m + 1), |s| < 0.172: the series to s^9.
    const __m128 s = _mm_div_ps (_mm_sub_ps (m, one), _mm_add_ps (m, one));
    const __m128 s2 = _mm_mul_ps (s, s);
    __m128 p = _mm_set1_ps (1.0f / 9.0f);
    for (const float c : { 1.0f / 7.0f, 1.0f / 5.0f, 1.0f / 3.0f, 1.0f })
        p = _mm_add_ps (_mm_mul_ps (p, s2), _mm_set1_ps (c));
    const __m128 lnM = _mm_mul_ps (_mm_add_ps (s, s), p);

    // e octaves of 20 log10 2 dB, the high part exact, and ln m in dB (20 / ln 10).
    const __m128 ef = _mm_cvtepi32_ps (e);
    const __m128 db = _mm_add_ps (
        _mm_mul_ps (ef, _mm_set1_ps (6.0205078125f)),
        _mm_add_ps (_mm_mul_ps (ef, _mm_set1_ps (9.21007796e-5f)), _mm_mul_ps (lnM, _mm_set1_ps (8.68588924f))));
    const __m128 clamped =
        _mm_andnot_ps (atLeastOne, _mm_min_ps (_mm_max_ps (db, _mm_set1_ps (-100.0f)), _mm_setzero_ps()));
    return _mm_or_ps (_mm_and_ps (positive, clamped), _mm_andnot_ps (positive, _mm_set1_ps (-100.0f)));
}
#endif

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

/** As averagedTargetsWithLibrary, four bands at a time with amplitudesOf and decibelsOf: within a few 1e-5 dB. */
inline void averagedTargets (const float* previous, const float* magnitudes, float a, float* targets,
                             int count) noexcept
{
    const float keep = 1.0f - a;
    int j = 0;
#if SPECTRUM_SMOOTHING_SSE2
    const auto four = [keep, a] (__m128 before, __m128 magnitude)
    {
        return decibelsOf (_mm_add_ps (_mm_mul_ps (_mm_set1_ps (keep), amplitudesOf (before)),
                                       _mm_mul_ps (_mm_set1_ps (a), magnitude)));
    };
    for (; j + 4 <= count; j += 4)
        _mm_storeu_ps (targets + j, four (_mm_loadu_ps (previous + j), _mm_loadu_ps (magnitudes + j)));
    if (j < count)
    {
        float before[4] = { -100.0f, -100.0f, -100.0f, -100.0f }, magnitude[4] = {}, target[4];
        std::copy (previous + j, previous + count, before);
        std::copy (magnitudes + j, magnitudes + count, magnitude);
        _mm_storeu_ps (target, four (_mm_loadu_ps (before), _mm_loadu_ps (magnitude)));
        std::copy (target, target + (count - j), targets + j);
    }
#else
    juce::ignoreUnused (keep);
    averagedTargetsWithLibrary (previous, magnitudes, a, targets, count);
#endif
}
} // namespace SpectrumSmoothing
