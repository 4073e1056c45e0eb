#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pixels
{
/** Copies the source's pixels within the area onto the same pixels of the target, replacing what the target held
    there: what a draw of the source over a cleared target gives, in one pass. Both images share a format. */
void copyPixels (juce::Image& target, const juce::Image& source, juce::Rectangle<int> area);
} // namespace pixels
