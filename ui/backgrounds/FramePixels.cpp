#include "ui/backgrounds/FramePixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ORVALENT_FRAME_PIXELS_SSE2 1
#endif

#if ORVALENT_FRAME_PIXELS_SSE2 && defined(__GNUC__)
#include <immintrin.h>
#include <tmmintrin.h>
#define ORVALENT_FRAME_PIXELS_SSSE3 1
#define ORVALENT_FRAME_PIXELS_AVX2  1
#endif

namespace
{
juce::PixelARGB pixelOf (juce::uint32 native) noexcept
{
    juce::PixelARGB pixel;
    std::memcpy (static_cast<void*> (&pixel), &native, sizeof (pixel));
    return pixel;
}

enum class RadialMode
{
    identity,    // Radial: a translation only
    axisAligned, // TransformedRadial whose inverse has no x term in y: y is the same along a row
    general      // TransformedRadial
};

#if ORVALENT_FRAME_PIXELS_AVX2
bool radialHasAvx2() noexcept
{
    static const bool avx2 = __builtin_cpu_supports ("avx2") != 0;
    return avx2;
}

/**
    The radial entries of count pixels from px on (x of a pixel: px x factor + shift, its squared distance x x x +
    dy, all in doubles as the renderer computes them), eight at a time; returns how many it found. The square root
    and scale run in floats; a pixel whose scaled distance lies near a half (where the float result might round
    the other way) or is large takes the renderer's double arithmetic instead.
*/
__attribute__ ((target ("avx2"))) int radialEntriesAvx2 (int px, int count, double factor, double shift, double dy,
                                                         double maxDist, double invScale, int numEntries,
                                                         juce::int32* entries) noexcept
{
    const auto vShift = _mm256_set1_pd (shift), vFactor = _mm256_set1_pd (factor), vdy = _mm256_set1_pd (dy);
    const auto vMax = _mm256_set1_pd (maxDist);
    const auto vInv = _mm256_set1_ps ((float) invScale);
    const auto last = _mm256_set1_epi32 (numEntries);
    const auto half = _mm256_set1_ps (0.5f), guard = _mm256_set1_ps (0.002f), large = _mm256_set1_ps (4096.0f);
    const auto signless = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const auto step = _mm256_set1_pd (8.0);
    const auto lowHalves = _mm256_setr_epi32 (0, 2, 4, 6, 0, 2, 4, 6);
    auto p0 = _mm256_setr_pd ((double) px, (double) px + 1.0, (double) px + 2.0, (double) px + 3.0);
    auto p1 = _mm256_add_pd (p0, _mm256_set1_pd (4.0));
    alignas (32) double d2[8];
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const auto x0 = _mm256_add_pd (_mm256_mul_pd (vFactor, p0), vShift);
        const auto x1 = _mm256_add_pd (_mm256_mul_pd (vFactor, p1), vShift);
        p0 = _mm256_add_pd (p0, step);
        p1 = _mm256_add_pd (p1, step);
        const auto a = _mm256_add_pd (_mm256_mul_pd (x0, x0), vdy);
        const auto b = _mm256_add_pd (_mm256_mul_pd (x1, x1), vdy);
        const auto farA = _mm256_cmp_pd (a, vMax, _CMP_GE_OQ), farB = _mm256_cmp_pd (b, vMax, _CMP_GE_OQ);
        const auto farMask = _mm256_movemask_pd (farA) | (_mm256_movemask_pd (farB) << 4);

        const auto d2f = _mm256_set_m128 (_mm256_cvtpd_ps (b), _mm256_cvtpd_ps (a));
        const auto v = _mm256_mul_ps (_mm256_sqrt_ps (d2f), vInv);
        const auto rounded = _mm256_round_ps (v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        const auto nearHalf = _mm256_cmp_ps (_mm256_sub_ps (half, _mm256_and_ps (_mm256_sub_ps (v, rounded), signless)),
                                             guard, _CMP_LT_OQ);
        const auto unsure = _mm256_movemask_ps (_mm256_or_ps (nearHalf, _mm256_cmp_ps (v, large, _CMP_GE_OQ)));

        auto e = _mm256_cvtps_epi32 (rounded);
        e = _mm256_min_epi32 (e, last);
        // The low halves of the 64-bit masks, a's four then b's.
        const auto farInts =
            _mm256_blend_epi32 (_mm256_permutevar8x32_epi32 (_mm256_castpd_si256 (farA), lowHalves),
                                _mm256_permutevar8x32_epi32 (_mm256_castpd_si256 (farB), lowHalves), 0xf0);
        e = _mm256_blendv_epi8 (e, last, farInts);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (entries + i), e);

        if ((unsure & ~farMask) != 0)
        {
            _mm256_store_pd (d2, a);
            _mm256_store_pd (d2 + 4, b);
            for (int k = 0; k < 8; ++k)
                if ((unsure & ~farMask) & (1 << k))
                    entries[i + k] = juce::jmin (numEntries, juce::roundToInt (std::sqrt (d2[k]) * invScale));
        }
    }
    return i;
}

