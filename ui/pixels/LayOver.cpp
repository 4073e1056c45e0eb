/*
 * Blends premultiplied ARGB pixels over others and stores the result in a third image. The two row
 * forms of blendOver do the arithmetic; layOver and the area form of layOverOpaque clip their
 * rectangles and feed them rows or pieces of rows, while the indexed form blends scattered pixels
 * singly. layOver and both forms of layOverOpaque return without drawing when formats or sizes do
 * not fit. copyPixels blends nothing and moves whole rows.
 */
#include "ui/pixels/LayOver.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixels
{
void blendOver (juce::uint32* dest, const juce::uint32* under, const juce::uint32* over, int count) noexcept
{
    // Shared by both loops: the vector one takes whole groups of four and the scalar one the rest,
    // so with SSE2 a count of 10 gives 0 to 7 to the first and 8 and 9 to the second.
    int i = 0;
#if defined(__SSE2__)
    const auto four = [] (const juce::uint32* p) { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); };
    const auto zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i),
                          blendOver (_mm_unpacklo_epi8 (four (over + i), zero),
                                     _mm_unpackhi_epi8 (four (over + i), zero), four (under + i)));
#endif
    for (; i < count; ++i)
        dest[i] = blendOver (over[i], under[i]);
}

namespace
{
bool sameArgbSize (const juce::Image& a, const juce::Image& b)
{
    return a.isValid() && b.isValid() && a.getFormat() == juce::Image::ARGB && b.getFormat() == juce::Image::ARGB &&
           a.getBounds() == b.getBounds();
}
} // namespace

void blendOver (juce::uint32* dest, const juce::uint32* under, juce::uint32 over, int count) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // The one colour is widened once and serves as both the low and the high pair of every group.
    const auto wide = _mm_unpacklo_epi8 (_mm_set1_epi32 ((int) over), _mm_setzero_si128());
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i),
                          blendOver (wide, wide, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (under + i))));
#endif
    for (; i < count; ++i)
        dest[i] = blendOver (over, under[i]);
}

