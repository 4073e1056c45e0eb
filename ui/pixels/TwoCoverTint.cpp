#include "ui/pixels/TwoCoverTint.h"

namespace pixels
{
// Most pixels take no tint: a plain loop copies them and branches to the blends, where a vectorised one would blend
// every pixel four ways.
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
    jassert (first.pixelStride == 1 && second.pixelStride == 1);
    const auto tint = [] (juce::PixelARGB& pixel, juce::PixelARGB colour, juce::uint8 a)
    {
        if (a == 255)
            pixel.blend (colour);
        else if (a != 0)
            pixel.blend (colour, (juce::uint32) a);
    };
    for (int row = 0; row < h; ++row)
    {
        const auto* source = reinterpret_cast<const juce::PixelARGB*> (from.getLinePointer (row));
        const auto* a = first.getLinePointer (row);
        const auto* b = second.getLinePointer (row);
        auto* out = reinterpret_cast<juce::PixelARGB*> (to.getLinePointer (row));
        for (int i = 0; i < w; ++i)
        {
            auto pixel = source[i];
            if ((a[i] | b[i]) != 0)
            {
                tint (pixel, firstColour, a[i]);
                tint (pixel, secondColour, b[i]);
            }
            out[i] = pixel;
        }
    }
}
} // namespace pixels