/**
    The colours of count pixels from px on for an x of factor x (px + k) + shift, k from 0, found as
    radialEntriesAvx2 finds their entries but all in floats, eight at a time, with the colours gathered from the
    table: c + factor x k with c = factor x px + shift, its square plus dy, its square root times invScale. The
    caller keeps the floats' error well under the guard, so a pixel not near a half rounds as the doubles do; a
    distance from maxDist on lands past the last entry either way. Pixels near a half, or far, are marked in
    unsure (a bit per pixel of each eight) for the caller to find exactly. Returns how many it coloured.
*/
__attribute__ ((target ("avx2"))) int radialColoursAvx2 (int count, float c, float factor, float dy, float invScale,
                                                         int numEntries, const void* lookupTable, juce::uint32* out,
                                                         juce::uint8* unsure) noexcept
{
    const auto vc = _mm256_set1_ps (c), vFactor = _mm256_set1_ps (factor), vdy = _mm256_set1_ps (dy);
    const auto vInv = _mm256_set1_ps (invScale);
    const auto last = _mm256_set1_epi32 (numEntries);
    const auto half = _mm256_set1_ps (0.5f), guard = _mm256_set1_ps (0.002f), large = _mm256_set1_ps (4096.0f);
    const auto signless = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const auto step = _mm256_set1_ps (8.0f);
    auto k = _mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    const auto* table = static_cast<const juce::uint32*> (lookupTable);
    // The last first entry of eight that stay within the table (none below seven entries).
    const auto lastBase = numEntries >= 7 ? numEntries - 7 : -1;
    const auto outside = _mm256_set1_epi32 (~7);
    alignas (32) juce::int32 entries[8];
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const auto x = _mm256_add_ps (vc, _mm256_mul_ps (vFactor, k));
        k = _mm256_add_ps (k, step);
        const auto v = _mm256_mul_ps (_mm256_sqrt_ps (_mm256_add_ps (_mm256_mul_ps (x, x), vdy)), vInv);
        const auto rounded = _mm256_round_ps (v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        const auto nearHalf = _mm256_cmp_ps (_mm256_sub_ps (half, _mm256_and_ps (_mm256_sub_ps (v, rounded), signless)),
                                             guard, _CMP_LT_OQ);
        unsure[i / 8] =
            (juce::uint8) _mm256_movemask_ps (_mm256_or_ps (nearHalf, _mm256_cmp_ps (v, large, _CMP_GE_OQ)));
        const auto e = _mm256_min_epi32 (_mm256_cvtps_epi32 (rounded), last);
        // Eight neighbours' entries mostly lie within eight of the smaller end's: the colours then come from the
        // eight table entries from there, permuted.
        const auto from = juce::jmin (_mm256_cvtsi256_si32 (e), _mm256_extract_epi32 (e, 7), lastBase);
        const auto lanes = _mm256_sub_epi32 (e, _mm256_set1_epi32 (from));
        if (from >= 0 && _mm256_testz_si256 (lanes, outside) != 0)
        {
            const auto colours = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (table + from));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + i), _mm256_permutevar8x32_epi32 (colours, lanes));
            continue;
        }
        _mm256_store_si256 (reinterpret_cast<__m256i*> (entries), e);
        for (int n = 0; n < 8; ++n)
            out[i + n] = (juce::uint32) table[entries[n]];
    }
    return i;
}
#endif

/** The pixel colours of GradientPixelIterators::Radial or TransformedRadial; a pixel's segment is its entry. */
template <RadialMode mode>
struct RadialSource
{
    RadialSource (const juce::ColourGradient& gradient, const juce::AffineTransform& transform,
                  const juce::PixelARGB* colours, int numColours)
        : gx1 (gradient.point1.x), gy1 (gradient.point1.y), inverseTransform (transform.inverted()),
          maxDist (maxDistOf (gradient)), invScale ((double) numColours / std::sqrt (maxDist)), lookupTable (colours),
          numEntries (numColours)
    {
        tM10 = inverseTransform.mat10;
        tM00 = inverseTransform.mat00;
    }

    static double maxDistOf (const juce::ColourGradient& gradient)
    {
        const auto diff = gradient.point1 - gradient.point2;
        return diff.x * diff.x + diff.y * diff.y;
    }

    forcedinline void setY (int y) noexcept
    {
        if constexpr (mode == RadialMode::identity)
        {
            dy = y - gy1;
            dy *= dy;
        }
        else
        {
            const auto floatY = (float) y;
            lineYM01 = inverseTransform.mat01 * floatY + inverseTransform.mat02 - gx1;
            lineYM11 = inverseTransform.mat11 * floatY + inverseTransform.mat12 - gy1;
            dy = lineYM11 * lineYM11; // tM10 x + lineYM11 is lineYM11 when tM10 is zero
        }
    }

    /** The renderer's index: the last entry from maxDist on, else the rounded distance times invScale. */
    forcedinline int entryOf (double d2) const noexcept
    {
        return d2 >= maxDist ? numEntries : juce::jmin (numEntries, juce::roundToInt (std::sqrt (d2) * invScale));
    }

    forcedinline int segmentAt (int px) const noexcept
    {
        double d2;
        if constexpr (mode == RadialMode::identity)
        {
            auto x = px - gx1;
            x *= x;
            d2 = x + dy;
        }
        else if constexpr (mode == RadialMode::axisAligned)
        {
            auto x = tM00 * (double) px + lineYM01;
            x *= x;
            d2 = x + dy;
        }
        else
        {
            double x = px;
            const auto y = tM10 * x + lineYM11;
            x = tM00 * x + lineYM01;
            x *= x;
            d2 = x + y * y;
        }
        return entryOf (d2);
    }

    forcedinline const juce::PixelARGB& colourOf (int segment) const noexcept { return lookupTable[segment]; }

