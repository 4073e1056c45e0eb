#include "ui/pixels/LayOver.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pixels
{
void blendOver (juce::uint32* dest, const juce::uint32* under, const juce::uint32* over, int count) noexcept
{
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

void layOver (juce::Image& dest, const juce::Image& under, juce::Rectangle<int> area, const juce::Image& over,
              juce::Point<int> overAt)
{
    if (! sameArgbSize (dest, under) || ! over.isValid() || over.getFormat() != juce::Image::ARGB)
        return;
    // The part of the area inside dest whose source lies inside over.
    const auto shift = overAt - area.getPosition();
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
    int top = dest.getHeight(), bottom = 0;
    for (auto& area : areas)
    {
        area = area.getIntersection (dest.getBounds());
        top = area.isEmpty() ? top : std::min (top, area.getY());
        bottom = area.isEmpty() ? bottom : std::max (bottom, area.getBottom());
    }
    std::sort (areas.begin(), areas.end(), [] (auto a, auto b) { return a.getX() < b.getX(); });
    const juce::Image::BitmapData out (dest, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData below (under, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData above (over, juce::Image::BitmapData::readOnly);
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
        pixel = blendOver ((juce::uint32) indexedPixels[n], pixel);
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

void blendRowStack (juce::Image& target, const juce::Image& source, juce::Rectangle<int> area,
                    const std::vector<juce::PixelARGB>* const* tables, int numTables, const std::vector<int>* breaks)
{
    area = area.getIntersection (target.getBounds()).getIntersection (source.getBounds());
    if (area.isEmpty())
        return;
    jassert (target.getFormat() == juce::Image::ARGB && source.getFormat() == juce::Image::ARGB);
    const juce::Image::BitmapData pixels (target, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (source, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    const int width = area.getWidth();
    std::vector<juce::PixelARGB> colours ((size_t) numTables);
    for (int y = 0; y < area.getHeight(); ++y)
    {
        int used = 0;
        for (int k = 0; k < numTables; ++k)
            if (const auto& rows = *tables[k]; ! rows.empty())
                colours[(size_t) used++] = rows[(size_t) std::min (area.getY() + y, (int) rows.size() - 1)];
        const auto blended = [&] (juce::uint32 d)
        {
            auto pixel = reinterpret_cast<const juce::PixelARGB&> (d);
            for (int k = 0; k < used; ++k)
                pixel.blend (colours[(size_t) k]);
            return pixel.getNativeARGB();
        };
        // Long runs of one colour (the backdrop between grid lines), each blended once: up to the next break when
        // told them, else to the next pixel of another colour; the last two runs' colours kept (lines and gaps).
        auto* line = reinterpret_cast<juce::uint32*> (pixels.getLinePointer (y));
        const auto* in = reinterpret_cast<const juce::uint32*> (from.getLinePointer (y));
        juce::uint32 before = in[0], after = blended (before), other = before, otherAfter = after;
        for (int x = 0, b = 0; x < width;)
        {
            while (breaks != nullptr && b < (int) breaks->size() && (*breaks)[(size_t) b] - area.getX() <= x)
                ++b;
            const int end =
                breaks == nullptr
                    ? (int) (std::find_if (in + x, in + width, [c = in[x]] (auto v) { return v != c; }) - in)
                : b < (int) breaks->size() ? std::min (width, (*breaks)[(size_t) b] - area.getX())
                                           : width;
            if (in[x] != before && in[x] == other)
                std::swap (before, other), std::swap (after, otherAfter);
            else if (in[x] != before)
                other = std::exchange (before, in[x]), otherAfter = std::exchange (after, blended (in[x]));
            std::fill (line + x, line + end, after);
            x = end;
        }
    }
}
} // namespace pixels
