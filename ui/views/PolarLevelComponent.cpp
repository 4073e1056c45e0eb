#include "ui/views/PolarLevelComponent.h"

#include "ui/foundation/FrameBlit.h"
#include "ui/foundation/SoftwareRendererState.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/VisibleInTree.h"
#include "ui/views/StereoFieldImages.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define POLAR_LEVEL_AVX2 1
#include <immintrin.h>
#else
#define POLAR_LEVEL_AVX2 0
#endif

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
bool usable (float v) noexcept { return std::isfinite (v) && std::abs (v) < (float) (1 << 30); }

#if POLAR_LEVEL_AVX2
const bool polarLevelHasAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();

/** dest[i] blended with the colour scaled by scale[i] as PixelARGB::blend (colour, scale) does, eight pixels a step
    (eights of scales all 0 are skipped); returns how many pixels it went through. */
__attribute__ ((target ("avx2"))) int polarLevelBlendScaledEights (juce::PixelARGB* dest, const juce::uint16* scale,
                                                                   int size, juce::PixelARGB colour) noexcept
{
    const auto low = _mm256_set1_epi32 (0x00ff00ff), top = _mm256_set1_epi16 (0xff), full = _mm256_set1_epi16 (0x100);
    const auto even = _mm256_set1_epi32 ((int) colour.getEvenBytes());
    const auto odd = _mm256_set1_epi32 ((int) colour.getOddBytes());
    int i = 0;
    for (; i + 8 <= size; i += 8)
    {
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (scale + i));
        if (_mm_testz_si128 (s, s))
            continue;
        const auto wide = _mm256_cvtepu16_epi32 (s);
        const auto e = _mm256_or_si256 (wide, _mm256_slli_epi32 (wide, 16));
        const auto srcEven = _mm256_srli_epi16 (_mm256_mullo_epi16 (even, e), 8);
        const auto srcOdd = _mm256_srli_epi16 (_mm256_mullo_epi16 (odd, e), 8);
        const auto alpha = _mm256_srli_epi32 (srcOdd, 16);
        const auto inverse = _mm256_sub_epi16 (full, _mm256_or_si256 (alpha, _mm256_slli_epi32 (alpha, 16)));
        auto* p = reinterpret_cast<__m256i*> (dest + i);
        const auto d = _mm256_loadu_si256 (p);
        auto rb = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_and_si256 (d, low), inverse), 8);
        auto ag = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_srli_epi16 (d, 8), inverse), 8);
        rb = _mm256_min_epi16 (_mm256_add_epi16 (rb, srcEven), top);
        ag = _mm256_min_epi16 (_mm256_add_epi16 (ag, srcOdd), top);
        _mm256_storeu_si256 (p, _mm256_or_si256 (rb, _mm256_slli_epi16 (ag, 8)));
    }
    return i;
}
#endif
} // namespace

/** What filling a path of many small closed outlines (such as stroked lines fanning out from a hub) through a clip
    table gives, worked out as the framework's edge table and solid colour fill work it out, row by row: each row's
    points as the edge table's walk along the flattened path puts them there, in order of x and summed where equal,
    cut by the clip's row, and the levels its iteration hands the filler. What it keeps is, per stretch of touched
    pixels of a row, what each pixel's blend scales the colour by (0 for none), to be blended again while the path,
    the clip and the transform stay the same. */
struct StrokeEdgeTable
{
    using Item = TraceEdgeTable::Item;

    struct Stretch
    {
        int y, x, size, offset; // offset: of its first scale in `scales`
    };

    std::vector<Stretch> stretches;
    std::vector<juce::uint16> scales;
    const juce::Image::BitmapData* direct = nullptr; // while building straight into a target
    juce::PixelARGB directColour;

    struct Segment
    {
        float x1, y1, x2, y2;
        int startY, direction, top, bottom, stepSize, perRow;
        double startX, multiplier;
        float key, keyStep; // where it crosses the middle of the current row (and its move per row), for its order
    };

    struct Scratch // message thread only
    {
        std::vector<Segment> segments;
        std::vector<Segment> active;
        std::vector<Item> row, clipped;
        std::vector<juce::uint16> rowScales; // while walking a row: per pixel, the scale of its blend
        std::vector<juce::Range<int>> breaks;
    };

    static Scratch& scratch()
    {
        static Scratch s;
        return s;
    }

