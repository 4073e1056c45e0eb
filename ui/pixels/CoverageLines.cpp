#include "ui/pixels/CoverageLines.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace pixels
{
namespace
{
// Adds a span { y, x0, x1 } for each row of the area with pixel centres within reach of the segment (x1 exclusive).
template <typename Spans>
void addSpans (float ax, float ay, float bx, float by, float length, float reach, juce::Rectangle<int> area,
               Spans& spans)
{
    // Pixel x has its centre at x + 0.5: the first whose centre is at v or beyond, and one past the last at w.
    const auto firstFrom = [] (float v) { return (int) std::ceil (v - 0.5f); };
    const auto endAt = [] (float w) { return (int) std::floor (w - 0.5f) + 1; };
    const int top = std::max (area.getY(), firstFrom (std::min (ay, by) - reach));
    const int bottom = std::min (area.getBottom(), endAt (std::max (ay, by) + reach));
    const int left = std::max (area.getX(), firstFrom (std::min (ax, bx) - reach));
    const int right = std::min (area.getRight(), endAt (std::max (ax, bx) + reach));
    if (top >= bottom || left >= right)
        return;
    const float dx = bx - ax, dy = by - ay;
    // A row's centre meets the band around the line within reach * length / |dy| of the line (all of the box's
    // width for a level line): only those pixels can be covered, however shallow the line is.
    const bool level = std::abs (dy) < 1.0e-6f * length;
    const float slope = level ? 0.0f : dx / dy, across = level ? 0.0f : reach * length / std::abs (dy);
    const float leftEdge = (float) left - 1.0f, rightEdge = (float) right + 1.0f;
    for (int y = top; y < bottom; ++y)
    {
        int x0 = left, x1 = right;
        if (! level)
        {
            // Within the box's edges the whole parts fit an int: ceil and floor through the truncation.
            const float x = ax + ((float) y + 0.5f - ay) * slope;
            const float from = std::max (leftEdge, x - across) - 0.5f, to = std::min (rightEdge, x + across) - 0.5f;
            const int fromWhole = (int) from, toWhole = (int) to;
            x0 = std::max (left, fromWhole + ((float) fromWhole < from ? 1 : 0));
            x1 = std::min (right, toWhole - ((float) toWhole > to ? 1 : 0) + 1);
        }
        if (x0 < x1)
            spans.push_back ({ y, x0, x1 });
    }
}

// The values below are finite (the segments' ends are): allowed to take that for granted, GCC picks the lower or
// higher of two floats with one instruction instead of a branch.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("finite-math-only", "no-signed-zeros")
#endif
inline float lower (float a, float b) { return b < a ? b : a; }
inline float higher (float a, float b) { return a < b ? b : a; }

// The share of a pixel's width [d - 0.5, d + 0.5] inside the band [-half, half] (d >= 0).
inline float bandCoverage (float d, float half)
{
    return higher (0.0f, lower (d + 0.5f, half) - higher (d - 0.5f, -half));
}

// Adds (sum) or takes the highest of the segment's coverage of its runs (line, x0, x1): pixels x0 .. x1 - 1 of a line
// of the scratch, lines lineStep bytes apart and their pixels step apart (a row's: the stride and 1; a column's: 1 and
// the stride). The segment starts at (ax, ay) along its unit direction (ux, uy), in the runs' own axes (x along a
// run). Four pixels at a time (the last four may reach past x1, unused), side by side in vector registers.
template <bool sum, typename Run>
void addCoverage (std::uint8_t* scratch, size_t lineStep, size_t step, const Run* runs, const Run* end, float ax,
                  float ay, float ux, float uy, float half, float length)
{
    for (; runs != end; ++runs)
    {
        const float py = (float) runs->y + 0.5f - ay, alongRow = py * uy, sideRow = py * ux;
        auto* const run = scratch + (size_t) runs->y * lineStep;
        for (int x = runs->x0, x1 = runs->x1; x < x1; x += 4)
        {
            int values[4];
            for (int i = 0; i < 4; ++i)
            {
                const float px = (float) (x + i) + 0.5f - ax;
                const float along = px * ux + alongRow, across = px * uy - sideRow,
                            side = across < 0.0f ? -across : across;
                // Butt ends: across, the band; along, the share of the pixel within the ends.
                const float c = bandCoverage (side, half) * lower (1.0f, higher (0.0f, along + 0.5f)) *
                                lower (1.0f, higher (0.0f, length - along + 0.5f));
                values[i] = (int) (c * 255.0f + 0.5f);
            }
            auto* r = run + (size_t) x * step;
            for (int i = 0; i < std::min (4, x1 - x); ++i, r += step)
                *r = (std::uint8_t) (sum ? std::min (255, *r + values[i]) : std::max ((int) *r, values[i]));
        }
    }
}
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC pop_options
#endif

// The scratch's pixels x0 .. x1 - 1 of a run from `start` on, `step` bytes apart, over the cover's at the same offsets
// at the level (0..256), the scratch cleared behind. Without a branch: a clear scratch pixel leaves the cover's be.
inline void composeRun (std::uint8_t* scratch, std::uint8_t* cover, size_t start, size_t step, int x0, int x1,
                        int level)
{
    for (size_t i = start + (size_t) x0 * step, end = start + (size_t) x1 * step; i != end; i += step)
    {
        const int source = ((int) scratch[i] * level) >> 8;
        cover[i] = (std::uint8_t) (((int) cover[i] * (0x100 - source) >> 8) + source);
        scratch[i] = 0;
    }
}
} // namespace

void CoverageLines::addPolyline (juce::Image& cover, const float* xs, const float* ys, size_t numPoints, float width,
                                 float opacity, juce::Rectangle<int> clip)
{
    addShape (cover, xs, ys, numPoints > 0 ? numPoints - 1 : 0, 1, width, opacity, clip, true);
}

void CoverageLines::addSegments (juce::Image& cover, const float* xs, const float* ys, size_t numSegments, float width,
                                 float opacity, juce::Rectangle<int> clip)
{
    addShape (cover, xs, ys, numSegments, 2, width, opacity, clip, false);
}

// The shape's coverage, the sum (sum) or the highest of its segments' at each pixel, into the scratch; then the scratch
// over the cover at the opacity, clearing the scratch behind it. Segment k runs from point k * step to the next.
void CoverageLines::addShape (juce::Image& cover, const float* xs, const float* ys, size_t numSegments, size_t step,
                              float width, float opacity, juce::Rectangle<int> clip, bool sum)
{
    jassert (cover.getFormat() == juce::Image::SingleChannel);
    const auto area = clip.getIntersection (cover.getBounds());
    const auto level = (int) juce::jlimit (0.0f, 256.0f, opacity * 256.0f);
    if (numSegments == 0 || area.isEmpty() || level == 0 || ! (width > 0.0f))
        return;
    // The scratch is laid out as the cover's pixels are: a pixel's offset is the same in both.
    juce::Image::BitmapData pixels (cover, juce::Image::BitmapData::readWrite);
    const auto stride = (size_t) pixels.lineStride, pixelStep = (size_t) pixels.pixelStride;
    if (scratchWidth != pixels.lineStride || scratchHeight != cover.getHeight())
    {
        scratchWidth = pixels.lineStride;
        scratchHeight = cover.getHeight();
        scratch.assign ((size_t) scratchWidth * (size_t) scratchHeight, 0);
    }

    const float half = 0.5f * width, reach = half + 0.5f; // beyond it no pixel is covered
    auto* const coverage = scratch.data();
    const auto addCoverages = [&] (auto summed)
    {
        constexpr bool summing = decltype (summed)::value;
        const juce::Rectangle<int> transposed (area.getY(), area.getX(), area.getHeight(), area.getWidth());
        spans.clear();
        columnSpans.clear();
        for (size_t k = 0; k < numSegments * step; k += step)
        {
            const Segment s { xs[k], ys[k], xs[k + 1], ys[k + 1] };
            if (! (std::isfinite (s.ax) && std::isfinite (s.ay) && std::isfinite (s.bx) && std::isfinite (s.by)))
                continue;
            touched = touched.getUnion (juce::Rectangle<float> ({ s.ax, s.ay }, { s.bx, s.by })
                                            .expanded (reach)
                                            .getSmallestIntegerContainer()
                                            .getIntersection (area));
            const float dx = s.bx - s.ax, dy = s.by - s.ay, squared = dx * dx + dy * dy;
            if (! (squared > 1.0e-12f))
                continue;
            const float length = std::sqrt (squared), inverse = 1.0f / length;
            const float ux = dx * inverse, uy = dy * inverse;
            // A steep segment is walked by columns, in transposed axes (the same pixels and values, in fewer runs).
            const bool steep = std::abs (dy) > std::abs (dx);
            auto& runs = steep ? columnSpans : spans;
            const auto first = runs.size();
            const float ax = steep ? s.ay : s.ax, ay = steep ? s.ax : s.ay;
            addSpans (ax, ay, steep ? s.by : s.bx, steep ? s.bx : s.by, length, reach, steep ? transposed : area, runs);
            addCoverage<summing> (coverage, steep ? pixelStep : stride, steep ? stride : pixelStep, runs.data() + first,
                                  runs.data() + runs.size(), ax, ay, steep ? uy : ux, steep ? ux : uy, half, length);
        }
    };
    sum ? addCoverages (std::true_type {}) : addCoverages (std::false_type {});

    // Each span's pixels once over the cover (where spans overlap, the first takes the sum and clears it).
    for (const auto& span : spans)
        composeRun (coverage, pixels.data, (size_t) span.y * stride, pixelStep, span.x0, span.x1, level);
    for (const auto& span : columnSpans)
        composeRun (coverage, pixels.data, (size_t) span.y * pixelStep, stride, span.x0, span.x1, level);
}
} // namespace pixels
