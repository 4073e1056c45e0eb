#include "ui/views/SliceRasteriser.h"

#include "ui/foundation/PixelRuns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SLICE_RASTERISER_SSE2 1
#else
#define SLICE_RASTERISER_SSE2 0
#endif

#if SLICE_RASTERISER_SSE2 && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define SLICE_RASTERISER_EIGHT 1
#else
#define SLICE_RASTERISER_EIGHT 0
#endif

namespace
{
// Floor and ceiling of values known to be above -1 (pixel coordinates within a clip that starts at 0 or more).
inline int floorOf (float v) noexcept { return v < 0.0f ? -1 : (int) v; }
inline int ceilOf (float v) noexcept
{
    const int i = (int) v;
    return (float) i < v ? i + 1 : i;
}

// Floor and ceiling of values within the int range (without a library call).
inline int floorAny (float v) noexcept
{
    const int i = (int) v;
    return (float) i > v ? i - 1 : i;
}
inline int ceilAny (float v) noexcept
{
    const int i = (int) v;
    return (float) i < v ? i + 1 : i;
}

/** Row index of a coordinate, limited to a little beyond the rows [first, end). */
inline int rowFloor (float y, int first, int end) noexcept
{
    return floorAny (juce::jlimit ((float) first - 1.0f, (float) end + 1.0f, y));
}
inline int rowCeil (float y, int first, int end) noexcept
{
    return ceilAny (juce::jlimit ((float) first - 1.0f, (float) end + 1.0f, y));
}

inline float clampUnit (float v) noexcept { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

/** The mean of clamp (s, 0, 1) while s runs linearly from s0 to s1. */
inline float meanClamped (float s0, float s1) noexcept
{
    if (s0 > s1)
        std::swap (s0, s1);
    if (s1 <= 0.0f)
        return 0.0f;
    if (s0 >= 1.0f)
        return 1.0f;
    const float span = s1 - s0;
    if (span < 1.0e-4f)
        return clampUnit (0.5f * (s0 + s1));
    const float low = std::max (s0, 0.0f), high = std::min (s1, 1.0f);
    return (0.5f * (high * high - low * low) + std::max (0.0f, s1 - std::max (s0, 1.0f))) / span;
}

inline juce::PixelARGB* pixelAt (juce::uint8* data, int lineStride, int pixelStride, int x, int y) noexcept
{
    return reinterpret_cast<juce::PixelARGB*> (data + (size_t) y * (size_t) lineStride +
                                               (size_t) x * (size_t) pixelStride);
}

inline bool hasPoints (const SliceRasteriser::Curve& curve) noexcept
{
    return curve.points != nullptr && curve.numPoints >= 2;
}
} // namespace

void SliceRasteriser::setClip (juce::Rectangle<int> clipArea)
{
    const auto newClip = clipArea.getIntersection ({ 0, 0, 65535, 65535 });
    if (newClip == clip)
        return;
    clip = newClip;
    areaSet.fill (false);
    combinedValid = 0;
    resetPicture();
}

void SliceRasteriser::resetPicture()
{
    previousRunCounts.assign ((size_t) clip.getWidth(), 0);
    previousStale = false;
}

void SliceRasteriser::forgetPicture()
{
    const auto columns = (size_t) clip.getWidth();
    previousRuns.resize (columns * maxRuns);
    previousRunCounts.assign (columns, 1);
    for (size_t x = 0; x < columns; ++x)
        previousRuns[x * maxRuns] = { clip.getY(), clip.getBottom(), busyState };
    previousStale = false;
}

void SliceRasteriser::buildLookup (const juce::ColourGradient& gradient, std::vector<juce::PixelARGB>& table, float& gx,
                                   float& gy, float& g0) const
{
    const auto p1 = gradient.point1, p2 = gradient.point2;
    const auto entries =
        juce::jlimit (1, std::max (1, (gradient.getNumColours() - 1) << 8), 3 * (int) p1.getDistanceFrom (p2));
    table.resize ((size_t) entries);
    gradient.createLookupTable (table.data(), entries);

    // Table index of a pixel: floor (x gx + y gy + g0), limited to the table.
    const auto dx = p2.x - p1.x, dy = p2.y - p1.y;
    const auto lengthSquared = dx * dx + dy * dy;
    if (! (lengthSquared > 1.0e-6f) || ! std::isfinite (lengthSquared))
    {
        gx = gy = g0 = 0.0f;
        return;
    }
    const auto k = (float) (entries - 1) / lengthSquared;
    gx = dx * k;
    gy = dy * k;
    g0 = -(p1.x * gx + p1.y * gy);
}

void SliceRasteriser::setGradient (const juce::ColourGradient& gradient)
{
    buildLookup (gradient, lookup, gradientX, gradientY, gradientStart);
    pairLookup = lookup;
    pairLookup.push_back (lookup.back());
}

//==============================================================================
// Polylines

void SliceRasteriser::drawPolylinePixelByPixel (juce::Image::BitmapData& target, const juce::Point<float>* points,
                                                int numPoints, float thickness, juce::uint8 opacity)
{
    if (! (thickness > 0.0f) || lookup.empty() || opacity == 0)
        return;
    const StrokePaint stroke { 0.5f * thickness, 0.0f, {} };
    strokePolyline<true> (target, points, numPoints, &stroke, 1, (float) opacity);
}

#if SLICE_RASTERISER_SSE2
namespace
{
/** PixelARGB::blend (colour, alpha) of four pixels, in 16-bit lanes: the same integer steps, so the same result. */
inline __m128i sliceBlendFourPixels (__m128i pixels, __m128i colours, __m128i alphas) noexcept
{
    const auto zero = _mm_setzero_si128();
    const auto full = _mm_set1_epi16 (0x100);
    const auto alphaPairs = _mm_unpacklo_epi16 (alphas, alphas);
    const auto extraA = _mm_unpacklo_epi32 (alphaPairs, alphaPairs),
               extraB = _mm_unpackhi_epi32 (alphaPairs, alphaPairs);

    const auto sourceA = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (colours, zero), extraA), 8);
    const auto sourceB = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (colours, zero), extraB), 8);
    const auto keepA = _mm_sub_epi16 (
        full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sourceA, _MM_SHUFFLE (3, 3, 3, 3)), _MM_SHUFFLE (3, 3, 3, 3)));
    const auto keepB = _mm_sub_epi16 (
        full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sourceB, _MM_SHUFFLE (3, 3, 3, 3)), _MM_SHUFFLE (3, 3, 3, 3)));
    const auto resultA =
        _mm_add_epi16 (sourceA, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (pixels, zero), keepA), 8));
    const auto resultB =
        _mm_add_epi16 (sourceB, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (pixels, zero), keepB), 8));
    return _mm_packus_epi16 (resultA, resultB);
}

inline __m128i sliceLoadFour (juce::uint32* const* at) noexcept
{
    return _mm_set_epi32 ((int) *at[3], (int) *at[2], (int) *at[1], (int) *at[0]);
}

inline void sliceStoreFour (juce::uint32* const* at, __m128i values) noexcept
{
    alignas (16) juce::uint32 lanes[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (lanes), values);
    for (int i = 0; i < 4; ++i)
        *at[i] = lanes[i];
}

struct SliceStepConstants
{
    __m128 low, high, halfPixel, one, two, zero, last, majorStep, minorStep, g0, alphaScale;
    const juce::uint32* table;
    __m128i strides; // major and minor stride as 16-bit pairs, when pairedOffsets
    bool pairedOffsets;
    // Steps across rows of 4-byte pixels: the highest first pixel of a step whose two (three) pixels are read
    // and written as one run of two (four) pixels
    bool rowRuns;
    __m128i lastTwoRun, lastFourRun;
    // Steps down four columns side by side of 4-byte pixels: drawn row by row, rows up to lastRow
    bool columnBands;
    int lastRow;
    // Steps across rows eight at a time (rowRuns and a processor that can)
    bool eightRows;
    // The table with its last entry once more, when the minor step is 0 to 0.99: a step's second colour is then
    // its first one's or the next one's, both read at once
    const juce::uint32* pairTable;
};

SliceStepConstants makeSliceStepConstants (float minorLowF, float minorHighF, float majorStep, float minorStep,
                                           float g0, float alphaScale, float lastIndex,
                                           const juce::PixelARGB* colours) noexcept
{
    // The pixel type is packed, but the colour table is a vector of them: four-byte aligned.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Waddress-of-packed-member")
    return { _mm_set1_ps (minorLowF),
             _mm_set1_ps (minorHighF),
             _mm_set1_ps (0.5f),
             _mm_set1_ps (1.0f),
             _mm_set1_ps (2.0f),
             _mm_setzero_ps(),
             _mm_set1_ps (lastIndex),
             _mm_set1_ps (majorStep),
             _mm_set1_ps (minorStep),
             _mm_set1_ps (g0),
             _mm_set1_ps (alphaScale),
             reinterpret_cast<const juce::uint32*> (colours),
             _mm_setzero_si128(),
             false,
             false,
             _mm_setzero_si128(),
             _mm_setzero_si128(),
             false,
             0,
             false,
             nullptr };
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

/** sliceBlendFourPixels of two pairs of pixels next to each other in a row, each pair one load and one store. */
inline void sliceBlendTwoPairs (juce::uint8* first, juce::uint8* second, __m128i colours, __m128i alphas) noexcept
{
    const auto pixels = _mm_unpacklo_epi64 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (first)),
                                            _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (second)));
    const auto result = sliceBlendFourPixels (pixels, colours, alphas);
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (first), result);
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (second), _mm_unpackhi_epi64 (result, result));
}

/** sliceBlendFourPixels of four pixels next to each other in a row, in one load and one store. */
inline void sliceBlendRun (juce::uint8* first, __m128i colours, __m128i alphas) noexcept
{
    auto* const at = reinterpret_cast<__m128i*> (first);
    _mm_storeu_si128 (at, sliceBlendFourPixels (_mm_loadu_si128 (at), colours, alphas));
}

/** Four steps of strokeGradientRun's pixel loop (two pixels per step, or three when the extent may span two
    pixels), each lane with its major and its segment's values, every operation the same on the same values.
    The majors must differ; lanes not live take no pixel. A pixel the extent misses is blended (with alpha 0)
    into a sink instead of the image. */