    /** Builds the stretches, or, with a target, blends each row's into it as soon as it is made and keeps none. */
    void build (const TraceEdgeTable& clip, const juce::Path& path, const juce::AffineTransform& transform,
                const juce::Image::BitmapData* target = nullptr, juce::PixelARGB colour = {})
    {
        direct = target;
        directColour = colour;
        stretches.clear();
        scales.clear();
        const auto area = clip.getMaximumBounds();
        if (area.isEmpty())
            return;
        const auto leftLimit = 256 * area.getX();
        const auto topLimit = 256 * area.getY();
        const auto rightLimit = 256 * area.getRight();
        const auto heightLimit = 256 * area.getHeight();

        // The framework's edge table's walk along the flattened path: the segments and their steps down the rows.
        auto& s = scratch();
        auto& segments = s.segments;
        segments.clear();
        juce::PathFlatteningIterator iter (path, transform);
        while (iter.next())
        {
            auto y1 = juce::roundToInt (iter.y1 * 256.0f);
            auto y2 = juce::roundToInt (iter.y2 * 256.0f);
            if (y1 == y2)
                continue;
            y1 -= topLimit;
            y2 -= topLimit;
            Segment segment { iter.x1, iter.y1, iter.x2, iter.y2, y1, -1, 0, 0, 0, 0, 0.0, 0.0, 0.0f, 0.0f };
            if (y1 > y2)
            {
                std::swap (y1, y2);
                segment.direction = 1;
            }
            if (y1 < 0)
                y1 = 0;
            if (y2 > heightLimit)
                y2 = heightLimit;
            if (y1 >= y2)
                continue;
            segment.top = y1;
            segment.bottom = y2;
            const auto multiplier = (iter.x2 - iter.x1) / (iter.y2 - iter.y1);
            segment.stepSize = juce::jlimit (1, 256, 256 / (1 + (int) std::abs (multiplier)));
            segment.perRow = (256 + segment.stepSize - 1) / segment.stepSize;
            segment.startX = 256.0f * segment.x1;
            segment.multiplier = multiplier;
            const auto middle = (float) (area.getY() + y1 / 256) + 0.5f;
            segment.key = iter.x1 + multiplier * (middle - iter.y1);
            segment.keyStep = multiplier;
            segments.push_back (segment);
        }
        if (segments.empty())
            return;
        std::sort (segments.begin(), segments.end(), [] (const Segment& a, const Segment& b) { return a.top < b.top; });

        const auto nonZero = path.isUsingNonZeroWinding();
        auto& active = s.active;
        auto& row = s.row;
        auto& clipped = s.clipped;
        active.clear();
        size_t nextSegment = 0;
        for (auto r = segments.front().top / 256; r < area.getHeight(); ++r)
        {
            const auto rowTop = r * 256, rowBottom = rowTop + 256;
            active.erase (std::remove_if (active.begin(), active.end(),
                                          [rowTop] (const Segment& a) { return a.bottom <= rowTop; }),
                          active.end());
            while (nextSegment < segments.size() && segments[nextSegment].top < rowBottom)
                active.push_back (segments[nextSegment++]);
            if (active.empty())
            {
                if (nextSegment >= segments.size())
                    break;
                continue;
            }

            // In order of where they cross the row, the segments' points come nearly in order of x.
            for (size_t i = 1; i < active.size(); ++i)
            {
                if (! (active[i].key < active[i - 1].key))
                    continue;
                const auto segment = active[i];
                auto j = i;
                for (; j > 0 && segment.key < active[j - 1].key; --j)
                    active[j] = active[j - 1];
                active[j] = segment;
            }

            if (row.size() < active.size() * 256)
                row.resize (active.size() * 256);
            auto* out = row.data();
            auto ordered = true; // each segment's points rise in x: the row is sorted while each starts past the last
            auto lastX = std::numeric_limits<int>::min();
            for (auto& segment : active)
            {
                const auto startX = segment.startX;
                const auto multiplier = segment.multiplier;
                segment.key += segment.keyStep;
                const auto stepSize = segment.stepSize;
                auto y1 = std::max (segment.top, rowTop);
                const auto rowEnd = std::min (segment.bottom, rowBottom);
                const auto span = rowEnd - y1;
                if (span <= stepSize)
                {
                    auto x = juce::roundToInt (startX + multiplier * ((y1 + (span >> 1)) - segment.startY));
                    x = juce::jlimit (leftLimit, rightLimit - 1, x);
                    *out++ = { x, segment.direction * span };
                    ordered = ordered && x >= lastX;
                    lastX = x;
                    continue;
                }
                const auto n = span == 256 ? segment.perRow : (span + stepSize - 1) / stepSize;
                // Where x falls as y rises, the points are laid down from the end back, rising in x.
                const auto falling = multiplier < 0.0;
                auto* o = falling ? out + n - 1 : out;
                out += n;
                const std::ptrdiff_t advance = falling ? -1 : 1;
#if defined(__SSE2__) || defined(_M_X64)
                // The full steps two at a time: the same sums in doubles, rounded as roundToInt rounds them.
                if (const auto pairs = ((rowEnd - y1) / stepSize) / 2; pairs > 0)
                {
                    const auto first = (y1 + (stepSize >> 1)) - segment.startY;
                    auto t = _mm_set_pd ((double) (first + stepSize), (double) first);
                    const auto tStep = _mm_set1_pd (2.0 * stepSize);
                    const auto base = _mm_set1_pd (startX), slope = _mm_set1_pd (multiplier);
                    const auto magic = _mm_set1_pd (6755399441055744.0);
                    const auto low = _mm_set1_epi32 (leftLimit), high = _mm_set1_epi32 (rightLimit - 1);
                    const auto level = _mm_set1_epi32 (segment.direction * stepSize);
                    for (int k = 0; k < pairs; ++k)
                    {
                        const auto sum = _mm_add_pd (_mm_add_pd (base, _mm_mul_pd (slope, t)), magic);
                        auto x = _mm_shuffle_epi32 (_mm_castpd_si128 (sum), _MM_SHUFFLE (3, 1, 2, 0));
                        const auto under = _mm_cmplt_epi32 (x, low);
                        x = _mm_or_si128 (_mm_and_si128 (under, low), _mm_andnot_si128 (under, x));
                        const auto over = _mm_cmpgt_epi32 (x, high);
                        x = _mm_or_si128 (_mm_and_si128 (over, high), _mm_andnot_si128 (over, x));
                        const auto items = _mm_unpacklo_epi32 (x, level);
                        if (falling)
                            _mm_storeu_si128 (reinterpret_cast<__m128i*> (o - 1),
                                              _mm_shuffle_epi32 (items, _MM_SHUFFLE (1, 0, 3, 2)));
                        else
                            _mm_storeu_si128 (reinterpret_cast<__m128i*> (o), items);
                        o += 2 * advance;
                        t = _mm_add_pd (t, tStep);
                    }
                    y1 += 2 * pairs * stepSize;
                }
#endif
                while (y1 < rowEnd)
                {
                    const auto step = juce::jmin (stepSize, rowEnd - y1);
                    auto x = juce::roundToInt (startX + multiplier * ((y1 + (step >> 1)) - segment.startY));
                    if (x < leftLimit)
                        x = leftLimit;
                    else if (x >= rightLimit)
                        x = rightLimit - 1;
                    *o = { x, segment.direction * step };
                    o += advance;
                    y1 += step;
                }
                ordered = ordered && (out - n)->x >= lastX;
                lastX = (out - 1)->x;
            }

            auto num = (int) (out - row.data());
            if (! ordered)
                TraceEdgeTable::sortRowByX (row.data(), row.data() + num, 4);
            num = TraceEdgeTable::mergeSortedRow (row.data(), num, nonZero);

            // As the framework's clip of the table by the clip's table.
            const auto clipRow = (size_t) r;
            const auto clipCount = clip.counts[clipRow];
            if (num == 0 || clipCount == 0)
                continue;
            const auto* clipItems = clip.items.data() + clip.starts[clipRow];
            const Item* items = row.data();
            if (clipCount == 2 && clipItems[0].level >= 255)
            {
                TraceEdgeTable::clipRowToRange (row.data(), num, clipItems[0].x,
                                                juce::jmin (rightLimit, clipItems[1].x));
            }
            else
            {
                clipped.resize ((size_t) (num + clipCount + 1));
                num = TraceEdgeTable::intersectRows (row.data(), num, clipItems, clipCount, rightLimit, clipped.data());
                items = clipped.data();
            }
            addRow (area.getY() + r, items, num, area.getRight());
        }
    }

