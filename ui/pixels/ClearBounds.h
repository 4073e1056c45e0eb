#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace pixels
{
/** Whether every pixel of the image inside the area has full alpha (always, for an image without alpha); false for
    an area outside the image. */
bool isOpaque (const juce::Image& image, juce::Rectangle<int> area);

/** Per band of bandRows rows of the image, top down, the box of its pixels whose alpha is not 0; bands without
    any are left out. */
std::vector<juce::Rectangle<int>> nonClearBands (const juce::Image& image, int bandRows);
} // namespace pixels
