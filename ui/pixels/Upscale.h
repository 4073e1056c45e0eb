#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pixels
{
/** Fills destination (of source's format, RGB or ARGB) with source drawn at twice its size by bilinear
    resampling: a destination pixel is the sample of source at its centre, (x + 0.5) / 2 - 0.5, with source's
    edge pixels repeated outward. Destination may be smaller than twice source (its bottom and right are cut);
    it is left as it is when the formats differ or it is larger. */
void upscaleTwice (const juce::Image& source, juce::Image& destination);
} // namespace pixels
