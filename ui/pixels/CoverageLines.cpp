#include "ui/pixels/CoverageLines.h"

#include <algorithm>
#include <cmath>

namespace pixels
{
namespace
{
// Calls span (y, x0, x1) for each row with pixel centres within reach of the segment (x1 exclusive), within
// the area.
template <typename Span>
void forEachSpan (float ax, float ay, float bx, float by, float reach, juce::Rectangle<int> area, Span&& span)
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
    const float dx = bx - ax, dy = by - ay, length = std::sqrt (dx * dx + dy * dy);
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
            span (y, x0, x1);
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

// Adds (sum) or takes the highest of the segment's coverage of the pixels x0 .. x1 - 1 of a run, `step` bytes apart
// (1 along a row, the scratch's stride down a column); py is the run's centre from the segment's start, across and
// along its unit direction (ux, uy), in the run's own axes (x along it). Four pixels at a time (the last four may
// reach past x1, unused), which the compiler lays side by side in vector registers.
void addCoverage (std::uint8_t* run, size_t step, int x0, int x1, float ax, float py, float ux, float uy, float half,
                  float length, bool sum)
{
    const float alongRow = py * uy, sideRow = py * ux;
    for (int x = x0; x < x1; x += 4)
    {
        int values[4];
        for (int i = 0; i < 4; ++i)
        {
            const float px = (float) (x + i) + 0.5f - ax;
            const float along = px * ux + alongRow, across = px * uy - sideRow, side = across < 0.0f ? -across : across;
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
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC pop_options
#endif

// The scratch run's pixels x0 .. x1 - 1 over the cover's at the level (0..256), the scratch cleared behind; the
// pixels are scratchStep and coverStep bytes apart. Without a branch: a clear scratch pixel leaves the cover's as it
// is.
inline void composeRun (std::uint8_t* scratchRun, size_t scratchStep, std::uint8_t* coverRun, size_t coverStep, int x0,
                        int x1, int level)
{
    for (int x = x0; x < x1; ++x)
    {
        auto& c = scratchRun[(size_t) x * scratchStep];
        const int source = ((int) c * level) >> 8;
        auto& a = coverRun[(size_t) x * coverStep];
        a = (std::uint8_t) (((int) a * (0x100 - source) >> 8) + source);
        c = 0;
    }
}
} // namespace

void CoverageLines::addPolyline (juce::Image& cover, const float* xs, const float* ys, size_t numPoints, float width,
                                 float opacity, juce::Rectangle<int> clip)
{
    segments.clear();
    for (size_t k = 0; k + 1 < numPoints; ++k)
        segments.push_back ({ xs[k], ys[k], xs[k + 1], ys[k + 1] });
    addShape (cover, width, opacity, clip, true);
}

void CoverageLines::addSegments (juce::Image& cover, const float* xs, const float* ys, size_t numSegments, float width,
                                 float opacity, juce::Rectangle<int> clip)
{
    segments.clear();
    for (size_t k = 0; k < numSegments; ++k)
        segments.push_back ({ xs[2 * k], ys[2 * k], xs[2 * k + 1], ys[2 * k + 1] });
    addShape (cover, width, opacity, clip, false);
}

// The shape's coverage, the sum (sum) or the highest of its segments' at each pixel, into the scratch; then the scratch
// over the cover at the opacity, clearing the scratch behind it.
void CoverageLines::addShape (juce::Image& cover, float width, float opacity, juce::Rectangle<int> clip, bool sum)
{
    jassert (cover.getFormat() == juce::Image::SingleChannel);
    const auto area = clip.getIntersection (cover.getBounds());
    const auto level = (int) juce::jlimit (0.0f, 256.0f, opacity * 256.0f);
    if (segments.empty() || area.isEmpty() || level == 0 || ! (width > 0.0f))
        return;
    if (scratchWidth != cover.getWidth() || scratchHeight != cover.getHeight())
    {
        scratchWidth = cover.getWidth();
        scratchHeight = cover.getHeight();
        scratch.assign ((size_t) scratchWidth * (size_t) scratchHeight, 0);
    }

    const float half = 0.5f * width, reach = half + 0.5f; // beyond it no pixel is covered
    auto* const coverage = scratch.data();
    const auto stride = (size_t) scratchWidth;
    const juce::Rectangle<int> transposed (area.getY(), area.getX(), area.getHeight(), area.getWidth());
    spans.clear();
    columnSpans.clear();
    for (const auto& s : segments)
    {
        if (! (std::isfinite (s.ax) && std::isfinite (s.ay) && std::isfinite (s.bx) && std::isfinite (s.by)))
            continue;
        const auto box = juce::Rectangle<float>::leftTopRightBottom (std::min (s.ax, s.bx), std::min (s.ay, s.by),
                                                                     std::max (s.ax, s.bx), std::max (s.ay, s.by))
                             .expanded (reach)
                             .getSmallestIntegerContainer()
                             .getIntersection (area);
        touched = touched.isEmpty() ? box : touched.getUnion (box);
        const float dx = s.bx - s.ax, dy = s.by - s.ay, squared = dx * dx + dy * dy;
        if (! (squared > 1.0e-12f))
            continue;
        const float length = std::sqrt (squared), inverse = 1.0f / length;
        const float ux = dx * inverse, uy = dy * inverse;
        // A steep segment is walked a column at a time, in the transposed axes (the same pixels and values, in
        // fewer runs).
        if (std::abs (dy) > std::abs (dx))
            forEachSpan (s.ay, s.ax, s.by, s.bx, reach, transposed,
                         [&] (int x, int y0, int y1)
                         {
                             columnSpans.push_back ({ x, y0, y1 });
                             addCoverage (coverage + x, stride, y0, y1, s.ay, (float) x + 0.5f - s.ax, uy, ux, half,
                                          length, sum);
                         });
        else
            forEachSpan (s.ax, s.ay, s.bx, s.by, reach, area,
                         [&] (int y, int x0, int x1)
                         {
                             spans.push_back ({ y, x0, x1 });
                             addCoverage (coverage + (size_t) y * stride, 1, x0, x1, s.ax, (float) y + 0.5f - s.ay, ux,
                                          uy, half, length, sum);
                         });
    }

    // Each span's pixels once over the cover (where spans overlap, the first takes the sum and clears it).
    juce::Image::BitmapData pixels (cover, juce::Image::BitmapData::readWrite);
    const auto coverStride = (size_t) pixels.lineStride, coverStep = (size_t) pixels.pixelStride;
    for (const auto& span : spans)
        composeRun (coverage + (size_t) span.y * stride, 1, pixels.getLinePointer (span.y), coverStep, span.x0, span.x1,
                    level);
    for (const auto& span : columnSpans)
        composeRun (coverage + span.y, stride, pixels.data + (size_t) span.y * coverStep, coverStride, span.x0, span.x1,
                    level);
}
} // namespace pixels
