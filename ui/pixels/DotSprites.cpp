#include "ui/pixels/DotSprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace pixels
{
// Per sixteenth-pixel offset of the centre, each pixel's share of the disc (0 to 255).
void DotSprites::buildTable (float diameter)
{
    tableDiameter = diameter;
    const auto radius = 0.5f * diameter;
    reach = (int) std::ceil (radius) + 1;
    span = 2 * reach + 1;
    table.assign ((size_t) (steps * steps * span * span), 0);

    // Each pixel's share of the disc, from 16 x 16 samples; the centre sits at (reach + fx, reach + fy).
    constexpr int samples = 16;
    const auto r2 = radius * radius;
    for (int sy = 0; sy < steps; ++sy)
        for (int sx = 0; sx < steps; ++sx)
        {
            auto* cell = table.data() + (size_t) ((sy * steps + sx) * span * span);
            const auto cx = (float) reach + (float) sx / steps, cy = (float) reach + (float) sy / steps;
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
                    cell[py * span + px] =
                        (std::uint8_t) ((inside * 255 + samples * samples / 2) / (samples * samples));
                }
        }

    // Each cell's box of pixels that are not 0: a dot visits only those.
    cellBoxes.assign ((size_t) (steps * steps), {});
    for (int c = 0; c < steps * steps; ++c)
    {
        const auto* cell = table.data() + (size_t) (c * span * span);
        int left = span, top = span, right = 0, bottom = 0;
        for (int py = 0; py < span; ++py)
            for (int px = 0; px < span; ++px)
                if (cell[py * span + px] != 0)
                {
                    left = std::min (left, px);
                    right = std::max (right, px + 1);
                    top = std::min (top, py);
                    bottom = std::max (bottom, py + 1);
                }
        if (left < right)
            cellBoxes[(size_t) c] = { left, top, right, bottom };
    }
}

void DotSprites::begin (int w, int h, float diameterInPixels)
{
    if (diameterInPixels != tableDiameter)
        buildTable (std::max (0.0f, diameterInPixels));

    w = std::max (0, w);
    h = std::max (0, h);
    if (w != width || h != height)
    {
        width = w;
        height = h;
        mask.assign ((size_t) (width * height), 0);
        image = {};
        painted.clear();
    }
    else if (maskHoldsLit)
    {
        // Only the pixels the dots lit hold anything.
        for (const auto index : lit)
            mask[(size_t) index] = 0;
    }
    maskHoldsLit = true;
    if (image.isValid() && ! painted.empty())
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        for (const auto index : painted)
            *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (index % width, index / width)) = {};
    }
    painted.clear();
    lit.clear();
    litCoverages.clear();
    coveragesCurrent = true;
    touched = {};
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
    if (p.left >= width || p.top >= height || p.left + span <= 0 || p.top + span <= 0)
        return false;

    p.cell = table.data() + (size_t) ((sy * steps + sx) * span * span);
    const auto& box = cellBoxes[(size_t) (sy * steps + sx)];
    const auto y0 = std::max (0, p.top), y1 = std::min (height, p.top + span);
    const auto x0 = std::max (0, p.left), x1 = std::min (width, p.left + span);
    p.rowFrom = std::max (y0, p.top + box.top);
    p.rowTo = std::min (y1, p.top + box.bottom);
    p.columnFrom = std::max (x0, p.left + box.left);
    p.columnTo = std::min (x1, p.left + box.right);
    p.clipped = { x0, y0, x1 - x0, y1 - y0 };
    return true;
}

// mask = min (255, mask + sprite) over the dot's box; pixels going from 0 to lit are listed.
void DotSprites::add (float x, float y) noexcept
{
    Placement p;
    if (! place (x, y, p))
        return;
    currentMask();
    coveragesCurrent = false;
    for (int py = p.rowFrom; py < p.rowTo; ++py)
    {
        const auto* src = p.cell + (py - p.top) * span - p.left;
        auto* dst = mask.data() + (size_t) (py * width);
        for (int px = p.columnFrom; px < p.columnTo; ++px)
            if (src[px] != 0)
            {
                if (dst[px] == 0)
                    lit.push_back (py * width + px);
                dst[px] = (std::uint8_t) std::min (255, dst[px] + src[px]);
            }
    }
    touched = touched.isEmpty() ? p.clipped : touched.getUnion (p.clipped);
}