template <bool three>
inline void sliceBlendFourSteps (juce::uint8* base, size_t majorStride, size_t minorStride, __m128i majors, __m128 live,
                                 __m128 vA0, __m128 vB0, __m128 vSlope, __m128 vHalf,
                                 const SliceStepConstants& k) noexcept
{
    alignas (16) juce::uint32 sink[4] {};
    const auto majorF = _mm_cvtepi32_ps (majors);
    const auto centre = _mm_add_ps (vB0, _mm_mul_ps (vSlope, _mm_sub_ps (_mm_add_ps (majorF, k.halfPixel), vA0)));
    const auto from2 = _mm_max_ps (_mm_sub_ps (centre, vHalf), k.low);
    const auto to2 = _mm_min_ps (_mm_add_ps (centre, vHalf), k.high);
    const auto inside = _mm_and_ps (_mm_cmplt_ps (from2, to2), live);
    const auto minors = _mm_cvttps_epi32 (from2);
    const auto minorF = _mm_cvtepi32_ps (minors);
    const auto split = _mm_add_ps (minorF, k.one);
    const auto position =
        _mm_add_ps (_mm_add_ps (_mm_mul_ps (majorF, k.majorStep), _mm_mul_ps (minorF, k.minorStep)), k.g0);
    const auto amount1 = _mm_sub_ps (_mm_min_ps (to2, split), from2);
    const auto second = _mm_and_ps (inside, _mm_cmpgt_ps (to2, split));
    const auto split2 = _mm_add_ps (split, k.one);
    const auto amount2 = three ? _mm_sub_ps (_mm_min_ps (to2, split2), split) : _mm_sub_ps (to2, split);
    const auto alphaOf = [&k] (__m128 mask, __m128 amount)
    {
        const auto alpha = _mm_and_si128 (
            _mm_castps_si128 (mask), _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (amount, k.alphaScale), k.halfPixel)));
        return _mm_packs_epi32 (alpha, alpha);
    };
    const auto indexOf = [&k] (__m128 at) { return _mm_cvttps_epi32 (_mm_min_ps (_mm_max_ps (at, k.zero), k.last)); };

    alignas (16) int majorLanes[4], minorLanes[4], insideLanes[4], secondLanes[4], thirdLanes[4];
    alignas (16) int index1Lanes[4], index2Lanes[4], index3Lanes[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (majorLanes), majors);
    _mm_store_si128 (reinterpret_cast<__m128i*> (minorLanes), minors);
    _mm_store_si128 (reinterpret_cast<__m128i*> (insideLanes), _mm_castps_si128 (inside));
    _mm_store_si128 (reinterpret_cast<__m128i*> (secondLanes), _mm_castps_si128 (second));
    _mm_store_si128 (reinterpret_cast<__m128i*> (index1Lanes), indexOf (position));
    _mm_store_si128 (reinterpret_cast<__m128i*> (index2Lanes), indexOf (_mm_add_ps (position, k.minorStep)));

    juce::uint8* pixels[4];
    juce::uint32* firstPixels[4];
    juce::uint32* secondPixels[4];
    if (k.pairedOffsets)
    {
        // major x majorStride + minor x minorStride in 16-bit pairs (all below 2^15), 0 for lanes not inside.
        const auto packed = _mm_packs_epi32 (majors, minors);
        const auto offsets = _mm_madd_epi16 (_mm_unpacklo_epi16 (packed, _mm_srli_si128 (packed, 8)), k.strides);
        alignas (16) int offsetLanes[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (offsetLanes), _mm_and_si128 (offsets, _mm_castps_si128 (inside)));
        for (int i = 0; i < 4; ++i)
            pixels[i] = base + offsetLanes[i];
    }
    else
    {
        for (int i = 0; i < 4; ++i)
            pixels[i] = insideLanes[i] != 0
                            ? base + (size_t) majorLanes[i] * majorStride + (size_t) minorLanes[i] * minorStride
                            : base;
    }
    const auto* const table = k.table;
    const auto alphaLanes = [&k] (__m128 mask, __m128 amount)
    {
        return _mm_and_si128 (_mm_castps_si128 (mask),
                              _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (amount, k.alphaScale), k.halfPixel)));
    };
    if (k.columnBands && _mm_movemask_ps (live) == 15 && majorLanes[1] == majorLanes[0] + 1 &&
        majorLanes[2] == majorLanes[0] + 2 && majorLanes[3] == majorLanes[0] + 3)
    {
        // Four columns side by side: the rows their pixels lie in, each row's four pixels in one load and one
        // store, the pixels of a row no step takes blended with alpha 0 (which leaves them as they are).
        int low = std::numeric_limits<int>::max(), high = std::numeric_limits<int>::min();
        for (int i = 0; i < 4; ++i)
            if (insideLanes[i] != 0)
            {
                low = std::min (low, minorLanes[i]);
                high = std::max (high, minorLanes[i] + (three ? 2 : 1));
            }
        if (low > high)
            return;
        high = std::min (high, k.lastRow);
        if (high - low < 6)
        {
            const auto third = _mm_and_ps (inside, _mm_cmpgt_ps (to2, split2));
            const auto zero = _mm_setzero_si128();
            const auto alpha1 = alphaLanes (inside, amount1), alpha2 = alphaLanes (second, amount2);
            const auto alpha3 = three ? alphaLanes (third, _mm_sub_ps (to2, split2)) : zero;
            const auto colours1 = _mm_set_epi32 ((int) table[index1Lanes[3]], (int) table[index1Lanes[2]],
                                                 (int) table[index1Lanes[1]], (int) table[index1Lanes[0]]);
            const auto colours2 = _mm_set_epi32 ((int) table[index2Lanes[3]], (int) table[index2Lanes[2]],
                                                 (int) table[index2Lanes[1]], (int) table[index2Lanes[0]]);
            auto colours3 = zero;
            if constexpr (three)
            {
                _mm_store_si128 (reinterpret_cast<__m128i*> (index3Lanes),
                                 indexOf (_mm_add_ps (position, _mm_mul_ps (k.two, k.minorStep))));
                colours3 = _mm_set_epi32 ((int) table[index3Lanes[3]], (int) table[index3Lanes[2]],
                                          (int) table[index3Lanes[1]], (int) table[index3Lanes[0]]);
            }
            const auto one = _mm_set1_epi32 (1), two = _mm_set1_epi32 (2);
            auto* pixel = base + (size_t) majorLanes[0] * majorStride + (size_t) low * minorStride;
            for (int row = low; row <= high; ++row, pixel += minorStride)
            {
                const auto offset = _mm_sub_epi32 (_mm_set1_epi32 (row), minors);
                const auto at0 = _mm_cmpeq_epi32 (offset, zero), at1 = _mm_cmpeq_epi32 (offset, one),
                           at2 = _mm_cmpeq_epi32 (offset, two);
                const auto alpha =
                    _mm_or_si128 (_mm_or_si128 (_mm_and_si128 (at0, alpha1), _mm_and_si128 (at1, alpha2)),
                                  _mm_and_si128 (at2, alpha3));
                const auto colours =
                    _mm_or_si128 (_mm_or_si128 (_mm_and_si128 (at0, colours1), _mm_and_si128 (at1, colours2)),
                                  _mm_and_si128 (at2, colours3));
                sliceBlendRun (pixel, colours, _mm_packs_epi32 (alpha, alpha));
            }
            return;
        }
    }
    const auto lastRun = three ? k.lastFourRun : k.lastTwoRun;
    if (k.rowRuns && _mm_movemask_ps (_mm_and_ps (inside, _mm_castsi128_ps (_mm_cmpgt_epi32 (minors, lastRun)))) == 0)
    {
        // The pixels of each step lie next to each other in a row: one load and one store of them per step,
        // the pixels the extent misses blended with alpha 0 (which leaves them as they are).
        alignas (16) juce::uint32 runSink[16];
        juce::uint8* runs[4];
        for (int i = 0; i < 4; ++i)
            runs[i] = insideLanes[i] != 0 ? pixels[i] : reinterpret_cast<juce::uint8*> (runSink + 4 * i);
        const auto alpha1 = alphaLanes (inside, amount1), alpha2 = alphaLanes (second, amount2);
        if constexpr (three)
        {
            const auto third = _mm_and_ps (inside, _mm_cmpgt_ps (to2, split2));
            const auto alpha3 = alphaLanes (third, _mm_sub_ps (to2, split2));
            _mm_store_si128 (reinterpret_cast<__m128i*> (index3Lanes),
                             indexOf (_mm_add_ps (position, _mm_mul_ps (k.two, k.minorStep))));
            const auto zero = _mm_setzero_si128();
            const auto low12 = _mm_unpacklo_epi32 (alpha1, alpha2), high12 = _mm_unpackhi_epi32 (alpha1, alpha2);
            const auto low3 = _mm_unpacklo_epi32 (alpha3, zero), high3 = _mm_unpackhi_epi32 (alpha3, zero);
            const __m128i laneAlphas[4] = { _mm_unpacklo_epi64 (low12, low3), _mm_unpackhi_epi64 (low12, low3),
                                            _mm_unpacklo_epi64 (high12, high3), _mm_unpackhi_epi64 (high12, high3) };
            for (int i = 0; i < 4; ++i)
                sliceBlendRun (runs[i],
                               _mm_set_epi32 (0, (int) table[index3Lanes[i]], (int) table[index2Lanes[i]],
                                              (int) table[index1Lanes[i]]),
                               _mm_packs_epi32 (laneAlphas[i], laneAlphas[i]));
        }
        else
        {
            const auto low = _mm_unpacklo_epi32 (alpha1, alpha2), high = _mm_unpackhi_epi32 (alpha1, alpha2);
            sliceBlendTwoPairs (runs[0], runs[1],
                                _mm_set_epi32 ((int) table[index2Lanes[1]], (int) table[index1Lanes[1]],
                                               (int) table[index2Lanes[0]], (int) table[index1Lanes[0]]),
                                _mm_packs_epi32 (low, low));
            sliceBlendTwoPairs (runs[2], runs[3],
                                _mm_set_epi32 ((int) table[index2Lanes[3]], (int) table[index1Lanes[3]],
                                               (int) table[index2Lanes[2]], (int) table[index1Lanes[2]]),
                                _mm_packs_epi32 (high, high));
        }
        return;
    }

    for (int i = 0; i < 4; ++i)
    {
        firstPixels[i] = insideLanes[i] != 0 ? reinterpret_cast<juce::uint32*> (pixels[i]) : sink;
        secondPixels[i] = secondLanes[i] != 0 ? reinterpret_cast<juce::uint32*> (pixels[i] + minorStride) : sink + 1;
    }
    const auto coloursOf = [table] (const int* index) {
        return _mm_set_epi32 ((int) table[index[3]], (int) table[index[2]], (int) table[index[1]],
                              (int) table[index[0]]);
    };
    // Pixels of different lanes differ, so the order of the blends is free; a pixel no lane takes is skipped.
    sliceStoreFour (firstPixels, sliceBlendFourPixels (sliceLoadFour (firstPixels), coloursOf (index1Lanes),
                                                       alphaOf (inside, amount1)));
    if (_mm_movemask_ps (second) != 0)
        sliceStoreFour (secondPixels, sliceBlendFourPixels (sliceLoadFour (secondPixels), coloursOf (index2Lanes),
                                                            alphaOf (second, amount2)));
    if constexpr (three)
    {
        const auto third = _mm_and_ps (inside, _mm_cmpgt_ps (to2, split2));
        if (_mm_movemask_ps (third) == 0)
            return;
        const auto amount3 = _mm_sub_ps (to2, split2);
        _mm_store_si128 (reinterpret_cast<__m128i*> (thirdLanes), _mm_castps_si128 (third));
        _mm_store_si128 (reinterpret_cast<__m128i*> (index3Lanes),
                         indexOf (_mm_add_ps (position, _mm_mul_ps (k.two, k.minorStep))));
        juce::uint32* thirdPixels[4];
        for (int i = 0; i < 4; ++i)
            thirdPixels[i] =
                thirdLanes[i] != 0 ? reinterpret_cast<juce::uint32*> (pixels[i] + 2 * minorStride) : sink + 2;
        sliceStoreFour (thirdPixels, sliceBlendFourPixels (sliceLoadFour (thirdPixels), coloursOf (index3Lanes),
                                                           alphaOf (third, amount3)));
    }
}
} // namespace

struct SliceRasteriser::StepConstants : SliceStepConstants
{
};

namespace
{
/** Four floats stored one at a time, loaded one at a time: a vector load of them would wait for the stores. */
inline __m128 sliceLoadLanes (const float* v) noexcept
{
    return _mm_movelh_ps (_mm_unpacklo_ps (_mm_load_ss (v), _mm_load_ss (v + 1)),
                          _mm_unpacklo_ps (_mm_load_ss (v + 2), _mm_load_ss (v + 3)));
}

inline __m128i sliceLoadLanes (const int* v) noexcept
{
    return _mm_unpacklo_epi64 (_mm_unpacklo_epi32 (_mm_cvtsi32_si128 (v[0]), _mm_cvtsi32_si128 (v[1])),
                               _mm_unpacklo_epi32 (_mm_cvtsi32_si128 (v[2]), _mm_cvtsi32_si128 (v[3])));
}
} // namespace

#if SLICE_RASTERISER_EIGHT
/** sliceBlendFourPixels of eight pixels in one row, each 128-bit half the same steps as there. */
__attribute__ ((target ("avx2"))) inline __m256i sliceBlendEightPixels (__m256i pixels, __m256i colours,
                                                                        __m256i alphas) noexcept
{
    const auto zero = _mm256_setzero_si256();
    const auto full = _mm256_set1_epi16 (0x100);
    const auto alphaPairs = _mm256_unpacklo_epi16 (alphas, alphas);
    const auto extraA = _mm256_unpacklo_epi32 (alphaPairs, alphaPairs),
               extraB = _mm256_unpackhi_epi32 (alphaPairs, alphaPairs);
    const auto sourceA = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (colours, zero), extraA), 8);
    const auto sourceB = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (colours, zero), extraB), 8);
    const auto keepA =
        _mm256_sub_epi16 (full, _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (sourceA, _MM_SHUFFLE (3, 3, 3, 3)),
                                                        _MM_SHUFFLE (3, 3, 3, 3)));
    const auto keepB =
        _mm256_sub_epi16 (full, _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (sourceB, _MM_SHUFFLE (3, 3, 3, 3)),
                                                        _MM_SHUFFLE (3, 3, 3, 3)));
    const auto resultA = _mm256_add_epi16 (
        sourceA, _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (pixels, zero), keepA), 8));
    const auto resultB = _mm256_add_epi16 (
        sourceB, _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (pixels, zero), keepB), 8));
    return _mm256_packus_epi16 (resultA, resultB);
}

__attribute__ ((target ("avx2"))) inline __m256 sliceLoadEight (const float* v) noexcept
{
    return _mm256_set_m128 (sliceLoadLanes (v + 4), sliceLoadLanes (v));
}

__attribute__ ((target ("avx2"))) inline __m256 sliceBoth (__m128 v) noexcept { return _mm256_set_m128 (v, v); }