    /** The colours of count pixels from px on, as native ARGB values; out has room for seven more. */
    void lineColours (int px, int count, juce::uint32* out) const noexcept
    {
        int i = 0;
#if ORVALENT_FRAME_PIXELS_AVX2
        if constexpr (mode != RadialMode::general)
        {
            if (radialHasAvx2() && floatColours (px, count, out))
                return;
            if (radialHasAvx2())
            {
                constexpr int block = 256;
                alignas (32) juce::int32 entries[block];
                const auto factor = mode == RadialMode::identity ? 1.0 : tM00;
                const auto shift = mode == RadialMode::identity ? -gx1 : lineYM01;
                while (count - i >= 8)
                {
                    const auto found = radialEntriesAvx2 (px + i, juce::jmin (block, count - i), factor, shift, dy,
                                                          maxDist, invScale, numEntries, entries);
                    for (int k = 0; k < found; ++k)
                        out[i + k] = lookupTable[entries[k]].getNativeARGB();
                    i += found;
                }
            }
        }
#endif
#if ORVALENT_FRAME_PIXELS_SSE2
        if constexpr (mode != RadialMode::general)
        {
            // The same operations in the same order, two doubles at a time; cvtpd2dq rounds to nearest even as
            // roundToInt's magic number does.
            const auto shift = _mm_set1_pd (mode == RadialMode::identity ? gx1 : lineYM01);
            const auto factor = _mm_set1_pd (tM00);
            const auto vdy = _mm_set1_pd (dy), vmax = _mm_set1_pd (maxDist), vinv = _mm_set1_pd (invScale);
            const auto last = _mm_set1_epi32 (numEntries);
            const auto two = _mm_set1_pd (2.0);
            auto p = _mm_set_pd ((double) (px + i) + 1.0, (double) (px + i));
            alignas (16) juce::int32 entries[4];
            const auto distances = [&] (__m128d at)
            {
                __m128d x;
                if constexpr (mode == RadialMode::identity)
                    x = _mm_sub_pd (at, shift);
                else
                    x = _mm_add_pd (_mm_mul_pd (factor, at), shift);
                return _mm_add_pd (_mm_mul_pd (x, x), vdy);
            };
            for (; i + 4 <= count; i += 4)
            {
                const auto a = distances (p);
                p = _mm_add_pd (p, two);
                const auto b = distances (p);
                p = _mm_add_pd (p, two);
                const auto far = _mm_castps_si128 (_mm_shuffle_ps (_mm_castpd_ps (_mm_cmpge_pd (a, vmax)),
                                                                   _mm_castpd_ps (_mm_cmpge_pd (b, vmax)),
                                                                   _MM_SHUFFLE (2, 0, 2, 0)));
                auto e = _mm_unpacklo_epi64 (_mm_cvtpd_epi32 (_mm_mul_pd (_mm_sqrt_pd (a), vinv)),
                                             _mm_cvtpd_epi32 (_mm_mul_pd (_mm_sqrt_pd (b), vinv)));
                const auto over = _mm_or_si128 (far, _mm_cmpgt_epi32 (e, last));
                e = _mm_or_si128 (_mm_andnot_si128 (over, e), _mm_and_si128 (over, last));
                _mm_store_si128 (reinterpret_cast<__m128i*> (entries), e);
                for (int k = 0; k < 4; ++k)
                    out[i + k] = lookupTable[entries[k]].getNativeARGB();
            }
        }
#endif
        for (; i < count; ++i)
            out[i] = lookupTable[segmentAt (px + i)].getNativeARGB();
    }

#if ORVALENT_FRAME_PIXELS_AVX2
    /** lineColours through radialColoursAvx2 where the floats' error stays far under its guard: false, colouring
        nothing, where it might not. */
    bool floatColours (int px, int count, juce::uint32* out) const noexcept
    {
        const auto factor = mode == RadialMode::identity ? 1.0 : tM00;
        const auto c = factor * (double) px + (mode == RadialMode::identity ? -gx1 : lineYM01);
        // x's error is within a few float steps of the largest term; a distance's error times invScale is at
        // most that times invScale, and the relative errors of the rest stay under 3e-4 below 1024 entries.
        const auto largest = std::abs (c) + std::abs (factor) * (double) (count + 8) + 1.0;
        if (numEntries > 1024 || ! (largest * invScale * 2.5e-7 < 2.0e-4) || ! (dy < 1.0e12))
            return false;

        constexpr int block = 256;
        juce::uint8 unsure[block / 8];
        // The last few pixels are found with the eight that end past them (out has room for those).
        int i = 0;
        while (i < count)
        {
            const auto n = juce::jmin (block, (count - i + 7) & ~7);
            const auto start = factor * (double) (px + i) + (mode == RadialMode::identity ? -gx1 : lineYM01);
            const auto found = radialColoursAvx2 (n, (float) start, (float) factor, (float) dy, (float) invScale,
                                                  numEntries, static_cast<const void*> (lookupTable), out + i, unsure);
            for (int group = 0; group < found / 8; ++group)
                for (unsigned bits = unsure[group]; bits != 0; bits &= bits - 1)
                {
                    const auto k = i + 8 * group + __builtin_ctz (bits);
                    if (k < count)
                        out[k] = lookupTable[segmentAt (px + k)].getNativeARGB();
                }
            i += found;
        }
        return true;
    }
#endif

    static constexpr bool changesAlongLines() noexcept { return true; }

    const double gx1, gy1;
    const juce::AffineTransform inverseTransform;
    const double maxDist, invScale;
    const juce::PixelARGB* const lookupTable;
    const int numEntries;
    double tM10 = 0.0, tM00 = 0.0, lineYM01 = 0.0, lineYM11 = 0.0, dy = 0.0;
};

#if ORVALENT_FRAME_PIXELS_AVX2
bool linearHasAvx2() noexcept
{
    static const bool avx2 = __builtin_cpu_supports ("avx2") != 0;
    return avx2;
}

/** LinearSource::lineColours eight pixels at a time: the same wrapping integer steps and clamp; returns how many
    pixels it coloured. */
__attribute__ ((target ("avx2"))) int linearEntriesAvx2 (int px, int count, int scale, int start, int numEntries,
                                                         int scaleBits, const juce::PixelARGB* lookupTable,
                                                         juce::uint32* out) noexcept
{
    const auto first = (juce::uint32) px * (juce::uint32) scale - (juce::uint32) start;
    const auto at = [&] (juce::uint32 k) { return (int) (first + k * (juce::uint32) scale); };
    auto v = _mm256_setr_epi32 (at (0), at (1), at (2), at (3), at (4), at (5), at (6), at (7));
    const auto step = _mm256_set1_epi32 ((int) (8u * (juce::uint32) scale));
    const auto last = _mm256_set1_epi32 (numEntries);
    const auto shift = _mm_cvtsi32_si128 (scaleBits);
    alignas (32) juce::int32 entries[8];
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        auto e = _mm256_sra_epi32 (v, shift);
        v = _mm256_add_epi32 (v, step);
        e = _mm256_min_epi32 (_mm256_max_epi32 (e, _mm256_setzero_si256()), last);
        _mm256_store_si256 (reinterpret_cast<__m256i*> (entries), e);
        for (int k = 0; k < 8; ++k)
            out[i + k] = lookupTable[entries[k]].getNativeARGB();
    }
    return i;
}
#endif

/** The pixel colours of GradientPixelIterators::Linear, as segments of one colour. */
struct LinearSource
{
    LinearSource (const juce::ColourGradient& gradient, const juce::AffineTransform& transform,
                  const juce::PixelARGB* colours, int numColours)
        : numEntries (numColours), lookupTable (colours)
    {
        auto p1 = gradient.point1;
        auto p2 = gradient.point2;

        if (! transform.isIdentity())
        {
            auto p3 = juce::Line<float> (p2, p1).getPointAlongLine (0.0f, 100.0f);
            p1.applyTransform (transform);
            p2.applyTransform (transform);
            p3.applyTransform (transform);
            p2 = juce::Line<float> (p2, p3).findNearestPointTo (p1);
        }

        vertical = std::abs (p1.x - p2.x) < 0.001f;
        horizontal = std::abs (p1.y - p2.y) < 0.001f;

        if (vertical)
        {
            scale = juce::roundToInt ((double) ((int64_t) numEntries << (int) numScaleBits) / (double) (p2.y - p1.y));
            start = juce::roundToInt (p1.y * (float) scale);
        }
        else if (horizontal)
        {
            scale = juce::roundToInt ((double) ((int64_t) numEntries << (int) numScaleBits) / (double) (p2.x - p1.x));
            start = juce::roundToInt (p1.x * (float) scale);
        }
        else
        {
            grad = (p2.getY() - p1.y) / (double) (p1.x - p2.x);
            yTerm = p1.getY() - p1.x / grad;
            scale = juce::roundToInt ((double) ((int64_t) numEntries << (int) numScaleBits) /
                                      (yTerm * grad - (p2.y * grad - p2.x)));
            grad *= scale;
        }

        segmentOfEntry.resize ((size_t) numEntries + 1);
        for (int k = 0; k <= numEntries; ++k)
        {
            if (k == 0 || colours[k].getNativeARGB() != colours[k - 1].getNativeARGB())
                segmentColours.push_back (colours[k]);
            segmentOfEntry[(size_t) k] = (int) segmentColours.size() - 1;
        }
    }