    /** The framework's walk along a row of the table (its points and levels are not negative, so its divisions by
        256 are shifts): a pixel holding points gets what the spans through it add up to (their lengths times their
        levels) over 256, 256 when that reaches 255 (and nothing when it is 0); a pixel within a span between
        points gets the span's level plus 1, 256 when full. Those scales are kept in stretches of the row's pixels,
        split where a clear span is longer than a few pixels. */
    void addRow (int y, const Item* item, int numPoints, int right)
    {
        if (numPoints < 2)
            return;
        auto& s = scratch();
        if (s.rowScales.size() < (size_t) right + 8)
            s.rowScales.assign ((size_t) right + 8, 0);
        auto* scale = s.rowScales.data();
        auto& breaks = s.breaks;
        breaks.clear();
        constexpr int gap = 8;

        // A pixel's scale is written again as each of its spans adds to it, the last time with all of them; the
        // first four pixels of every span between points take its scale, the pixels up to the next point with
        // their own scales, or 0, afterwards.
        auto stretchStart = item->x >> 8;
        const auto* const end = item + numPoints - 1;
        int acc = 0;
        for (const auto* i = item; i < end; ++i)
        {
            const auto x = i->x, level = i->level, endX = i[1].x;
            const auto px = x >> 8, ex = endX >> 8;
            acc += (std::min (endX, (px + 1) << 8) - x) * level;
            const auto sum = acc >> 8;
            scale[px] = (juce::uint16) (sum >= 255 ? 256 : sum);
            acc = ex != px ? (endX & 0xff) * level : acc;
            const auto runScale = (juce::uint16) (level >= 255 ? 256 : (level > 0 ? level + 1 : 0));
            for (int k = 1; k <= 4; ++k)
                scale[px + k] = runScale;
            if (ex - px > 5)
            {
                if (level > 0)
                    std::fill (scale + px + 5, scale + ex, runScale);
                else if (ex - px > gap)
                {
                    breaks.push_back ({ stretchStart, px + 1 });
                    stretchStart = ex;
                }
            }
        }
        const auto last = end->x >> 8;
        const auto sum = acc >> 8;
        scale[last] = (juce::uint16) (sum >= 255 ? 256 : sum);
        for (int k = 1; k <= 4; ++k)
            scale[last + k] = 0;
        breaks.push_back ({ stretchStart, std::min (last + 1, right) });

        for (const auto& b : breaks)
        {
            const auto from = b.getStart();
            auto to = std::min (b.getEnd(), right);
            if (from >= to)
                continue;
            // Up to a whole number of fours where the row has room: the pixels past the end have scales of 0,
            // which leave them as they are, and the blend then needs no pixel-by-pixel tail.
            if (const auto padded = from + ((to - from + 3) & ~3); padded <= right)
                to = padded;
            if (direct != nullptr)
            {
                blendStretch (*direct, { y, from, to - from, 0 }, scale + from, directColour);
            }
            else
            {
                const auto offset = scales.size();
                scales.insert (scales.end(), scale + from, scale + to);
                stretches.push_back ({ y, from, to - from, (int) offset });
            }
            std::fill (scale + from, scale + to, (juce::uint16) 0);
        }
    }

