#include "ui/pixels/Recolour.h"

#include <cstring>
#include <type_traits>
#include <vector>

namespace pixels
{
namespace
{
/** The rows through the table of stored -> mapped pixels (bytes = 3 or 4, the pixel stride). */
template <int bytes>
bool recolourStored (const juce::Image::BitmapData& pixels, int firstRow, int endRow, const ColourMap& map,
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
                    if (const auto colour = map (pixels.getPixelColour (x, y)))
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
} // namespace

bool recolourRows (const juce::Image::BitmapData& pixels, int firstRow, int endRow, const ColourMap& map,
                   const std::function<bool()>& shouldStop)
{
    firstRow = juce::jmax (0, firstRow);
    endRow = juce::jmin (pixels.height, endRow);
    if (! map || firstRow >= endRow)
        return true;

    const bool tabled = pixels.pixelFormat == juce::Image::ARGB || pixels.pixelFormat == juce::Image::RGB;
    if (tabled && pixels.pixelStride == 4)
        return recolourStored<4> (pixels, firstRow, endRow, map, shouldStop);
    if (tabled && pixels.pixelStride == 3)
        return recolourStored<3> (pixels, firstRow, endRow, map, shouldStop);

    // Other formats: each pixel through the map.
    for (int y = firstRow; y < endRow; ++y)
    {
        if (shouldStop && shouldStop())
            return false;
        for (int x = 0; x < pixels.width; ++x)
            if (const auto colour = map (pixels.getPixelColour (x, y)))
                pixels.setPixelColour (x, y, *colour);
    }
    return true;
}

bool recolour (juce::Image& picture, const ColourMap& map, const std::function<bool()>& shouldStop)
{
    if (! picture.isValid() || ! map)
        return true;
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
    return recolourRows (pixels, 0, pixels.height, map, shouldStop);
}

void forEachSampledColour (const juce::Image& picture, int step, const std::function<void (juce::Colour)>& visit)
{
    if (! picture.isValid() || step <= 0)
        return;
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; y += step)
        for (int x = 0; x < pixels.width; x += step)
            visit (pixels.getPixelColour (x, y));
}
} // namespace pixels
