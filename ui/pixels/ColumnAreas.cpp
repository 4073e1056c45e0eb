#include "ui/pixels/ColumnAreas.h"

#include "ui/pixels/LayOver.h"

#include <algorithm>
#include <cmath>

namespace pixels
{
namespace
{
// The integral from 0 to u of the ramp clamp (v, 0, 1).
float rampIntegral (float u) noexcept { return u <= 0.0f ? 0.0f : u >= 1.0f ? u - 0.5f : 0.5f * u * u; }

// The mean share of the pixel row [row, row + 1] lying below an edge that runs straight from y0 to y1.
float shareBelow (float row, float y0, float y1) noexcept
{
    const float u0 = row + 1.0f - y0, u1 = row + 1.0f - y1;
    if (std::abs (u0 - u1) < 1.0e-3f)
        return juce::jlimit (0.0f, 1.0f, 0.5f * (u0 + u1));
    return (rampIntegral (u0) - rampIntegral (u1)) / (u0 - u1);
}
} // namespace

std::vector<juce::PixelARGB> rowColours (const juce::ColourGradient& upright, int numRows)
{
    // The framework's table: three entries a pixel, its fixed-point step per row, and the entry a row starts in.
    const auto distance = upright.point1.getDistanceFrom (upright.point2);
    const int entries = juce::jlimit (1, std::max (1, (upright.getNumColours() - 1) << 8), 3 * (int) distance);
    std::vector<juce::PixelARGB> table ((size_t) entries), rows ((size_t) std::max (numRows, 0));
    upright.createLookupTable (table.data(), entries);
    const float span = upright.point2.y - upright.point1.y;
    const int last = entries - 1;
    const auto scale =
        std::abs (span) > 0.0f ? juce::roundToInt ((double) ((juce::int64) last << 12) / (double) span) : 0;
    const auto start = juce::roundToInt ((upright.point1.y - 0.5f) * (float) scale); // sampled at pixel centres
    for (int y = 0; y < numRows; ++y)
        rows[(size_t) y] = table[(size_t) juce::jlimit (0, last, (y * scale - start) >> 12)];
    return rows;
}

void fillColumnArea (juce::Image& target, juce::Rectangle<int> clip, const ColumnCurve& curve, float baseY,
                     const std::vector<juce::PixelARGB>& rows)
{
    const auto columns = juce::Rectangle<int> (curve.firstColumn, clip.getY(), curve.numColumns, clip.getHeight());
    clip = clip.getIntersection (target.getBounds()).getIntersection (columns);
    if (clip.isEmpty() || rows.empty() || curve.arrive == nullptr || ! (curve.right > curve.left))
        return;
    jassert (target.getFormat() == juce::Image::ARGB);
    const auto* const leave = curve.leave != nullptr ? curve.leave : curve.arrive;
    juce::Image::BitmapData pixels (target, juce::Image::BitmapData::readWrite);
    const auto lastRow = (int) rows.size() - 1;
    const auto colourOf = [&] (int row) -> const juce::PixelARGB& { return rows[(size_t) std::min (row, lastRow)]; };
    // Per column of the clip, the rows the area covers whole, blended row by row after the edges.
    std::vector<int> solidFrom ((size_t) clip.getWidth(), 0), solidTo ((size_t) clip.getWidth(), 0);

    for (int x = clip.getX(); x < clip.getRight(); ++x)
    {
        const int i = x - curve.firstColumn, last = curve.numColumns - 1;
        // The column's two halves: from the join with the last column to its middle, and on to the next.
        const float middleIn = curve.arrive[i], middleOut = leave[i];
        const float edgeIn = i > 0 ? 0.5f * (leave[i - 1] + middleIn) : middleIn;
        const float edgeOut = i < last ? 0.5f * (middleOut + curve.arrive[i + 1]) : middleOut;
        const float fx = (float) x;
        const float leftShare =
            2.0f * juce::jlimit (0.0f, 0.5f, std::min (fx + 0.5f, curve.right) - std::max (fx, curve.left));
        const float rightShare =
            2.0f * juce::jlimit (0.0f, 0.5f, std::min (fx + 1.0f, curve.right) - std::max (fx + 0.5f, curve.left));
        if (leftShare + rightShare <= 0.0f)
            continue;
        const float high = std::min ({ edgeIn, middleIn, middleOut, edgeOut }),
                    low = std::max ({ edgeIn, middleIn, middleOut, edgeOut });
        const int first = std::max (clip.getY(), (int) std::floor (std::min (high, baseY)));
        const int end = std::min (clip.getBottom(), (int) std::ceil (std::max (low, baseY)));
        // Rows wholly between the curve and the base, where the area covers whole pixels: none unless it spans the
        // whole column and the base lies wholly under or over the curve.
        const bool under = baseY >= low, solid = leftShare + rightShare >= 2.0f && (under || baseY <= high);
        const int from = solid ? std::max (first, (int) std::ceil (under ? low : baseY)) : std::max (first, end);
        const int to = solid ? std::max (from, std::min (end, (int) std::floor (under ? baseY : high))) : from;
        solidFrom[(size_t) (x - clip.getX())] = from;
        solidTo[(size_t) (x - clip.getX())] = to;
        for (int y = first; y < end; ++y)
        {
            if (y == from)
                y = to;
            if (y >= end)
                break;
            auto& pixel = *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            const float row = (float) y;
            const float curveShare = 0.5f * (leftShare * shareBelow (row, edgeIn, middleIn) +
                                             rightShare * shareBelow (row, middleOut, edgeOut));
            const float baseShare = 0.5f * (leftShare + rightShare) * juce::jlimit (0.0f, 1.0f, row + 1.0f - baseY);
            const auto cover = (juce::uint32) juce::roundToInt (255.0f * std::abs (curveShare - baseShare));
            if (cover >= 255)
                pixel.blend (colourOf (y));
            else if (cover > 0)
                pixel.blend (colourOf (y), cover);
        }
    }

    // In blocks of columns: the rows some column of a block covers whole, and those all of them cover.
    constexpr int block = 32;
    struct Block
    {
        int top, bottom, allFrom, allTo;
    };
    std::vector<Block> blocks;
    int first = clip.getBottom(), last = clip.getY();
    for (int b = 0; b < clip.getWidth(); b += block)
    {
        const int n = std::min (block, clip.getWidth() - b);
        const int* __restrict begin = solidFrom.data() + b;
        const int* __restrict stop = solidTo.data() + b;
        Block span { clip.getBottom(), clip.getY(), clip.getY(), clip.getBottom() };
        for (int i = 0; i < n; ++i)
            span.top = begin[i] < stop[i] ? std::min (span.top, begin[i]) : span.top,
            span.allFrom = std::max (span.allFrom, begin[i]),
            span.bottom = begin[i] < stop[i] ? std::max (span.bottom, stop[i]) : span.bottom,
            span.allTo = std::min (span.allTo, stop[i]);
        blocks.push_back (span);
        first = std::min (first, span.top);
        last = std::max (last, span.bottom);
    }
    // Row by row, as the rows lie in memory: the row's colour over each run of blocks it covers whole at once, and
    // over the other blocks it meets kept where their columns cover (branch-free).
    juce::uint32 blended[block];
    for (int y = first; y < last; ++y)
    {
        const auto colour = colourOf (y).getNativeARGB();
        auto* const line = reinterpret_cast<juce::uint32*> (pixels.getPixelPointer (clip.getX(), y));
        for (int k = 0, whole = -1; k <= (int) blocks.size(); ++k)
        {
            const int b = k * block;
            if (k < (int) blocks.size() && y >= blocks[(size_t) k].allFrom && y < blocks[(size_t) k].allTo)
            {
                whole = whole < 0 ? b : whole;
                continue;
            }
            if (whole >= 0)
                blendOver (line + whole, line + whole, colour, std::min (b, clip.getWidth()) - whole);
            whole = -1;
            if (k == (int) blocks.size() || y < blocks[(size_t) k].top || y >= blocks[(size_t) k].bottom)
                continue;
            const int n = std::min (block, clip.getWidth() - b);
            blendOver (blended, line + b, colour, n);
            for (int i = 0; i < n; ++i)
            {
                const auto inside =
                    0u - (juce::uint32) ((y >= solidFrom[(size_t) (b + i)]) & (y < solidTo[(size_t) (b + i)]));
                line[b + i] = (blended[i] & inside) | (line[b + i] & ~inside);
            }
        }
    }
}

void blendColumnColours (juce::Image& target, juce::Rectangle<int> area, const juce::PixelARGB* colours)
{
    const auto shown = area.getIntersection (target.getBounds());
    if (shown.isEmpty())
        return;
    // Each row: the columns' colours over it, through the one over.
    const auto* over = reinterpret_cast<const juce::uint32*> (colours + (shown.getX() - area.getX()));
    const juce::Image::BitmapData pixels (target, shown.getX(), shown.getY(), shown.getWidth(), shown.getHeight(),
                                          juce::Image::BitmapData::readWrite);
    for (int y = 0; y < shown.getHeight(); ++y)
    {
        auto* line = reinterpret_cast<juce::uint32*> (pixels.getLinePointer (y));
        blendOver (line, line, over, shown.getWidth());
    }
}

void findAlikeColumns (const juce::Image& image, juce::Rectangle<int> area, juce::uint32* tops, juce::uint8* alike)
{
    const juce::Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    const auto row = [&pixels] (int y) { return reinterpret_cast<const juce::uint32*> (pixels.getLinePointer (y)); };
    for (int i = 0; i < area.getWidth(); ++i)
        tops[i] = row (0)[i], alike[i] = 1;
    for (int y = 1; y < area.getHeight(); ++y)
        for (int i = 0; i < area.getWidth(); ++i)
            alike[i] &= (juce::uint8) (row (y)[i] == tops[i]);
}
} // namespace pixels