void DotSprites::addAll (const juce::Point<float>* centres, int count)
{
    if (count <= 0)
        return;
    // A small image stays in the caches in any order.
    if (width * height < (1 << 17))
    {
        for (int i = 0; i < count; ++i)
            add (centres[i].x, centres[i].y);
        return;
    }
    // A counting sort by row; dots above or below the image count with its first or last row.
    const auto rows = std::max (1, height);
    rowCounts.assign ((size_t) rows + 1, 0);
    const auto rowOf = [rows] (float y)
    {
        if (! (y >= 0.0f))
            return 0;
        return y < (float) rows ? (int) y : rows - 1;
    };
    for (int i = 0; i < count; ++i)
        ++rowCounts[(size_t) rowOf (centres[i].y) + 1];
    for (size_t r = 1; r < rowCounts.size(); ++r)
        rowCounts[r] += rowCounts[r - 1];
    sorted.resize ((size_t) count);
    for (int i = 0; i < count; ++i)
        sorted[(size_t) rowCounts[(size_t) rowOf (centres[i].y)]++] = centres[i];
    if (lit.empty())
    {
        addAllThroughWindow (sorted.data(), count);
        return;
    }
    for (const auto& c : sorted)
        add (c.x, c.y);

    // The lit pixels in order of their rows (a counting sort), so that what reads them after goes through each row
    // once. The row of an index is a multiplication away: floor (n / width) = (n * m) >> (31 + l) for n < 2^31, with
    // l = ceil (log2 (width)) and m = ceil (2^(31 + l) / width).
    int l = 0;
    while ((1ll << l) < (long long) width)
        ++l;
    const auto shift = 31 + l;
    const auto m = ((std::uint64_t { 1 } << shift) + (std::uint64_t) width - 1) / (std::uint64_t) width;
    const auto rowOfIndex = [m, shift] (int index) { return (int) (((std::uint64_t) index * m) >> shift); };
    rowCounts.assign ((size_t) rows + 1, 0);
    for (const auto index : lit)
        ++rowCounts[(size_t) rowOfIndex (index) + 1];
    for (size_t r = 1; r < rowCounts.size(); ++r)
        rowCounts[r] += rowCounts[r - 1];
    litScratch.resize (lit.size());
    for (const auto index : lit)
        litScratch[(size_t) rowCounts[(size_t) rowOfIndex (index)]++] = index;
    lit.swap (litScratch);
}

// As add, summed in a ring of rows; a row's lit pixels are listed in order with their coverage once no dot reaches
// it.
void DotSprites::addAllThroughWindow (const juce::Point<float>* centres, int count)
{
    // A dot counted with row r (its centre's, rounded down) lights rows r - reach to r + 1 + reach: rows below
    // r - reach - 1 are done. The ring holds the rows from there to the last a dot of row r lights.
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
    for (int i = 0; i < count; ++i)
    {
        const auto& c = centres[i];
        Placement p;
        if (! place (c.x, c.y, p))
            continue;
        const auto row = c.y >= 0.0f ? (c.y < (float) height ? (int) c.y : height - 1) : 0;
        takeRowsBelow (std::min (row - reach - 1, p.rowFrom));
        const auto columns = p.columnTo - p.columnFrom;
        // A dot whose lit part lies past the image's side lights nothing (and its first column may lie past
        // the window's row).
        for (int py = p.rowFrom; columns > 0 && py < p.rowTo; ++py)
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
        touched = touched.isEmpty() ? p.clipped : touched.getUnion (p.clipped);
    }
    takeRowsBelow (height);
    maskHoldsLit = lit.empty();
    coveragesCurrent = true;
}

void DotSprites::layLitInMask() const noexcept
{
    for (size_t n = 0; n < lit.size(); ++n)
        mask[(size_t) lit[n]] = litCoverages[n];
    maskHoldsLit = true;
}

const std::vector<std::uint8_t>& DotSprites::getLitCoverages() const
{
    if (! coveragesCurrent)
    {
        litCoverages.resize (lit.size());
        for (size_t n = 0; n < lit.size(); ++n)
            litCoverages[n] = mask[(size_t) lit[n]];
        coveragesCurrent = true;
    }
    return litCoverages;
}

int DotSprites::coverageAt (int x, int y) const noexcept
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return currentMask()[y * width + x];
}

// pixel = 0 at the lit pixels.
void DotSprites::clearIn (const juce::Image& target) const
{
    if (lit.empty() || target.getWidth() != width || target.getHeight() != height)
        return;
    const juce::Image::BitmapData data (target, juce::Image::BitmapData::readWrite);
    for (const auto index : lit)
        *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (index % width, index / width)) = {};
}

template <typename Write>
void DotSprites::forEachLitPixel (const juce::Image& target, juce::Colour colour, Write&& write) const
{
    const juce::Image::BitmapData data (target, juce::Image::BitmapData::readWrite);
    const auto argb = colour.getPixelARGB(); // premultiplied
    const auto& coverages = getLitCoverages();
    for (size_t n = 0; n < lit.size(); ++n)
    {
        const auto index = lit[n];
        auto p = argb;
        p.multiplyAlpha ((int) coverages[n]);
        write (*reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (index % width, index / width)), p);
    }
}

// pixel = colour * coverage / 255 + pixel * (1 - that alpha), at the lit pixels (premultiplied "over").
void DotSprites::blendInto (const juce::Image& target, juce::Colour colour) const
{
    if (lit.empty() || target.getWidth() != width || target.getHeight() != height ||
        target.getFormat() != juce::Image::ARGB)
        return;
    forEachLitPixel (target, colour, [] (juce::PixelARGB& pixel, juce::PixelARGB p) { pixel.blend (p); });
}

// pixel = the premultiplied colour scaled by its coverage / 255, at the lit pixels only.
const juce::Image& DotSprites::render (juce::Colour colour)
{
    if (! image.isValid())
        image = juce::Image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true);
    if (lit.empty())
        return image;

    forEachLitPixel (image, colour, [] (juce::PixelARGB& pixel, juce::PixelARGB p) { pixel = p; });
    painted.insert (painted.end(), lit.begin(), lit.end());
    return image;
}
} // namespace pixels
