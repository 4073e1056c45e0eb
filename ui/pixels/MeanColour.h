#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pixels
{
/** The mean of an area's pixels, each weighted by its alpha, and how much of the area they cover. */
struct MeanColour
{
    /** Opaque; transparent black when nothing in the area has any alpha. */
    juce::Colour colour;
    /** The mean alpha of the area, 0 (clear) to 1 (opaque throughout). */
    float coverage = 0.0f;
};

/** The mean colour of the image inside the area (clipped to the image); an empty area gives nothing. */
MeanColour meanColour (const juce::Image& image, juce::Rectangle<int> area);
} // namespace pixels
