#pragma once

#include <juce_graphics/juce_graphics.h>

/** A gradient fill of a path through the framework. Message thread only. */
namespace CurveGradientFill
{
/** Tests: while false, fill leaves every fill to its caller. */
inline bool enabled = true;

/** g.setGradientFill (gradient) then g.fillPath (path); false, having drawn nothing, while not enabled. */
bool fill (juce::Graphics& g, const juce::Path& path, const juce::ColourGradient& gradient);
} // namespace CurveGradientFill