    /** Blends the kept stretches from the one at `next` on, up to the first on a row at or below limitY (to the end
        when none is); next moves past them. */
    void fillAbove (const juce::Image::BitmapData& data, juce::PixelARGB colour, size_t& next,
                    int limitY) const noexcept
    {
        auto i = next;
        for (; i < stretches.size() && stretches[i].y < limitY; ++i)
            blendStretch (data, stretches[i], scales.data() + stretches[i].offset, colour);
        next = i;
    }

    /** Blends a stretch of scales into ARGB or RGB pixels as the framework's solid colour filler does. */
    static void blendStretch (const juce::Image::BitmapData& data, const Stretch& stretch, const juce::uint16* scale,
                              juce::PixelARGB colour) noexcept
    {
        if (data.pixelFormat == juce::Image::ARGB && data.pixelStride == 4)
        {
            blendScaled (reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (stretch.y)) + stretch.x, scale,
                         stretch.size, colour);
            return;
        }
        for (int k = 0; k < stretch.size; ++k)
            if (const auto a = scale[k]; a != 0)
            {
                auto* p = data.getPixelPointer (stretch.x + k, stretch.y);
                if (data.pixelFormat == juce::Image::ARGB)
                    reinterpret_cast<juce::PixelARGB*> (p)->blend (colour, (juce::uint32) a);
                else
                    reinterpret_cast<juce::PixelRGB*> (p)->blend (colour, (juce::uint32) a);
            }
    }

    /** dest[i] blended with the colour scaled by scale[i] (as PixelARGB::blend (colour, scale) does; 0 leaves it)
        for i from 0 to size (exclusive). */
    static void blendScaled (juce::PixelARGB* dest, const juce::uint16* scale, int size,
                             juce::PixelARGB colour) noexcept
    {
        int i = 0;
#if POLAR_LEVEL_AVX2
        if (polarLevelHasAvx2 && size >= 8)
            i = polarLevelBlendScaledEights (dest, scale, size, colour);
#endif
#if defined(__SSE2__) || defined(_M_X64)
        const auto low = _mm_set1_epi32 (0x00ff00ff), top = _mm_set1_epi16 (0xff), full = _mm_set1_epi16 (0x100);
        const auto even = _mm_set1_epi32 ((int) colour.getEvenBytes());
        const auto odd = _mm_set1_epi32 ((int) colour.getOddBytes());
        const auto zero = _mm_setzero_si128();
        for (; i + 4 <= size; i += 4)
        {
            const auto s = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (scale + i));
            if (_mm_movemask_epi8 (_mm_cmpeq_epi16 (s, zero)) == 0xffff)
                continue;
            const auto e = _mm_unpacklo_epi16 (s, s);
            const auto srcEven = _mm_srli_epi16 (_mm_mullo_epi16 (even, e), 8);
            const auto srcOdd = _mm_srli_epi16 (_mm_mullo_epi16 (odd, e), 8);
            const auto alpha = _mm_srli_epi32 (srcOdd, 16);
            const auto inverse = _mm_sub_epi16 (full, _mm_or_si128 (alpha, _mm_slli_epi32 (alpha, 16)));
            const auto d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (dest + i));
            auto rb = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_and_si128 (d, low), inverse), 8);
            auto ag = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_srli_epi16 (d, 8), inverse), 8);
            rb = _mm_min_epi16 (_mm_add_epi16 (rb, srcEven), top);
            ag = _mm_min_epi16 (_mm_add_epi16 (ag, srcOdd), top);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), _mm_or_si128 (rb, _mm_slli_epi16 (ag, 8)));
        }
