#include "ui/pixels/DotSprites.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pixels
{
// Per sixteenth-pixel offset of the centre, each pixel's share of the disc (0 to 255) from 16 x 16 samples, the centre
// at (reach + fx, reach + fy); and each cell's box of pixels that are not 0, which a dot visits alone.
void DotSprites::buildTable (float diameter)
{
    tableDiameter = diameter;
    const auto radius = 0.5f * diameter;
    reach = (int) std::ceil (radius) + 1;
    span = 2 * reach + 1;
    table.assign ((size_t) (steps * steps * span * span), 0);
    cellBoxes.assign ((size_t) (steps * steps), {});

    constexpr int samples = 16;
    const auto r2 = radius * radius;
    for (int sy = 0; sy < steps; ++sy)
        for (int sx = 0; sx < steps; ++sx)
        {
            auto* cell = table.data() + (size_t) ((sy * steps + sx) * span * span);
            const auto cx = (float) reach + (float) sx / steps, cy = (float) reach + (float) sy / steps;
            juce::Rectangle<int> box;
            for (int py = 0; py < span; ++py)
                for (int px = 0; px < span; ++px)
                {
                    int inside = 0;
                    for (int j = 0; j < samples; ++j)
                    {
                        const auto dy = (float) py + ((float) j + 0.5f) / samples - cy;
                        for (int i = 0; i < samples; ++i)
                        {
                            const auto dx = (float) px + ((float) i + 0.5f) / samples - cx;
                            inside += dx * dx + dy * dy <= r2 ? 1 : 0;
                        }
                    }
                    const auto share = (std::uint8_t) ((inside * 255 + samples * samples / 2) / (samples * samples));
                    cell[py * span + px] = share;
                    if (share != 0)
                        box = box.getUnion ({ px, py, 1, 1 });
                }
            cellBoxes[(size_t) (sy * steps + sx)] = box;
        }
}

bool DotSprites::place (float x, float y, Placement& p) const noexcept
{
    if (! std::isfinite (x) || ! std::isfinite (y))
        return false;
    // Centre in table steps; the table's cell (sx, sy) has its centre that far into pixel (ix, iy).
    const auto qx = (int) std::floor (x * steps + 0.5f), qy = (int) std::floor (y * steps + 0.5f);
    const auto ix = qx >= 0 ? qx / steps : -((-qx + steps - 1) / steps);
    const auto iy = qy >= 0 ? qy / steps : -((-qy + steps - 1) / steps);
    const auto sx = qx - ix * steps, sy = qy - iy * steps;
    p.left = ix - reach;
    p.top = iy - reach;
    p.cell = table.data() + (size_t) ((sy * steps + sx) * span * span);
    const auto& box = cellBoxes[(size_t) (sy * steps + sx)];
    p.rowFrom = std::max (0, p.top + box.getY());
    p.rowTo = std::min (height, p.top + box.getBottom());
    p.columnFrom = std::max (0, p.left + box.getX());
    p.columnTo = std::min (width, p.left + box.getRight());
    return p.rowFrom < p.rowTo && p.columnFrom < p.columnTo;
}

// The dots by rows, summed into a ring of rows (sum = min (255, sum + sprite) over each dot's box); a row's lit
// pixels are listed in order with their coverage once no later dot reaches it.
void DotSprites::setDots (int imageWidth, int imageHeight, float diameterInPixels, const juce::Point<float>* centres,
                          int count)
{
    if (diameterInPixels != tableDiameter)
        buildTable (std::max (0.0f, diameterInPixels));
    width = std::max (0, imageWidth);
    height = std::max (0, imageHeight);
    lit.clear();
    litCoverages.clear();
    touched = {};
    if (count <= 0 || width == 0 || height == 0)
        return;

    // A counting sort by row; dots above or below the image count with its first or last row.
    rowCounts.assign ((size_t) height + 1, 0);
    const auto rowOf = [this] (float y)
    {
        if (! (y >= 0.0f))
            return 0;
        return y < (float) height ? (int) y : height - 1;
    };
    for (int i = 0; i < count; ++i)
        ++rowCounts[(size_t) rowOf (centres[i].y) + 1];
    for (size_t r = 1; r < rowCounts.size(); ++r)
        rowCounts[r] += rowCounts[r - 1];
    sorted.resize ((size_t) count);
    for (int i = 0; i < count; ++i)
        sorted[(size_t) rowCounts[(size_t) rowOf (centres[i].y)]++] = centres[i];

    // A dot counted with row r lights rows r - reach to r + 1 + reach: rows below r - reach - 1 are done. The ring
    // holds the rows from there to the last a dot of row r lights.
    int ring = 1;
    while (ring < span + 3)
        ring *= 2;
    // Per row of the ring: a bit per word of marks that may hold any, then a bit per pixel lit.
    const auto words = (width + 63) / 64, summaries = (words + 63) / 64, perRow = summaries + words;
    if (ring != windowRows || window.size() != (size_t) (ring * width))
    {
        windowRows = ring;
        window.assign ((size_t) (ring * width), 0);
        windowLit.assign ((size_t) (ring * perRow), 0);
    }
    const auto wrap = ring - 1;
    int done = 0; // rows below this one are taken
    const auto takeRowsBelow = [&] (int row)
    {
        for (; done < row; ++done)
        {
            auto* sums = window.data() + (size_t) ((done & wrap) * width);
            auto* summary = windowLit.data() + (size_t) ((done & wrap) * perRow);
            const auto base = done * width;
            for (int s = 0; s < summaries; ++s)
                for (auto some = std::exchange (summary[s], 0); some != 0; some &= some - 1)
                {
                    const auto w = s * 64 + __builtin_ctzll (some);
                    for (auto bits = std::exchange (summary[summaries + w], 0); bits != 0; bits &= bits - 1)
                    {
                        const auto x = w * 64 + __builtin_ctzll (bits);
                        lit.push_back (base + x);
                        litCoverages.push_back (sums[x]);
                        sums[x] = 0;
                    }
                }
        }
    };
    for (const auto& c : sorted)
    {
        Placement p;
        if (! place (c.x, c.y, p))
            continue;
        takeRowsBelow (std::min (rowOf (c.y) - reach - 1, p.rowFrom));
        for (int py = p.rowFrom; py < p.rowTo; ++py)
        {
            const auto* src = p.cell + (py - p.top) * span - p.left;
            auto* sums = window.data() + (size_t) ((py & wrap) * width);
            auto* summary = windowLit.data() + (size_t) ((py & wrap) * perRow);
            auto* marks = summary + summaries;
            for (auto w = p.columnFrom >> 6; w <= (p.columnTo - 1) >> 6; ++w)
                summary[w >> 6] |= std::uint64_t { 1 } << (w & 63);
            for (int px = p.columnFrom; px < p.columnTo; ++px)
                if (src[px] != 0)
                {
                    marks[px >> 6] |= std::uint64_t { 1 } << (px & 63);
                    sums[px] = (std::uint8_t) std::min (255, sums[px] + src[px]);
                }
        }
        touched =
            touched.getUnion (juce::Rectangle<int>::leftTopRightBottom (p.columnFrom, p.rowFrom, p.columnTo, p.rowTo));
    }
    takeRowsBelow (height);
}

template <typename Change>
void DotSprites::forEachLitPixel (const juce::Image& target, Change&& change) const
{
    if (lit.empty() || target.getWidth() != width || target.getHeight() != height ||
        target.getFormat() != juce::Image::ARGB)
        return;
    const juce::Image::BitmapData data (target, juce::Image::BitmapData::readWrite);
    for (size_t n = 0; n < lit.size(); ++n)
        change (*reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (lit[n] % width, lit[n] / width)),
                litCoverages[n]);
}

void DotSprites::clearIn (const juce::Image& target) const
{
    forEachLitPixel (target, [] (juce::PixelARGB& pixel, std::uint8_t) { pixel = {}; });
}

void DotSprites::blendInto (const juce::Image& target, juce::Colour colour) const
{
    const auto argb = colour.getPixelARGB(); // premultiplied
    forEachLitPixel (target,
                     [argb] (juce::PixelARGB& pixel, std::uint8_t coverage)
                     {
                         auto p = argb;
                         p.multiplyAlpha ((int) coverage);
                         pixel.blend (p);
                     });
}
} // namespace pixels