    forcedinline void setY (int y) noexcept
    {
        if (vertical)
            lineSegment =
                segmentOfEntry[(size_t) juce::jlimit (0, numEntries, (y * scale - start) >> (int) numScaleBits)];
        else if (! horizontal)
            start = juce::roundToInt ((y - yTerm) * grad);
    }

    forcedinline int segmentAt (int x) const noexcept
    {
        return vertical
                   ? lineSegment
                   : segmentOfEntry[(size_t) juce::jlimit (0, numEntries, (x * scale - start) >> (int) numScaleBits)];
    }

    forcedinline const juce::PixelARGB& colourOf (int segment) const noexcept
    {
        return segmentColours[(size_t) segment];
    }

    /** The colours of count pixels from px on, as native ARGB values (for gradients that are not vertical). */
    void lineColours (int px, int count, juce::uint32* out) const noexcept
    {
        int i = 0;
#if ORVALENT_FRAME_PIXELS_AVX2
        if (linearHasAvx2())
            i = linearEntriesAvx2 (px, count, scale, start, numEntries, (int) numScaleBits, lookupTable, out);
#endif
#if ORVALENT_FRAME_PIXELS_SSE2
        // px x scale - start for four pixels, stepped by 4 scale with the same wrapping integer arithmetic.
        const auto first = (juce::uint32) (px + i) * (juce::uint32) scale - (juce::uint32) start;
        const auto at = [&] (juce::uint32 k) { return (int) (first + k * (juce::uint32) scale); };
        auto v = _mm_set_epi32 (at (3), at (2), at (1), at (0));
        const auto step = _mm_set1_epi32 ((int) (4u * (juce::uint32) scale));
        const auto last = _mm_set1_epi32 (numEntries);
        alignas (16) juce::int32 entries[4];
        for (; i + 4 <= count; i += 4)
        {
            auto e = _mm_srai_epi32 (v, (int) numScaleBits);
            v = _mm_add_epi32 (v, step);
            e = _mm_andnot_si128 (_mm_cmplt_epi32 (e, _mm_setzero_si128()), e);
            const auto over = _mm_cmpgt_epi32 (e, last);
            e = _mm_or_si128 (_mm_andnot_si128 (over, e), _mm_and_si128 (over, last));
            _mm_store_si128 (reinterpret_cast<__m128i*> (entries), e);
            for (int k = 0; k < 4; ++k)
                out[i + k] = lookupTable[entries[k]].getNativeARGB();
        }
#endif
        for (; i < count; ++i)
            out[i] = lookupTable[juce::jlimit (0, numEntries, ((px + i) * scale - start) >> (int) numScaleBits)]
                         .getNativeARGB();
    }

    /** A line of a gradient that is not vertical changes colour every few pixels. */
    bool changesAlongLines() const noexcept { return ! vertical; }

    const int numEntries;
    const juce::PixelARGB* const lookupTable;
    int lineSegment = 0;
    int start = 0, scale = 0;
    double grad = 0.0, yTerm = 0.0;
    bool vertical = false, horizontal = false;
    enum
    {
        numScaleBits = 12
    };
    std::vector<int> segmentOfEntry;
    std::vector<juce::PixelARGB> segmentColours;
};

/** EdgeTableFillers::Gradient over a source of segment colours: the same blends, runs of one colour together. */
template <class PixelType, class Source>
struct SegmentFiller : Source
{
    SegmentFiller (const juce::Image::BitmapData& dest, const juce::ColourGradient& gradient,
                   const juce::AffineTransform& transform, const juce::PixelARGB* colours, int numColours)
        : Source (gradient, transform, colours, numColours), destData (dest)
    {
    }

    forcedinline void setEdgeTableYPos (int y) noexcept
    {
        linePixels = (PixelType*) destData.getLinePointer (y);
        Source::setY (y);
    }

    forcedinline const juce::PixelARGB& colourAt (int px) noexcept { return Source::colourOf (Source::segmentAt (px)); }

    forcedinline PixelType* pixel (int x) const noexcept
    {
        return juce::addBytesToPointer (linePixels, x * destData.pixelStride);
    }

    forcedinline void handleEdgeTablePixel (int x, int alphaLevel) noexcept
    {
        pixel (x)->blend (colourAt (x), (juce::uint32) alphaLevel);
    }

    forcedinline void handleEdgeTablePixelFull (int x) noexcept { pixel (x)->blend (colourAt (x)); }

    void handleEdgeTableLine (int x, int width, int alphaLevel) noexcept
    {
        auto* dest = pixel (x);
        const auto stride = destData.pixelStride;
        if (alphaLevel < 0xff)
            for (; width > 0; --width, dest = juce::addBytesToPointer (dest, stride))
                dest->blend (colourAt (x++), (juce::uint32) alphaLevel);
        else
            handleEdgeTableLineFull (x, width);
    }

    void handleEdgeTableLineFull (int x, int width) noexcept
    {
        // A radial colour or a sloping linear one changes every few pixels; a vertical one keeps to runs.
        if (width >= 16 && Source::changesAlongLines())
        {
            blendLine (x, width);
            return;
        }

        // A vertical line keeps one colour.
        if (! Source::changesAlongLines())
        {
            blendRun (x, width, Source::colourOf (Source::segmentAt (x)));
            return;
        }

        // Runs of one colour blend together; clear runs leave the pixels as they are.
        const auto end = x + width;
        while (x < end)
        {
            const auto segment = Source::segmentAt (x);
            auto runEnd = x + 1;
            while (runEnd < end && Source::segmentAt (runEnd) == segment)
                ++runEnd;
            blendRun (x, runEnd - x, Source::colourOf (segment));
            x = runEnd;
        }
    }

    /** Blends the line's colours at once: per byte the same as each pixel's blend. */
    void blendLine (int x, int width) noexcept
    {
        if (lineColours.size() < (size_t) width + 8)
            lineColours.resize ((size_t) width + 8);
        Source::lineColours (x, width, lineColours.data());
        FramePixels::composeColours (reinterpret_cast<juce::uint8*> (pixel (x)), lineColours.data(), (size_t) width,
                                     destData.pixelStride);
    }

