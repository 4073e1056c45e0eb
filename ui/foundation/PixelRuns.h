#pragma once

#include <juce_graphics/juce_graphics.h>

/** dest[i] = source[i] with one colour blended over it as PixelARGB::blend does. dest may be source. */
inline void blendColourOverRun (juce::PixelARGB* dest, const juce::PixelARGB* source, int width,
                                juce::PixelARGB colour) noexcept
{
    for (int i = 0; i < width; ++i)
    {
        auto pixel = source[i];
        pixel.blend (colour);
        dest[i] = pixel;
    }
}