__attribute__ ((target ("avx2"))) inline __m256i sliceAlphaLanes (__m256 mask, __m256 amount, __m256 scale,
                                                                  __m256 halfPixel) noexcept
{
    return _mm256_and_si256 (_mm256_castps_si256 (mask),
                             _mm256_cvttps_epi32 (_mm256_add_ps (_mm256_mul_ps (amount, scale), halfPixel)));
}

__attribute__ ((target ("avx2"))) inline __m256i sliceIndexLanes (__m256 at, __m256 last) noexcept
{
    return _mm256_cvttps_epi32 (_mm256_min_ps (_mm256_max_ps (at, _mm256_setzero_ps()), last));
}

/** The table's entries at eight indices, loaded one at a time (faster here than a gather). */
__attribute__ ((target ("avx2"))) inline __m256i sliceLookUpEight (const int* table, __m256i indices) noexcept
{
    alignas (32) int at[8];
    _mm256_store_si256 (reinterpret_cast<__m256i*> (at), indices);
    return _mm256_setr_epi32 (table[at[0]], table[at[1]], table[at[2]], table[at[3]], table[at[4]], table[at[5]],
                              table[at[6]], table[at[7]]);
}

/** sliceBlendFourSteps' four columns side by side for eight columns side by side (majors first to first + 7,
    4-byte pixels), every lane the same operations on the same values. False (nothing drawn) when their rows
    spread too far. */
template <bool three>
__attribute__ ((target ("avx2"))) bool
sliceBlendEightColumns (juce::uint8* base, size_t majorStride, size_t minorStride, const int* majorIn,
                        const float* a0In, const float* b0In, const float* slopeIn, const float* halfIn,
                        const SliceStepConstants& k) noexcept
{
    const auto low = sliceBoth (k.low), high = sliceBoth (k.high), halfPixel = sliceBoth (k.halfPixel),
               one = sliceBoth (k.one);
    const auto last = sliceBoth (k.last), majorStep = sliceBoth (k.majorStep);
    const auto minorStep = sliceBoth (k.minorStep), g0 = sliceBoth (k.g0), alphaScale = sliceBoth (k.alphaScale);
    const auto majors = _mm256_set_m128i (sliceLoadLanes (majorIn + 4), sliceLoadLanes (majorIn));
    const auto vA0 = sliceLoadEight (a0In), vB0 = sliceLoadEight (b0In);
    const auto vSlope = sliceLoadEight (slopeIn), vHalf = sliceLoadEight (halfIn);

    const auto majorF = _mm256_cvtepi32_ps (majors);
    const auto centre =
        _mm256_add_ps (vB0, _mm256_mul_ps (vSlope, _mm256_sub_ps (_mm256_add_ps (majorF, halfPixel), vA0)));
    const auto from2 = _mm256_max_ps (_mm256_sub_ps (centre, vHalf), low);
    const auto to2 = _mm256_min_ps (_mm256_add_ps (centre, vHalf), high);
    const auto inside = _mm256_cmp_ps (from2, to2, _CMP_LT_OQ);
    const auto minors = _mm256_cvttps_epi32 (from2);
    const auto minorF = _mm256_cvtepi32_ps (minors);
    const auto split = _mm256_add_ps (minorF, one);
    const auto position =
        _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (majorF, majorStep), _mm256_mul_ps (minorF, minorStep)), g0);
    const auto amount1 = _mm256_sub_ps (_mm256_min_ps (to2, split), from2);
    const auto second = _mm256_and_ps (inside, _mm256_cmp_ps (to2, split, _CMP_GT_OQ));
    const auto split2 = _mm256_add_ps (split, one);
    const auto amount2 = three ? _mm256_sub_ps (_mm256_min_ps (to2, split2), split) : _mm256_sub_ps (to2, split);

    alignas (32) int minorLanes[8], insideLanes[8];
    _mm256_store_si256 (reinterpret_cast<__m256i*> (minorLanes), minors);
    _mm256_store_si256 (reinterpret_cast<__m256i*> (insideLanes), _mm256_castps_si256 (inside));
    int lowRow = std::numeric_limits<int>::max(), highRow = std::numeric_limits<int>::min();
    for (int i = 0; i < 8; ++i)
        if (insideLanes[i] != 0)
        {
            lowRow = std::min (lowRow, minorLanes[i]);
            highRow = std::max (highRow, minorLanes[i] + (three ? 2 : 1));
        }
    if (lowRow > highRow)
        return true;
    highRow = std::min (highRow, k.lastRow);
    if (highRow - lowRow >= 10)
        return false;

    const auto* const table = reinterpret_cast<const int*> (k.table);
    const auto zero = _mm256_setzero_si256();
    const auto alpha1 = sliceAlphaLanes (inside, amount1, alphaScale, halfPixel),
               alpha2 = sliceAlphaLanes (second, amount2, alphaScale, halfPixel);
    const auto colours1 = sliceLookUpEight (table, sliceIndexLanes (position, last));
    const auto colours2 = sliceLookUpEight (table, sliceIndexLanes (_mm256_add_ps (position, minorStep), last));
    auto alpha3 = zero, colours3 = zero;
    if constexpr (three)
    {
        const auto third = _mm256_and_ps (inside, _mm256_cmp_ps (to2, split2, _CMP_GT_OQ));
        alpha3 = sliceAlphaLanes (third, _mm256_sub_ps (to2, split2), alphaScale, halfPixel);
        colours3 = sliceLookUpEight (
            table, sliceIndexLanes (_mm256_add_ps (position, _mm256_mul_ps (sliceBoth (k.two), minorStep)), last));
    }
    const auto oneI = _mm256_set1_epi32 (1), twoI = _mm256_set1_epi32 (2);
    auto* pixel = base + (size_t) majorIn[0] * majorStride + (size_t) lowRow * minorStride;
    for (int row = lowRow; row <= highRow; ++row, pixel += minorStride)
    {
        const auto offset = _mm256_sub_epi32 (_mm256_set1_epi32 (row), minors);
        const auto at0 = _mm256_cmpeq_epi32 (offset, zero), at1 = _mm256_cmpeq_epi32 (offset, oneI),
                   at2 = _mm256_cmpeq_epi32 (offset, twoI);
        const auto alpha =
            _mm256_or_si256 (_mm256_or_si256 (_mm256_and_si256 (at0, alpha1), _mm256_and_si256 (at1, alpha2)),
                             _mm256_and_si256 (at2, alpha3));
        const auto colours =
            _mm256_or_si256 (_mm256_or_si256 (_mm256_and_si256 (at0, colours1), _mm256_and_si256 (at1, colours2)),
                             _mm256_and_si256 (at2, colours3));
        auto* const at = reinterpret_cast<__m256i*> (pixel);
        _mm256_storeu_si256 (
            at, sliceBlendEightPixels (_mm256_loadu_si256 (at), colours, _mm256_packs_epi32 (alpha, alpha)));
    }
    return true;
}

/** sliceBlendFourSteps' steps across rows (two pixels each, next to each other in a row of 4-byte pixels)
    for eight steps, every lane the same operations on the same values, four steps' pixels in one blend. False
    (nothing drawn) when a step's pixels may reach beyond its row. */
__attribute__ ((target ("avx2"), always_inline)) inline bool
sliceBlendEightRowStepsOf (juce::uint8* base, size_t majorStride, size_t minorStride, __m256i majors, __m256 vA0,
                           __m256 vB0, __m256 vSlope, __m256 vHalf, const SliceStepConstants& k) noexcept
{
    const auto low = sliceBoth (k.low), high = sliceBoth (k.high), halfPixel = sliceBoth (k.halfPixel),
               one = sliceBoth (k.one);
    const auto last = sliceBoth (k.last), majorStep = sliceBoth (k.majorStep);
    const auto minorStep = sliceBoth (k.minorStep), g0 = sliceBoth (k.g0), alphaScale = sliceBoth (k.alphaScale);

    const auto majorF = _mm256_cvtepi32_ps (majors);
    const auto centre =
        _mm256_add_ps (vB0, _mm256_mul_ps (vSlope, _mm256_sub_ps (_mm256_add_ps (majorF, halfPixel), vA0)));
    const auto from2 = _mm256_max_ps (_mm256_sub_ps (centre, vHalf), low);
    const auto to2 = _mm256_min_ps (_mm256_add_ps (centre, vHalf), high);
    const auto inside = _mm256_cmp_ps (from2, to2, _CMP_LT_OQ);
    const auto minors = _mm256_cvttps_epi32 (from2);
    const auto lastRun = _mm256_set_m128i (k.lastTwoRun, k.lastTwoRun);
    if (_mm256_movemask_ps (_mm256_and_ps (inside, _mm256_castsi256_ps (_mm256_cmpgt_epi32 (minors, lastRun)))) != 0)
        return false;
    const auto minorF = _mm256_cvtepi32_ps (minors);
    const auto split = _mm256_add_ps (minorF, one);
    const auto position =
        _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (majorF, majorStep), _mm256_mul_ps (minorF, minorStep)), g0);
    const auto amount1 = _mm256_sub_ps (_mm256_min_ps (to2, split), from2);
    const auto second = _mm256_and_ps (inside, _mm256_cmp_ps (to2, split, _CMP_GT_OQ));
    const auto amount2 = _mm256_sub_ps (to2, split);

    alignas (32) int majorIn[8], minorLanes[8], insideLanes[8];
    _mm256_store_si256 (reinterpret_cast<__m256i*> (majorIn), majors);
    _mm256_store_si256 (reinterpret_cast<__m256i*> (minorLanes), minors);
    _mm256_store_si256 (reinterpret_cast<__m256i*> (insideLanes), _mm256_castps_si256 (inside));
    // Each step's two pixels, read and written as eight bytes that are only four-byte aligned.
    alignas (32) juce::uint64 sink[8];
    juce::uint8* runs[8];
    for (int i = 0; i < 8; ++i)
        runs[i] = insideLanes[i] != 0 ? base + (size_t) majorIn[i] * majorStride + (size_t) minorLanes[i] * minorStride
                                      : reinterpret_cast<juce::uint8*> (sink + i);
    const auto pairAt = [&runs] (int i)
    {
        juce::uint64 pair;
        std::memcpy (&pair, runs[i], sizeof (pair));
        return (long long) pair;
    };
    const auto storePair = [&runs] (int i, long long pair) { std::memcpy (runs[i], &pair, sizeof (pair)); };

    const auto* const table = reinterpret_cast<const int*> (k.table);
    const auto alpha1 = sliceAlphaLanes (inside, amount1, alphaScale, halfPixel),
               alpha2 = sliceAlphaLanes (second, amount2, alphaScale, halfPixel);
    const auto index1 = sliceIndexLanes (position, last),
               index2 = sliceIndexLanes (_mm256_add_ps (position, minorStep), last);
    // Steps 0, 1, 4, 5 and then 2, 3, 6, 7: each step's two pixels, alphas and colours side by side.
    const auto lowAlphas = _mm256_unpacklo_epi32 (alpha1, alpha2), highAlphas = _mm256_unpackhi_epi32 (alpha1, alpha2);
    __m256i lowColours, highColours;
    if (k.pairTable != nullptr)
    {
        // Each step's entry and the next, the first twice where its second index is its first.
        alignas (32) int at[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (at), index1);
        const auto pairOf = [&k, &at] (int i)
        {
            long long pair;
            std::memcpy (&pair, k.pairTable + at[i], sizeof (pair));
            return pair;
        };
        const auto same = _mm256_cmpeq_epi32 (index1, index2);
        const auto lowPairs = _mm256_set_epi64x (pairOf (5), pairOf (4), pairOf (1), pairOf (0)),
                   highPairs = _mm256_set_epi64x (pairOf (7), pairOf (6), pairOf (3), pairOf (2));
        lowColours = _mm256_blendv_epi8 (lowPairs, _mm256_shuffle_epi32 (lowPairs, _MM_SHUFFLE (2, 2, 0, 0)),
                                         _mm256_unpacklo_epi32 (same, same));
        highColours = _mm256_blendv_epi8 (highPairs, _mm256_shuffle_epi32 (highPairs, _MM_SHUFFLE (2, 2, 0, 0)),
                                          _mm256_unpackhi_epi32 (same, same));
    }
    else
    {
        const auto colours1 = sliceLookUpEight (table, index1), colours2 = sliceLookUpEight (table, index2);
        lowColours = _mm256_unpacklo_epi32 (colours1, colours2);
        highColours = _mm256_unpackhi_epi32 (colours1, colours2);
    }
    for (int group = 0; group < 2; ++group)
    {
        const int a = 2 * group, b = a + 1, c = a + 4, d = a + 5;
        const auto colours = group == 0 ? lowColours : highColours;
        const auto alphas = group == 0 ? lowAlphas : highAlphas;
        const auto pixels = _mm256_set_epi64x (pairAt (d), pairAt (c), pairAt (b), pairAt (a));
        const auto result = sliceBlendEightPixels (pixels, colours, _mm256_packs_epi32 (alphas, alphas));
        storePair (a, _mm256_extract_epi64 (result, 0));
        storePair (b, _mm256_extract_epi64 (result, 1));
        storePair (c, _mm256_extract_epi64 (result, 2));
        storePair (d, _mm256_extract_epi64 (result, 3));
    }
    return true;
}

