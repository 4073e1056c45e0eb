/*
 * Draws filled and stroked curves over a background image and redraws just the rows that changed
 * since the last drawing. drawCurves measures the curves per pixel column, splits the rows into
 * clean runs (covered fully by a known set of areas) and busy runs (edges and strokes), restores
 * the changed rows from the background, then blends the busy parts and strokes on top. The runs
 * are kept for the next comparison, so the target must still hold the last picture unless
 * resetPicture or forgetPicture says otherwise. Set the clip before the area gradients, as a new
 * clip drops them.
 */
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
// The cast cuts towards zero, which is already the ceiling of a negative value: -0.4 gives 0. For
// 2.25 the cast gives 2, which is less than the value, so the result is 3.
inline int ceilOf (float v) noexcept
{
    const int i = (int) v;
    return (float) i < v ? i + 1 : i;
}

// Floor and ceiling of values within the int range (without a library call).
inline int floorAny (float v) noexcept
{
    // The cast cuts towards zero, so a negative fraction lands one too high: -2.5 becomes -2,
    // which is above the value, and is corrected to -3.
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
    // The limit comes before the cast, since converting a float beyond the int range is undefined.
    // With rows 0 to 100, a y of 1e9 gives 101, which still reads as below the last row.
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
    // The mean does not depend on the direction of travel, so the ends are put in ascending order
    // first.
    if (s0 > s1)
        std::swap (s0, s1);
    if (s1 <= 0.0f)
        return 0.0f;
    if (s0 >= 1.0f)
        return 1.0f;
    const float span = s1 - s0;
    // A nearly flat stretch takes the clamped value at its middle, which avoids dividing by a span
    // close to zero.
    if (span < 1.0e-4f)
        return clampUnit (0.5f * (s0 + s1));
    // Adds the area under the ramp between 0 and 1 to the length above 1, where the clamped value
    // is 1. For -1 to 3 that is 0.5 + 2 over a span of 4, so 0.625.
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
    // Limiting the clip to coordinates of 0 or more is what lets floorOf and ceilOf work on values
    // just above -1. An unchanged clip returns early and keeps the area colours and the record of
    // the last picture.
    const auto newClip = clipArea.getIntersection ({ 0, 0, 65535, 65535 });
    if (newClip == clip)
        return;
    clip = newClip;
    // Area colours are stored per clip row, counted from the clip's top, so they mean nothing
    // under a new clip. No area is drawn for a curve until setAreaGradient has run again for it.
    areaSet.fill (false);
    combinedValid = 0;
    resetPicture();
}

// A column without runs stands for plain background. Call this when the target holds just the
// background: the next drawCurves then touches no rows outside its own runs.
void SliceRasteriser::resetPicture()
{
    previousRunCounts.assign ((size_t) clip.getWidth(), 0);
    previousStale = false;
}

// Marks every column as one busy run over the full clip height. Busy rows are redrawn whatever the
// new state is, so the next drawCurves restores the whole clip, which suits a target with unknown
// contents.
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
    // The table has three entries per pixel of gradient length, limited to 256 per interval
    // between colours and at least one. Two colours 40 pixels apart give 120 entries; 100 pixels
    // apart they give 256 rather than 300.
    const auto p1 = gradient.point1, p2 = gradient.point2;
    const auto entries =
        juce::jlimit (1, std::max (1, (gradient.getNumColours() - 1) << 8), 3 * (int) p1.getDistanceFrom (p2));
    table.resize ((size_t) entries);
    gradient.createLookupTable (table.data(), entries);

    // Table index of a pixel: floor (x gx + y gy + g0), limited to the table.
    const auto dx = p2.x - p1.x, dy = p2.y - p1.y;
    const auto lengthSquared = dx * dx + dy * dy;
    // A gradient whose points coincide has no direction, so all pixels take entry 0. The negated
    // comparison also catches NaN, and the second test catches infinity.
    if (! (lengthSquared > 1.0e-6f) || ! std::isfinite (lengthSquared))
    {
        gx = gy = g0 = 0.0f;
        return;
    }
    // Projects a pixel onto the gradient line, scaled so that the first point gives 0 and the
    // second gives the last entry. With points at y 10 and y 110 and 256 entries, gy is 2.55 and
    // g0 is -25.5, so row 60 gives 127.5 and takes entry 127.
    const auto k = (float) (entries - 1) / lengthSquared;
    gx = dx * k;
    gy = dy * k;
    g0 = -(p1.x * gx + p1.y * gy);
}

