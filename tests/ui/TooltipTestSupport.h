#pragma once

#include "ui/widgets/EventDrivenTooltip.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tooltiptest
{
/** The text without its spaces (no-break ones too) and line breaks: what must be drawn, glyph by glyph. */
inline juce::String inkOf (const juce::String& text)
{
    juce::String ink;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance();
            ! juce::CharacterFunctions::isWhitespace (c) && c != 0x00a0 && c != 0x202f)
            ink += juce::String::charToString (c);
    return ink;
}

/**
    The shown tooltip draws its whole text: every character of the pending text is laid out, in order, none left
    out or cut to dots, and every glyph lies inside the text area (8 pixels in from each edge).
*/
inline ::testing::AssertionResult showsWhole (const EventDrivenTooltip& tooltip)
{
    const auto& text = tooltip.getPendingText();
    if (! tooltip.isTooltipShown())
        return ::testing::AssertionFailure() << "not shown: \"" << text << "\"";

    auto glyphs = tooltip.arrangeShownText();
    const auto area =
        juce::Rectangle<float> (8.0f, 8.0f, (float) tooltip.getWidth() - 16.0f, (float) tooltip.getHeight() - 16.0f)
            .expanded (0.5f);
    juce::String drawn;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);
        if (glyph.isWhitespace())
            continue;
        drawn += juce::String::charToString (glyph.getCharacter());
        if (! area.contains (glyph.getBounds()))
            return ::testing::AssertionFailure() << "'" << juce::String::charToString (glyph.getCharacter()) << "' at "
                                                 << glyph.getBounds().toString() << " lies outside the text area "
                                                 << area.toString() << " of \"" << text << "\"";
    }
    if (drawn != inkOf (text))
        return ::testing::AssertionFailure() << "drawn \"" << drawn << "\" of \"" << text << "\" ("
                                             << tooltip.getWidth() << " x " << tooltip.getHeight() << ")";
    return ::testing::AssertionSuccess();
}
} // namespace tooltiptest
