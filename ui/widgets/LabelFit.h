#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How an upper-case caption fits its box: the bold font size and one or two lines. */
struct LabelFit
{
    float fontSize = 0.0f;
    bool twoLines = false;
    juce::String firstLine;
    juce::String secondLine;
};

/** The sizes a caption fit tries, before the container's text scale. */
struct LabelFitParameters
{
    float start;        // first one-line size
    float oneLineFloor; // smallest one-line size, and the first two-line size
    float oneLineStep;
    float twoLineFloor;
    float twoLineStep;
};

/** The labelled toggle's sizes: 16 down to 12 by 1 on one line, then 12 down to 6 by 0.25 on two. */
inline constexpr LabelFitParameters toggleLabelFitParameters { 16.0f, 12.0f, 1.0f, 6.0f, 0.25f };
/** The knob title's sizes: 14 down to 11 by 0.5 on one line, then 11 down to 8 by 0.25 on two. */
inline constexpr LabelFitParameters knobLabelFitParameters { 14.0f, 11.0f, 0.5f, 8.0f, 0.25f };

/**
    Fits the text in bold fonts of shrinking size: one line while the size stays at or above the one-line
    floor, else two lines of at most nine characters each (split by splitCaptionLines). Widths are the
    bundled bold face's, rounded up to whole pixels. Message thread (measures text).
*/
LabelFit computeLabelFit (const juce::String& text, float maxWidth, float maxHeight,
                          const LabelFitParameters& parameters, float textScale);

/** The even size from largest down to 8 that a fitted size snaps to: the largest one at most 1 above it, else 8. */
float snapLabelFontSize (float fitted, float largest);

/**
    Splits a caption into two lines, counting code points: up to nine characters are cut in the middle;
    longer texts are split into words at single spaces, filling each line up to nine characters and
    dropping every word from the first one that fits neither; a first word longer than nine characters
    is cut hard after its ninth.
*/
void splitCaptionLines (const juce::String& text, juce::String& firstLine, juce::String& secondLine);
