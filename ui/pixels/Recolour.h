#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace pixels
{
namespace detail
{
/** The rows through a table of stored -> mapped pixels (bytes = 1, 3 or 4, the pixel stride). */
template <int bytes, typename Map>
bool recolourStored (const juce::Image::BitmapData& pixels, int firstRow, int endRow, const Map& map,
                     const std::function<bool()>& shouldStop)
{
    struct Entry
    {
        juce::uint32 stored = 0, mapped = 0;
        bool used = false;
    };
    // Up to 2^16 entries, fewer for a small band.
    int tableBits = 4;
    while (tableBits < 16 && ((size_t) 1 << tableBits) < (size_t) pixels.width * (size_t) (endRow - firstRow))
        ++tableBits;
    std::vector<Entry> table ((size_t) 1 << tableBits);

    // Read in registers: a four-byte read over three smaller stores would wait for them to reach memory.
    const auto load = [] (const juce::uint8* p) -> juce::uint32
    {
        if constexpr (bytes == 3)
            return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16);
        juce::uint32 value = 0;
        std::memcpy (&value, p, (size_t) bytes);
        return value;
    };

    for (int y = firstRow; y < endRow; ++y)
    {
        if (shouldStop && shouldStop())
            return false;
        auto* pixel = pixels.getLinePointer (y);
        juce::uint32 lastStored = 0, lastMapped = 0;
        bool haveLast = false;
        for (int x = 0; x < pixels.width; ++x, pixel += bytes)
        {
            const auto stored = load (pixel);
            if (! haveLast || stored != lastStored)
            {
                auto& entry = table[(size_t) ((stored * 2654435761u) >> (32 - tableBits))];
                if (! entry.used || entry.stored != stored)
                {
                    if (const std::optional<juce::Colour> colour = map (pixels.getPixelColour (x, y)))
                        pixels.setPixelColour (x, y, *colour);
                    entry = { stored, load (pixel), true };
                }
                lastStored = stored;
                lastMapped = entry.mapped;
                haveLast = true;
            }
            std::memcpy (pixel, &lastMapped, (size_t) bytes);
        }
    }
    return true;
}
} // namespace detail

/** Sets every pixel of the rows [firstRow, endRow) of the bitmap to map (its colour), map being any callable
    that answers a std::optional<juce::Colour> (empty: keep the pixel). The answer is taken to be a function
    of the stored pixel alone, and pictures repeat their pixels a lot, so a small table of stored pixel -> new
    stored pixel spares most of the calls. Only those rows are written, so bands of one picture may be
    recoloured on several threads at once through one bitmap. shouldStop is asked once per row; false when it
    answered true. A map that tests false (an empty std::function) writes nothing. */
template <typename Map>
bool recolourRows (const juce::Image::BitmapData& pixels, int firstRow, int endRow, const Map& map,
                   const std::function<bool()>& shouldStop = {})
{
    if constexpr (std::is_constructible_v<bool, const Map&>)
        if (! static_cast<bool> (map))
            return true;
    firstRow = juce::jmax (0, firstRow);
    endRow = juce::jmin (pixels.height, endRow);
    if (firstRow >= endRow)
        return true;

    if (pixels.pixelStride == 4)
        return detail::recolourStored<4> (pixels, firstRow, endRow, map, shouldStop);
    if (pixels.pixelStride == 3)
        return detail::recolourStored<3> (pixels, firstRow, endRow, map, shouldStop);
    return detail::recolourStored<1> (pixels, firstRow, endRow, map, shouldStop);
}

/** A picture opened once to write (on one thread: opening an image to write tells its listeners), whose bands may
    then be recoloured on several threads at once. */
class BandedRecolour
{
public:
    explicit BandedRecolour (const juce::Image& picture) : pixels (picture, juce::Image::BitmapData::readWrite) {}

    /** Recolours the rows [firstRow, endRow) of the picture as recolourRows. */
    template <typename Map>
    bool recolourRows (int firstRow, int endRow, const Map& map) const
    {
        return pixels::recolourRows (pixels, firstRow, endRow, map);
    }

private:
    const juce::Image::BitmapData pixels;
};

/** recolourRows over the whole picture. */
template <typename Map>
bool recolour (juce::Image& picture, const Map& map, const std::function<bool()>& shouldStop = {})
{
    if (! picture.isValid())
        return true;
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
    return recolourRows (pixels, 0, pixels.height, map, shouldStop);
}

/** Calls visit with the colour of every step-th pixel of every step-th row, from the top left, row by row. */
inline void forEachSampledColour (const juce::Image& picture, int step, const std::function<void (juce::Colour)>& visit)
{
    if (! picture.isValid() || step <= 0)
        return;
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; y += step)
        for (int x = 0; x < pixels.width; x += step)
            visit (pixels.getPixelColour (x, y));
}
} // namespace pixels