#endif
        for (; i < size; ++i)
            if (scale[i] != 0)
                dest[i].blend (colour, (juce::uint32) scale[i]);
    }
};

PolarLevelComponent::PolarLevelComponent() { setSize (200, 200); }

PolarLevelComponent::~PolarLevelComponent() { stopTimer(); }

void PolarLevelComponent::setActive (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;
    active = shouldBeActive;
    {
        const juce::ScopedLock lock (recordLock);
        records.fill ({});
        centreEnvelope.fill (0.0f);
        leftEnvelope.fill (0.0f);
        rightEnvelope.fill (0.0f);
        writeIndex = 0;
        decimationCounter = 0;
    }
    if (active)
        startTimer (16);
    else
        stopTimer();
    repaint();
}

void PolarLevelComponent::pushSample (float left, float right) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const juce::ScopedLock lock (recordLock);
    if (! active || std::isnan (left) || std::isnan (right))
        return;
    if (++decimationCounter < 2)
        return;
    decimationCounter = 0;

    auto& record = records[(size_t) writeIndex];
    record = {};
    record.left = left;
    record.right = right;
    if (std::isfinite (left) && std::isfinite (right))
    {
        const auto side = (left - right) * 0.5f, mid = (left + right) * 0.5f;
        const auto theta = std::atan2 (side, mid);
        const auto magnitude = std::sqrt (side * side + mid * mid);
        if (std::isfinite (theta) && std::isfinite (magnitude))
        {
            auto angle = -theta;
            if (angle < -pi / 2.0f)
                angle = -pi - angle;
            else if (angle > pi / 2.0f)
                angle = pi - angle;
            const auto bin = juce::jlimit (0, bins - 1, (int) ((angle + pi / 2.0f) * 180.0f / pi));
            record.magnitude = magnitude;
            record.angle = angle;
            record.bin = bin;
            record.valid = true;
        }
    }
    writeIndex = (writeIndex + 1) % capacity;
}

PolarLevelComponent::Group PolarLevelComponent::groupOf (float angle) noexcept
{
    if (std::abs (angle) <= pi / 4.0f)
        return centreGroup;
    return angle < 0.0f ? leftGroup : rightGroup;
}

float PolarLevelComponent::radiusFor() const noexcept
{
    return std::min ((float) getHeight() * 0.85f - 10.0f, (float) getWidth() * 0.45f);
}

void PolarLevelComponent::buildDirectionTables()
{
    for (int b = 0; b < bins; ++b)
    {
        const auto a = (float) b * pi / 179.0f - pi / 2.0f;
        binSin[(size_t) b] = std::sin (a);
        binCos[(size_t) b] = std::cos (a);
        const auto z = (float) b * 2.0f * pi / 179.0f - pi;
        zoomSin[(size_t) b] = std::sin (z);
        zoomCos[(size_t) b] = std::cos (z);
        zoomCentre[(size_t) b] = std::abs (z) <= pi / 4.0f;
    }
    directionTablesBuilt = true;
}

void PolarLevelComponent::renderBackdropImages (float scale)
{
    const auto w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0 || radiusFor() <= 0.0f)
        return;
    if (StereoFieldImages::refreshHalfDiscImages (backdropImage, overlayImage, backdropKey, w, h, scale))
    {
        backdropBands = StereoFieldImages::findBands (backdropImage);
        overlayBands = StereoFieldImages::findBands (overlayImage);
    }
}

void PolarLevelComponent::fillInBands (juce::Graphics& g, const juce::Path& clipShape, float hubY)
{
    // Every line meets at the hub, so the rows near it cross many edges. A path's edge table holds as many
    // edges per row as its busiest row needs, for all rows of the clip; bands of rows that double in height away
    // from the hub keep each table small. Each row is filled just as in one pass, as long as the bands' edges
    // fall on whole device pixels (an integral scale); otherwise the paths are filled in one band.
    const auto scale = StereoFieldImages::physicalScale (g);
    const auto integral = std::abs (scale - std::round (scale)) < 1.0e-4f;
    const auto height = getHeight();
    const auto hubRow = juce::jlimit (0, height, (int) std::floor (hubY));
    auto bottom = height, top = integral ? std::max (0, hubRow - 2) : 0;
    for (int size = 2; bottom > 0; size *= 2)
    {
        juce::Graphics::ScopedSaveState save (g);
        if (g.reduceClipRegion ({ 0, top, getWidth(), bottom - top }))
        {
            g.reduceClipRegion (clipShape);
            for (int i = 0; i < numStrokes; ++i)
            {
                g.setColour (strokes[(size_t) i].colour);
                g.fillPath (strokes[(size_t) i].outline);
            }
        }
        bottom = top;
        top = std::max (0, top - size);
    }
}

