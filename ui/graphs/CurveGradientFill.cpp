/*
 * Draws a gradient-filled path, or tells the caller to draw it instead.
 */
#include "ui/graphs/CurveGradientFill.h"

namespace CurveGradientFill
{
bool fill (juce::Graphics& g, const juce::Path& path, const juce::ColourGradient& gradient)
{
    if (! enabled)
        return false;
    g.setGradientFill (gradient);
    g.fillPath (path);
    return true;
}
} // namespace CurveGradientFill