void SliceRasteriser::setGradient (const juce::ColourGradient& gradient)
{
    // This table serves the gradient stroke alone; the curve areas get their colours through
    // setAreaGradient. While it is empty, drawPolylinePixelByPixel returns without drawing.
    buildLookup (gradient, lookup, gradientX, gradientY, gradientStart);
}

//==============================================================================
// Polylines

void SliceRasteriser::drawPolylinePixelByPixel (juce::Image::BitmapData& target, const juce::Point<float>* points,
                                                int numPoints, float thickness, juce::uint8 opacity)
{
    // The negated comparison rejects a NaN thickness as well as zero and negative ones. What this
    // method draws is not entered in the runs, so drawCurves does not know which rows it touched.
    if (! (thickness > 0.0f) || lookup.empty() || opacity == 0)
        return;
    // The colour stays empty because the gradient variant of strokePolyline reads the lookup table
    // instead.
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
    // Repeats each of the four alphas over the four channel lanes of its pixel: a0 a0 a0 a0 a1 a1
    // a1 a1 in the first half, a2 and a3 in the second.
    const auto alphaPairs = _mm_unpacklo_epi16 (alphas, alphas);
    const auto extraA = _mm_unpacklo_epi32 (alphaPairs, alphaPairs),
               extraB = _mm_unpackhi_epi32 (alphaPairs, alphaPairs);

    // The largest product is 255 x 256 = 65280, which still fits an unsigned 16-bit lane, so
    // keeping the low half loses nothing. The shift has to be the logical one, as such values have
    // their top bit set.
    const auto sourceA = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (colours, zero), extraA), 8);
    const auto sourceB = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (colours, zero), extraB), 8);
    // The shuffles copy each pixel's scaled alpha, its fourth lane, over all four lanes. The pixel
    // underneath keeps 256 minus that alpha, so a source alpha of 0 gives 256 and leaves the pixel
    // exactly as it was.
    const auto keepA = _mm_sub_epi16 (
        full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sourceA, _MM_SHUFFLE (3, 3, 3, 3)), _MM_SHUFFLE (3, 3, 3, 3)));
    const auto keepB = _mm_sub_epi16 (
        full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sourceB, _MM_SHUFFLE (3, 3, 3, 3)), _MM_SHUFFLE (3, 3, 3, 3)));
    const auto resultA =
        _mm_add_epi16 (sourceA, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (pixels, zero), keepA), 8));
    const auto resultB =
        _mm_add_epi16 (sourceB, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (pixels, zero), keepB), 8));
    // Narrowing back to bytes saturates, so a sum above 255 stays at 255 rather than wrapping.
    return _mm_packus_epi16 (resultA, resultB);
}

inline __m128i sliceLoadFour (juce::uint32* const* at) noexcept
{
    // The intrinsic takes its highest lane first, so the order is reversed to put at[0] in the
    // lowest lane. This matches sliceStoreFour and colours loaded straight from consecutive
    // memory.
    return _mm_set_epi32 ((int) *at[3], (int) *at[2], (int) *at[1], (int) *at[0]);
}

inline void sliceStoreFour (juce::uint32* const* at, __m128i values) noexcept
{
    // The four pixels may lie a whole line apart, so the lanes go through an aligned local array
    // and are written one by one.
    alignas (16) juce::uint32 lanes[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (lanes), values);
    for (int i = 0; i < 4; ++i)
        *at[i] = lanes[i];
}

} // namespace
#endif