__attribute__ ((target ("avx2"))) bool sliceBlendEightRowSteps (juce::uint8* base, size_t majorStride,
                                                                size_t minorStride, const int* majorIn,
                                                                const float* a0In, const float* b0In,
                                                                const float* slopeIn, const float* halfIn,
                                                                const SliceStepConstants& k) noexcept
{
    return sliceBlendEightRowStepsOf (
        base, majorStride, minorStride, _mm256_set_m128i (sliceLoadLanes (majorIn + 4), sliceLoadLanes (majorIn)),
        sliceLoadEight (a0In), sliceLoadEight (b0In), sliceLoadEight (slopeIn), sliceLoadEight (halfIn), k);
}

/** sliceBlendEightRowSteps of eight steps of one segment, rows first to first + 7. */
__attribute__ ((target ("avx2"))) bool sliceBlendEightRowsOfSegment (juce::uint8* base, size_t majorStride,
                                                                     size_t minorStride, int first, float a0, float b0,
                                                                     float slope, float half,
                                                                     const SliceStepConstants& k) noexcept
{
    return sliceBlendEightRowStepsOf (
        base, majorStride, minorStride,
        _mm256_add_epi32 (_mm256_set1_epi32 (first), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7)), _mm256_set1_ps (a0),
        _mm256_set1_ps (b0), _mm256_set1_ps (slope), _mm256_set1_ps (half), k);
}

bool sliceHasAvx2() noexcept
{
    static const bool avx2 = __builtin_cpu_supports ("avx2") != 0;
    return avx2;
}
#endif

void SliceRasteriser::flushFourSteps (juce::Image::BitmapData& target, const PendingSteps& pending, int first,
                                      int count) const noexcept
{
    const bool steep = pending.steep;
    const SliceStepConstants& k = pending.constants[steep ? 1 : 0];
    const auto live = _mm_castsi128_ps (_mm_cmplt_epi32 (_mm_set_epi32 (3, 2, 1, 0), _mm_set1_epi32 (count)));
    const auto majorStride = (size_t) (steep ? target.lineStride : target.pixelStride);
    const auto minorStride = (size_t) (steep ? target.pixelStride : target.lineStride);
    const auto majors = sliceLoadLanes (pending.major + first);
    const auto a0 = sliceLoadLanes (pending.a0 + first), b0 = sliceLoadLanes (pending.b0 + first);
    const auto slope = sliceLoadLanes (pending.slope + first), half = sliceLoadLanes (pending.half + first);
    if (pending.wide)
        sliceBlendFourSteps<true> (target.data, majorStride, minorStride, majors, live, a0, b0, slope, half, k);
    else
        sliceBlendFourSteps<false> (target.data, majorStride, minorStride, majors, live, a0, b0, slope, half, k);
}

void SliceRasteriser::flushSteps (juce::Image::BitmapData& target, PendingSteps& pending, float opacity) const noexcept
{
    // The steps of thin segments, gathered eight at a time (segments of one axis, no major twice, so no two
    // steps share a pixel and their order is free): eight columns side by side, or eight steps across rows,
    // at once where the processor can, else four steps at a time.
    if (pending.count == 0)
        return;
    juce::ignoreUnused (opacity);
    bool done = false;
#if SLICE_RASTERISER_EIGHT
    const SliceStepConstants& k = pending.constants[0];
    bool sideBySide = pending.count == 8 && ! pending.steep && k.columnBands;
    for (int i = 1; i < 8 && sideBySide; ++i)
        sideBySide = pending.major[i] == pending.major[0] + i;
    if (sideBySide && sliceHasAvx2())
    {
        const auto majorStride = (size_t) target.pixelStride, minorStride = (size_t) target.lineStride;
        done = pending.wide ? sliceBlendEightColumns<true> (target.data, majorStride, minorStride, pending.major,
                                                            pending.a0, pending.b0, pending.slope, pending.half, k)
                            : sliceBlendEightColumns<false> (target.data, majorStride, minorStride, pending.major,
                                                             pending.a0, pending.b0, pending.slope, pending.half, k);
    }
    else if (pending.count == 8 && pending.steep && ! pending.wide && pending.constants[1].rowRuns && sliceHasAvx2())
        done = sliceBlendEightRowSteps (target.data, (size_t) target.lineStride, (size_t) target.pixelStride,
                                        pending.major, pending.a0, pending.b0, pending.slope, pending.half,
                                        pending.constants[1]);
#endif
    if (! done)
    {
        flushFourSteps (target, pending, 0, std::min (pending.count, 4));
        if (pending.count > 4)
            flushFourSteps (target, pending, 4, pending.count - 4);
    }
    pending.count = 0;
    pending.wide = false;
}

forcedinline void SliceRasteriser::queueSteps (juce::Image::BitmapData& target, PendingSteps& pending, bool steep,
                                               int first, int end, float a0, float b0, float slope, float half,
                                               float opacity) const noexcept
{
    // The steps of a thin segment (its extent spans at most two pixels, so it touches three) wait to be drawn
    // four at a time with those of other segments of its axis. What waits is drawn first when this segment may
    // share a pixel with it: when it walks the other axis or its majors meet the range of those waiting.
    if (pending.count > 0 && (pending.steep != steep || (first <= pending.highMajor && end > pending.lowMajor)))
        flushSteps (target, pending, opacity);
    pending.steep = steep;
    const bool wide = half > 0.5f;
#if SLICE_RASTERISER_EIGHT
    // A steep segment's steps eight rows at a time straight away: no step waiting shares their pixels.
    if (steep && ! wide && end - first >= 8 && pending.constants[1].eightRows)
        while (end - first >= 8 &&
               sliceBlendEightRowsOfSegment (target.data, (size_t) target.lineStride, (size_t) target.pixelStride,
                                             first, a0, b0, slope, half, pending.constants[1]))
            first += 8;
#endif
    // The majors rise within the segment: up to eight of them join the queue at once (the stores run past the
    // ones taken, into the queue's spare lanes).
    const auto iota = _mm_set_epi32 (3, 2, 1, 0), four = _mm_set1_epi32 (4);
    const auto va0 = _mm_set1_ps (a0), vb0 = _mm_set1_ps (b0), vSlope = _mm_set1_ps (slope), vHalf = _mm_set1_ps (half);
    while (first < end)
    {
        const int n = pending.count, take = std::min (end - first, 8 - n);
        pending.wide = pending.wide || wide;
        pending.lowMajor = n == 0 ? first : std::min (pending.lowMajor, first);
        pending.highMajor = n == 0 ? first + take - 1 : std::max (pending.highMajor, first + take - 1);
        const auto majors = _mm_add_epi32 (_mm_set1_epi32 (first), iota);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (pending.major + n), majors);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (pending.major + n + 4), _mm_add_epi32 (majors, four));
        for (auto* lanes : { pending.a0 + n, pending.a0 + n + 4 })
            _mm_storeu_ps (lanes, va0);
        for (auto* lanes : { pending.b0 + n, pending.b0 + n + 4 })
            _mm_storeu_ps (lanes, vb0);
        for (auto* lanes : { pending.slope + n, pending.slope + n + 4 })
            _mm_storeu_ps (lanes, vSlope);
        for (auto* lanes : { pending.half + n, pending.half + n + 4 })
            _mm_storeu_ps (lanes, vHalf);
        pending.count = n + take;
        first += take;
        if (pending.count == 8)
            flushSteps (target, pending, opacity);
    }
}

void SliceRasteriser::setUpFourSegments (const juce::Point<float>* points, float halfThickness, int index, __m128& low,
                                         __m128& high) noexcept
{
    // strokeGradientRun's set-up of the segments from the five points, four at a time with the same operations,
    // into the segment arrays at the index.
    static_assert (sizeof (juce::Point<float>) == 2 * sizeof (float));
    const auto* const p = reinterpret_cast<const float*> (points);
    const auto q0 = _mm_loadu_ps (p), q1 = _mm_loadu_ps (p + 4), q2 = _mm_loadu_ps (p + 2), q3 = _mm_loadu_ps (p + 6);
    const auto x0 = _mm_shuffle_ps (q0, q1, _MM_SHUFFLE (2, 0, 2, 0)),
               y0 = _mm_shuffle_ps (q0, q1, _MM_SHUFFLE (3, 1, 3, 1));
    const auto x1 = _mm_shuffle_ps (q2, q3, _MM_SHUFFLE (2, 0, 2, 0)),
               y1 = _mm_shuffle_ps (q2, q3, _MM_SHUFFLE (3, 1, 3, 1));

    const auto select = [] (__m128 mask, __m128 ifSet, __m128 ifClear)
    { return _mm_or_ps (_mm_and_ps (mask, ifSet), _mm_andnot_ps (mask, ifClear)); };
    const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const auto steep =
        _mm_cmpgt_ps (_mm_and_ps (_mm_sub_ps (y1, y0), magnitude), _mm_and_ps (_mm_sub_ps (x1, x0), magnitude));
    const auto m0 = select (steep, y0, x0), n0 = select (steep, x0, y0);
    const auto m1 = select (steep, y1, x1), n1 = select (steep, x1, y1);
    const auto flip = _mm_cmplt_ps (m1, m0);
    const auto a0 = select (flip, m1, m0), b0 = select (flip, n1, n0);
    const auto a1 = select (flip, m0, m1), b1 = select (flip, n0, n1);
    const auto majorLow = select (steep, _mm_set1_ps ((float) clip.getY()), _mm_set1_ps ((float) clip.getX()));
    const auto majorHigh =
        select (steep, _mm_set1_ps ((float) clip.getBottom()), _mm_set1_ps ((float) clip.getRight()));
    const auto from = _mm_max_ps (a0, majorLow), to = _mm_min_ps (a1, majorHigh);

    // ceilOf of values above -1 (others are not used), in floats: the integer part, plus one when below.
    const auto ceilAbove = [] (__m128 v)
    {
        const auto whole = _mm_cvtepi32_ps (_mm_cvttps_epi32 (v));
        return _mm_add_ps (whole, _mm_and_ps (_mm_cmplt_ps (whole, v), _mm_set1_ps (1.0f)));
    };
    const auto half = _mm_set1_ps (0.5f);
    const auto firstF = ceilAbove (_mm_sub_ps (_mm_min_ps (from, majorHigh), half));
    const auto endF = _mm_min_ps (ceilAbove (_mm_sub_ps (_mm_max_ps (to, _mm_setzero_ps()), half)), majorHigh);
    const auto valid =
        _mm_and_ps (_mm_and_ps (_mm_cmpgt_ps (a1, a0), _mm_cmplt_ps (from, to)), _mm_cmplt_ps (firstF, endF));
    const auto slope = _mm_div_ps (_mm_sub_ps (b1, b0), _mm_sub_ps (a1, a0));
    const auto extent = _mm_mul_ps (_mm_set1_ps (halfThickness),
                                    _mm_sqrt_ps (_mm_add_ps (_mm_set1_ps (1.0f), _mm_mul_ps (slope, slope))));

    // The bounds of points 1 to 4, as (x, y) pairs.
    low = _mm_min_ps (low, _mm_min_ps (q2, q3));
    high = _mm_max_ps (high, _mm_max_ps (q2, q3));

    auto& arrays = polylineSegments;
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (arrays.first.data() + index), _mm_cvttps_epi32 (firstF));
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (arrays.end.data() + index), _mm_cvttps_epi32 (endF));
    _mm_storeu_ps (arrays.a0.data() + index, a0);
    _mm_storeu_ps (arrays.b0.data() + index, b0);
    _mm_storeu_ps (arrays.slope.data() + index, slope);
    _mm_storeu_ps (arrays.half.data() + index, extent);
    // Per segment: 0 when it draws nothing, 1 shallow, 2 steep.
    const auto kinds =
        _mm_and_si128 (_mm_castps_si128 (valid), _mm_sub_epi32 (_mm_set1_epi32 (1), _mm_castps_si128 (steep)));
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (arrays.kind.data() + index), kinds);
}

#if SLICE_RASTERISER_EIGHT
__attribute__ ((target ("avx2"))) inline __m256 sliceInOrder (__m256 v) noexcept
{
    return _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (v), _MM_SHUFFLE (3, 1, 2, 0)));
}

__attribute__ ((target ("avx2"))) inline __m256 sliceSelect (__m256 mask, __m256 ifSet, __m256 ifClear) noexcept
{
    return _mm256_or_ps (_mm256_and_ps (mask, ifSet), _mm256_andnot_ps (mask, ifClear));
}