bool PolarLevelComponent::fillDirectly (juce::Graphics& g, const juce::Path& clipShape)
{
#if JUCE_MAJOR_VERSION == 7
    // As the framework fills the strokes through the component's bounds and the clip shape: the same edge tables,
    // cut as it cuts them, and its own solid fill, straight into the target's pixels.
    using State = SoftwareRendererState::State;
    if (! fillsDirectly || SoftwareRendererState::of (g) == nullptr)
        return false;
    juce::Graphics::ScopedSaveState save (g);
    if (! g.reduceClipRegion (getLocalBounds()))
        return true;
    auto& state = *SoftwareRendererState::of (g);
    const auto* region = dynamic_cast<const State::RectangleListRegionType*> (state.clip.get());
    const auto format = state.image.getFormat();
    if (region == nullptr || region->clip.getNumRectangles() != 1 ||
        (format != juce::Image::ARGB && format != juce::Image::RGB))
        return false;

    // The tables of the clip and of each stroke are kept for as long as what they are built from stays the same.
    const auto transform = state.transform.getTransform();
    const auto area = region->clip.getRectangle (0);
    if (! clipValid || area != clipArea || transform != clipTransform || clipShape != clipOutline)
    {
        clipTable.setRectangle (area);
        shapeTable.setPath (clipTable.getMaximumBounds(), clipShape, transform);
        clipTable.clipTo (shapeTable);
        clipArea = area;
        clipTransform = transform;
        clipOutline = clipShape;
        clipValid = true;
        for (auto& cached : strokeTables)
            cached.valid = false;
    }
    const auto clipBounds = clipTable.getMaximumBounds();
    const juce::Image::BitmapData data (state.image, juce::Image::BitmapData::readWrite);
    // A stroke whose outline stays is blended from the scales kept for it. One that moved is worked out again and
    // its scales kept; one that moved at its last frame as well is blended row by row as it is worked out, keeping
    // nothing (it will most likely move again).
    constexpr auto most = std::tuple_size_v<decltype (strokes)>;
    std::array<StrokeTable*, most> tables {};
    std::array<bool, most> direct {};
    std::array<juce::PixelARGB, most> colours {};
    int numTables = 0;
    auto anyDirect = false;
    const auto strokesCount = clipTable.isEmpty() ? 0 : numStrokes;
    for (int i = 0; i < strokesCount; ++i)
    {
        auto& stroke = strokes[(size_t) i];
        auto& cached = strokeTables[(size_t) stroke.slot];
        const auto same = cached.outline == stroke.outline;
        if (! cached.valid || ! same)
        {
            cached.valid = false;
            if (! stroke.outline.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (clipBounds))
                continue;
            if (cached.table == nullptr)
                cached.table = std::make_unique<StrokeEdgeTable>();
            if (cached.moved && ! same)
            {
                direct[(size_t) numTables] = anyDirect = true;
            }
            else
            {
                cached.table->build (clipTable, stroke.outline, transform);
                cached.valid = true;
            }
            std::swap (cached.outline, stroke.outline); // the stroke's is made again next frame
        }
        cached.moved = ! same;
        tables[(size_t) numTables] = &cached;
        colours[(size_t) numTables++] = stroke.colour.getPixelARGB();
    }

    // The backdrop, the strokes and the overlay, each row in that order. Where the images' bands land on whole
    // rows (the transform scales by their pixels per unit and moves by whole pixels) and every stroke's scales are
    // kept, band by band of rows, so that each band's pixels are blended three times while they are at hand;
    // otherwise one after another.
    std::array<size_t, most> next {};
    const auto fillAbove = [&] (int limitY)
    {
        for (int k = 0; k < numTables; ++k)
            tables[(size_t) k]->table->fillAbove (data, colours[(size_t) k], next[(size_t) k], limitY);
    };
    const auto bounds = getLocalBounds();
    const auto width = backdropImage.getWidth(), height = backdropImage.getHeight();
    const auto perUnit = bounds.isEmpty() ? 0 : juce::roundToInt ((float) width / (float) bounds.getWidth());
    const auto whole = [] (float v) { return v == std::floor (v); };
    const auto banded = backdropImage.isValid() && overlayImage.isValid() &&
                        overlayImage.getBounds() == backdropImage.getBounds() && perUnit >= 1 &&
                        StereoFieldImages::bandRows % perUnit == 0 && width / perUnit == bounds.getWidth() &&
                        height / perUnit == bounds.getHeight() && transform.mat00 == (float) perUnit &&
                        transform.mat11 == (float) perUnit && transform.mat01 == 0.0f && transform.mat10 == 0.0f &&
                        whole (transform.mat02) && whole (transform.mat12) && std::abs (transform.mat12) < 1.0e6f;
    if (! banded || anyDirect)
    {
        StereoFieldImages::drawInBands (g, backdropImage, bounds.toFloat(), backdropBands);
        for (int k = 0; k < numTables; ++k)
        {
            auto& cached = *tables[(size_t) k];
            if (direct[(size_t) k])
                cached.table->build (clipTable, cached.outline, transform, &data, colours[(size_t) k]);
            else
                cached.table->fillAbove (data, colours[(size_t) k], next[(size_t) k], std::numeric_limits<int>::max());
        }
        StereoFieldImages::drawInBands (g, overlayImage, bounds.toFloat(), overlayBands);
        return true;
    }
    const auto drawBand = [&] (const juce::Image& image, juce::Rectangle<int> band)
    {
        // As StereoFieldImages::drawInBands draws a band.
        const auto left = band.getX() / perUnit, right = (band.getRight() + perUnit - 1) / perUnit;
        const auto top = band.getY() / perUnit, bottom = (band.getBottom() + perUnit - 1) / perUnit;
        FrameBlit::drawSection (g, image, left, top, right - left, bottom - top, left * perUnit, top * perUnit,
                                (right - left) * perUnit, (bottom - top) * perUnit);
    };
    const auto deviceTop = (int) transform.mat12;
    size_t backdropBand = 0, overlayBand = 0;
    while (backdropBand < backdropBands.size() || overlayBand < overlayBands.size())
    {
        const auto top = std::min (
            backdropBand < backdropBands.size() ? backdropBands[backdropBand].getY() : std::numeric_limits<int>::max(),
            overlayBand < overlayBands.size() ? overlayBands[overlayBand].getY() : std::numeric_limits<int>::max());
        fillAbove (deviceTop + top);
        for (; backdropBand < backdropBands.size() && backdropBands[backdropBand].getY() == top; ++backdropBand)
            drawBand (backdropImage, backdropBands[backdropBand]);
        fillAbove (deviceTop + top + StereoFieldImages::bandRows);
        for (; overlayBand < overlayBands.size() && overlayBands[overlayBand].getY() == top; ++overlayBand)
            drawBand (overlayImage, overlayBands[overlayBand]);
    }
    fillAbove (std::numeric_limits<int>::max());
    return true;
#else
    juce::ignoreUnused (g, clipShape);
    return false;
#endif
}

void PolarLevelComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto cx = w * 0.5f, by = h * 0.85f, r = radiusFor();
    if (! (r > 0.0f))
        return;
    ++paintedFrames;

    const auto hd = StereoFieldImages::halfDisc (cx, by, r);
    renderBackdropImages (StereoFieldImages::physicalScale (g));
    if (! directionTablesBuilt)
        buildDirectionTables();
    std::array<float, bins> frameMax {}, frameAngle {};
    float overallMax = 0.0f;
    std::array<std::array<float, bins>*, 3> envelopes { &centreEnvelope, &leftEnvelope, &rightEnvelope };
    for (const auto& record : records)
    {
        if (! record.valid)
            continue;
        const auto b = (size_t) record.bin;
        if (record.magnitude > frameMax[b])
        {
            frameMax[b] = record.magnitude;
            frameAngle[b] = record.angle;
            overallMax = std::max (overallMax, record.magnitude);
            auto& envelope = (*envelopes[(size_t) groupOf (record.angle)])[b];
            envelope = std::max (envelope, record.magnitude);
        }
    }

    // Outlines, one per group.
    std::array<juce::Point<float>, 3> firstPoints;
    for (auto& path : outlinePaths)
        path.clear();
    for (size_t b = 0; b < (size_t) bins; ++b)
    {
        for (size_t group = 0; group < 3; ++group)
        {
            const auto level = (*envelopes[group])[b];
            if (! (level > 0.001f))
                continue;
            const auto radius = level * r;
            const juce::Point<float> p { cx + radius * binSin[b], by - radius * binCos[b] };
            if (! usable (p.x) || ! usable (p.y))
                continue;
            if (outlinePaths[group].isEmpty())
            {
                outlinePaths[group].startNewSubPath (p);
                firstPoints[group] = p;
            }
            else
            {
                outlinePaths[group].lineTo (p);
            }
        }
        for (auto* envelope : envelopes)
            (*envelope)[b] *= envelopeDecay;
    }
    for (size_t group = 0; group < 3; ++group)
    {
        auto& path = outlinePaths[group];
        if (path.isEmpty())
            continue;
        path.lineTo (cx, by);
        path.lineTo (firstPoints[group]);
    }

    // Zoom spokes and level rays.
    for (auto* bank : { &zoomPaths, &rayPaths })
        for (auto& group : *bank)
            for (auto& path : group)
                path.clear();
    for (size_t b = 0; b < (size_t) bins; ++b)
    {
        const auto u = frameMax[b];
        if (! (u > 0.001f))
            continue;

        const auto f = std::max (std::min (u * 0.8f, 1.0f), 0.0f);
        if (zoomCos[b] >= 0.0f)
        {
            const auto bucket = juce::jlimit (0, 7, (int) (f * 8.0f));
            auto& path = zoomPaths[zoomCentre[b] ? 0 : 1][(size_t) bucket];
            path.startNewSubPath (cx, by);
            path.lineTo (cx + f * r * zoomSin[b], by - f * r * zoomCos[b]);
        }

        const auto a = frameAngle[b];
        const auto centred = std::abs (a) <= pi / 4.0f;
        const auto knee = overallMax * (centred ? 0.45f : 0.35f);
        const auto shaping = u < knee ? (u / knee) * (u / knee) : 1.0f;
        const auto envelope = (*envelopes[(size_t) groupOf (a)])[b];
        const auto length = std::min (envelope, u) * r * shaping;
        const auto ex = cx + std::sin (a) * length, ey = by - std::cos (a) * length;
        if (usable (cx) && usable (by) && usable (ex) && usable (ey))
        {
            const auto bucket = juce::jlimit (0, 7, (int) (std::min (std::max (u, 0.0f), 1.0f) * 8.0f));
            auto& path = rayPaths[centred ? 0 : 1][(size_t) bucket];
            path.startNewSubPath (cx, by);
            path.lineTo (ex, ey);
        }
    }

    // Every line is stroked once; the outlines are then filled band by band of rows (see fillInBands).
    const auto accuracy = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Colour colours[] = { ThemeColours::analysisTrace, ThemeColours::analysisTraceAlt };
    const juce::PathStrokeType thin (0.85f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const juce::PathStrokeType spokeStroke (2.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const juce::PathStrokeType rayStroke (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    numStrokes = 0;
    int slot = 0;
    const auto addStroke = [&] (const juce::Path& path, const juce::PathStrokeType& type, juce::Colour colour)
    {
        if (path.isEmpty())
        {
            ++slot;
            return;
        }
        auto& stroke = strokes[(size_t) numStrokes++];
        stroke.slot = slot++;
        type.createStrokedPath (stroke.outline, path, {}, accuracy);
        stroke.colour = colour;
    };
    for (size_t group = 0; group < 3; ++group)
        addStroke (outlinePaths[group], thin,
                   withAlphaByte (group == 0 ? ThemeColours::analysisTrace : ThemeColours::analysisTraceAlt, 184));
    for (size_t group = 0; group < 2; ++group)
        for (size_t k = 0; k < 8; ++k)
            addStroke (zoomPaths[group][k], spokeStroke,
                       colours[group].withAlpha (StereoFieldImages::alphaByte (zoomAlphaFraction ((int) k))));
    for (size_t group = 0; group < 2; ++group)
        for (size_t k = 0; k < 8; ++k)
            addStroke (rayPaths[group][k], rayStroke,
                       colours[group].withAlpha (StereoFieldImages::alphaByte (rayAlphaFraction ((int) k))));
    if (! fillDirectly (g, hd))
    {
        const auto bounds = getLocalBounds().toFloat();
        StereoFieldImages::drawInBands (g, backdropImage, bounds, backdropBands);
        fillInBands (g, hd, by);
        StereoFieldImages::drawInBands (g, overlayImage, bounds, overlayBands);
    }
}

//==============================================================================
SharedPolarLevelContainer::SharedPolarLevelContainer (NEVOLimiterAudioProcessor& p) : processor (p)
{
    juce::ignoreUnused (processor);
    parts.addTo (*this, view);
    parts.setTitleKey ("polar_level_title");
}

SharedPolarLevelContainer::~SharedPolarLevelContainer() { stopTimer(); }

void SharedPolarLevelContainer::resized() { parts.layOut (*this, view, 2); }

// It ticks only while it is visible: a container made and never shown, or hidden, rests.
void SharedPolarLevelContainer::visibilityChanged()
{
    if (isVisible())
        startTimer (33);
    else
        stopTimer();
}

// The view and the two displays repaint themselves when what they show moves.
void SharedPolarLevelContainer::timerCallback()
{
    if (isVisibleInTree (*this))
    {
        parts.updateMeters();
        parts.followLanguage();
    }
}

void SharedPolarLevelContainer::refreshTheme()
{
    parts.refreshTitleColour();
    repaint();
}
