#include "ui/pixels/LayOver.h"

#include <algorithm>
#include <cstring>

namespace pixels
{
namespace
{
// The framework's blend of a premultiplied ARGB pixel s over d: each channel s + d * (256 - alpha of s) / 256,
// the even and the odd bytes two at a time, each held at 255 at most.
inline juce::uint32 blendOver (juce::uint32 s, juce::uint32 d) noexcept
{
    const auto alpha = 0x100u - (s >> 24);
    auto rb = (s & 0x00ff00ffu) + ((((d & 0x00ff00ffu) * alpha) >> 8) & 0x00ff00ffu);
    auto ag = ((s >> 8) & 0x00ff00ffu) + (((((d >> 8) & 0x00ff00ffu) * alpha) >> 8) & 0x00ff00ffu);
    rb = (rb | (0x01000100u - ((rb >> 8) & 0x00ff00ffu))) & 0x00ff00ffu;
    ag = (ag | (0x01000100u - ((ag >> 8) & 0x00ff00ffu))) & 0x00ff00ffu;
    return rb | (ag << 8);
}

/** d[x] = s[x] over u[x] for a row of width pixels. */
void layRow (juce::uint32* __restrict d, const juce::uint32* __restrict u, const juce::uint32* __restrict s,
             int width) noexcept
{
    for (int x = 0; x < width; ++x)
        d[x] = blendOver (s[x], u[x]);
}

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
        layRow (d, u, s, width);
    }
}

void layOverChanged (juce::Image& dest, const juce::Image& under, const juce::Image& over, int rowOffset,
                     const std::vector<ChangedColumns>& runs)
{
    if (! sameArgbSize (dest, under) || ! over.isValid() || over.getFormat() != juce::Image::ARGB || runs.empty())
        return;
    // The runs held within the images, and the rows any of them covers.
    std::vector<ChangedColumns> inside;
    int top = over.getHeight(), bottom = 0;
    for (auto run : runs)
    {
        const int lo = std::max ({ 0, -run.x, -run.overX, -run.previousX });
        const int hi = std::min (
            { run.width, dest.getWidth() - run.x, over.getWidth() - run.overX, over.getWidth() - run.previousX });
        run.top = std::max ({ run.top, 0, -rowOffset });
        run.bottom = std::min ({ run.bottom, over.getHeight(), dest.getHeight() - rowOffset });
        if (lo >= hi || run.top >= run.bottom)
            continue;
        inside.push_back ({ run.x + lo, hi - lo, run.overX + lo, run.previousX + lo, run.top, run.bottom });
        top = std::min (top, run.top);
        bottom = std::max (bottom, run.bottom);
    }
    const juce::Image::BitmapData out (dest, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData below (under, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData above (over, juce::Image::BitmapData::readOnly);
    for (int y = top; y < bottom; ++y)
    {
        auto* d = reinterpret_cast<juce::uint32*> (out.getLinePointer (y + rowOffset));
        const auto* u = reinterpret_cast<const juce::uint32*> (below.getLinePointer (y + rowOffset));
        const auto* o = reinterpret_cast<const juce::uint32*> (above.getLinePointer (y));
        for (const auto& run : inside)
        {
            if (y < run.top || y >= run.bottom)
                continue;
            const auto* s = o + run.overX;
            const auto* p = o + run.previousX;
            // A row with any pixel changed is laid whole: where the two agree, dest already shows that.
            juce::uint32 changed = 0;
            for (int k = 0; k < run.width; ++k)
                changed |= s[k] ^ p[k];
            if (changed != 0)
                layRow (d + run.x, u + run.x, s, run.width);
        }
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
                layRow (laid, reinterpret_cast<const juce::uint32*> (below.getPixelPointer (x, y)),
                        reinterpret_cast<const juce::uint32*> (above.getPixelPointer (x, y)), n);
                auto* d = out.getPixelPointer (x, y);
                for (int k = 0; k < n - 1; ++k)
                    std::memcpy (d + 3 * k, laid + k, 4);
                std::memcpy (d + 3 * (n - 1), laid + n - 1, 3);
            }
}

void copyArea (juce::Image& dest, const juce::Image& source, juce::Rectangle<int> area)
{
    area = area.getIntersection (dest.getBounds());
    if (! sameArgbSize (dest, source) || area.isEmpty())
        return;
    const juce::Image::BitmapData out (dest, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        std::memcpy (out.getPixelPointer (area.getX(), y), in.getPixelPointer (area.getX(), y),
                     (size_t) area.getWidth() * sizeof (juce::uint32));
}
} // namespace pixels