/** ceilOf of values above -1 (others are not used), in floats: the integer part, plus one when below. */
__attribute__ ((target ("avx2"))) inline __m256 sliceCeilAbove (__m256 v) noexcept
{
    const auto whole = _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (v));
    return _mm256_add_ps (whole, _mm256_and_ps (_mm256_cmp_ps (whole, v, _CMP_LT_OQ), _mm256_set1_ps (1.0f)));
}

/** setUpFourSegments for eight segments from nine points, every lane the same operations. */
__attribute__ ((target ("avx2"))) void sliceSetUpEightSegments (const juce::Point<float>* points, float halfThickness,
                                                                juce::Rectangle<int> clip, int* first, int* end,
                                                                float* a0Out, float* b0Out, float* slopeOut,
                                                                float* halfOut, int* kindOut, __m256& low,
                                                                __m256& high) noexcept
{
    const auto* const p = reinterpret_cast<const float*> (points);
    const auto q0 = _mm256_loadu_ps (p), q1 = _mm256_loadu_ps (p + 8), q2 = _mm256_loadu_ps (p + 2),
               q3 = _mm256_loadu_ps (p + 10);
    // Within each half the shuffles take points 0, 1, 4, 5 and 2, 3, 6, 7: the permute puts them in order.
    const auto inOrder = sliceInOrder;
    const auto x0 = inOrder (_mm256_shuffle_ps (q0, q1, _MM_SHUFFLE (2, 0, 2, 0))),
               y0 = inOrder (_mm256_shuffle_ps (q0, q1, _MM_SHUFFLE (3, 1, 3, 1)));
    const auto x1 = inOrder (_mm256_shuffle_ps (q2, q3, _MM_SHUFFLE (2, 0, 2, 0))),
               y1 = inOrder (_mm256_shuffle_ps (q2, q3, _MM_SHUFFLE (3, 1, 3, 1)));

    const auto select = sliceSelect;
    const auto magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const auto steep = _mm256_cmp_ps (_mm256_and_ps (_mm256_sub_ps (y1, y0), magnitude),
                                      _mm256_and_ps (_mm256_sub_ps (x1, x0), magnitude), _CMP_GT_OQ);
    const auto m0 = select (steep, y0, x0), n0 = select (steep, x0, y0);
    const auto m1 = select (steep, y1, x1), n1 = select (steep, x1, y1);
    const auto flip = _mm256_cmp_ps (m1, m0, _CMP_LT_OQ);
    const auto a0 = select (flip, m1, m0), b0 = select (flip, n1, n0);
    const auto a1 = select (flip, m0, m1), b1 = select (flip, n0, n1);
    const auto majorLow = select (steep, _mm256_set1_ps ((float) clip.getY()), _mm256_set1_ps ((float) clip.getX()));
    const auto majorHigh =
        select (steep, _mm256_set1_ps ((float) clip.getBottom()), _mm256_set1_ps ((float) clip.getRight()));
    const auto from = _mm256_max_ps (a0, majorLow), to = _mm256_min_ps (a1, majorHigh);

    const auto ceilAbove = sliceCeilAbove;
    const auto half = _mm256_set1_ps (0.5f);
    const auto firstF = ceilAbove (_mm256_sub_ps (_mm256_min_ps (from, majorHigh), half));
    const auto endF =
        _mm256_min_ps (ceilAbove (_mm256_sub_ps (_mm256_max_ps (to, _mm256_setzero_ps()), half)), majorHigh);
    const auto valid =
        _mm256_and_ps (_mm256_and_ps (_mm256_cmp_ps (a1, a0, _CMP_GT_OQ), _mm256_cmp_ps (from, to, _CMP_LT_OQ)),
                       _mm256_cmp_ps (firstF, endF, _CMP_LT_OQ));
    const auto slope = _mm256_div_ps (_mm256_sub_ps (b1, b0), _mm256_sub_ps (a1, a0));
    const auto extent =
        _mm256_mul_ps (_mm256_set1_ps (halfThickness),
                       _mm256_sqrt_ps (_mm256_add_ps (_mm256_set1_ps (1.0f), _mm256_mul_ps (slope, slope))));

    // The bounds of points 1 to 8, as (x, y) pairs.
    low = _mm256_min_ps (low, _mm256_min_ps (q2, q3));
    high = _mm256_max_ps (high, _mm256_max_ps (q2, q3));

    _mm256_storeu_si256 (reinterpret_cast<__m256i*> (first), _mm256_cvttps_epi32 (firstF));
    _mm256_storeu_si256 (reinterpret_cast<__m256i*> (end), _mm256_cvttps_epi32 (endF));
    _mm256_storeu_ps (a0Out, a0);
    _mm256_storeu_ps (b0Out, b0);
    _mm256_storeu_ps (slopeOut, slope);
    _mm256_storeu_ps (halfOut, extent);
    const auto kinds = _mm256_and_si256 (_mm256_castps_si256 (valid),
                                         _mm256_sub_epi32 (_mm256_set1_epi32 (1), _mm256_castps_si256 (steep)));
    _mm256_storeu_si256 (reinterpret_cast<__m256i*> (kindOut), kinds);
}

/** The polyline's segments set up eight at a time (the last ones from a copy that repeats the last point), with
    the bounds of the points as (x, y) pairs. */
__attribute__ ((target ("avx2"))) void sliceSetUpSegments (const juce::Point<float>* points, int numPoints,
                                                           float halfThickness, juce::Rectangle<int> clip, int* first,
                                                           int* end, float* a0, float* b0, float* slope, float* half,
                                                           int* kind, float* lows, float* highs) noexcept
{
    auto low = _mm256_castps128_ps256 (_mm_loadu_ps (lows));
    low = _mm256_insertf128_ps (low, _mm_loadu_ps (lows), 1);
    auto high = _mm256_castps128_ps256 (_mm_loadu_ps (highs));
    high = _mm256_insertf128_ps (high, _mm_loadu_ps (highs), 1);
    int i = 0;
    for (; i + 8 < numPoints; i += 8)
        sliceSetUpEightSegments (points + i, halfThickness, clip, first + i, end + i, a0 + i, b0 + i, slope + i,
                                 half + i, kind + i, low, high);
    if (i + 1 < numPoints)
    {
        juce::Point<float> rest[9];
        for (int j = 0; j < 9; ++j)
            rest[j] = points[std::min (i + j, numPoints - 1)];
        sliceSetUpEightSegments (rest, halfThickness, clip, first + i, end + i, a0 + i, b0 + i, slope + i, half + i,
                                 kind + i, low, high);
    }
    _mm_storeu_ps (lows, _mm_min_ps (_mm256_castps256_ps128 (low), _mm256_extractf128_ps (low, 1)));
    _mm_storeu_ps (highs, _mm_max_ps (_mm256_castps256_ps128 (high), _mm256_extractf128_ps (high, 1)));
}
#endif

void SliceRasteriser::strokeSegments (juce::Image::BitmapData& target, const juce::Point<float>* points,
                                      int numSegments, float halfThickness, float opacity, PendingSteps& pending) const
{
    // The segments in order: a thin one's steps wait, a wider one is drawn by strokeGradientRun.
    const auto& arrays = polylineSegments;
    for (int i = 0; i < numSegments; ++i)
    {
        const int kind = arrays.kind[(size_t) i];
        if (kind == 0)
            continue;
        const bool isSteep = kind == 2;
        const float half = arrays.half[(size_t) i];
        if (half <= 1.0f)
        {
            queueSteps (target, pending, isSteep, arrays.first[(size_t) i], arrays.end[(size_t) i],
                        arrays.a0[(size_t) i], arrays.b0[(size_t) i], arrays.slope[(size_t) i], half, opacity);
            continue;
        }
        const auto s0 = points[i], s1 = points[i + 1];
        if (isSteep)
            strokeGradientRun<true> (target, s0.y, s0.x, s1.y, s1.x, halfThickness, opacity, pending);
        else
            strokeGradientRun<false> (target, s0.x, s0.y, s1.x, s1.y, halfThickness, opacity, pending);
    }
}
#endif

void SliceRasteriser::drawPolyline (juce::Image::BitmapData& target, const juce::Point<float>* points, int numPoints,
                                    float thickness, juce::uint8 opacity)
{
    if (! (thickness > 0.0f) || lookup.empty() || opacity == 0)
        return;
    if (clip.isEmpty() || numPoints < 2)
        return;

    const float halfThickness = 0.5f * thickness;
    PendingSteps pending;
    float left = points[0].x, right = left, top = points[0].y, bottom = top;
#if SLICE_RASTERISER_SSE2
    const float lastIndex = (float) ((int) lookup.size() - 1);
    StepConstants constants[2] = {
        { makeSliceStepConstants ((float) clip.getY(), (float) clip.getBottom(), gradientX, gradientY, gradientStart,
                                  (float) opacity, lastIndex, lookup.data()) },
        { makeSliceStepConstants ((float) clip.getX(), (float) clip.getRight(), gradientY, gradientX, gradientStart,
                                  (float) opacity, lastIndex, lookup.data()) }
    };
    // Pixel offsets from 16-bit pairs when every coordinate and stride fits in 15 bits.
    const bool paired = clip.getRight() < 32768 && clip.getBottom() < 32768 && target.lineStride > 0 &&
                        target.lineStride < 32768 && target.pixelStride > 0 && target.pixelStride < 32768;
    constants[0].strides =
        _mm_set1_epi32 ((int) (((juce::uint32) target.lineStride << 16) | (juce::uint32) target.pixelStride));
    constants[1].strides =
        _mm_set1_epi32 ((int) (((juce::uint32) target.pixelStride << 16) | (juce::uint32) target.lineStride));
    constants[0].pairedOffsets = constants[1].pairedOffsets = paired;
    constants[1].rowRuns = target.pixelStride == 4 && target.width >= 4;
    constants[1].lastTwoRun = _mm_set1_epi32 (target.width - 2);
    constants[1].lastFourRun = _mm_set1_epi32 (target.width - 4);
#if SLICE_RASTERISER_EIGHT
    constants[1].eightRows = constants[1].rowRuns && sliceHasAvx2();
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Waddress-of-packed-member")
    if (gradientX >= 0.0f && gradientX <= 0.99f && pairLookup.size() == lookup.size() + 1)
        constants[1].pairTable = reinterpret_cast<const juce::uint32*> (pairLookup.data());
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
#endif
    constants[0].columnBands = target.pixelStride == 4;
    constants[0].lastRow = target.height - 1;
    pending.constants = constants;
    // The segments set up four at a time (the last ones from a copy that repeats the last point: segments of no
    // length), then drawn in order.
    polylineSegments.resize ((size_t) numPoints + 8);
    alignas (16) float lows[4] = { left, top, left, top }, highs[4] = { left, top, left, top };
#if SLICE_RASTERISER_EIGHT
    if (constants[1].eightRows)
    {
        auto& arrays = polylineSegments;
        sliceSetUpSegments (points, numPoints, halfThickness, clip, arrays.first.data(), arrays.end.data(),
                            arrays.a0.data(), arrays.b0.data(), arrays.slope.data(), arrays.half.data(),
                            arrays.kind.data(), lows, highs);
    }
    else
#endif
    {
        auto low = _mm_load_ps (lows), high = low;
        int i = 0;
        for (; i + 4 < numPoints; i += 4)
            setUpFourSegments (points + i, halfThickness, i, low, high);
        if (i + 1 < numPoints)
        {
            juce::Point<float> rest[5];
            for (int j = 0; j < 5; ++j)
                rest[j] = points[std::min (i + j, numPoints - 1)];
            setUpFourSegments (rest, halfThickness, i, low, high);
        }
        _mm_store_ps (lows, low);
        _mm_store_ps (highs, high);
    }
    const float bounds[4] = { std::min (lows[0], lows[2]), std::min (lows[1], lows[3]), std::max (highs[0], highs[2]),
                              std::max (highs[1], highs[3]) };
    strokeSegments (target, points, numPoints - 1, halfThickness, (float) opacity, pending);
    flushSteps (target, pending, (float) opacity);
    left = bounds[0];
    top = bounds[1];
    right = bounds[2];
    bottom = bounds[3];
#else
    for (int i = 1; i < numPoints; ++i)
    {
        const auto p0 = points[i - 1], p1 = points[i];
        left = std::min (left, p1.x);
        right = std::max (right, p1.x);
        top = std::min (top, p1.y);
        bottom = std::max (bottom, p1.y);
        if (std::abs (p1.y - p0.y) > std::abs (p1.x - p0.x))
            strokeGradientRun<true> (target, p0.y, p0.x, p1.y, p1.x, halfThickness, (float) opacity, pending);
        else
            strokeGradientRun<false> (target, p0.x, p0.y, p1.x, p1.y, halfThickness, (float) opacity, pending);
    }
#endif

    const float margin = 2.0f * halfThickness + 1.0f;
    const auto reach =
        juce::Rectangle<float>::leftTopRightBottom (left - margin, top - margin, right + margin, bottom + margin);
    drawn =
        drawn.getUnion (clip.toFloat().getIntersection (reach).getSmallestIntegerContainer().getIntersection (clip));
}

