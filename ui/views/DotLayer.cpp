/*
 * Draws round dots by adding ready-made coverage cells into an 8-bit mask and then colouring the
 * pixels they lit. begin comes first: it builds the cells for the dot's diameter, sizes the mask
 * and clears what the last round left. add and addAll then sum dots into the mask and list each
 * lit pixel once in lit, and render writes that list into an ARGB image. At an unchanged size,
 * clearing and colouring go through lists of pixels, so their cost follows the area of the dots
 * and not that of the image.
 */
#include "ui/views/DotLayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

void DotLayer::buildTable (float diameter)
{
    tableDiameter = diameter;
    const auto radius = 0.5f * diameter;
    // The extra pixel leaves room for a centre that sits up to one pixel further right or down. A
    // diameter of 5 gives a radius of 2.5, a reach of 4 and a span of 9: the disc then stays
    // between 1.5 and 7.5 within its cell.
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
                    // Rounded to the nearest: 256 hits give 255, 128 give 128, and a single hit
                    // still gives 1, so a pixel the disc was found in does not end as 0.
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
        // A cell without a lit pixel keeps its box of zeros, over which the loops in add do not
        // run.
        if (left < right)
            cellBoxes[(size_t) c] = { left, top, right, bottom };
    }
}

void DotLayer::begin (int w, int h, float diameterInPixels)
{
    if (diameterInPixels != tableDiameter)
        buildTable (std::max (0.0f, diameterInPixels));

    w = std::max (0, w);
    h = std::max (0, h);
    if (w != width || h != height)
    {
        // The indices in painted were made with the old width, so a new size drops the image and
        // the list instead of clearing through them.
        width = w;
        height = h;
        mask.assign ((size_t) (width * height), 0);
        image = {};
        painted.clear();
    }
    else
    {
        // Only the pixels the dots lit hold anything.
        for (const auto index : lit)
            mask[(size_t) index] = 0;
    }
    if (image.isValid() && ! painted.empty())
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        for (const auto index : painted)
            *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (index % width, index / width)) = {};
    }
    painted.clear();
    lit.clear();
    touched = {};
}

void DotLayer::add (float x, float y) noexcept
{
    if (! std::isfinite (x) || ! std::isfinite (y))
        return;
    // Centre in table steps; the table's cell (sx, sy) has its centre that far into pixel (ix, iy).
    const auto qx = (int) std::floor (x * steps + 0.5f), qy = (int) std::floor (y * steps + 0.5f);
    // Division rounds down for negative positions too, which keeps sx and sy in 0 to steps - 1. If
    // steps were 4, x = -0.25 would give qx = -1, ix = -1 and sx = 3: three quarters into pixel
    // -1.
    const auto ix = qx >= 0 ? qx / steps : -((-qx + steps - 1) / steps);
    const auto iy = qy >= 0 ? qy / steps : -((-qy + steps - 1) / steps);
    const auto sx = qx - ix * steps, sy = qy - iy * steps;
    const auto left = ix - reach, top = iy - reach;
    if (left >= width || top >= height || left + span <= 0 || top + span <= 0)
        return;

    const auto* cell = table.data() + (size_t) ((sy * steps + sx) * span * span);
    const auto& box = cellBoxes[(size_t) (sy * steps + sx)];
    const auto y0 = std::max (0, top), y1 = std::min (height, top + span);
    const auto x0 = std::max (0, left), x1 = std::min (width, left + span);
    const auto by0 = std::max (y0, top + box.top), by1 = std::min (y1, top + box.bottom);
    const auto bx0 = std::max (x0, left + box.left), bx1 = std::min (x1, left + box.right);
    for (int py = by0; py < by1; ++py)
    {
        // Moved back by left, so that src and dst are both indexed by the image column px.
        const auto* src = cell + (py - top) * span - left;
        auto* dst = mask.data() + (size_t) (py * width);
        for (int px = bx0; px < bx1; ++px)
            if (src[px] != 0)
            {
                // Listed on leaving 0 and at no other time: src is not 0 here, so the sum cannot
                // fall back to 0 and no index enters lit twice.
                if (dst[px] == 0)
                    lit.push_back (py * width + px);
                dst[px] = (std::uint8_t) std::min (255, dst[px] + src[px]);
            }
    }
    // Grows by the whole clipped cell, not by the narrower box of lit pixels.
    touched = touched.isEmpty() ? juce::Rectangle<int> (x0, y0, x1 - x0, y1 - y0)
                                : touched.getUnion ({ x0, y0, x1 - x0, y1 - y0 });
}

void DotLayer::addAll (const juce::Point<float>* centres, int count)
{
    // Sums that stop at 255 come out the same in any order, so sorting the dots leaves the mask
    // unchanged and just lets neighbouring rows follow each other in memory.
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
        // Written as a negation so that NaN lands in row 0 as well; add drops such a dot later.
        if (! (y >= 0.0f))
            return 0;
        return y < (float) rows ? (int) y : rows - 1;
    };
    for (int i = 0; i < count; ++i)
        ++rowCounts[(size_t) rowOf (centres[i].y) + 1];
    // After the running sums entry r is where row r starts: rows with 2, 0 and 1 dots give 0, 2,
    // 2, 3. Placing a dot moves its row's start on by one.
    for (size_t r = 1; r < rowCounts.size(); ++r)
        rowCounts[r] += rowCounts[r - 1];
    sorted.resize ((size_t) count);
    for (int i = 0; i < count; ++i)
        sorted[(size_t) rowCounts[(size_t) rowOf (centres[i].y)]++] = centres[i];
    for (const auto& c : sorted)
        add (c.x, c.y);

    // The lit pixels in order of their rows (a counting sort), so that what reads them after goes through each row
    // once. The row of an index is a multiplication away: floor (n / width) = (n * m) >> (31 + l) for n < 2^31, with
    // l = ceil (log2 (width)) and m = ceil (2^(31 + l) / width).
    int l = 0;
    while ((1ll << l) < (long long) width)
        ++l;
    const auto shift = 31 + l;
    // For a width of 1000, l is 10, the shift 41 and m 2199023256; index 2999 then gives row 2. m
    // is at most 2^32, so the product fits in 64 bits.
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

int DotLayer::coverageAt (int x, int y) const noexcept
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return mask[(size_t) (y * width + x)];
}

const juce::Image& DotLayer::render (juce::Colour colour)
{
    if (! image.isValid())
        image = juce::Image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true);
    if (lit.empty())
        return image;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto argb = colour.getPixelARGB(); // premultiplied
    for (const auto index : lit)
    {
        auto p = argb;
        // 255 keeps the colour whole. The result replaces the pixel rather than being blended over
        // it, so a second render in the same round does not darken it.
        p.multiplyAlpha ((int) mask[(size_t) index]);
        *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (index % width, index / width)) = p;
    }
    painted.insert (painted.end(), lit.begin(), lit.end());
    return image;
}
