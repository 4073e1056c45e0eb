#pragma once

#include "ui/foundation/ThemeColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>

/** Colour helpers shared by the spectrum and waveform views. */
namespace ViewColours
{
/** A default colour moved the way the theme moved its anchor: the anchor's hue shift is applied. */
inline juce::Colour movedLike (juce::Colour base, juce::Colour anchorNow, juce::Colour anchorDefault)
{
    auto hue = base.getHue() + anchorNow.getHue() - anchorDefault.getHue();
    hue -= std::floor (hue);
    return base.withHue (hue);
}

/** The colour with its alpha multiplied by the factor (rounded, at most 255). */
inline juce::Colour scaledAlpha (juce::Colour colour, float factor)
{
    return colour.withAlpha ((juce::uint8) std::min (255, juce::roundToInt ((float) colour.getAlpha() * factor)));
}

/** The card border gradient (stops 0, 0.08, 0.87, 1) between two points, alphas scaled by the factor. */
inline juce::ColourGradient cardBorderGradient (float x1, float y1, float x2, float y2, float alphaFactor = 1.0f)
{
    juce::ColourGradient gradient (scaledAlpha (ThemeColours::panelOutlineStart, alphaFactor), x1, y1,
                                   scaledAlpha (ThemeColours::panelOutlineEnd, alphaFactor), x2, y2, false);
    gradient.addColour (0.08, scaledAlpha (ThemeColours::panelOutlineHighlight, alphaFactor));
    gradient.addColour (0.87, scaledAlpha (ThemeColours::panelOutlineShade, alphaFactor));
    return gradient;
}

/** The card background gradient between two points, alphas scaled by the factor. */
inline juce::ColourGradient cardFillGradient (float x1, float y1, float x2, float y2, float alphaFactor = 1.0f)
{
    return { scaledAlpha (ThemeColours::panelFillTop, alphaFactor),
             x1,
             y1,
             scaledAlpha (ThemeColours::panelFillBottom, alphaFactor),
             x2,
             y2,
             false };
}
} // namespace ViewColours