template <bool steep>
void SliceRasteriser::strokeGradientRun (juce::Image::BitmapData& target, float m0, float n0, float m1, float n1,
                                         float halfThickness, float opacity, PendingSteps& pending) const
{
    // One segment of strokePolyline<true> (one stroke without offset) with the same arithmetic, walking the
    // major axis (rows when steep, else columns) with the strides fixed.
    const bool flip = m1 < m0;
    const float a0 = flip ? m1 : m0, b0 = flip ? n1 : n0, a1 = flip ? m0 : m1, b1 = flip ? n0 : n1;
    if (! (a1 > a0))
        return;
    const int majorLow = steep ? clip.getY() : clip.getX(), majorHigh = steep ? clip.getBottom() : clip.getRight();
    const float from = std::max (a0, (float) majorLow), to = std::min (a1, (float) majorHigh);
    if (! (from < to))
        return;
    const int first = ceilOf (from - 0.5f), end = std::min (ceilOf (to - 0.5f), majorHigh);
    if (first >= end)
        return;

    const int minorHigh = steep ? clip.getRight() : clip.getBottom();
    const float minorLowF = (float) (steep ? clip.getX() : clip.getY()), minorHighF = (float) minorHigh;
    const size_t majorStride = (size_t) (steep ? target.lineStride : target.pixelStride);
    const size_t minorStride = (size_t) (steep ? target.pixelStride : target.lineStride);
    const float majorStep = steep ? gradientY : gradientX, minorStep = steep ? gradientX : gradientY;
    const float g0 = gradientStart, alphaScale = opacity, lastIndex = (float) ((int) lookup.size() - 1);
    const juce::PixelARGB* const colours = lookup.data();
    const float slope = (b1 - b0) / (a1 - a0);
    const float half = halfThickness * std::sqrt (1.0f + slope * slope);

    // The table index as strokePolyline takes it (0 at or below 0, else the integer part, at most the last).
    const auto blend = [colours, lastIndex, alphaScale] (juce::uint8* pixel, float position, float amount)
    {
        const auto alpha = (juce::uint32) (amount * alphaScale + 0.5f);
        const auto index = (int) std::min (std::max (position, 0.0f), lastIndex);
        reinterpret_cast<juce::PixelARGB*> (pixel)->blend (colours[index], alpha);
    };

    juce::uint8* const base = target.data;
#if SLICE_RASTERISER_SSE2
    // The steps of a thin segment (its extent spans at most two pixels, so it touches three) wait to be drawn
    // four at a time with those of other segments of its axis. What waits is drawn first when this segment may
    // share a pixel with it: when it walks the other axis or one of the same majors.
    if (half <= 1.0f)
    {
        queueSteps (target, pending, steep, first, end, a0, b0, slope, half, opacity);
        return;
    }
    // What waits is drawn before the pixels of a wider segment.
    flushSteps (target, pending, opacity);
#else
    juce::ignoreUnused (pending);
#endif
    if (half <= 0.5f)
    {
        // At most two pixels; the second gets nothing when the extent ends in the first.
        for (int major = first; major < end; ++major)
        {
            const float centre = b0 + slope * ((float) major + 0.5f - a0);
            const float from2 = std::max (centre - half, minorLowF), to2 = std::min (centre + half, minorHighF);
            if (! (from2 < to2))
                continue;
            const int minor = (int) from2;
            auto* const pixel = base + (size_t) major * majorStride + (size_t) minor * minorStride;
            const float position = (float) major * majorStep + (float) minor * minorStep + g0;
            const float split = (float) minor + 1.0f;
            blend (pixel, position, std::min (to2, split) - from2);
            if (to2 > split)
                blend (pixel + minorStride, position + minorStep, to2 - split);
        }
        return;
    }

    for (int major = first; major < end; ++major)
    {
        const float centre = b0 + slope * ((float) major + 0.5f - a0);
        const float from2 = std::max (centre - half, minorLowF), to2 = std::min (centre + half, minorHighF);
        if (! (from2 < to2))
            continue;
        const int minor = (int) from2;
        auto* pixel = base + (size_t) major * majorStride + (size_t) minor * minorStride;
        const float position = (float) major * majorStep + (float) minor * minorStep + g0;
        const int minorEnd = std::min (ceilOf (to2), minorHigh);
        for (int m = minor; m < minorEnd; ++m, pixel += minorStride)
            blend (pixel, position + (float) (m - minor) * minorStep,
                   std::min (to2, (float) m + 1.0f) - std::max (from2, (float) m));
    }
}

template <bool gradient>
void SliceRasteriser::strokePolyline (juce::Image::BitmapData& target, const juce::Point<float>* points, int numPoints,
                                      const StrokePaint* strokes, int numStrokes, float opacity)
{
    if (clip.isEmpty() || numPoints < 2 || numStrokes <= 0)
        return;

    // Locals, as pixel writes may alias members.
    const int last = (int) lookup.size() - 1;
    const juce::PixelARGB* const colours = lookup.data();
    const float gx = gradientX, gy = gradientY, g0 = gradientStart, alphaScale = opacity;
    auto* const base = target.data;
    const int lineStride = target.lineStride, pixelStride = target.pixelStride;
    const int clipLeft = clip.getX(), clipTop = clip.getY(), clipRight = clip.getRight(), clipBottom = clip.getBottom();

    const auto blend =
        [colours, last, alphaScale] (juce::uint8* pixel, float position, float amount, const StrokePaint& stroke)
    {
        const auto alpha = (juce::uint32) (amount * alphaScale + 0.5f);
        if constexpr (gradient)
        {
            const int index = position <= 0.0f ? 0 : std::min ((int) position, last);
            reinterpret_cast<juce::PixelARGB*> (pixel)->blend (colours[index], alpha);
        }
        else
        {
            juce::ignoreUnused (position);
            reinterpret_cast<juce::PixelARGB*> (pixel)->blend (stroke.colour, alpha);
        }
    };

    float widest = 0.0f, lowest = 0.0f, highest = 0.0f;
    for (int s = 0; s < numStrokes; ++s)
    {
        widest = std::max (widest, strokes[s].halfThickness);
        lowest = std::min (lowest, strokes[s].offsetY);
        highest = std::max (highest, strokes[s].offsetY);
    }

    float left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (int i = 1; i < numPoints; ++i)
    {
        const auto p0 = points[i - 1], p1 = points[i];
        left = std::min (left, p1.x);
        right = std::max (right, p1.x);
        top = std::min (top, p1.y);
        bottom = std::max (bottom, p1.y);

        // Walk the longer axis ("major"); the other is "minor". Selections rather than branches.
        const bool steep = std::abs (p1.y - p0.y) > std::abs (p1.x - p0.x);
        const float m0 = steep ? p0.y : p0.x, n0 = steep ? p0.x : p0.y;
        const float m1 = steep ? p1.y : p1.x, n1 = steep ? p1.x : p1.y;
        const bool flip = m1 < m0;
        const float a0 = flip ? m1 : m0, b0 = flip ? n1 : n0, a1 = flip ? m0 : m1, b1 = flip ? n0 : n1;
        if (! (a1 > a0))
            continue;
        const int majorLow = steep ? clipTop : clipLeft, majorHigh = steep ? clipBottom : clipRight;
        const int minorHigh = steep ? clipRight : clipBottom;
        const float minorLowF = (float) (steep ? clipLeft : clipTop), minorHighF = (float) minorHigh;
        const int majorStride = steep ? lineStride : pixelStride, minorStride = steep ? pixelStride : lineStride;
        const float majorStep = steep ? gy : gx, minorStep = steep ? gx : gy;
        const float slope = (b1 - b0) / (a1 - a0);
        const float stretch = std::sqrt (1.0f + slope * slope);

        for (int s = 0; s < numStrokes; ++s)
        {
            // The stroke's offset moves the segment down: along the major axis when steep, else across it.
            const auto& stroke = strokes[s];
            const float shiftA = steep ? stroke.offsetY : 0.0f, shiftB = steep ? 0.0f : stroke.offsetY;
            const float sa0 = a0 + shiftA, sb0 = b0 + shiftB;

            // The columns (rows when steep) whose centres lie in [a0, a1).
            const float from = std::max (sa0, (float) majorLow), to = std::min (a1 + shiftA, (float) majorHigh);
            if (! (from < to))
                continue;
            const int first = ceilOf (from - 0.5f), end = std::min (ceilOf (to - 0.5f), majorHigh);
            if (first >= end)
                continue;

            const float half = stroke.halfThickness * stretch;
            for (int major = first; major < end; ++major)
            {
                const float centre = sb0 + slope * ((float) major + 0.5f - sa0);
                const float from2 = std::max (centre - half, minorLowF), to2 = std::min (centre + half, minorHighF);
                if (! (from2 < to2))
                    continue;

                const int minor = floorOf (from2);
                auto* pixel = base + major * majorStride + minor * minorStride;
                const float position = (float) major * majorStep + (float) minor * minorStep + g0;
                if (half <= 0.5f)
                {
                    // At most two pixels; the second gets nothing when the extent ends in the first.
                    const float split = (float) minor + 1.0f;
                    blend (pixel, position, std::min (to2, split) - from2, stroke);
                    if (to2 > split)
                        blend (pixel + minorStride, position + minorStep, to2 - split, stroke);
                }
                else
                {
                    const int minorEnd = std::min (ceilOf (to2), minorHigh);
                    int m = minor;
#if SLICE_RASTERISER_SSE2
                    if constexpr (! gradient)
                    {
                        // One colour: the pixels four at a time, the same arithmetic in each lane (a lane past the
                        // end blends into a sink).
                        alignas (16) juce::uint32 sink[4] {};
                        const auto vFrom = _mm_set1_ps (from2), vTo = _mm_set1_ps (to2);
                        const auto vOne = _mm_set1_ps (1.0f), vHalf = _mm_set1_ps (0.5f);
                        const auto vScale = _mm_set1_ps (alphaScale);
                        const auto colour = _mm_set1_epi32 ((int) stroke.colour.getNativeARGB());
                        for (; minorEnd - m >= 2; m += 4)
                        {
                            const int count = std::min (4, minorEnd - m);
                            const auto rows = _mm_add_epi32 (_mm_set1_epi32 (m), _mm_set_epi32 (3, 2, 1, 0));
                            const auto live = _mm_cmplt_epi32 (rows, _mm_set1_epi32 (minorEnd));
                            const auto mF = _mm_cvtepi32_ps (rows);
                            const auto amount =
                                _mm_sub_ps (_mm_min_ps (vTo, _mm_add_ps (mF, vOne)), _mm_max_ps (vFrom, mF));
                            const auto alpha = _mm_and_si128 (
                                live, _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (amount, vScale), vHalf)));
                            juce::uint32* at[4];
                            for (int lane = 0; lane < 4; ++lane)
                                at[lane] =
                                    lane < count
                                        ? reinterpret_cast<juce::uint32*> (pixel + (size_t) lane * (size_t) minorStride)
                                        : sink + lane;
                            sliceStoreFour (
                                at, sliceBlendFourPixels (sliceLoadFour (at), colour, _mm_packs_epi32 (alpha, alpha)));
                            pixel += (size_t) count * (size_t) minorStride;
                        }
                    }
#endif
                    for (; m < minorEnd; ++m, pixel += minorStride)
                        blend (pixel, position + (float) (m - minor) * minorStep,
                               std::min (to2, (float) m + 1.0f) - std::max (from2, (float) m), stroke);
                }
            }
        }
    }

    // Every pixel drawn lies within the thickness (at most thickness x sqrt 2 along an axis) of the points'
    // bounds, moved by the offsets.
    const float margin = 2.0f * widest + 1.0f;
    const auto reach = juce::Rectangle<float>::leftTopRightBottom (left - margin, top + lowest - margin, right + margin,
                                                                   bottom + highest + margin);
    drawn =
        drawn.getUnion (clip.toFloat().getIntersection (reach).getSmallestIntegerContainer().getIntersection (clip));
}

//==============================================================================
// Curves