    void blendRun (int x, int count, juce::PixelARGB colour) noexcept
    {
        if (colour.getNativeARGB() == 0)
            return;

        auto* dest = pixel (x);
        if (count < 8)
        {
            for (; count > 0; --count, dest = juce::addBytesToPointer (dest, destData.pixelStride))
                dest->blend (colour);
            return;
        }
        FramePixels::blendConstant (reinterpret_cast<juce::uint8*> (dest), (size_t) count, destData.pixelStride,
                                    colour);
    }

    const juce::Image::BitmapData& destData;
    PixelType* linePixels = nullptr;
    std::vector<juce::uint32> lineColours;
};

/** Sixteen pixels of a colour laid out as a frame's bytes, twice over, and its keep factor: what blendConstant
    blends with, made once for every line of a fill. */
struct ConstantPattern
{
    ConstantPattern (juce::PixelARGB colour, int pixelStride) noexcept
        : block ((size_t) (16 * pixelStride)), keep ((short) (256 - colour.getAlpha()))
    {
        for (int p = 0; p < 16; ++p)
        {
            auto* bytes = pattern + p * pixelStride;
            if (pixelStride == 3)
            {
                bytes[juce::PixelRGB::indexR] = colour.getRed();
                bytes[juce::PixelRGB::indexG] = colour.getGreen();
                bytes[juce::PixelRGB::indexB] = colour.getBlue();
            }
            else
            {
                bytes[juce::PixelARGB::indexR] = colour.getRed();
                bytes[juce::PixelARGB::indexG] = colour.getGreen();
                bytes[juce::PixelARGB::indexB] = colour.getBlue();
                bytes[juce::PixelARGB::indexA] = colour.getAlpha();
            }
        }
        std::memcpy (pattern + block, pattern, block);
    }

    alignas (32) juce::uint8 pattern[128];
    size_t block;
    short keep;
};

/** FramePixels::blendConstant over a prepared pattern, for at least sixteen bytes. */
void blendConstantPattern (juce::uint8* out, size_t bytes, const ConstantPattern& pattern) noexcept;

/** EdgeTableFillers::SolidColour (blending), with its longer lines blended sixteen bytes at a time. */
template <class PixelType>
struct SolidFiller
{
    SolidFiller (const juce::Image::BitmapData& image, juce::PixelARGB colour)
        : destData (image), sourceColour (colour), sourcePattern (colour, (int) sizeof (PixelType))
    {
    }

    forcedinline void setEdgeTableYPos (int y) noexcept { linePixels = (PixelType*) destData.getLinePointer (y); }

    // The frame's pixels are packed: its stride is the pixel's size.
    static_assert (sizeof (juce::PixelRGB) == 3 && sizeof (juce::PixelARGB) == 4);
    forcedinline PixelType* pixel (int x) const noexcept { return linePixels + x; }

    forcedinline void handleEdgeTablePixel (int x, int alphaLevel) const noexcept
    {
        pixel (x)->blend (sourceColour, (juce::uint32) alphaLevel);
    }

    forcedinline void handleEdgeTablePixelFull (int x) const noexcept { pixel (x)->blend (sourceColour); }

    forcedinline void handleEdgeTableLine (int x, int width, int alphaLevel) const noexcept
    {
        auto p = sourceColour;
        p.multiplyAlpha (alphaLevel);
        line (pixel (x), p, width);
    }

    forcedinline void handleEdgeTableLineFull (int x, int width) const noexcept
    {
        line (pixel (x), sourceColour, width);
    }

    void line (PixelType* dest, juce::PixelARGB colour, int width) const noexcept
    {
        if (colour.getAlpha() >= 0xff)
        {
            for (; width > 0; --width, ++dest)
                dest->set (colour);
        }
        else if (width < 8)
        {
            for (; width > 0; --width, ++dest)
                dest->blend (colour);
        }
        else if (colour.getNativeARGB() == sourceColour.getNativeARGB())
        {
            blendConstantPattern (reinterpret_cast<juce::uint8*> (dest), (size_t) width * sizeof (PixelType),
                                  sourcePattern);
        }
        else
        {
            FramePixels::blendConstant (reinterpret_cast<juce::uint8*> (dest), (size_t) width, (int) sizeof (PixelType),
                                        colour);
        }
    }

    const juce::Image::BitmapData& destData;
    const juce::PixelARGB sourceColour;
    const ConstantPattern sourcePattern;
    PixelType* linePixels = nullptr;
};

/** The gradient and transform the renderer fills with, from a gradient in coordinates under transform. */
struct PreparedGradient
{
    PreparedGradient (const juce::ColourGradient& source, const juce::AffineTransform& transform) : gradient (source)
    {
        t = transform.translated (-0.5f, -0.5f);
        identity = t.isOnlyTranslation();
        if (identity)
        {
            gradient.point1.applyTransform (t);
            gradient.point2.applyTransform (t);
            t = {};
        }
        numEntries = gradient.createLookupTable (t, lookupTable);
    }

    bool usable() const
    {
        const auto diff = gradient.point1 - gradient.point2;
        const auto d = diff.x * diff.x + diff.y * diff.y;
        return numEntries > 1 && std::isfinite (d) && d > 0.0f && t.getDeterminant() != 0.0f &&
               std::isfinite (t.getDeterminant());
    }

    juce::ColourGradient gradient;
    juce::AffineTransform t;
    bool identity = true;
    juce::HeapBlock<juce::PixelARGB> lookupTable;
    int numEntries = 0;
};

template <class PixelType, typename Iterate>
void renderRadialInto (const juce::Image::BitmapData& data, const PreparedGradient& prepared, Iterate&& iterate)
{
    const auto fill = [&] (auto source)
    {
        SegmentFiller<PixelType, typename decltype (source)::type> filler (
            data, prepared.gradient, prepared.t, prepared.lookupTable, prepared.numEntries - 1);
        iterate (filler);
    };
    if (! prepared.gradient.isRadial)
        fill (std::common_type<LinearSource>());
    else if (prepared.identity)
        fill (std::common_type<RadialSource<RadialMode::identity>>());
    else if (prepared.t.inverted().mat10 == 0.0f)
        fill (std::common_type<RadialSource<RadialMode::axisAligned>>());
    else
        fill (std::common_type<RadialSource<RadialMode::general>>());
}

