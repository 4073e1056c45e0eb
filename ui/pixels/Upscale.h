#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pixels
{
/** Fills destination (of source's format, RGB or ARGB) with source drawn at factor (2 or 4) times its size by
    bilinear resampling: a destination pixel is the sample of source at its centre, (x + 0.5) / factor - 0.5, with
    source's edge pixels repeated outward. Destination may be smaller than factor times source (its bottom and right
    are cut); it is left as it is when the formats differ, it is larger or the factor is neither 2 nor 4. */
void upscale (const juce::Image& source, juce::Image& destination, int factor);
} // namespace pixels