void SliceRasteriser::setAreaGradient (int index, const juce::ColourGradient& gradient)
{
    if (index < 0 || index >= maxCurves)
        return;
    jassert (std::abs (gradient.point1.x - gradient.point2.x) < 0.001f);

    float gx = 0, gy = 0, g0 = 0;
    buildLookup (gradient, gradientTable, gx, gy, g0);
    const int last = (int) gradientTable.size() - 1;
    auto& rows = areaColours[(size_t) index];
    rows.resize ((size_t) clip.getHeight());
    for (int r = 0; r < clip.getHeight(); ++r)
    {
        // A vertical gradient fill takes its colour from the pixel row's top edge.
        const float position = (float) (clip.getY() + r) * gy + g0;
        rows[(size_t) r] = gradientTable[(size_t) (position <= 0.0f ? 0 : std::min ((int) position, last))];
    }
    areaSet[(size_t) index] = true;
    combinedValid = 0;
    previousStale = true;
}

const juce::PixelARGB* SliceRasteriser::combinedRows (unsigned mask)
{
    const auto rows = (size_t) clip.getHeight();
    if (combined.size() < (rows << maxCurves))
        combined.resize (rows << maxCurves);
    auto* const table = combined.data() + mask * rows;
    if (((combinedValid >> mask) & 1u) == 0)
    {
        for (size_t r = 0; r < rows; ++r)
        {
            juce::PixelARGB colour (0, 0, 0, 0);
            for (int c = 0; c < maxCurves; ++c)
                if ((mask >> c) & 1u)
                    colour.blend (areaColours[(size_t) c][r]);
            table[r] = colour;
        }
        combinedValid |= juce::uint64 (1) << mask;
    }
    return table;
}

void SliceRasteriser::measureCurve (const Curve& curve, ColumnExtent* extent) const
{
    const int left = clip.getX(), right = clip.getRight();
    for (int i = 0; i < clip.getWidth(); ++i)
        extent[i] = { std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(), 0.0f, -1 };

    const auto* const p = curve.points;
    for (int i = 0; i + 1 < curve.numPoints; ++i)
    {
        const float x0 = p[i].x, x1 = p[i + 1].x, y0 = p[i].y, y1 = p[i + 1].y;
        const float from = std::max (x0, (float) left), to = std::min (x1, (float) right);
        if (! (x1 >= x0) || from > to || from >= (float) right)
            continue;
        const int first = floorOf (from), last = std::min (to > from ? ceilOf (to) - 1 : first, right - 1);
        const float slope = x1 > x0 ? (y1 - y0) / (x1 - x0) : 0.0f;
        for (int column = first; column <= last; ++column)
        {
            const float a = std::max (from, (float) column), b = std::min (to, (float) column + 1.0f);
            if (b < a)
                continue;
            const float ya = x1 > x0 ? y0 + slope * (a - x0) : y0, yb = x1 > x0 ? y0 + slope * (b - x0) : y1;
            auto& e = extent[column - left];
            e.top = std::min ({ e.top, ya, yb });
            e.bottom = std::max ({ e.bottom, ya, yb });
            e.width += b - a;
            if (e.firstSegment < 0)
                e.firstSegment = i;
        }
    }
}

SliceRasteriser::AreaRows SliceRasteriser::areaRowsOf (const Curve& curve, const ColumnExtent& e) const noexcept
{
    const int first = clip.getY(), end = clip.getBottom();
    if (! (e.width > 0.0f))
        return { first, first, first, first };

    const float base = curve.baseY;
    AreaRows rows {};
    if (curve.points[0].y <= base)
    {
        rows.touchTop = rowFloor (std::min (e.top, base), first, end);
        rows.touchBottom = rowCeil (base, first, end);
        rows.fullTop = rowCeil (std::min (e.bottom, base), first, end);
        rows.fullBottom = rowFloor (base, first, end);
    }
    else
    {
        rows.touchTop = rowFloor (base, first, end);
        rows.touchBottom = rowCeil (std::max (e.bottom, base), first, end);
        rows.fullTop = rowCeil (base, first, end);
        rows.fullBottom = rowFloor (std::max (e.top, base), first, end);
    }
    rows.touchTop = juce::jlimit (first, end, rows.touchTop);
    rows.touchBottom = juce::jlimit (rows.touchTop, end, rows.touchBottom);
    rows.fullTop = juce::jlimit (rows.touchTop, rows.touchBottom, rows.fullTop);
    rows.fullBottom = juce::jlimit (rows.fullTop, rows.touchBottom, rows.fullBottom);
    // A column the curve only partly spans has no fully covered row.
    if (e.width < 0.9999f)
        rows.fullBottom = rows.fullTop;
    return rows;
}

float SliceRasteriser::areaCoverage (const Curve& curve, const ColumnExtent& e, int column, int row) const noexcept
{
    // Between the line and the base line: per piece of the polyline in the column, the share of the row
    // on the area's side of the base line minus (or plus) the mean share on the line's side.
    const float base = curve.baseY, r = (float) row, columnEnd = (float) column + 1.0f;
    const bool below = curve.points[0].y <= base;
    const auto* const p = curve.points;
    float linePart = 0.0f;
    for (int i = e.firstSegment; i >= 0 && i + 1 < curve.numPoints; ++i)
    {
        const float x0 = p[i].x, x1 = p[i + 1].x;
        if (x0 >= columnEnd)
            break;
        const float a = std::max (x0, (float) column), b = std::min (x1, columnEnd);
        if (! (b > a))
            continue;
        const float slope = (p[i + 1].y - p[i].y) / (x1 - x0);
        float ya = p[i].y + slope * (a - x0), yb = p[i].y + slope * (b - x0);
        ya = below ? std::min (ya, base) : std::max (ya, base);
        yb = below ? std::min (yb, base) : std::max (yb, base);
        linePart += (b - a) * meanClamped (ya - r, yb - r);
    }
    const float basePart = e.width * clampUnit (base - r);
    return clampUnit (below ? basePart - linePart : linePart - basePart);
}

int SliceRasteriser::findBusyRows (const Curve* curves, int numCurves)
{
    // Rows drawn area by area: the partly covered rows of each area and every row a stroke may reach (its
    // polyline's extent over the columns within reach, widened by the stroke's extent across the line,
    // at most thickness x sqrt 2 / 2, and by its offset).
    const int columns = clip.getWidth(), top = clip.getY(), end = clip.getBottom();
    busyRows.resize ((size_t) columns * maxBusy * 2);
    busyCounts.assign ((size_t) columns, 0);
    const auto addBusy = [this] (int column, int from, int to)
    {
        auto& n = busyCounts[(size_t) column];
        if (from >= to || n >= maxBusy)
            return;
        auto* const list = busyRows.data() + (size_t) column * maxBusy * 2;
        list[2 * n] = from;
        list[2 * n + 1] = to;
        ++n;
    };

    for (int c = 0; c < numCurves; ++c)
    {
        const auto& curve = curves[c];
        if (! hasPoints (curve))
            continue;
        const auto* const extent = extents.data() + (size_t) c * (size_t) columns;
        const auto* const rows = areaRows.data() + (size_t) c * (size_t) columns;
        float thickness = 0.0f, lowest = 0.0f, highest = 0.0f;
        for (int s = 0; s < std::min (curve.numStrokes, (int) curve.strokes.size()); ++s)
        {
            thickness = std::max (thickness, curve.strokes[(size_t) s].thickness);
            lowest = std::min (lowest, curve.strokes[(size_t) s].offsetY);
            highest = std::max (highest, curve.strokes[(size_t) s].offsetY);
        }
        const float margin = 0.75f * thickness + 1.0f;
        const int reach = ceilOf (margin);
        for (int x = 0; x < columns; ++x)
        {
            const auto& r = rows[x];
            if (r.fullTop < r.fullBottom)
            {
                addBusy (x, r.touchTop, r.fullTop);
                addBusy (x, r.fullBottom, r.touchBottom);
            }
            else
            {
                addBusy (x, r.touchTop, r.touchBottom);
            }
            if (thickness > 0.0f)
            {
                float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
                for (int n = std::max (0, x - reach); n <= std::min (columns - 1, x + reach); ++n)
                {
                    low = std::min (low, extent[n].top);
                    high = std::max (high, extent[n].bottom);
                }
                if (low <= high)
                    addBusy (x, std::max (top, rowFloor (low + lowest - margin, top, end)),
                             std::min (end, rowCeil (high + highest + margin, top, end)));
            }
        }
    }

    // Sort and merge each column's busy rows.
    int total = 0;
    for (int x = 0; x < columns; ++x)
    {
        auto* const list = busyRows.data() + (size_t) x * maxBusy * 2;
        const int n = busyCounts[(size_t) x];
        for (int i = 1; i < n; ++i)
            for (int j = i; j > 0 && list[2 * j] < list[2 * j - 2]; --j)
            {
                std::swap (list[2 * j], list[2 * j - 2]);
                std::swap (list[2 * j + 1], list[2 * j - 1]);
            }
        int merged = 0;
        for (int i = 0; i < n; ++i)
        {
            if (merged > 0 && list[2 * i] <= list[2 * merged - 1])
            {
                list[2 * merged - 1] = std::max (list[2 * merged - 1], list[2 * i + 1]);
                continue;
            }
            list[2 * merged] = list[2 * i];
            list[2 * merged + 1] = list[2 * i + 1];
            ++merged;
        }
        busyCounts[(size_t) x] = merged;
        total += merged;
    }
    return total;
}

void SliceRasteriser::findRuns (int numCurves)
{
    // Each column as runs of busy rows and of rows with one set of fully covering areas (rows outside
    // every run show the background).
    const int columns = clip.getWidth();
    runs.resize ((size_t) columns * maxRuns);
    runCounts.assign ((size_t) columns, 0);
    std::array<int, 2 * maxCurves + 2 * maxBusy> edges {};
    for (int x = 0; x < columns; ++x)
    {
        const auto* const busy = busyRows.data() + (size_t) x * maxBusy * 2;
        const int numBusy = busyCounts[(size_t) x];
        unsigned present = 0;
        int numEdges = 0;
        for (int c = 0; c < numCurves; ++c)
        {
            const auto& r = areaRows[(size_t) c * (size_t) columns + (size_t) x];
            if (r.fullTop >= r.fullBottom)
                continue;
            present |= 1u << c;
            edges[(size_t) numEdges++] = r.fullTop;
            edges[(size_t) numEdges++] = r.fullBottom;
        }
        for (int i = 0; i < 2 * numBusy; ++i)
            edges[(size_t) numEdges++] = busy[i];
        std::sort (edges.begin(), edges.begin() + numEdges);

        auto* const list = runs.data() + (size_t) x * maxRuns;
        int count = 0, b = 0;
        for (int i = 0; i + 1 < numEdges; ++i)
        {
            const int from = edges[(size_t) i], to = edges[(size_t) i + 1];
            if (from >= to)
                continue;
            while (b < numBusy && busy[2 * b + 1] <= from)
                ++b;
            int state = busyState;
            if (b >= numBusy || busy[2 * b] > from)
            {
                unsigned mask = 0;
                for (int c = 0; c < numCurves; ++c)
                {
                    const auto& r = areaRows[(size_t) c * (size_t) columns + (size_t) x];
                    if (((present >> c) & 1u) && r.fullTop <= from && from < r.fullBottom)
                        mask |= 1u << c;
                }
                if (mask == 0)
                    continue;
                state = (int) mask;
            }
            if (count > 0 && list[count - 1].to == from && list[count - 1].state == state)
                list[count - 1].to = to;
            else if (count < maxRuns)
                list[count++] = { from, to, state };
        }
        runCounts[(size_t) x] = count;
    }
}

