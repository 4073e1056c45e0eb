/*
 * Paints popup menu rows and captioned group frames in the theme's colours, clamping widths and
 * heights at zero so that a very small area gives no negative rectangle.
 */
#include "standalone/ui/AudioSettingsDrawing.h"

#include "ui/foundation/CaptionCase.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

namespace AudioSettingsDrawing
{
void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                        bool isHighlighted, const juce::String& text, float fontHeight)
{
    const auto h = juce::jmax (0, area.getHeight());
    if (isSeparator)
    {
        // In a row 20 px high the line lies 9 px below the top; a row without height gets no line.
        const auto t = juce::jmin (1, h);
        g.setColour (ThemeColours::textOnTheme.withAlpha ((juce::uint8) 0x33));
        g.fillRect (area.getX() + 5, area.getY() + (h - t) / 2, juce::jmax (0, area.getWidth() - 10), t);
        return;
    }

    auto colour = ThemeColours::textOnTheme;
    // Being inactive wins over being highlighted: such an item gets half-transparent text and no
    // accent fill.
    if (! isActive)
        colour = colour.withAlpha ((juce::uint8) 0x80);
    else if (isHighlighted)
    {
        g.setColour (ThemeColours::accentPrimaryV11);
        g.fillRect (area);
    }

    g.setColour (colour);
    g.setFont (makeFont (fontHeight, true));
    g.drawText (toUpperCaseCaption (text), area.getX() + 10, area.getY(), juce::jmax (0, area.getWidth() - 20), h,
                juce::Justification::centredLeft, true);
}

void drawGroupOutline (juce::Graphics& g, int width, int height, const juce::String& text, float textHeight)
{
    const auto tw = text.isEmpty() ? 0.0f : makeFont (textHeight, false).getStringWidthFloat (text) + 8.0f;
    // The frame's top edge runs through the middle of the caption. With a text height of 14 and a
    // height of 100 it spans y 7 to 97, leaving 3 px below.
    const auto top = textHeight * 0.5f;
    const juce::Rectangle<float> frame (3.0f, top, (float) juce::jmax (0, width - 6),
                                        juce::jmax (0.0f, (float) height - (top + 3.0f)));
    g.setGradientFill (juce::ColourGradient (ThemeColours::accentSecondaryV3, frame.getX(), frame.getY(),
                                             ThemeColours::accentPrimaryV11, frame.getRight(), frame.getBottom(),
                                             false));
    g.drawRect (frame, 1.0f);

    if (text.isEmpty())
        return;
    const auto th = juce::roundToInt (textHeight);
    g.setColour (ThemeColours::bg000000V2);
    // This fill has to follow drawRect, or the frame's line would run across the caption. It
    // starts 2 px left of the text.
    g.fillRect (juce::Rectangle<float> (5.0f, 0.0f, tw + 4.0f, textHeight));
    g.setColour (ThemeColours::textOnTheme);
    g.setFont (makeFont (textHeight, true));
    g.drawText (text, 7, 0, juce::roundToInt (tw), th, juce::Justification::centredLeft, true);
}
} // namespace AudioSettingsDrawing
