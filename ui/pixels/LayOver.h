#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pixels
{
/** Writes to dest's area each pixel of `over` from overAt on laid over the pixel of `under` at the same place in
    the area, as the framework blends one premultiplied ARGB pixel over another. dest and under are ARGB images of
    one size, over an ARGB image holding the area's size from overAt; parts outside any of them are left out. */
void layOver (juce::Image& dest, const juce::Image& under, juce::Rectangle<int> area, const juce::Image& over,
              juce::Point<int> overAt);

/** Copies the area of source to the same place in dest, pixel for pixel (both ARGB, of one size). */
void copyArea (juce::Image& dest, const juce::Image& source, juce::Rectangle<int> area);
} // namespace pixels
