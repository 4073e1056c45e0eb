#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pixels
{
/** Stores count rows of 8-bit samples (R, G, B for an RGB picture; R, G, B, A straight alpha for an ARGB
    one), rowBytes apart, as the rows of the picture from firstRow on: alpha premultiplied and rounded as the
    framework's PNG decoder stores it, so a picture decoded here equals one decoded there pixel for pixel.
    Rows outside the picture are left out. Any thread, for a picture no one else writes meanwhile. */
void storeSamples (juce::Image& picture, int firstRow, int count, const juce::uint8* samples, size_t rowBytes);
} // namespace pixels