// Walks each segment along its longer axis, one pixel at a time. At every step the stroke covers
// an interval on the other axis, and the share of a pixel inside that interval becomes its blend
// alpha. With several strokes, each segment takes all of them in turn before the next segment
// starts.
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
        // Rounds coverage times opacity to the nearest alpha step: at opacity 255, half a pixel
        // gives 128 and a whole pixel 255.
        const auto alpha = (juce::uint32) (amount * alphaScale + 0.5f);
        if constexpr (gradient)
        {
            // Positions at or below zero are caught before the cast, so cutting the fraction is
            // the same as a floor; positions past the far end take the last entry.
            const int index = position <= 0.0f ? 0 : std::min ((int) position, last);
            reinterpret_cast<juce::PixelARGB*> (pixel)->blend (colours[index], alpha);
        }
        else
        {
            juce::ignoreUnused (position);
            reinterpret_cast<juce::PixelARGB*> (pixel)->blend (stroke.colour, alpha);
        }
    };

    // The offset limits start at 0, so the marked area also takes in the line's own unshifted
    // place.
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
        // A segment that runs left, or up when steep, has its ends swapped, so the walk goes from
        // the low end to the high end.
        const bool flip = m1 < m0;
        const float a0 = flip ? m1 : m0, b0 = flip ? n1 : n0, a1 = flip ? m0 : m1, b1 = flip ? n0 : n1;
        // Skips a segment whose two points coincide, which would divide by zero below; the negated
        // test skips NaN coordinates too.
        if (! (a1 > a0))
            continue;
        const int majorLow = steep ? clipTop : clipLeft, majorHigh = steep ? clipBottom : clipRight;
        const int minorHigh = steep ? clipRight : clipBottom;
        const float minorLowF = (float) (steep ? clipLeft : clipTop), minorHighF = (float) minorHigh;
        const int majorStride = steep ? lineStride : pixelStride, minorStride = steep ? pixelStride : lineStride;
        const float majorStep = steep ? gy : gx, minorStep = steep ? gx : gy;
        // The slope lies within -1 to 1, as the walk follows the longer axis. The stretch turns
        // thickness measured across the line into extent along the minor axis: at 45 degrees a
        // half thickness of 1 becomes 1.41.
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
            // The range is half-open so that a joint between two segments of the same direction is
            // not blended twice. From 2.3 to 5.5 it covers columns 2 to 4; a following segment
            // from 5.5 begins at column 5, whose centre lies exactly there.
            const int first = ceilOf (from - 0.5f), end = std::min (ceilOf (to - 0.5f), majorHigh);
            if (first >= end)
                continue;

            const float half = stroke.halfThickness * stretch;
            for (int major = first; major < end; ++major)
            {
                // The line is sampled at the middle of the pixel column, and the extent around it
                // is cut to the clip. Everything written below stays inside the target because of
                // that cut.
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
                    // An extent from 3.7 to 4.5 gives 0.3 to pixel 3 and 0.5 to pixel 4. A second
                    // pixel is inside the clip whenever it is reached, since to2 does not exceed
                    // the clip's end.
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
                        // Coverage in a lane is the overlap of the extent with that pixel: the
                        // smaller of to2 and m + 1, minus the larger of from2 and m.
                        const auto vFrom = _mm_set1_ps (from2), vTo = _mm_set1_ps (to2);
                        const auto vOne = _mm_set1_ps (1.0f), vHalf = _mm_set1_ps (0.5f);
                        const auto vScale = _mm_set1_ps (alphaScale);
                        const auto colour = _mm_set1_epi32 ((int) stroke.colour.getNativeARGB());
                        // Runs while at least two pixels remain and leaves a single one to the
                        // loop below: five pixels make one round of four and one left over, seven
                        // make two rounds with one lane idle.
                        for (; minorEnd - m >= 2; m += 4)
                        {
                            const int count = std::min (4, minorEnd - m);
                            const auto rows = _mm_add_epi32 (_mm_set1_epi32 (m), _mm_set_epi32 (3, 2, 1, 0));
                            // Lanes past the end would compute a meaningless, possibly negative
                            // coverage, so the mask sets their alpha to 0.
                            const auto live = _mm_cmplt_epi32 (rows, _mm_set1_epi32 (minorEnd));
                            const auto mF = _mm_cvtepi32_ps (rows);
                            const auto amount =
                                _mm_sub_ps (_mm_min_ps (vTo, _mm_add_ps (mF, vOne)), _mm_max_ps (vFrom, mF));
                            const auto alpha = _mm_and_si128 (
                                live, _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (amount, vScale), vHalf)));
                            // Unused lanes point into the sink, so no memory beyond the extent is
                            // read or written.
                            juce::uint32* at[4];
                            for (int lane = 0; lane < 4; ++lane)
                                at[lane] =
                                    lane < count
                                        ? reinterpret_cast<juce::uint32*> (pixel + (size_t) lane * (size_t) minorStride)
                                        : sink + lane;
                            sliceStoreFour (
                                at, sliceBlendFourPixels (sliceLoadFour (at), colour, _mm_packs_epi32 (alpha, alpha)));
                            // The pointer moves by the pixels really drawn while m moves by four.
                            // After a partial round m lies beyond minorEnd, so the loop below does
                            // not run.
                            pixel += (size_t) count * (size_t) minorStride;
                        }
                    }