template <typename Iterate>
bool renderRadial (const juce::Image& image, const PreparedGradient& prepared, Iterate&& iterate)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    if (image.getFormat() == juce::Image::RGB && data.pixelStride == 3)
        renderRadialInto<juce::PixelRGB> (data, prepared, iterate);
    else if (image.getFormat() == juce::Image::ARGB && data.pixelStride == 4)
        renderRadialInto<juce::PixelARGB> (data, prepared, iterate);
    else
        return false;
    return true;
}

/** One call an edge table's iteration makes on its filler after setEdgeTableYPos (y). */
struct EdgeCall
{
    int y, x, width, alpha; // width 0: a pixel; alpha 256: at full level
};

/** Keeps the calls of an edge table's iteration, to make them again later. */
struct EdgeRecorder
{
    void setEdgeTableYPos (int row) noexcept { y = row; }
    void handleEdgeTablePixel (int x, int alpha) { calls.push_back ({ y, x, 0, alpha }); }
    void handleEdgeTablePixelFull (int x) { calls.push_back ({ y, x, 0, 256 }); }
    void handleEdgeTableLine (int x, int width, int alpha) { calls.push_back ({ y, x, width, alpha }); }
    void handleEdgeTableLineFull (int x, int width) { calls.push_back ({ y, x, width, 256 }); }

    std::vector<EdgeCall> calls;
    int y = 0;
};

/** Makes the recorded calls of rows before y1 on filler, from calls[next] on. */
template <class Filler>
void replayRows (Filler& filler, const std::vector<EdgeCall>& calls, size_t& next, int y1)
{
    int row = std::numeric_limits<int>::min();
    for (; next < calls.size() && calls[next].y < y1; ++next)
    {
        const auto& call = calls[next];
        if (call.y != row)
        {
            row = call.y;
            filler.setEdgeTableYPos (row);
        }
        if (call.width == 0)
        {
            if (call.alpha == 256)
                filler.handleEdgeTablePixelFull (call.x);
            else
                filler.handleEdgeTablePixel (call.x, call.alpha);
        }
        else if (call.alpha == 256)
            filler.handleEdgeTableLineFull (call.x, call.width);
        else
            filler.handleEdgeTableLine (call.x, call.width, call.alpha);
    }
}
} // namespace

namespace FramePixels
{
#if ORVALENT_FRAME_PIXELS_SSSE3
namespace
{
/** The byte shuffle that moves the pixels of source vector v (four colours) into output vector w of sixteen
    3-byte pixels laid out over three vectors; with alpha, each pixel's alpha goes under its three bytes. */
struct RgbShuffle
{
    alignas (16) juce::int8 order[3][4][16];

    constexpr RgbShuffle (bool alpha) : order()
    {
        for (int w = 0; w < 3; ++w)
            for (int v = 0; v < 4; ++v)
                for (int b = 0; b < 16; ++b)
                {
                    const int j = 16 * w + b, p = j / 3, k = j % 3;
                    order[w][v][b] = (juce::int8) (p / 4 == v ? (p % 4) * 4 + (alpha ? 3 : k) : -1);
                }
    }
};

constexpr RgbShuffle rgbChannels { false }, rgbAlphas { true };

/** composeColours onto 3-byte pixels, sixteen at a time; returns how many pixels it blended. */
__attribute__ ((target ("ssse3"))) size_t composeRgbColours (juce::uint8* out, const juce::uint32* colours,
                                                             size_t pixels) noexcept
{
    static_assert (juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1 && juce::PixelRGB::indexR == 2);
    static_assert (juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexG == 1 && juce::PixelARGB::indexR == 2);
    const auto zero = _mm_setzero_si128();
    const auto full = _mm_set1_epi16 (256);
    const auto mask = [] (const RgbShuffle& shuffle, int w, int v)
    { return _mm_load_si128 (reinterpret_cast<const __m128i*> (shuffle.order[w][v])); };
    size_t i = 0;
    for (; i + 16 <= pixels; i += 16)
    {
        __m128i c[4];
        for (int v = 0; v < 4; ++v)
            c[v] = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (colours + i + 4 * (size_t) v));
        for (int w = 0; w < 3; ++w)
        {
            // Output vector w takes its bytes from source vectors w and w + 1.
            const auto s = _mm_or_si128 (_mm_shuffle_epi8 (c[w], mask (rgbChannels, w, w)),
                                         _mm_shuffle_epi8 (c[w + 1], mask (rgbChannels, w, w + 1)));
            const auto a = _mm_or_si128 (_mm_shuffle_epi8 (c[w], mask (rgbAlphas, w, w)),
                                         _mm_shuffle_epi8 (c[w + 1], mask (rgbAlphas, w, w + 1)));
            auto* o = reinterpret_cast<__m128i*> (out + 3 * i + 16 * (size_t) w);
            const auto d = _mm_loadu_si128 (o);
            const auto low = _mm_srli_epi16 (
                _mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), _mm_sub_epi16 (full, _mm_unpacklo_epi8 (a, zero))), 8);
            const auto high = _mm_srli_epi16 (
                _mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), _mm_sub_epi16 (full, _mm_unpackhi_epi8 (a, zero))), 8);
            _mm_storeu_si128 (o, _mm_adds_epu8 (s, _mm_packus_epi16 (low, high)));
        }
    }
    return i;
}
#if ORVALENT_FRAME_PIXELS_AVX2
bool hasAvx2() noexcept
{
    static const bool avx2 = __builtin_cpu_supports ("avx2") != 0;
    return avx2;
}

/** Per byte min (255, s + d x (256 - a) / 256), 32 bytes at a time: d x (256 - a) / 256 is the high half of
    (d x 256) x (256 - a), for the even and the odd bytes of each 16-bit lane. */
__attribute__ ((target ("avx2"))) inline __m256i composeVector (__m256i d, __m256i s, __m256i a) noexcept
{
    const auto full = _mm256_set1_epi16 (256);
    const auto lowBytes = _mm256_set1_epi16 (0x00ff);
    const auto keepEven = _mm256_sub_epi16 (full, _mm256_and_si256 (a, lowBytes));
    const auto keepOdd = _mm256_sub_epi16 (full, _mm256_srli_epi16 (a, 8));
    const auto even = _mm256_mulhi_epu16 (_mm256_slli_epi16 (d, 8), keepEven);
    const auto odd = _mm256_mulhi_epu16 (_mm256_andnot_si256 (lowBytes, d), keepOdd);
    return _mm256_adds_epu8 (s, _mm256_or_si256 (even, _mm256_slli_epi16 (odd, 8)));
}

