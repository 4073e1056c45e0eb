#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace pixels
{
/** Blends over each pixel of the area (ARGB target) its row's colour from each of the tables in turn, as whole-pixel
    fills of those colours one after the other do (a row past a table's end takes its last colour). Message thread. */
void blendRowStack (juce::Image& target, juce::Rectangle<int> area, const std::vector<juce::PixelARGB>* const* tables,
                    int numTables);
} // namespace pixels
