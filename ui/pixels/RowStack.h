#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace pixels
{
/** Writes to each pixel of the area of the target the source's pixel there with its row's colour from each of the
    tables blended over it in turn, as whole-pixel fills of those colours one after the other do (a row past a table's
    end takes its last colour). Both ARGB, of one size; the source may be the target. Given breaks (columns, rising),
    each source row holds one colour from one break to the next, read at its first pixel only. Message thread. */
void blendRowStack (juce::Image& target, const juce::Image& source, juce::Rectangle<int> area,
                    const std::vector<juce::PixelARGB>* const* tables, int numTables,
                    const std::vector<int>* breaks = nullptr);
} // namespace pixels
