#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text fitted to a box: the font height it is drawn at and its lines, top to bottom. */
struct TextFit
{
    float fontHeight = 0.0f;
    juce::StringArray lines;
    /** False when even the smallest size leaves a word wider than the box or the lines taller than it. */
    bool fits = false;

    juce::String getJoinedLines() const { return lines.joinIntoString ("\n"); }
};

/** How fitText walks its sizes. */
struct TextFitOptions
{
    /** The sizes tried: the largest, then down by this step to the smallest. */
    float step = 1.0f;
    /** Lines may wrap at sizes at or below this one (0: only at the smallest size). */
    float wrapFrom = 0.0f;
    /** At most this many lines (0: as many as the box height holds). */
    int maximumLines = 0;
};

/**
    Fits a text in a box with the given font's face: from the largest height down to the smallest, the
    first size at which the whole text fits on one line, or, at sizes not above wrapFrom, wraps into
    lines that each fit the width and together the height. Lines break only at spaces (which are
    dropped), after a hyphen between letters or digits, and between characters of Japanese and other
    CJK text (not before closing marks, small kana or the long vowel mark, not after opening marks);
    a word is never split. Spaces and hyphens are used first, then CJK breaks before a word of another
    script or after a mark, and only then any CJK break. When nothing fits, the result holds the smallest size, its
   wrapped lines (the longest word left whole) and fits == false. Widths are Font::getStringWidthFloat's. Message thread
   (measures text).
*/
TextFit fitText (const juce::String& text, const juce::Font& font, juce::Rectangle<float> box, float minimumHeight,
                 float maximumHeight, const TextFitOptions& options = {});

/**
    The text cut into lines at the allowed breaks (the best kind that fits, as fitText), each line as
    long as fits the width with that font; a piece between two breaks wider than the width gets a line
    of its own.
*/
juce::StringArray wrapTextLines (const juce::String& text, const juce::Font& font, float width);

/** True when no line of the text break inside a word: every line boundary is an allowed break of the text. */
bool breaksOnlyAtAllowedPlaces (const juce::String& text, const juce::StringArray& lines);

/** Sets a label's font to the fit's height and its text to the fit's lines. */
void applyTextFit (juce::Label& label, const TextFit& fit, const juce::Font& font);

/** Draws the fit's lines at its height, the block placed in the area by the justification. */
void drawTextFit (juce::Graphics& g, const TextFit& fit, const juce::Font& font, juce::Rectangle<float> area,
                  juce::Justification justification);

/** The even size from largest down to 8 that a fitted size snaps to: the largest one at most 1 above it, else 8. */
float snapLabelFontSize (float fitted, float largest);
