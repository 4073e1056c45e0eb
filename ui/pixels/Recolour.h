#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>

namespace pixels
{
/** What a pixel's colour becomes; an empty answer keeps the stored pixel as it is. */
using ColourMap = std::function<std::optional<juce::Colour> (juce::Colour)>;

/**
    Sets every pixel of the rows [firstRow, endRow) of the bitmap to map (its colour). The answer is taken to
    be a function of the stored pixel alone, and pictures repeat their pixels a lot, so for ARGB and RGB
    bitmaps a small table of stored pixel -> new stored pixel spares most of the calls. Only those rows are
    written, so bands of one picture may be recoloured on several threads at once through one bitmap.
    shouldStop is asked once per row; false when it answered true. An empty map writes nothing.
*/
bool recolourRows (const juce::Image::BitmapData& pixels, int firstRow, int endRow, const ColourMap& map,
                   const std::function<bool()>& shouldStop = {});

/** recolourRows over the whole picture. */
bool recolour (juce::Image& picture, const ColourMap& map, const std::function<bool()>& shouldStop = {});

/** Calls visit with the colour of every step-th pixel of every step-th row, from the top left, row by row. */
void forEachSampledColour (const juce::Image& picture, int step, const std::function<void (juce::Colour)>& visit);
} // namespace pixels