#endif
                    // Handles the whole extent for gradient strokes or without SSE2, else at most
                    // one leftover pixel. The gradient position is worked out from the start of
                    // the extent each time, so rounding errors do not build up.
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
    // Adds to the area already marked rather than replacing it, and keeps it within the clip.
    drawn =
        drawn.getUnion (clip.toFloat().getIntersection (reach).getSmallestIntegerContainer().getIntersection (clip));
}

//==============================================================================
// Curves

void SliceRasteriser::setAreaGradient (int index, const juce::ColourGradient& gradient)
{
    // An index without a slot is ignored. The colours are worked out for the clip as it is now, so
    // the clip has to be set first.
    if (index < 0 || index >= maxCurves)
        return;
    // One colour is stored per row, which holds only when the gradient does not change along x; gx
    // is therefore left unused.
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
    // Any stored mixture may contain this area, so all of them are built again on demand.
    combinedValid = 0;
    // The runs record which areas cover a row but not their colours. Without this flag a row with
    // the same set of areas would count as unchanged and keep the old colour.
    previousStale = true;
}

// Gives one premixed colour per clip row for a set of areas, built on first use. Bit c of the mask
// stands for curve c, so mask 5 is curve 0 with curve 2 over it. The valid flags are bits of a
// 64-bit value, so masks have to stay below 64.
const juce::PixelARGB* SliceRasteriser::combinedRows (unsigned mask)
{
    const auto rows = (size_t) clip.getHeight();
    // Room for all masks is made at once, so building one table does not move another that a
    // caller already holds for the same clip.
    if (combined.size() < (rows << maxCurves))
        combined.resize (rows << maxCurves);
    auto* const table = combined.data() + mask * rows;
    if (((combinedValid >> mask) & 1u) == 0)
    {
        for (size_t r = 0; r < rows; ++r)
        {
            juce::PixelARGB colour (0, 0, 0, 0);
            // Areas are blended in curve order, the same order drawCurves uses for the busy rows,
            // so clean and busy rows of one column agree in which area lies on top.
            for (int c = 0; c < maxCurves; ++c)
                if ((mask >> c) & 1u)
                    colour.blend (areaColours[(size_t) c][r]);
            table[r] = colour;
        }
        combinedValid |= juce::uint64 (1) << mask;
    }
    return table;
}