void SliceRasteriser::redrawChangedRows (juce::Image::BitmapData& target, const juce::Image::BitmapData& background)
{
    // Per column, the rows whose state differs from the last drawing's, and every busy row (then or now),
    // are copied back from the background; their clean parts take the combined colours again.
    const int columns = clip.getWidth(), left = clip.getX();
    redrawn.resize ((size_t) columns * maxRuns * 2 * 2);
    redrawnCounts.assign ((size_t) columns, 0);
    if (previousRunCounts.size() != (size_t) columns || previousRuns.size() != runs.size())
    {
        previousRuns.resize (runs.size());
        previousRunCounts.resize ((size_t) columns, 0);
    }

    int drawnTop = clip.getBottom(), drawnBottom = clip.getY(), drawnLeft = clip.getRight(), drawnRight = left;
    segments.clear();

    for (int x = 0; x < columns; ++x)
    {
        const auto* const before = previousRuns.data() + (size_t) x * maxRuns;
        const auto* const now = runs.data() + (size_t) x * maxRuns;
        const int numBefore = previousRunCounts[(size_t) x], numNow = runCounts[(size_t) x];
        auto* const spans = redrawn.data() + (size_t) x * maxRuns * 4;
        int numSpans = 0;

        int i = 0, j = 0;
        int row = std::min (numBefore > 0 ? before[0].from : std::numeric_limits<int>::max(),
                            numNow > 0 ? now[0].from : std::numeric_limits<int>::max());
        while (true)
        {
            while (i < numBefore && before[i].to <= row)
                ++i;
            while (j < numNow && now[j].to <= row)
                ++j;
            if (i >= numBefore && j >= numNow)
                break;
            const bool inBefore = i < numBefore && before[i].from <= row, inNow = j < numNow && now[j].from <= row;
            const int stateBefore = inBefore ? (previousStale ? busyState : before[i].state) : 0;
            const int stateNow = inNow ? now[j].state : 0;
            int next = std::numeric_limits<int>::max();
            if (i < numBefore)
                next = std::min (next, inBefore ? before[i].to : before[i].from);
            if (j < numNow)
                next = std::min (next, inNow ? now[j].to : now[j].from);
            if (stateBefore != stateNow || stateNow == busyState || stateBefore == busyState)
            {
                if (numSpans > 0 && spans[2 * numSpans - 1] == row)
                    spans[2 * numSpans - 1] = next;
                else
                {
                    spans[2 * numSpans] = row;
                    spans[2 * numSpans + 1] = next;
                    ++numSpans;
                }
            }
            row = next;
        }
        redrawnCounts[(size_t) x] = numSpans;

        // What each row of the spans takes: the background, or the background and a clean run's colour.
        const int column = left + x;
        int k = 0;
        for (int s = 0; s < numSpans; ++s)
        {
            const int from = spans[2 * s], to = spans[2 * s + 1];
            int at = from;
            while (k < numNow && now[k].to <= from)
                ++k;
            for (int n = k; n < numNow && now[n].from < to; ++n)
            {
                if (now[n].state == busyState)
                    continue;
                const int a = std::max (from, now[n].from), b = std::min (to, now[n].to);
                if (a > at)
                    segments.push_back ({ x, at, a, 1 });
                segments.push_back ({ x, a, b, 2 + now[n].state });
                at = b;
            }
            if (at < to)
                segments.push_back ({ x, at, to, 1 });
            drawnTop = std::min (drawnTop, from);
            drawnBottom = std::max (drawnBottom, to);
            drawnLeft = std::min (drawnLeft, column);
            drawnRight = std::max (drawnRight, column + 1);
        }
    }
    drawSegments (target, background);
    if (drawnLeft < drawnRight && drawnTop < drawnBottom)
        drawn =
            drawn.getUnion (juce::Rectangle<int>::leftTopRightBottom (drawnLeft, drawnTop, drawnRight, drawnBottom));
}

void SliceRasteriser::drawSegments (juce::Image::BitmapData& target, const juce::Image::BitmapData& background)
{
    // The segments' pixels are drawn row by row: each row's columns of one kind form runs along the row.
    const int columns = clip.getWidth(), left = clip.getX(), top = clip.getY(), rows = clip.getHeight();
    if (segments.empty() || columns <= 0 || rows <= 0)
        return;

    // Short segments (a few rows near the curves) are drawn down their columns; long ones along the rows.
    size_t total = 0;
    for (const auto& segment : segments)
        total += (size_t) (segment.to - segment.from);
    if (total < 24 * segments.size())
    {
        std::array<const juce::PixelARGB*, (size_t) 1 << maxCurves> tables {};
        const auto targetStride = (size_t) target.lineStride, backStride = (size_t) background.lineStride;
        for (const auto& segment : segments)
        {
            auto* pixel = target.getPixelPointer (left + segment.column, segment.from);
            const auto* back = background.getPixelPointer (left + segment.column, segment.from);
            const int count = segment.to - segment.from;
            if (segment.kind == 1)
            {
                for (int i = 0; i < count; ++i, pixel += targetStride, back += backStride)
                    *reinterpret_cast<juce::PixelARGB*> (pixel) = *reinterpret_cast<const juce::PixelARGB*> (back);
                continue;
            }
            auto& table = tables[(size_t) (segment.kind - 2)];
            if (table == nullptr)
                table = combinedRows ((unsigned) (segment.kind - 2));
            const auto* colour = table + (segment.from - top);
            for (int i = 0; i < count; ++i, pixel += targetStride, back += backStride)
            {
                auto mixed = *reinterpret_cast<const juce::PixelARGB*> (back);
                mixed.blend (*colour++);
                *reinterpret_cast<juce::PixelARGB*> (pixel) = mixed;
            }
        }
        return;
    }

    segmentEvents.resize (2 * segments.size());
    eventStarts.assign ((size_t) rows + 2, 0);
    for (const auto& segment : segments)
    {
        ++eventStarts[(size_t) (segment.from - top) + 1];
        ++eventStarts[(size_t) (segment.to - top) + 1];
    }
    for (size_t r = 1; r < eventStarts.size(); ++r)
        eventStarts[r] += eventStarts[r - 1];
    // Per row, the ends first, so a segment that starts where another ends in its column keeps its kind.
    eventCursor = eventStarts;
    for (const auto& segment : segments)
        segmentEvents[(size_t) eventCursor[(size_t) (segment.to - top)]++] = { segment.column, 0 };
    for (const auto& segment : segments)
        segmentEvents[(size_t) eventCursor[(size_t) (segment.from - top)]++] = { segment.column, segment.kind };

    columnKinds.assign ((size_t) columns + 16, 0);
    std::array<const juce::PixelARGB*, (size_t) 1 << maxCurves> tables {};
    auto* const kinds = columnKinds.data();
    int active = 0;
    for (int r = 0; r < rows; ++r)
    {
        for (int e = eventStarts[(size_t) r]; e < eventStarts[(size_t) r + 1]; ++e)
        {
            const auto& event = segmentEvents[(size_t) e];
            kinds[event.column] = (juce::uint8) event.kind;
            active += event.kind != 0 ? 1 : -1;
        }
        if (active == 0)
            continue;
        const int y = top + r;
        auto* const line = reinterpret_cast<juce::PixelARGB*> (target.getLinePointer (y)) + left;
        const auto* const back = reinterpret_cast<const juce::PixelARGB*> (background.getLinePointer (y)) + left;
        for (int x = 0; x < columns;)
        {
            const auto kind = kinds[x];
            int end = x + 1;
#if SLICE_RASTERISER_SSE2
            const auto same = _mm_set1_epi8 ((char) kind);
            while (end + 16 <= columns)
            {
                const auto mask = _mm_movemask_epi8 (
                    _mm_cmpeq_epi8 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (kinds + end)), same));
                if (mask != 0xffff)
                    break;
                end += 16;
            }
#endif
            while (end < columns && kinds[end] == kind)
                ++end;
            if (kind == 1)
            {
                if (end - x > 8)
                    std::memcpy (line + x, back + x, (size_t) (end - x) * sizeof (juce::PixelARGB));
                else
                    for (int i = x; i < end; ++i)
                        line[i] = back[i];
            }
            else if (kind >= 2)
            {
                auto& table = tables[(size_t) (kind - 2)];
                if (table == nullptr)
                    table = combinedRows ((unsigned) (kind - 2));
                blendColourOverRun (line + x, back + x, end - x, table[r]);
            }
            x = end;
        }
    }
}

juce::uint8* SliceRasteriser::blendColumn (juce::uint8* pixel, int lineStride, const juce::PixelARGB* colours,
                                           int count) noexcept
{
    int row = 0;
#if SLICE_RASTERISER_SSE2
    // Four rows at a time: the rows' colours lie together, their pixels a stride apart.
    const auto whole = _mm_set1_epi16 (256);
    for (; row + 4 <= count; row += 4)
    {
        juce::uint32* at[4];
        for (int i = 0; i < 4; ++i)
            at[i] = reinterpret_cast<juce::uint32*> (pixel + (size_t) i * (size_t) lineStride);
        sliceStoreFour (at, sliceBlendFourPixels (sliceLoadFour (at),
                                                  _mm_loadu_si128 (reinterpret_cast<const __m128i*> (colours + row)),
                                                  whole));
        pixel += 4 * (size_t) lineStride;
    }
#endif
    for (; row < count; ++row, pixel += lineStride)
        reinterpret_cast<juce::PixelARGB*> (pixel)->blend (colours[row]);
    return pixel;
}

void SliceRasteriser::drawBusyAreas (juce::Image::BitmapData& target, const Curve& curve, int index)
{
    const int columns = clip.getWidth(), left = clip.getX();
    const auto* const extent = extents.data() + (size_t) index * (size_t) columns;
    const auto* const rowsOf = areaRows.data() + (size_t) index * (size_t) columns;
    const auto* const colours = areaColours[(size_t) index].data() - clip.getY();
    auto* const base = target.data;
    const int lineStride = target.lineStride, pixelStride = target.pixelStride;
    for (int x = 0; x < columns; ++x)
    {
        const auto rows = rowsOf[x];
        if (rows.touchTop >= rows.touchBottom)
            continue;
        const auto* const busy = busyRows.data() + (size_t) x * maxBusy * 2;
        for (int i = 0; i < busyCounts[(size_t) x]; ++i)
        {
            const int from = std::max (busy[2 * i], rows.touchTop), to = std::min (busy[2 * i + 1], rows.touchBottom);
            auto* pixel = reinterpret_cast<juce::uint8*> (pixelAt (base, lineStride, pixelStride, left + x, from));
            const auto partial = [&] (int first, int end)
            {
                for (int row = first; row < end; ++row, pixel += lineStride)
                {
                    auto* const p = reinterpret_cast<juce::PixelARGB*> (pixel);
                    const auto amount = (juce::uint32) (areaCoverage (curve, extent[x], left + x, row) * 256.0f + 0.5f);
                    if (amount >= 256)
                        p->blend (colours[row]);
                    else if (amount > 0)
                        p->blend (colours[row], amount);
                }
            };
            const int fullFrom = juce::jlimit (from, std::max (from, to), rows.fullTop);
            const int fullTo = juce::jlimit (fullFrom, std::max (fullFrom, to), rows.fullBottom);
            partial (from, fullFrom);
            pixel = blendColumn (pixel, lineStride, colours + fullFrom, fullTo - fullFrom);
            partial (fullTo, to);
        }
    }
}

void SliceRasteriser::drawCurves (juce::Image::BitmapData& target, const juce::Image::BitmapData& background,
                                  const Curve* curves, int numCurves)
{
    numCurves = curves == nullptr ? 0 : juce::jlimit (0, maxCurves, numCurves);
    if (clip.isEmpty())
        return;

    const int columns = clip.getWidth();
    const auto count = (size_t) numCurves * (size_t) columns;
    extents.resize (count);
    areaRows.resize (count);
    const auto usesArea = [this] (const Curve& curve, int c)
    {
        return hasPoints (curve) && curve.hasArea && areaSet[(size_t) c] &&
               (int) areaColours[(size_t) c].size() == clip.getHeight();
    };
    for (int c = 0; c < numCurves; ++c)
    {
        auto* const extent = extents.data() + (size_t) c * (size_t) columns;
        auto* const rows = areaRows.data() + (size_t) c * (size_t) columns;
        const int top = clip.getY();
        if (! hasPoints (curves[c]))
        {
            std::fill (
                extent, extent + columns,
                ColumnExtent { std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(), 0.0f, -1 });
            std::fill (rows, rows + columns, AreaRows { top, top, top, top });
            continue;
        }
        measureCurve (curves[c], extent);
        const bool area = usesArea (curves[c], c);
        for (int x = 0; x < columns; ++x)
            rows[x] = area ? areaRowsOf (curves[c], extent[x]) : AreaRows { top, top, top, top };
    }

    findBusyRows (curves, numCurves);
    findRuns (numCurves);
    redrawChangedRows (target, background);

    std::array<StrokePaint, 3> paints {};
    for (int c = 0; c < numCurves; ++c)
    {
        const auto& curve = curves[c];
        if (! hasPoints (curve))
            continue;
        if (usesArea (curve, c))
            drawBusyAreas (target, curve, c);
        const int numStrokes = std::min (curve.numStrokes, (int) curve.strokes.size());
        int numPaints = 0;
        for (int s = 0; s < numStrokes; ++s)
            if (curve.strokes[(size_t) s].thickness > 0.0f)
                paints[(size_t) numPaints++] = { 0.5f * curve.strokes[(size_t) s].thickness,
                                                 curve.strokes[(size_t) s].offsetY,
                                                 curve.strokes[(size_t) s].colour.getPixelARGB() };
        strokePolyline<false> (target, curve.points, curve.numPoints, paints.data(), numPaints, 255.0f);
    }

    std::swap (runs, previousRuns);
    std::swap (runCounts, previousRunCounts);
    previousStale = false;
}

const int* SliceRasteriser::getRedrawnRows (int column, int& count) const noexcept
{
    if (column < 0 || (size_t) column >= redrawnCounts.size())
    {
        count = 0;
        return nullptr;
    }
    count = redrawnCounts[(size_t) column];
    return redrawn.data() + (size_t) column * maxRuns * 4;
}
