#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How views and tiles leave out what does not fit: a control goes only where its whole box cannot lie clear of
    the others inside its parent, or where keeping it would take the plot below smallestPlotSide. A control left
    out keeps the box it would have. */
namespace ControlFit
{
/** The side a plot keeps where it can. */
constexpr int smallestPlotSide = 60;
/** The least room between two controls. */
constexpr int controlGap = 3;
/** The least room between a plot and a row of controls above or below it. */
constexpr int plotGap = 8;

/** The width a one-line label needs for its whole text, squeezed as far as the framework's fitted text squeezes
    it, its border included; 0 for an empty text. */
int squeezedLabelWidth (juce::Label&);
} // namespace ControlFit