/** The same with one keep factor for every byte. */
__attribute__ ((target ("avx2"))) inline __m256i composeVector (__m256i d, __m256i s, short keep) noexcept
{
    const auto lowBytes = _mm256_set1_epi16 (0x00ff);
    const auto k = _mm256_set1_epi16 (keep);
    const auto even = _mm256_mulhi_epu16 (_mm256_slli_epi16 (d, 8), k);
    const auto odd = _mm256_mulhi_epu16 (_mm256_andnot_si256 (lowBytes, d), k);
    return _mm256_adds_epu8 (s, _mm256_or_si256 (even, _mm256_slli_epi16 (odd, 8)));
}

/** Sixteen bytes from low in the lower half and sixteen from high in the upper. */
__attribute__ ((target ("avx2"))) inline __m256i loadPair (const void* low, const void* high) noexcept
{
    return _mm256_inserti128_si256 (_mm256_castsi128_si256 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (low))),
                                    _mm_loadu_si128 (reinterpret_cast<const __m128i*> (high)), 1);
}

/** composeColours onto 3-byte pixels, two runs of sixteen at a time (one in each half of the vectors); returns
    how many pixels it blended. */
__attribute__ ((target ("avx2"))) size_t composeRgbColoursAvx2 (juce::uint8* out, const juce::uint32* colours,
                                                                size_t pixels) noexcept
{
    __m256i channels[3][2], alphas[3][2];
    for (int w = 0; w < 3; ++w)
        for (int k = 0; k < 2; ++k)
        {
            channels[w][k] = _mm256_broadcastsi128_si256 (
                _mm_load_si128 (reinterpret_cast<const __m128i*> (rgbChannels.order[w][w + k])));
            alphas[w][k] = _mm256_broadcastsi128_si256 (
                _mm_load_si128 (reinterpret_cast<const __m128i*> (rgbAlphas.order[w][w + k])));
        }
    size_t i = 0;
    for (; i + 32 <= pixels; i += 32)
    {
        __m256i c[4];
        for (int v = 0; v < 4; ++v)
            c[v] = loadPair (colours + i + 4 * (size_t) v, colours + i + 16 + 4 * (size_t) v);
        for (int w = 0; w < 3; ++w)
        {
            const auto s = _mm256_or_si256 (_mm256_shuffle_epi8 (c[w], channels[w][0]),
                                            _mm256_shuffle_epi8 (c[w + 1], channels[w][1]));
            const auto a = _mm256_or_si256 (_mm256_shuffle_epi8 (c[w], alphas[w][0]),
                                            _mm256_shuffle_epi8 (c[w + 1], alphas[w][1]));
            auto* low = out + 3 * i + 16 * (size_t) w;
            auto* high = low + 48;
            const auto result = composeVector (loadPair (low, high), s, a);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (low), _mm256_castsi256_si128 (result));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (high), _mm256_extracti128_si256 (result, 1));
        }
    }
    return i;
}

/** composeColours onto 4-byte pixels, eight at a time; returns how many pixels it blended. */
__attribute__ ((target ("avx2"))) size_t composeArgbColoursAvx2 (juce::uint8* out, const juce::uint32* colours,
                                                                 size_t pixels) noexcept
{
    static_assert (juce::PixelARGB::indexA == 3);
    const auto alphaOf = _mm256_setr_epi8 (3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7,
                                           7, 11, 11, 11, 11, 15, 15, 15, 15);
    size_t i = 0;
    for (; i + 8 <= pixels; i += 8)
    {
        const auto s = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (colours + i));
        auto* o = reinterpret_cast<__m256i*> (out + 4 * i);
        _mm256_storeu_si256 (o, composeVector (_mm256_loadu_si256 (o), s, _mm256_shuffle_epi8 (s, alphaOf)));
    }
    return i;
}

/** composeBytes 32 bytes at a time; returns how many bytes it blended. */
__attribute__ ((target ("avx2"))) size_t composeBytesAvx2 (juce::uint8* out, const juce::uint8* source,
                                                           const juce::uint8* alphas, size_t bytes) noexcept
{
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32)
    {
        auto* o = reinterpret_cast<__m256i*> (out + i);
        _mm256_storeu_si256 (o, composeVector (_mm256_loadu_si256 (o),
                                               _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (source + i)),
                                               _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (alphas + i))));
    }
    return i;
}

/** blendConstant's loop 32 bytes at a time over a pattern that repeats every period bytes (a multiple of 32, at
    most 96); returns how many bytes it blended. */
__attribute__ ((target ("avx2"))) size_t blendPatternAvx2 (juce::uint8* out, size_t bytes, const juce::uint8* pattern,
                                                           size_t period, short keep) noexcept
{
    __m256i sources[3];
    for (size_t k = 0; k < period / 32; ++k)
        sources[k] = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (pattern + 32 * k));
    size_t i = 0;
    for (; i + period <= bytes; i += period)
        for (size_t k = 0; k < period / 32; ++k)
        {
            auto* o = reinterpret_cast<__m256i*> (out + i + 32 * k);
            _mm256_storeu_si256 (o, composeVector (_mm256_loadu_si256 (o), sources[k], keep));
        }
    return i;
}

#endif
} // namespace
#endif

std::optional<juce::EdgeTable> edgeTableOf (const juce::Image& image, const juce::AffineTransform& transform,
                                            const juce::Path& path)
{
    const auto clip = image.getBounds();
    const auto bounds = path.getBoundsTransformed (transform).getSmallestIntegerContainer();
    if (path.isEmpty() || ! bounds.intersects (clip))
        return std::nullopt;
    // Bounded by the shape rather than the whole image, the table holds the same runs in far fewer lines.
    return juce::EdgeTable (bounds.expanded (1).getIntersection (clip), path, transform);
}

bool fillGradient (juce::Image& image, const juce::AffineTransform& transform, const juce::EdgeTable& table,
                   const juce::ColourGradient& gradient)
{
    if (! image.isValid())
        return false;

    const PreparedGradient prepared (gradient, transform);
    if (! prepared.usable())
        return false;
    return renderRadial (image, prepared, [&] (auto& filler) { table.iterate (filler); });
}

} // namespace FramePixels