// Collects per column the highest and lowest point of the line, the width it spans and the first
// segment that meets it. The points have to run from left to right; a segment going back is
// skipped.
void SliceRasteriser::measureCurve (const Curve& curve, ColumnExtent* extent) const
{
    const int left = clip.getX(), right = clip.getRight();
    // The extremes start inverted, so the first segment sets both, and a column no segment meets
    // keeps top above bottom, which findBusyRows tests for.
    for (int i = 0; i < clip.getWidth(); ++i)
        extent[i] = { std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(), 0.0f, -1 };

    const auto* const p = curve.points;
    for (int i = 0; i + 1 < curve.numPoints; ++i)
    {
        const float x0 = p[i].x, x1 = p[i + 1].x, y0 = p[i].y, y1 = p[i + 1].y;
        const float from = std::max (x0, (float) left), to = std::min (x1, (float) right);
        if (! (x1 >= x0) || from > to || from >= (float) right)
            continue;
        // A segment that ends exactly on a column edge does not enter the next column: 2.3 to 5.0
        // covers columns 2 to 4. A vertical segment covers the one column it stands in.
        const int first = floorOf (from), last = std::min (to > from ? ceilOf (to) - 1 : first, right - 1);
        const float slope = x1 > x0 ? (y1 - y0) / (x1 - x0) : 0.0f;
        for (int column = first; column <= last; ++column)
        {
            const float a = std::max (from, (float) column), b = std::min (to, (float) column + 1.0f);
            if (b < a)
                continue;
            // A vertical segment takes its two end heights directly, as it has no slope. It
            // extends the column's top and bottom but adds no width.
            const float ya = x1 > x0 ? y0 + slope * (a - x0) : y0, yb = x1 > x0 ? y0 + slope * (b - x0) : y1;
            auto& e = extent[column - left];
            e.top = std::min ({ e.top, ya, yb });
            e.bottom = std::max ({ e.bottom, ya, yb });
            // The pieces add up to about 1 where the line spans the whole column; areaRowsOf takes
            // a smaller sum as partial cover.
            e.width += b - a;
            if (e.firstSegment < 0)
                e.firstSegment = i;
        }
    }
}

