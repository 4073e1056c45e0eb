#include "ui/pixels/SegmentCover.h"

#include <algorithm>
#include <cmath>

namespace pixels
{
namespace
{
inline int floorOf (float v) noexcept
{
    const auto i = (int) v;
    return i - (v < (float) i ? 1 : 0);
}
// Pixel x has its centre at x + 0.5: the first whose centre is at v or beyond, and one past the last at w.
inline int firstFrom (float v) noexcept { return -floorOf (0.5f - v); }
inline int endAt (float w) noexcept { return floorOf (w - 0.5f) + 1; }

inline int roundOf (float v) noexcept { return floorOf (v + 0.5f); }

// Most rows of a thin segment are a few pixels long: their loops run best one pixel at a time.
#if defined(__GNUC__) && ! defined(__clang__)
#define SEGMENT_COVER_SCALAR __attribute__ ((optimize ("no-tree-vectorize")))
#else
#define SEGMENT_COVER_SCALAR
#endif

inline int clampShare (int v) noexcept { return std::min (256, std::max (0, v)); }

// Raises the row's pixels x0 .. x1 - 1 to the segment's coverage. along and side are the first pixel's centre along
// the segment from its start and across it, in 65536ths of a pixel, stepping by alongStep and sideStep a pixel;
// half and length in 256ths.
inline void raiseRow (std::uint8_t* row, int x0, int x1, int along, int side, int alongStep, int sideStep, int half,
                      int length) noexcept
{
    for (int x = x0; x < x1; ++x, along += alongStep, side += sideStep)
    {
        const int s = std::abs (side >> 8), a = along >> 8;
        const int band = clampShare (std::min (s + 128, half) - std::max (s - 128, -half));
        // c is up to 2^24, so c * 255 fits 32 bits only unsigned.
        const auto c = (std::uint32_t) (band * clampShare (a + 128) * clampShare (length - a + 128));
        const auto value = (std::uint8_t) ((c * 255u + (1u << 23)) >> 24);
        row[x] = std::max (row[x], value);
    }
}

// As raiseRow for a row whose pixels all lie within the segment's ends (by half a pixel): only the band counts,
// whose value per distance across (256ths, from -last to last, which take nothing) the table holds from its start.
inline void raiseInnerRow (std::uint8_t* row, int x0, int x1, int side, int sideStep, const std::uint8_t* band,
                           int last) noexcept
{
    for (int x = x0; x < x1; ++x, side += sideStep)
        row[x] = std::max (row[x], band[std::min ((unsigned) ((side >> 8) + last), 2u * (unsigned) last)]);
}

// The scratch's count pixels over the cover's at the level (0..256), the scratch cleared behind (a clear pixel
// leaves the cover as it is).
inline void composeRow (std::uint8_t* scratchRow, std::uint8_t* coverRow, int count, int level) noexcept
{
    for (int x = 0; x < count; ++x)
    {
        const int source = ((int) scratchRow[x] * level) >> 8;
        auto& a = coverRow[x];
        a = (std::uint8_t) (((int) a * (0x100 - source) >> 8) + source);
        scratchRow[x] = 0;
    }
}

// Calls row (y, x0, x1, along, side, alongStep, sideStep, lengthShare) for each row of the area the segment from a to b
// may cover within reach, with the pixels x0 .. x1 - 1 that may be covered; along and side as raiseRow takes them.
// The segment's box (within the area) joins touched. A segment with an end 2^13 pixels or more from the origin is
// left out: fixed point holds the distances of points up to 2^13 pixels apart.
template <typename Row>
inline void forEachRow (float ax, float ay, float bx, float by, float reach, juce::Rectangle<int> area,
                        juce::Rectangle<int>& touched, Row&& row)
{
    const auto limit = (float) (1 << 13);
    if (! (std::abs (ax) < limit && std::abs (ay) < limit && std::abs (bx) < limit && std::abs (by) < limit))
        return;
    const auto box = juce::Rectangle<float>::leftTopRightBottom (std::min (ax, bx), std::min (ay, by),
                                                                 std::max (ax, bx), std::max (ay, by))
                         .expanded (reach)
                         .getSmallestIntegerContainer()
                         .getIntersection (area);
    touched = touched.isEmpty() ? box : touched.getUnion (box);
    const float dx = bx - ax, dy = by - ay, squared = dx * dx + dy * dy;
    if (! (squared > 1.0e-12f))
        return;
    const float length = std::sqrt (squared), inverse = 1.0f / length;
    const float ux = dx * inverse, uy = dy * inverse;
    const auto alongStep = (int) roundOf (ux * 65536.0f), sideStep = (int) roundOf (uy * 65536.0f);
    const auto lengthShare = (int) roundOf (length * 256.0f);
    // Pixel (x, y) lies along and across the segment at these plus x and y steps of the direction.
    const auto alongStart = std::llround (((0.5 - ax) * ux + (0.5 - ay) * uy) * 65536.0);
    const auto sideStart = std::llround (((0.5 - ax) * uy - (0.5 - ay) * ux) * 65536.0);
    // A row's centre meets the band around the segment within reach * length / |dy| of it (all of the box's
    // width for a level segment): only those pixels can be covered.
    const bool levelSegment = std::abs (dy) < 1.0e-6f * length;
    const float slope = levelSegment ? 0.0f : dx / dy, across = levelSegment ? 0.0f : reach * length / std::abs (dy);
    const int top = std::max (area.getY(), firstFrom (std::min (ay, by) - reach));
    const int bottom = std::min (area.getBottom(), endAt (std::max (ay, by) + reach));
    const int left = std::max (area.getX(), firstFrom (std::min (ax, bx) - reach));
    const int right = std::min (area.getRight(), endAt (std::max (ax, bx) + reach));
    // Per row the first and last pixel centre within that of the centre line (x + 0.5 from low to high), followed in
    // 65536ths of a pixel: the steps' rounding stays within a 16th of a pixel over 2^13 rows, which is spared.
    constexpr std::int64_t spare = 1 << 12;
    const auto centre = (double) ax + ((double) top + 0.5 - (double) ay) * (double) slope - 0.5;
    const auto wide = levelSegment ? 1.0e12 : (double) across; // a level segment's rows: the whole box
    auto low = std::llround ((centre - wide) * 65536.0) - spare,
         high = std::llround ((centre + wide) * 65536.0) + spare;
    const auto step = (std::int64_t) std::llround ((double) slope * 65536.0);
    for (int y = top; y < bottom; ++y, low += step, high += step)
    {
        const auto x0 = (int) std::max<std::int64_t> (left, (low + 0xffff) >> 16);
        const auto x1 = (int) std::min<std::int64_t> (right, (high >> 16) + 1);
        if (x0 >= x1)
            continue;
        const auto along = (int) (alongStart + (std::int64_t) x0 * alongStep + (std::int64_t) y * sideStep);
        const auto side = (int) (sideStart + (std::int64_t) x0 * sideStep - (std::int64_t) y * alongStep);
        row (y, x0, x1, along, side, alongStep, sideStep, lengthShare);
    }
}
} // namespace

SEGMENT_COVER_SCALAR void SegmentCover::addSegments (juce::Image& cover, const float* xs, const float* ys,
                                                     size_t numSegments, float width, float opacity,
                                                     juce::Rectangle<int> clip)
{
    jassert (cover.getFormat() == juce::Image::SingleChannel);
    const auto area = clip.getIntersection (cover.getBounds());
    const auto level = (int) juce::jlimit (0.0f, 256.0f, opacity * 256.0f);
    if (numSegments == 0 || area.isEmpty() || level == 0 || ! (width > 0.0f) || width > 4096.0f)
        return;
    juce::Image::BitmapData pixels (cover, juce::Image::BitmapData::readWrite);
    jassert (pixels.pixelStride == 1);
    const auto stride = (size_t) pixels.lineStride; // the scratch's too: a pixel has one offset in both
    if (scratch.size() != stride * (size_t) pixels.height)
        scratch.assign (stride * (size_t) pixels.height, 0);

    const float half = 0.5f * width, reach = half + 0.5f; // beyond it no pixel is covered
    const auto halfShare = (int) roundOf (half * 256.0f);
    const auto last = halfShare + 128;
    if ((int) bandValues.size() != 2 * last + 1)
    {
        bandValues.resize (2 * (size_t) last + 1);
        for (int i = 0, d = last; i <= 2 * last; ++i, d = std::abs (i - last))
            bandValues[(size_t) i] = (std::uint8_t) (
                (clampShare (std::min (d + 128, halfShare) - std::max (d - 128, -halfShare)) * 255 + 128) >> 8);
    }
    spans.clear();
    for (size_t k = 0; k < numSegments; ++k)
        forEachRow (xs[2 * k], ys[2 * k], xs[2 * k + 1], ys[2 * k + 1], reach, area, touched,
                    [&] (int y, int x0, int x1, int along, int side, int alongStep, int sideStep, int lengthShare)
                    {
                        spans.push_back ({ (std::uint32_t) ((size_t) y * stride + (size_t) x0), x1 - x0 });
                        const auto lastAlong = along + (x1 - 1 - x0) * alongStep;
                        auto* row = scratch.data() + (size_t) y * stride;
                        if (std::min (along, lastAlong) >> 8 >= 128 &&
                            lengthShare - (std::max (along, lastAlong) >> 8) >= 128)
                            raiseInnerRow (row, x0, x1, side, sideStep, bandValues.data(), last);
                        else
                            raiseRow (row, x0, x1, along, side, alongStep, sideStep, halfShare, lengthShare);
                    });

    // Each span's pixels once over the cover (where spans overlap, the first takes the coverage and clears it).
    for (const auto& span : spans)
        composeRow (scratch.data() + span.offset, pixels.data + span.offset, span.count, level);
}

void SpokeFan::build (const juce::Image& cover, float hubX, float hubY, const float* unitX, const float* unitY,
                      size_t numDirections, float width, float length, juce::Rectangle<int> clip)
{
    jassert (cover.getFormat() == juce::Image::SingleChannel);
    coverWidth = cover.getWidth();
    coverHeight = cover.getHeight();
    auto image = cover; // shared pixels: BitmapData takes a non-const image
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    jassert (data.pixelStride == 1);
    stride = data.lineStride;
    scratch.assign ((size_t) stride * (size_t) coverHeight, 0);
    area = clip.getIntersection (cover.getBounds());
    originX = hubX;
    originY = hubY;
    half = 0.5f * juce::jlimit (0.0f, 4096.0f, width);
    directions.assign (numDirections, {});
    if (area.isEmpty() || ! (half > 0.0f))
        return;
    const auto halfShare = (int) roundOf (half * 256.0f);
    juce::Rectangle<int> box;
    std::vector<Pixel> found;
    std::vector<int> starts;
    for (size_t d = 0; d < numDirections; ++d)
    {
        auto& pixels = directions[d];
        pixels.unitX = unitX[d];
        pixels.unitY = unitY[d];
        found.clear();
        forEachRow (hubX, hubY, hubX + unitX[d] * length, hubY + unitY[d] * length, half + 0.5f, area, box,
                    [&] (int y, int x0, int x1, int along, int side, int alongStep, int sideStep, int)
                    {
                        for (int x = x0; x < x1; ++x, along += alongStep, side += sideStep)
                        {
                            const int s = std::abs (side >> 8), a = along >> 8;
                            const auto share = (std::uint32_t) (
                                clampShare (std::min (s + 128, halfShare) - std::max (s - 128, -halfShare)) *
                                clampShare (a + 128));
                            if (share != 0)
                                found.push_back ({ (std::uint32_t) (y * stride + x), a, (std::uint16_t) (share - 1),
                                                   (std::uint8_t) ((share * 65280u + (1u << 23)) >> 24) });
                        }
                    });
        // In the order of the whole pixels along (a counting sort): a prefix up to a length is then all of them
        // that reach the pixel its end is in, and a few that take nothing.
        if (found.empty())
            continue;
        const auto [lowest, highest] = std::minmax_element (
            found.begin(), found.end(), [] (const Pixel& p, const Pixel& q) { return p.along < q.along; });
        const auto low = lowest->along >> 8;
        starts.assign ((size_t) ((highest->along >> 8) - low + 2), 0);
        for (const auto& p : found)
            ++starts[(size_t) ((p.along >> 8) - low + 1)];
        for (size_t i = 1; i < starts.size(); ++i)
            starts[i] += starts[i - 1];
        pixels.pixels.resize (found.size());
        for (const auto& p : found)
            pixels.pixels[(size_t) starts[(size_t) ((p.along >> 8) - low)]++] = p;
    }
}

SEGMENT_COVER_SCALAR void SpokeFan::addSpokes (juce::Image& cover, const int* spokeDirections, const float* lengths,
                                               size_t numSpokes, float opacity)
{
    const auto level = (int) juce::jlimit (0.0f, 256.0f, opacity * 256.0f);
    if (numSpokes == 0 || level == 0 || directions.empty() || cover.getWidth() != coverWidth ||
        cover.getHeight() != coverHeight)
        return;
    juce::Image::BitmapData data (cover, juce::Image::BitmapData::readWrite);
    jassert (data.lineStride == stride && data.pixelStride == 1);
    auto* const target = data.getLinePointer (0);
    auto* const under = scratch.data();
    const auto reach = half + 0.5f;
    ends.resize (numSpokes);
    for (size_t k = 0; k < numSpokes; ++k)
    {
        const auto& spoke = directions[(size_t) spokeDirections[k]];
        const auto length = std::max (0.0f, lengths[k]);
        const auto endX = originX + spoke.unitX * length, endY = originY + spoke.unitY * length;
        const auto box = juce::Rectangle<float>::leftTopRightBottom (std::min (originX, endX), std::min (originY, endY),
                                                                     std::max (originX, endX), std::max (originY, endY))
                             .expanded (reach)
                             .getSmallestIntegerContainer()
                             .getIntersection (area);
        touched = touched.isEmpty() ? box : touched.getUnion (box);
        // Beyond half a pixel past its end a pixel takes nothing.
        const auto lengthShare = (int) roundOf (length * 256.0f), lastWhole = (lengthShare + 127) >> 8;
        const auto* first = spoke.pixels.data();
        const auto* last = std::partition_point (first, first + spoke.pixels.size(),
                                                 [=] (const Pixel& p) { return p.along >> 8 <= lastWhole; });
        ends[k] = last;
        // Pixels up to half a pixel short of its end take their whole share.
        const auto* inner = std::partition_point (
            first, last, [=] (const Pixel& p) { return p.along >> 8 <= (lengthShare - 383) >> 8; });
        for (auto* p = first; p != inner; ++p)
            under[p->offset] = std::max (under[p->offset], p->whole);
        for (auto* p = inner; p != last; ++p)
        {
            const auto c = (p->share + 1u) * (std::uint32_t) clampShare (lengthShare - p->along + 128); // up to 2^24
            const auto value = (std::uint8_t) ((c * 255u + (1u << 23)) >> 24);
            under[p->offset] = std::max (under[p->offset], value);
        }
    }
    // As addSegments: each pixel once over the cover, the first spoke to reach it taking its coverage.
    for (size_t k = 0; k < numSpokes; ++k)
        for (const auto* p = directions[(size_t) spokeDirections[k]].pixels.data(); p != ends[k]; ++p)
        {
            const int source = ((int) under[p->offset] * level) >> 8;
            auto& a = target[p->offset];
            a = (std::uint8_t) (((int) a * (0x100 - source) >> 8) + source);
            under[p->offset] = 0;
        }
}
} // namespace pixels
