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

/** How many bytes of two pictures of one size and format differ. */
inline int differingBytes (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth() * da.pixelStride; ++x)
            differing += da.getLinePointer (y)[x] != db.getLinePointer (y)[x] ? 1 : 0;
    return differing;
}
} // namespace frameblittest
