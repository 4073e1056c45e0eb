/*
 * Draws a popup menu with rounded plates instead of the stock JUCE look. JUCE calls the overrides
 * for the background and then for the items; both read the theme colours when they draw, while the
 * colour ids set in the constructor are copied once. All menus share one instance through
 * getShared.
 */
#include "presets/ui/FilterMenuLookAndFeel.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

JUCE_IMPLEMENT_SINGLETON (FilterMenuLookAndFeel)

FilterMenuLookAndFeel::FilterMenuLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, ThemeColours::presetMenuBackground);
    setColour (juce::PopupMenu::textColourId, ThemeColours::textOnTheme);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, ThemeColours::accentPrimary);
    setColour (juce::PopupMenu::highlightedTextColourId, ThemeColours::textOnTheme);
}

// JUCE deletes the instance at shutdown; clearing the singleton pointer here keeps it from
// pointing to the deleted object.
FilterMenuLookAndFeel::~FilterMenuLookAndFeel() { clearSingletonInstance(); }

FilterMenuLookAndFeel& FilterMenuLookAndFeel::getShared() { return *getInstance(); }

juce::Font FilterMenuLookAndFeel::getPopupMenuFont() { return makeFont (14.0f); }

void FilterMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (ThemeColours::presetMenuBackground);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setGradientFill (juce::ColourGradient (ThemeColours::accentSecondary, 0.0f, 0.0f, ThemeColours::accentPrimary,
                                             (float) width, (float) height, false));
    // Inset by half the line width, so the 1-px rim falls inside the menu bounds and isn't cut
    // off.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);
}

void FilterMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                               bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                               const juce::String& text, const juce::String& shortcutKeyText,
                                               const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
    {
        const auto y = area.getCentreY();
        g.setColour (ThemeColours::fixedBlackA20V2);
        // A separator is two 1-px lines, one directly below the other, inset 5 px on each side.
        // Nothing else is drawn for it.
        g.fillRect (area.getX() + 5, y, area.getWidth() - 10, 1);
        g.setColour (ThemeColours::fixedWhiteA40V6);
        g.fillRect (area.getX() + 5, y + 1, area.getWidth() - 10, 1);
        return;
    }

    const auto plate = area.toFloat().reduced (1.0f, 0.0f);
    g.setColour (isHighlighted ? ThemeColours::accentPrimary : ThemeColours::presetMenuItem);
    g.fillRoundedRectangle (plate, 5.0f);
    // A highlighted but inactive item gets the accent plate without the gradient rim.
    if (isHighlighted && isActive)
    {
        g.setGradientFill (juce::ColourGradient (ThemeColours::accentSecondary, plate.getX(), plate.getY(),
                                                 ThemeColours::accentPrimary, plate.getRight(), plate.getBottom(),
                                                 false));
        g.drawRoundedRectangle (plate.reduced (0.5f), 5.0f, 1.0f);
    }

    const auto h = area.getHeight();
    auto margin = 10;
    if (isTicked)
    {
        // The tick fills a square with 4 px of space around it. An item 24 px high gives a 16-px
        // square and moves the text margin from 10 to 29 px.
        const auto side = (float) (h - 8);
        const auto x0 = (float) area.getX() + 4.0f, y0 = (float) area.getY() + 4.0f;
        juce::Path tick;
        tick.startNewSubPath (x0 + 0.2f * side, y0 + 0.5f * side);
        tick.lineTo (x0 + 0.5f * side, y0 + 0.8f * side);
        tick.lineTo (x0 + 0.8f * side, y0 + 0.2f * side);
        g.setColour (ThemeColours::textOnTheme);
        g.strokePath (tick, juce::PathStrokeType (2.0f));
        margin = h + 5;
    }

    // The margin comes off both sides, so a ticked item also loses width on the right.
    auto textArea = area.withTrimmedLeft (margin).withTrimmedRight (margin);
    const auto font = getPopupMenuFont();
    if (hasSubMenu)
    {
        // The arrow scales with the font: a height of 14 gives d = 8.4, a triangle about 5 px wide
        // and 8.4 px high, and 13 px taken from the text area so the text can't run under it.
        const auto d = 0.6f * font.getHeight();
        const auto tipX = (float) textArea.getRight() - 3.0f, cy = (float) textArea.getCentreY();
        juce::Path arrow;
        arrow.addTriangle (tipX, cy, tipX - 0.6f * d, cy - d * 0.5f, tipX - 0.6f * d, cy + d * 0.5f);
        g.setColour (ThemeColours::textOnTheme);
        g.fillPath (arrow);
        textArea.removeFromRight ((int) (d + 5.0f));
    }

    g.setColour (ThemeColours::textOnTheme);
    g.setFont (font);
    g.drawFittedText (text.toUpperCase(), textArea, juce::Justification::centredLeft, 1);
    if (shortcutKeyText.isNotEmpty())
    {
        // Three quarters of the item font, 10.5 for a height of 14, kept within the range of
        // heights JUCE accepts.
        g.setFont (font.withHeight (juce::jlimit (0.1f, 10000.0f, font.getHeight() * 0.75f)));
        g.drawText (shortcutKeyText.toUpperCase(), textArea.withTrimmedLeft (textArea.getWidth() / 2),
                    juce::Justification::centredRight, true);
    }
}
