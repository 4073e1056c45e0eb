#pragma once

#include "ui/widgets/EventDrivenTooltip.h"

#include "ScreenshotSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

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

/** Seven texts in language order (en, ru, jp, pt, de, es, fr): none empty, and none after the English one left as
    the English text. */
inline ::testing::AssertionResult translatedInEveryLanguage (const juce::StringArray& texts)
{
    if (texts.size() != 7)
        return ::testing::AssertionFailure() << texts.size() << " texts, not 7";
    for (int i = 0; i < 7; ++i)
        if (texts[i].trim().isEmpty())
            return ::testing::AssertionFailure() << "language " << i << " has no text";
    for (int i = 1; i < 7; ++i)
        if (texts[i] == texts[0])
            return ::testing::AssertionFailure() << "language " << i << " is left in English: \"" << texts[0] << "\"";
    return ::testing::AssertionSuccess();
}

/** A tooltip window showing texts beside an anchor, as the editor's tooltip does; needs a display. */
struct TooltipWindowCheck
{
    TooltipWindowCheck() { anchor.setBounds (600, 100, 120, 30); }
    ~TooltipWindowCheck() { tooltip->hideTooltip(); }

    /** Shows the text: drawn whole (showsWhole) and at most 400 pixels wide. */
    ::testing::AssertionResult drawsWhole (const juce::String& text)
    {
        tooltip->showTooltip (text, &anchor);
        if (auto whole = showsWhole (*tooltip); ! whole)
            return whole;
        if (tooltip->getWidth() > 400)
            return ::testing::AssertionFailure() << tooltip->getWidth() << " wide: \"" << text << "\"";
        return ::testing::AssertionSuccess();
    }

    /** Shows the text and writes the window's picture, twice the size, as build/screenshots/<area>/<name>.png. */
    void savePicture (const juce::String& text, const juce::String& area, const juce::String& name)
    {
        tooltip->showTooltip (text, &anchor);
        juce::Image image (juce::Image::ARGB, tooltip->getWidth() * 2, tooltip->getHeight() * 2, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff808080));
            g.addTransform (juce::AffineTransform::scale (2.0f));
            tooltip->paintEntireComponent (g, false);
        }
        testsupport::saveScreenshot (image, area, name);
    }

    juce::Component anchor;
    std::unique_ptr<EventDrivenTooltip> tooltip = makeEventDrivenTooltip();
};
} // namespace tooltiptest
