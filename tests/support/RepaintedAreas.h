#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace testsupport
{
/** The areas a view asked to have repainted, gathered into one region as the window gathers them. */
inline juce::RectangleList<int> repaintedAreas (const std::vector<juce::Rectangle<int>>& repainted)
{
    juce::RectangleList<int> areas;
    for (const auto& area : repainted)
        areas.add (area);
    return areas;
}
} // namespace testsupport
