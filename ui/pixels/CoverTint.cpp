#include "ui/pixels/CoverTint.h"

#include <algorithm>

namespace pixels
{
GradientTable::GradientTable (const juce::ColourGradient& gradient)
{
    const auto along = gradient.point2 - gradient.point1;
    const float length = along.getDistanceFromOrigin();
    colours.resize ((size_t) juce::jlimit (2, 4096, juce::roundToInt (length) + 1));
    gradient.createLookupTable (colours.data(), (int) colours.size());
    const float squared = along.getDotProduct (along);
    if (squared > 0.0f)
    {
        stepX = along.x / squared;
        stepY = along.y / squared;
        startX = -(gradient.point1.x * stepX + gradient.point1.y * stepY);
    }
}

void tintThroughCover (const juce::Image& background, const juce::Image& cover, const GradientTable& gradient,
                       juce::Image& target, juce::Rectangle<int> area)
{
    area = area.getIntersection (target.getBounds())
               .getIntersection (background.getBounds())
               .getIntersection (cover.getBounds());
    if (area.isEmpty() || gradient.colours.empty())
        return;
    jassert (background.getFormat() == juce::Image::ARGB && target.getFormat() == juce::Image::ARGB &&
             cover.getFormat() == juce::Image::SingleChannel);

    auto backgroundImage = background, coverImage = cover; // shared pixels: BitmapData takes a non-const image
    const juce::Image::BitmapData from (backgroundImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                        juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData alphas (coverImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (target, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                juce::Image::BitmapData::writeOnly);
    const auto* const table = gradient.colours.data();
    const auto entries = (int) gradient.colours.size();
    const float scaledX = gradient.stepX * (float) entries, lastEntry = (float) (entries - 1);
    for (int y = 0; y < area.getHeight(); ++y)
    {
        const auto* source = reinterpret_cast<const juce::PixelARGB*> (from.getLinePointer (y));
        const auto* alpha = alphas.getLinePointer (y);
        auto* out = reinterpret_cast<juce::PixelARGB*> (to.getLinePointer (y));
        // From whole image coordinates, so that a pixel takes the same entry whatever the area.
        const float rowStart = (gradient.startX + (float) (area.getY() + y) * gradient.stepY) * (float) entries;
        for (int x = 0; x < area.getWidth(); ++x)
        {
            auto pixel = source[x];
            if (const auto a = alpha[x * alphas.pixelStride]; a != 0)
            {
                // Clamped first, the whole part is the floor.
                const auto& colour =
                    table[(int) std::min (lastEntry, std::max (0.0f, rowStart + (float) (area.getX() + x) * scaledX))];
                if (a == 255)
                    pixel.blend (colour);
                else
                    pixel.blend (colour, (juce::uint32) a);
            }
            out[x] = pixel;
        }
    }
}
} // namespace pixels