void layOver (juce::Image& dest, const juce::Image& under, juce::Rectangle<int> area, const juce::Image& over,
              juce::Point<int> overAt)
{
    if (! sameArgbSize (dest, under) || ! over.isValid() || over.getFormat() != juce::Image::ARGB)
        return;
    // The part of the area inside dest whose source lies inside over.
    const auto shift = overAt - area.getPosition();
    // Taken from the area before clipping, shift still pairs the right pixels when the left or top
    // is cut off. With area at (10, 5) and overAt (2, 0) it is (-8, -5), so a 20 x 20 over spans
    // (8, 5) to (28, 25) in dest.
    area = area.getIntersection (dest.getBounds()).getIntersection (over.getBounds() - shift);
    if (area.isEmpty())
        return;
    const juce::Image::BitmapData out (dest, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData below (under, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData above (over, juce::Image::BitmapData::readOnly);
    const int width = area.getWidth();
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* d = reinterpret_cast<juce::uint32*> (out.getLinePointer (y)) + area.getX();
        const auto* u = reinterpret_cast<const juce::uint32*> (below.getLinePointer (y)) + area.getX();
        const auto* s =
            reinterpret_cast<const juce::uint32*> (above.getLinePointer (y + shift.y)) + area.getX() + shift.x;
        blendOver (d, u, s, width);
    }
}

void layOverOpaque (juce::Image& dest, const juce::Image& under, const juce::Image& over,
                    std::vector<juce::Rectangle<int>> areas)
{
    if (dest.getFormat() != juce::Image::RGB || ! sameArgbSize (under, over) || under.getBounds() != dest.getBounds())
        return;
    // Starts as an empty range, so when each area clips to nothing the row loop does not run.
    int top = dest.getHeight(), bottom = 0;
    for (auto& area : areas)
    {
        area = area.getIntersection (dest.getBounds());
        top = area.isEmpty() ? top : std::min (top, area.getY());
        bottom = area.isEmpty() ? bottom : std::max (bottom, area.getBottom());
    }
    // Areas may overlap: a pixel met twice is blended afresh from under and over, not from dest,
    // and gets the same value again.
    std::sort (areas.begin(), areas.end(), [] (auto a, auto b) { return a.getX() < b.getX(); });
    const juce::Image::BitmapData out (dest, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData below (under, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData above (over, juce::Image::BitmapData::readOnly);
    // The stores below step three bytes a pixel, so any other layout is left undrawn.
    if (out.pixelStride != 3)
        return;
    // Row by row across the areas, left to right; blended a piece at a time, then each pixel's low three bytes
    // stored (the last one's alone).
    juce::uint32 laid[256];
    for (int y = top; y < bottom; ++y)
        for (const auto& area : areas)
            for (int x = area.getX(); y >= area.getY() && y < area.getBottom() && x < area.getRight(); x += 256)
            {
                const int n = std::min (256, area.getRight() - x);
                blendOver (laid, reinterpret_cast<const juce::uint32*> (below.getPixelPointer (x, y)),
                           reinterpret_cast<const juce::uint32*> (above.getPixelPointer (x, y)), n);
                auto* d = out.getPixelPointer (x, y);
                // Each four-byte store spills one byte into the next pixel, which the next store
                // then overwrites, so k must ascend. The last pixel takes three bytes to spare
                // whatever follows the piece.
                for (int k = 0; k < n - 1; ++k)
                    std::memcpy (d + 3 * k, laid + k, 4);
                std::memcpy (d + 3 * (n - 1), laid + n - 1, 3);
            }
}

void layOverOpaque (juce::Image& dest, const juce::Image& under, const std::vector<std::uint64_t>& indexedPixels)
{
    if (dest.getFormat() != juce::Image::RGB || under.getFormat() != juce::Image::ARGB ||
        under.getBounds() != dest.getBounds())
        return;
    const juce::Image::BitmapData out (dest, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData below (under, juce::Image::BitmapData::readOnly);
    const auto width = dest.getWidth();
    const auto at = [width] (const juce::Image::BitmapData& d, std::uint64_t pixel)
    {
        // The index is the upper half of the entry and must lie inside the image, as it is not
        // checked here. Rows without padding need no division; otherwise, with width 100, stride 3
        // and lines of 304 bytes, index 205 is row 2, column 5, at byte 623.
        const auto i = (std::ptrdiff_t) (pixel >> 32);
        return d.data + (d.lineStride == width * d.pixelStride ? i * d.pixelStride
                                                               : i / width * d.lineStride + i % width * d.pixelStride);
    };
    // The pixels lie far apart in a large image: each is asked for a few ahead.
    constexpr size_t ahead = 16;
    for (size_t n = 0; n < indexedPixels.size(); ++n)
    {
        if (n + ahead < indexedPixels.size())
            __builtin_prefetch (at (below, indexedPixels[n + ahead])),
                __builtin_prefetch (at (out, indexedPixels[n + ahead]), 1);
        juce::uint32 pixel;
        std::memcpy (&pixel, at (below, indexedPixels[n]), 4);
        // The cast drops the index and keeps the ARGB half. Since under is the base each time, a
        // repeated index does not build up: the later entry wins.
        pixel = blendOver ((juce::uint32) indexedPixels[n], pixel);
        // Three bytes only, as the neighbouring pixel may already be written.
        std::memcpy (at (out, indexedPixels[n]), &pixel, 3);
    }
}

void copyPixels (juce::Image& target, const juce::Image& source, juce::Rectangle<int> area)
{
    area = area.getIntersection (target.getBounds()).getIntersection (source.getBounds());
    if (area.isEmpty())
        return;
    jassert (target.getFormat() == source.getFormat());
    const juce::Image::BitmapData to (target, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                      juce::Image::BitmapData::writeOnly);
    const juce::Image::BitmapData from (source, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    // Row by row, as the rows of either image may lie apart.
    const auto rowBytes = (size_t) to.pixelStride * (size_t) area.getWidth();
    for (int y = 0; y < area.getHeight(); ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y), rowBytes);
}
} // namespace pixels
