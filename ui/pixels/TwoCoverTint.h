#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pixels
{
/**
    Writes an area of the target (ARGB): the background's pixel (ARGB, the target's size) with the first colour over
    it at the first cover's alpha, then the second colour over that at the second cover's alpha (both covers
    SingleChannel, the target's size). The colours are opaque. The same pixels on every instruction set. Message
    thread.
*/
void tintThroughTwoCovers (const juce::Image& background, const juce::Image& firstCover, juce::PixelARGB firstColour,
                           const juce::Image& secondCover, juce::PixelARGB secondColour, juce::Image& target,
                           juce::Rectangle<int> area);
} // namespace pixels
