#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pixeltests
{
/** A picture of random colours where clear and opaque pixels stand beside every level between. */
inline juce::Image patterned (juce::Image::PixelFormat format, int width, int height, int seed)
{
    juce::Image image (format, width, height, true, juce::SoftwareImageType());
    juce::Random random (seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int kind = random.nextInt (4);
            const auto alpha = (juce::uint8) (kind == 0 ? 0 : kind == 1 ? 255 : random.nextInt (256));
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                            (juce::uint8) random.nextInt (256), alpha));
        }
    return image;
}
} // namespace pixeltests