// Finds the rows the area touches and, within them, the rows it covers fully. The first point
// decides for the whole curve whether the area lies below the line or above it.
SliceRasteriser::AreaRows SliceRasteriser::areaRowsOf (const Curve& curve, const ColumnExtent& e) const noexcept
{
    const int first = clip.getY(), end = clip.getBottom();
    // A column the line does not span gets empty ranges at the clip's top, so no later step draws
    // an area there.
    if (! (e.width > 0.0f))
        return { first, first, first, first };

    const float base = curve.baseY;
    AreaRows rows {};
    if (curve.points[0].y <= base)
    {
        // For a line between 10.2 and 12.6 over a base line at 50.5, rows 10 to 50 are touched and
        // rows 13 to 49 are fully covered. Rows 10 to 12 and row 50 are partial. Limiting the line
        // to the base keeps a dip past it from adding rows.
        rows.touchTop = rowFloor (std::min (e.top, base), first, end);
        rows.touchBottom = rowCeil (base, first, end);
        rows.fullTop = rowCeil (std::min (e.bottom, base), first, end);
        rows.fullBottom = rowFloor (base, first, end);
    }
    else
    {
        // The mirrored case: the area hangs from the base line down to the curve, so the curve's
        // highest point in the column ends the full rows.
        rows.touchTop = rowFloor (base, first, end);
        rows.touchBottom = rowCeil (std::max (e.bottom, base), first, end);
        rows.fullTop = rowCeil (base, first, end);
        rows.fullBottom = rowFloor (std::max (e.top, base), first, end);
    }
    // The limits build on each other so that touchTop <= fullTop <= fullBottom <= touchBottom
    // holds even for ranges outside the clip. findBusyRows and drawBusyAreas split the rows on
    // that order.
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
    // Starts at the segment measureCurve noted and stops at the first one beginning right of the
    // column, so the cost depends on the segments in the column, not on the whole curve.
    for (int i = e.firstSegment; i >= 0 && i + 1 < curve.numPoints; ++i)
    {
        const float x0 = p[i].x, x1 = p[i + 1].x;
        if (x0 >= columnEnd)
            break;
        const float a = std::max (x0, (float) column), b = std::min (x1, columnEnd);
        // Pieces without width add no area, and skipping them keeps the slope from dividing by
        // zero.
        if (! (b > a))
            continue;
        const float slope = (p[i + 1].y - p[i].y) / (x1 - x0);
        float ya = p[i].y + slope * (a - x0), yb = p[i].y + slope * (b - x0);
        // Heights beyond the base line are moved onto it, so a piece wholly on the far side makes
        // the line's share equal the base line's share and adds no cover.
        ya = below ? std::min (ya, base) : std::max (ya, base);
        yb = below ? std::min (yb, base) : std::max (yb, base);
        linePart += (b - a) * meanClamped (ya - r, yb - r);
    }
    // For a flat line at 10.25 with the base line at 20.5 and full width, row 10 gets 1 - 0.25 =
    // 0.75 and row 20 gets 0.5 - 0 = 0.5.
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
        // Empty ranges are dropped, and so is a range beyond maxBusy. One curve adds at most
        // three, two for the area's edges and one for its strokes, so maxBusy has to allow three
        // for each curve.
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
        // The factor 0.75 is a little over sqrt 2 / 2, and one pixel is added to spare. A
        // thickness of 2 gives a margin of 2.5 and a reach of 3 columns. A stroked row missing
        // from the busy rows would not be restored, and the stroke would grow denser with every
        // drawing.
        const float margin = 0.75f * thickness + 1.0f;
        const int reach = ceilOf (margin);
        for (int x = 0; x < columns; ++x)
        {
            const auto& r = rows[x];
            // An area with fully covered rows is busy just at its two edges; the rows between can
            // take one premixed colour.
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
                // A steep line in a neighbouring column can push its stroke into this one, so the
                // columns within reach count too.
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
        // An insertion sort by first row is enough for such short lists; both numbers of a pair
        // move together.
        for (int i = 1; i < n; ++i)
            for (int j = i; j > 0 && list[2 * j] < list[2 * j - 2]; --j)
            {
                std::swap (list[2 * j], list[2 * j - 2]);
                std::swap (list[2 * j + 1], list[2 * j - 1]);
            }
        int merged = 0;
        for (int i = 0; i < n; ++i)
        {
            // Ranges that overlap or touch become one: 3 to 7 and 7 to 9 give 3 to 9. The list
            // ends up ascending with gaps between, which findRuns needs to step through it once.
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
        // Nothing changes between two neighbouring edges, so testing the first row of each
        // interval settles all of it. Areas full over 10 to 50 and 30 to 60, without busy rows,
        // give runs 10 to 30 with mask 1, 30 to 50 with mask 3 and 50 to 60 with mask 2.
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
            // Busy wins over full cover, as a stroke may cross those rows. The busy value has to
            // differ from 0, which stands for background, and from every mask.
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
                // Rows no area covers get no run at all; a gap in the list means plain background.
                if (mask == 0)
                    continue;
                state = (int) mask;
            }
            // Neighbouring intervals of equal state are joined, which keeps the lists short for
            // the comparison with the last drawing.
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
    // Two lists of up to maxRuns runs can differ in up to 2 x maxRuns separate spans, and each
    // span takes two numbers.
    redrawn.resize ((size_t) columns * maxRuns * 2 * 2);
    redrawnCounts.assign ((size_t) columns, 0);
    // Both pictures are compared at the same indices, so the old lists take the size of the new
    // ones; columns added here count as background.
    if (previousRunCounts.size() != (size_t) columns || previousRuns.size() != runs.size())
    {
        previousRuns.resize (runs.size());
        previousRunCounts.resize ((size_t) columns, 0);
    }

    // The bounds start inverted and grow with each span. If nothing changed they stay inverted,
    // and the drawn area is left alone.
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
        // Steps down the old and new runs together. Each round finds the state on both sides at
        // the current row and jumps to the nearest row where either side changes, so an interval
        // has one state before and one now.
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
            // After a change of area colours the old runs count as busy, which forces their rows
            // to be redrawn even where the set of areas is the same.
            const int stateBefore = inBefore ? (previousStale ? busyState : before[i].state) : 0;
            const int stateNow = inNow ? now[j].state : 0;
            int next = std::numeric_limits<int>::max();
            if (i < numBefore)
                next = std::min (next, inBefore ? before[i].to : before[i].from);
            if (j < numNow)
                next = std::min (next, inNow ? now[j].to : now[j].from);
            // Busy rows are redrawn even if they were busy before, because edges and strokes are
            // blended and would add up on the old pixels. A clean run that shrinks from 10 to 40
            // to 20 to 40 yields just the span 10 to 20.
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
        // The spans ascend, so the position in the run list carries over from one span to the
        // next. Kind 1 copies the background, and kind 2 + mask puts the premixed colour of that
        // mask over it.
        int k = 0;
        for (int s = 0; s < numSpans; ++s)
        {
            const int from = spans[2 * s], to = spans[2 * s + 1];
            int at = from;
            while (k < numNow && now[k].to <= from)
                ++k;
            for (int n = k; n < numNow && now[n].from < to; ++n)
            {
                // Busy rows fall into the next background piece; drawBusyAreas and the strokes
                // blend onto that copy later.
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

// Both images are read at the same coordinates, so the background has to cover the clip as the
// target does.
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
        // Holds each mask's table after its first lookup, so segments sharing a mask do not ask
        // for it again.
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
            // The tables begin at the clip's top row, while segments hold image rows.
            const auto* colour = table + (segment.from - top);
            for (int i = 0; i < count; ++i, pixel += targetStride, back += backStride)
            {
                // The mix starts from the background pixel rather than the target's, so nothing of
                // the last picture shows through.
                auto mixed = *reinterpret_cast<const juce::PixelARGB*> (back);
                mixed.blend (*colour++);
                *reinterpret_cast<juce::PixelARGB*> (pixel) = mixed;
            }
        }
        return;
    }

    // Each segment gives one start and one end event, sorted by row through counting. An end may
    // fall on the row just past the clip, which is why the start table has two entries more than
    // there are rows.
    segmentEvents.resize (2 * segments.size());
    eventStarts.assign ((size_t) rows + 2, 0);
    for (const auto& segment : segments)
    {
        ++eventStarts[(size_t) (segment.from - top) + 1];
        ++eventStarts[(size_t) (segment.to - top) + 1];
    }
    // After this sum the events of row r lie from eventStarts[r] up to eventStarts[r + 1]. The
    // cursor copy advances while filling, and the starts stay intact for the row loop.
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
            // Each column keeps its current kind from row to row until an event changes it; the
            // counter tells how many columns are inside a segment, so rows with none are skipped.
            const auto& event = segmentEvents[(size_t) e];
            kinds[event.column] = (juce::uint8) event.kind;
            active += event.kind != 0 ? 1 : -1;
        }
        if (active == 0)
            continue;
        const int y = top + r;
        // Neighbouring pixels are reached by plain indexing here, so both images need their ARGB
        // pixels packed without gaps along a line.
        auto* const line = reinterpret_cast<juce::PixelARGB*> (target.getLinePointer (y)) + left;
        const auto* const back = reinterpret_cast<const juce::PixelARGB*> (background.getLinePointer (y)) + left;
        for (int x = 0; x < columns;)
        {
            const auto kind = kinds[x];
            int end = x + 1;
#if SLICE_RASTERISER_SSE2
            // Compares 16 column kinds at once while a full block fits; the loop after it finds
            // the exact end of the run.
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
                // One colour serves the whole run, since the area gradients are vertical and a row
                // has a single colour per mask.
                auto& table = tables[(size_t) (kind - 2)];
                if (table == nullptr)
                    table = combinedRows ((unsigned) (kind - 2));
                blendColourOverRun (line + x, back + x, end - x, table[r]);
            }
            x = end;
        }
    }
}

