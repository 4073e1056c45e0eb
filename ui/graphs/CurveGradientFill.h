#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    A gradient fill of a path straight into the pixels of a software renderer's target: the renderer's own edge
    table of the path, cut by its clip as it cuts it, filled with the same lookup table and blends, a run of one
    colour at a time. Message thread only.
*/
namespace CurveGradientFill
{
/** Tests: while false, every fill is left to the framework. */
inline bool enabled = true;

/** As g.setGradientFill (gradient) then g.fillPath (path) draw with the fill's opacity at 1. False, having drawn
    nothing, when g is not a software renderer this can reach. */
bool fill (juce::Graphics& g, const juce::Path& path, const juce::ColourGradient& gradient);
} // namespace CurveGradientFill
