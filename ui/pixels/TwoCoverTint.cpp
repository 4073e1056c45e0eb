#include "ui/pixels/TwoCoverTint.h"

#include <cstdint>

namespace pixels
{
namespace
{
// An opaque colour over a premultiplied pixel at a cover's level, as PixelARGB::blend lays it (the level of 255 as
// the colour itself): per level the colour's even and odd bytes at it and the share (of 256) the pixel keeps.
struct Tint
{
    explicit Tint (juce::PixelARGB colour)
    {
        const auto even = colour.getEvenBytes(), odd = colour.getOddBytes();
        for (std::uint32_t level = 0; level < 256; ++level)
        {
            rb[level] = level == 255 ? even : (level * even >> 8) & 0x00ff00ff;
            ag[level] = level == 255 ? odd : (level * odd >> 8) & 0x00ff00ff;
            keep[level] = 0x100 - (ag[level] >> 16);
        }
    }

    static std::uint32_t clamped (std::uint32_t x) noexcept
    {
        return (x | (0x01000100 - ((x >> 8) & 0x00ff00ff))) & 0x00ff00ff;
    }

    std::uint32_t over (std::uint32_t pixel, std::uint8_t level) const noexcept
    {
        const auto k = keep[level];
        const auto even = rb[level] + (((pixel & 0x00ff00ff) * k >> 8) & 0x00ff00ff);
        const auto odd = ag[level] + ((((pixel >> 8) & 0x00ff00ff) * k >> 8) & 0x00ff00ff);
        return clamped (even) | (clamped (odd) << 8);
    }

    std::uint32_t rb[256], ag[256], keep[256];
};
} // namespace

// A plain loop copies the pixels neither cover reaches and branches to the tints for the rest.
#if defined(__GNUC__) && ! defined(__clang__)
__attribute__ ((optimize ("no-tree-vectorize")))
#endif
void tintThroughTwoCovers (const juce::Image& background, const juce::Image& firstCover, juce::PixelARGB firstColour,
                           const juce::Image& secondCover, juce::PixelARGB secondColour, juce::Image& target,
                           juce::Rectangle<int> area)
{
    area = area.getIntersection (target.getBounds())
               .getIntersection (background.getBounds())
               .getIntersection (firstCover.getBounds())
               .getIntersection (secondCover.getBounds());
    if (area.isEmpty())
        return;
    jassert (background.getFormat() == juce::Image::ARGB && target.getFormat() == juce::Image::ARGB &&
             firstCover.getFormat() == juce::Image::SingleChannel &&
             secondCover.getFormat() == juce::Image::SingleChannel);

    auto backgroundImage = background, firstImage = firstCover, secondImage = secondCover; // BitmapData: non-const
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const juce::Image::BitmapData from (backgroundImage, x, y, w, h, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData first (firstImage, x, y, w, h, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (secondImage, x, y, w, h, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (target, x, y, w, h, juce::Image::BitmapData::writeOnly);
    jassert (first.pixelStride == 1 && second.pixelStride == 1 && from.pixelStride == 4 && to.pixelStride == 4);
    const Tint tints[] = { Tint (firstColour), Tint (secondColour) };
    for (int row = 0; row < h; ++row)
    {
        const auto* source = reinterpret_cast<const std::uint32_t*> (from.getLinePointer (row));
        const auto* a = first.getLinePointer (row);
        const auto* b = second.getLinePointer (row);
        auto* out = reinterpret_cast<std::uint32_t*> (to.getLinePointer (row));
        for (int i = 0; i < w; ++i)
        {
            auto pixel = source[i];
            if (a[i] != 0)
                pixel = tints[0].over (pixel, a[i]);
            if (b[i] != 0)
                pixel = tints[1].over (pixel, b[i]);
            out[i] = pixel;
        }
    }
}

} // namespace pixels