// Blends one colour per row down a column and returns the pixel below the last one, from which
// drawBusyAreas continues.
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

// Blends one curve's area into the busy rows of each column. The clean rows outside them already
// got their premixed colour in redrawChangedRows, and blending them here would apply the area
// twice.
void SliceRasteriser::drawBusyAreas (juce::Image::BitmapData& target, const Curve& curve, int index)
{
    const int columns = clip.getWidth(), left = clip.getX();
    const auto* const extent = extents.data() + (size_t) index * (size_t) columns;
    const auto* const rowsOf = areaRows.data() + (size_t) index * (size_t) columns;
    // Moved back by the clip's top so that it can be indexed with image rows.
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
            // A busy range may come from another curve and miss this area altogether. The range is
            // then empty or reversed, and the limits below turn all three parts into nothing.
            const int from = std::max (busy[2 * i], rows.touchTop), to = std::min (busy[2 * i + 1], rows.touchBottom);
            auto* pixel = reinterpret_cast<juce::uint8*> (pixelAt (base, lineStride, pixelStride, left + x, from));
            // The helper moves the shared pixel pointer, so the three parts have to be drawn in
            // row order.
            const auto partial = [&] (int first, int end)
            {
                for (int row = first; row < end; ++row, pixel += lineStride)
                {
                    auto* const p = reinterpret_cast<juce::PixelARGB*> (pixel);
                    // Coverage becomes a step from 0 to 256: half cover gives 128, and 256 takes
                    // the plain blend.
                    const auto amount = (juce::uint32) (areaCoverage (curve, extent[x], left + x, row) * 256.0f + 0.5f);
                    if (amount >= 256)
                        p->blend (colours[row]);
                    else if (amount > 0)
                        p->blend (colours[row], amount);
                }
            };
            // Splits the range into an upper edge, full rows and a lower edge. A busy range of 8
            // to 20 on an area touched from 10 and full from 13 to 50 gives partial rows 10 to 12
            // and full rows 13 to 19, which need no coverage sums.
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
    // No curves, or a null pointer, still goes through all steps: the comparison then finds the
    // last picture's rows gone and puts the background back.
    numCurves = curves == nullptr ? 0 : juce::jlimit (0, maxCurves, numCurves);
    if (clip.isEmpty())
        return;

    const int columns = clip.getWidth();
    const auto count = (size_t) numCurves * (size_t) columns;
    extents.resize (count);
    areaRows.resize (count);
    const auto usesArea = [this] (const Curve& curve, int c)
    {
        // An area needs a gradient set for the present clip; without one the curve's strokes are
        // still drawn.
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
            // A curve with fewer than two points gets inverted extents and empty rows, so it makes
            // no busy rows and no runs.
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

    // The order matters: the runs are cut at the busy rows, and the redraw copies background over
    // the rows found there. Edges and strokes drawn any earlier would be wiped.
    findBusyRows (curves, numCurves);
    findRuns (numCurves);
    redrawChangedRows (target, background);

    std::array<StrokePaint, 3> paints {};
    // Each curve draws its area edges and then its strokes before the next one starts, so later
    // curves lie over earlier ones.
    for (int c = 0; c < numCurves; ++c)
    {
        const auto& curve = curves[c];
        if (! hasPoints (curve))
            continue;
        if (usesArea (curve, c))
            drawBusyAreas (target, curve, c);
        // The paint list above has three places, so a curve's stroke array must not hold more than
        // that.
        const int numStrokes = std::min (curve.numStrokes, (int) curve.strokes.size());
        int numPaints = 0;
        for (int s = 0; s < numStrokes; ++s)
            if (curve.strokes[(size_t) s].thickness > 0.0f)
                paints[(size_t) numPaints++] = { 0.5f * curve.strokes[(size_t) s].thickness,
                                                 curve.strokes[(size_t) s].offsetY,
                                                 curve.strokes[(size_t) s].colour.getPixelARGB() };
        strokePolyline<false> (target, curve.points, curve.numPoints, paints.data(), numPaints, 255.0f);
    }

    // The new runs become the record for the next call; the old buffers are reused and filled
    // again by findRuns.
    std::swap (runs, previousRuns);
    std::swap (runCounts, previousRunCounts);
    previousStale = false;
}

// Gives the rows the last drawCurves restored in one column, counted from the clip's left edge, as
// count pairs of first row and end row in image coordinates. The pointer refers to a buffer that
// the next drawing overwrites.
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
