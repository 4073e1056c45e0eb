#pragma once

#include "ui/widgets/LabelFit.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace captionfitcheck
{
/** The lines of a fit, each within the box's width at the fit's size, all within its height, cut only at breaks. */
inline ::testing::AssertionResult fitHolds (const TextFit& fit, const juce::String& text, const juce::Font& font,
                                            juce::Rectangle<float> box)
{
    const auto sized = font.withHeight (fit.fontHeight);
    if (! fit.fits)
        return ::testing::AssertionFailure() << "\"" << text << "\" does not fit " << box.getWidth() << " x "
                                             << box.getHeight() << " even at " << fit.fontHeight;
    for (const auto& line : fit.lines)
        if (sized.getStringWidthFloat (line) > box.getWidth() + 0.01f)
            return ::testing::AssertionFailure() << "\"" << line << "\" is " << sized.getStringWidthFloat (line)
                                                 << " wide at " << fit.fontHeight << " in " << box.getWidth();
    if ((float) fit.lines.size() * sized.getHeight() > box.getHeight() + 0.01f)
        return ::testing::AssertionFailure()
               << fit.lines.size() << " lines at " << fit.fontHeight << " in " << box.getHeight();
    if (! breaksOnlyAtAllowedPlaces (text, fit.lines))
        return ::testing::AssertionFailure() << "\"" << text << "\" broken as \"" << fit.getJoinedLines() << "\"";
    return ::testing::AssertionSuccess();
}

/**
    A label as the look-and-feel draws it (drawFittedText in its text area): every character of the
    caption is laid out (no ellipsis, no cut), no line is squeezed, each line fits the area's width at the
    label's font and the lines its height, the lines are cut only at breaks of the caption, and the label
    lies inside its parent.
*/
inline ::testing::AssertionResult labelShowsWhole (const juce::Label& label, const juce::String& caption)
{
    const auto font = label.getFont();
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    const auto text = label.getText();
    const auto lines = juce::StringArray::fromLines (text);

    TextFit fit;
    fit.fontHeight = font.getHeight();
    fit.lines = lines;
    fit.fits = true;
    if (auto result = fitHolds (fit, caption, font, area.toFloat()); ! result)
        return result;

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                          (float) area.getHeight(), label.getJustificationType(),
                          juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
    juce::String laidOut, expected;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        if (! glyphs.getGlyph (i).isWhitespace())
            laidOut += juce::String::charToString (glyphs.getGlyph (i).getCharacter());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); ! juce::CharacterFunctions::isWhitespace (c))
            expected += juce::String::charToString (c);
    if (laidOut != expected)
        return ::testing::AssertionFailure() << "drawn as \"" << laidOut << "\" instead of \"" << expected << "\"";

    const auto inked = glyphs.getBoundingBox (0, -1, false);
    if (! area.toFloat().expanded (0.5f).contains (inked))
        return ::testing::AssertionFailure() << "glyphs at " << inked.toString() << " leave " << area.toString();

    if (auto* parent = label.getParentComponent())
        if (! parent->getLocalBounds().contains (label.getBounds()))
            return ::testing::AssertionFailure()
                   << "label " << label.getBounds().toString() << " outside " << parent->getLocalBounds().toString();
    return ::testing::AssertionSuccess();
}
} // namespace captionfitcheck
