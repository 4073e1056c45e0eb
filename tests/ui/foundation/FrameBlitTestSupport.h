#pragma once

#include <juce_graphics/juce_graphics.h>

namespace frameblittest
{
/** How many pixels of two pictures of one size differ. */
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++differing;
    return differing;
}
} // namespace frameblittest