namespace
{
void blendConstantPattern (juce::uint8* out, size_t bytes, const ConstantPattern& prepared) noexcept
{
    const auto* pattern = prepared.pattern;
    const auto block = prepared.block;
    const auto pixelStride = block / 16;
    size_t i = 0;
#if ORVALENT_FRAME_PIXELS_AVX2
    // Longer runs blend 32 bytes a step, over the pattern doubled to thirty-two pixels.
    if (const auto period = pixelStride == 4 ? (size_t) 32 : (size_t) 96; bytes >= 2 * period && FramePixels::hasAvx2())
        i = FramePixels::blendPatternAvx2 (out, bytes, pattern, period, prepared.keep);
#endif
#if ORVALENT_FRAME_PIXELS_SSE2
    // The pattern repeats every block bytes: every vector for a 4-byte pixel, every third for a 3-byte one.
    const auto zero = _mm_setzero_si128();
    const auto keep = _mm_set1_epi16 (prepared.keep);
    const auto blend = [&] (const juce::uint8* at, __m128i s)
    {
        const auto d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (at));
        const auto low = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), keep), 8);
        const auto high = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), keep), 8);
        return _mm_adds_epu8 (s, _mm_packus_epi16 (low, high));
    };
    const auto source = [pattern] (size_t offset)
    { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (pattern + offset)); };
    for (auto offset = i % block; i + 16 <= bytes;
         i += 16, offset = offset + 16 < block ? offset + 16 : offset + 16 - block)
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), blend (out + i, source (offset)));
    // The last few bytes: the sixteen that end the run, blended, with only those past i taken.
    if (i < bytes && bytes >= 16)
    {
        alignas (16) static constexpr juce::uint8 lastOf[32] = { 0,    0,    0,    0,    0,    0,    0,    0,
                                                                 0,    0,    0,    0,    0,    0,    0,    0,
                                                                 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                                                 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff };
        auto* at = out + bytes - 16;
        const auto d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (at));
        const auto take = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (lastOf + (bytes - i)));
        const auto blended = blend (at, source ((bytes - 16) % block));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (at),
                          _mm_or_si128 (_mm_and_si128 (take, blended), _mm_andnot_si128 (take, d)));
        i = bytes;
    }
#endif
    for (; i < bytes; ++i)
    {
        const auto v = (unsigned) pattern[i % block] + (((unsigned) out[i] * (unsigned) prepared.keep) >> 8);
        out[i] = (juce::uint8) (v > 255u ? 255u : v);
    }
}
} // namespace

namespace FramePixels
{
void blendConstant (juce::uint8* out, size_t pixels, int pixelStride, juce::PixelARGB colour) noexcept
{
    blendConstantPattern (out, pixels * (size_t) pixelStride, ConstantPattern (colour, pixelStride));
}

void composeBytes (juce::uint8* out, const juce::uint8* source, const juce::uint8* alphas, size_t bytes) noexcept
{
    size_t i = 0;
#if ORVALENT_FRAME_PIXELS_AVX2
    if (hasAvx2())
        i = composeBytesAvx2 (out, source, alphas, bytes);
#endif
#if ORVALENT_FRAME_PIXELS_SSE2
    const auto zero = _mm_setzero_si128();
    const auto full = _mm_set1_epi16 (256);
    for (; i + 16 <= bytes; i += 16)
    {
        const auto d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (out + i));
        const auto a = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (alphas + i));
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i));
        const auto low = _mm_srli_epi16 (
            _mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), _mm_sub_epi16 (full, _mm_unpacklo_epi8 (a, zero))), 8);
        const auto high = _mm_srli_epi16 (
            _mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), _mm_sub_epi16 (full, _mm_unpackhi_epi8 (a, zero))), 8);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), _mm_adds_epu8 (s, _mm_packus_epi16 (low, high)));
    }
#endif
    for (; i < bytes; ++i)
    {
        const auto v = (unsigned) source[i] + (((unsigned) out[i] * (256u - alphas[i])) >> 8);
        out[i] = (juce::uint8) (v > 255u ? 255u : v);
    }
}

void composeColours (juce::uint8* out, const juce::uint32* colours, size_t pixels, int pixelStride) noexcept
{
    if (pixelStride == 4)
    {
        size_t i = 0;
#if ORVALENT_FRAME_PIXELS_AVX2
        if (hasAvx2())
            i = composeArgbColoursAvx2 (out, colours, pixels);
#endif
#if ORVALENT_FRAME_PIXELS_SSE2
        // The alpha of each pixel is the top byte of its native value, the fourth 16-bit lane of its half.
        static_assert (juce::PixelARGB::indexA == 3);
        const auto zero = _mm_setzero_si128();
        const auto full = _mm_set1_epi16 (256);
        for (; i + 4 <= pixels; i += 4)
        {
            const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (colours + i));
            const auto d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (out + 4 * i));
            const auto sl = _mm_unpacklo_epi8 (s, zero), sh = _mm_unpackhi_epi8 (s, zero);
            const auto al = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sl, 0xff), 0xff);
            const auto ah = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sh, 0xff), 0xff);
            const auto low =
                _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), _mm_sub_epi16 (full, al)), 8);
            const auto high =
                _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), _mm_sub_epi16 (full, ah)), 8);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + 4 * i),
                              _mm_adds_epu8 (s, _mm_packus_epi16 (low, high)));
        }
#endif
        for (; i < pixels; ++i)
            reinterpret_cast<juce::PixelARGB*> (out + 4 * i)->blend (pixelOf (colours[i]));
        return;
    }

#if ORVALENT_FRAME_PIXELS_SSSE3
    static const bool shuffles = __builtin_cpu_supports ("ssse3");
#if ORVALENT_FRAME_PIXELS_AVX2
    if (hasAvx2())
    {
        const auto done = composeRgbColoursAvx2 (out, colours, pixels);
        out += 3 * done;
        colours += done;
        pixels -= done;
    }
#endif
    if (shuffles)
    {
        const auto done = composeRgbColours (out, colours, pixels);
        out += 3 * done;
        colours += done;
        pixels -= done;
    }
#endif

    // Laid out as the frame's bytes with each pixel's alpha under its bytes, a block at a time.
    constexpr size_t block = 64;
    juce::uint8 channels[block * 3 + 1], alphas[block * 3 + 1];
    for (size_t start = 0; start < pixels; start += block)
    {
        const auto count = juce::jmin (block, pixels - start);
        for (size_t k = 0; k < count; ++k)
        {
            const auto colour = pixelOf (colours[start + k]);
            auto* c = channels + 3 * k;
            c[juce::PixelRGB::indexR] = colour.getRed();
            c[juce::PixelRGB::indexG] = colour.getGreen();
            c[juce::PixelRGB::indexB] = colour.getBlue();
            std::memset (alphas + 3 * k, colour.getAlpha(), 3);
        }
        composeBytes (out + 3 * start, channels, alphas, 3 * count);
    }
}

} // namespace FramePixels
