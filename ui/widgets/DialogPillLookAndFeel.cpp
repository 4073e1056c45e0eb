/*
 * Draws the pill buttons, the type dropdown and the card frame of dialogs. Both button
 * look-and-feels hand their painting to DialogPillDrawing, which fits the caption into a box
 * inside the pill, and both take their text colours from applyDialogPillButtonColours. The
 * dropdown class paints popup menu and combo box itself, and tells header rows from ordinary ones
 * by their text alone.
 */
#include "ui/widgets/DialogPillLookAndFeel.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

#include <cmath>

juce::Colour getContrastingTextColour (juce::Colour background, float alpha)
{
    const auto r = background.getFloatRed(), g = background.getFloatGreen(), b = background.getFloatBlue();
    // The weights add up to 1, so a grey's brightness equals its level: 0.5 is below 0.55 and gets
    // the light text, 0.6 the dark one. Green counts most, blue least, and the background's alpha
    // not at all.
    const auto brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    const auto base = brightness < 0.55f ? DialogColours::contrastLight : DialogColours::contrastDark;
    // Clamped before the cast, since a value outside 0 to 255 would wrap in a byte. An alpha of
    // 0.2 becomes 51.
    const auto alphaByte = alpha <= 0.0f ? 0 : alpha >= 1.0f ? 255 : juce::roundToInt (alpha * 255.0f);
    return base.withAlpha ((juce::uint8) alphaByte);
}

void applyDialogPillButtonColours (juce::LookAndFeel& lookAndFeel)
{
    // The text is chosen to contrast with buttonSurface, the colour drawBackground fills the pill
    // with. Whoever changes one has to change the other.
    const auto text = getContrastingTextColour (ThemeColours::buttonSurface, 1.0f);
    lookAndFeel.setColour (juce::TextButton::buttonColourId, ThemeColours::fixedTransparent);
    lookAndFeel.setColour (juce::TextButton::buttonOnColourId, ThemeColours::fixedTransparent);
    lookAndFeel.setColour (juce::TextButton::textColourOffId, text);
    lookAndFeel.setColour (juce::TextButton::textColourOnId, text);
}

void DialogPillDrawing::drawBackground (juce::Graphics& g, juce::Button& button)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    // The outline is 1.5 wide and centred on the body's edge; the half-pixel inset keeps most of
    // its outer half inside the component.
    const juce::Rectangle<float> body (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    // A radius of half the height makes both ends semicircles.
    const auto radius = h / 2.0f;

    g.setColour (ThemeColours::buttonSurface);
    g.fillRoundedRectangle (body, radius);

    g.setGradientFill (juce::ColourGradient (ThemeColours::outlineGradientStart, body.getX(), body.getY(),
                                             ThemeColours::outlineGradientEnd, body.getRight(), body.getBottom(),
                                             false));
    juce::Path outline;
    outline.addRoundedRectangle (body, radius);
    g.strokePath (outline, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Rectangle<float> DialogPillDrawing::captionBox (const juce::Button& button)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    // Into the rounded ends only as far as a caption's corners stay inside the pill.
    const auto margin = juce::jmin (20.0f, h * 0.3f);
    // A 100 by 30 button gets a margin of 9 and an indent of 4, so its caption box is 82 by 22.
    const auto indent = (float) juce::jmin (4, juce::roundToInt (h * 0.3f));
    return { margin, indent, juce::jmax (0.0f, w - 2.0f * margin), juce::jmax (0.0f, h - 2.0f * indent) };
}

TextFit DialogPillDrawing::fitCaption (const juce::TextButton& button)
{
    // Heights of 27 and more allow 16 down to 10; a height of 20 allows 12 down to 10. At a height
    // of 12 both limits are 7.2, because the smallest size is never let above the largest.
    const auto largest = juce::jmin (16.0f, (float) button.getHeight() * 0.6f);
    const auto smallest = juce::jmin (10.0f, largest);
    return fitText (button.getButtonText(), makeFont (largest), captionBox (button), smallest, largest,
                    { 0.5f, smallest, 2 });
}

void DialogPillDrawing::drawText (juce::Graphics& g, juce::TextButton& button)
{
    // A pill of 40 pixels or less shows no caption.
    const auto box = captionBox (button);
    if (button.getWidth() <= 40 || box.isEmpty())
        return;

    // findColour asks the button first, so a colour set on one button overrides the
    // look-and-feel's.
    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);
    // Halves whatever alpha the colour already has, rather than setting a fixed one.
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    // The fit was worked out for this same box, so the text has to be drawn in it, at the height
    // the fit chose.
    const auto fit = fitCaption (button);
    g.setColour (colour);
    drawTextFit (g, fit, makeFont (fit.fontHeight), box, juce::Justification::centred);
}

//==============================================================================
DialogPillButtonLookAndFeel::DialogPillButtonLookAndFeel() { applyDialogPillButtonColours (*this); }

DialogPillButtonLookAndFeel& DialogPillButtonLookAndFeel::getSharedInstance()
{
    // Built at the first call and shared by all callers. Its text colours are taken at that moment
    // and stay until they are set again.
    static DialogPillButtonLookAndFeel instance;
    return instance;
}

void DialogPillButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                        bool, bool)
{
    DialogPillDrawing::drawBackground (g, button);
}

void DialogPillButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    DialogPillDrawing::drawText (g, button);
}

PresetDialogPillButtonLookAndFeel::PresetDialogPillButtonLookAndFeel() { applyColours(); }

void PresetDialogPillButtonLookAndFeel::applyColours() { applyDialogPillButtonColours (*this); }

void PresetDialogPillButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                              const juce::Colour&, bool, bool)
{
    DialogPillDrawing::drawBackground (g, button);
}

void PresetDialogPillButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    DialogPillDrawing::drawText (g, button);
}

//==============================================================================
bool PresetTypeDropdownLookAndFeel::isHeaderText (const juce::String& text)
{
    // A bare "---" passes as well: its label comes out empty and only the rule below it is drawn.
    return text.startsWith ("---") && text.endsWith ("---");
}

juce::Colour PresetTypeDropdownLookAndFeel::getRuleColour()
{
    return getContrastingTextColour (ThemeColours::surfaceDeep, 0.2f);
}

juce::Font PresetTypeDropdownLookAndFeel::getPopupMenuFont() { return makeFont (17.0f); }

void PresetTypeDropdownLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto w = (float) width, h = (float) height;
    g.setColour (ThemeColours::surfaceDeep.withAlpha ((juce::uint8) 0xf2));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);
    g.setGradientFill (
        juce::ColourGradient (ThemeColours::accentSecondary, 0.0f, 0.0f, ThemeColours::accentPrimary, w, h, false));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 8.0f, 1.5f);
}

void PresetTypeDropdownLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       bool isSeparator, bool, bool isHighlighted, bool, bool,
                                                       const juce::String& text, const juce::String&,
                                                       const juce::Drawable*, const juce::Colour*)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = juce::jmax (area.getHeight(), 0);
    const auto header = isHeaderText (text);

    // The header test comes first, so a row flagged as separator but carrying header text is still
    // drawn as a header.
    if (isSeparator && ! header)
    {
        g.setColour (getRuleColour());
        g.fillRect (x + 5, y + h / 2 - 1, juce::jmax (w - 10, 0), 1);
        return;
    }

    if (header)
    {
        // Cuts three dashes from each end and then the blanks: "--- Bass ---" has 12 characters, 3
        // to 8 are kept, and "Bass" remains.
        const auto label = text.substring (3, text.length() - 3).trim();
        g.setColour (DialogColours::headerGrey.brighter (0.3f));
        g.setFont (getPopupMenuFont().boldened());
        g.drawText (label, juce::Rectangle<int> (x + 10, y, juce::jmax (w - 20, 0), h),
                    juce::Justification::centredLeft, true);
        // True only for rows wider than 20, so the rule below never gets a width of zero or less.
        if (x + w - 10 > x + 10)
        {
            g.setColour (getRuleColour());
            g.fillRect (x + 10, y + h - 2, w - 20, 1);
        }
        return;
    }

    if (isHighlighted)
    {
        g.setColour (ThemeColours::accentPrimary);
        // The highlight stays 2 pixels off the sides and 1 off top and bottom, which leaves a gap
        // between neighbouring rows.
        g.fillRoundedRectangle (
            juce::Rectangle<int> (x + 2, y + 1, juce::jmax (w - 4, 0), juce::jmax (h - 2, 0)).toFloat(), 5.0f);
        g.setColour (ThemeColours::textPrimary);
    }
    else
    {
        // 0xe6 is 230 of 255, about 90 per cent; a highlighted row gets the colour unchanged.
        g.setColour (ThemeColours::textPrimary.withAlpha ((juce::uint8) 0xe6));
    }
    g.setFont (getPopupMenuFont());
    g.drawFittedText (text, juce::Rectangle<int> (x + 15, y, juce::jmax (w - 30, 0), h),
                      juce::Justification::centredLeft, 1);
}

void PresetTypeDropdownLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                               int standardMenuItemHeight, int& idealWidth,
                                                               int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight / 2;
        return;
    }
    // Of the 40 extra pixels, 30 are the insets of 15 that drawPopupMenuItem keeps on either side.
    // A text of 100.2 pixels gives 101 + 40 = 141.
    idealWidth = (int) std::ceil (getPopupMenuFont().getStringWidthFloat (text)) + 40;
    // A standard height below 1 means none was given, and 26 is used.
    idealHeight = standardMenuItemHeight < 1 ? 26 : standardMenuItemHeight;
}

void PresetTypeDropdownLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int,
                                                  int, int, juce::ComboBox& box)
{
    const auto bw = (float) box.getWidth(), bh = (float) box.getHeight();
    // These lookups go to this look-and-feel, not to the box, so a colour set on the box itself
    // has no effect here.
    g.setColour (findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, bw, bh, 4.0f);
    g.setColour (findColour (isButtonDown ? juce::ComboBox::focusedOutlineColourId : juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (bw - 1.0f, 0.0f), juce::jmax (bh - 1.0f, 0.0f), 4.0f, 1.0f);

    const auto w = (float) width, h = (float) height;
    juce::Path arrow;
    // An open chevron at the right edge. In a box of 120 by 24 it runs from (98, 10) down to (105,
    // 15) and up to (112, 10).
    arrow.startNewSubPath (w - 22.0f, h / 2.0f - 2.0f);
    arrow.lineTo (w - 15.0f, h / 2.0f + 3.0f);
    arrow.lineTo (w - 8.0f, h / 2.0f - 2.0f);
    g.setColour (findColour (juce::ComboBox::arrowColourId).withAlpha ((juce::uint8) (isButtonDown ? 0xff : 0x99)));
    g.strokePath (arrow, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font PresetTypeDropdownLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // A height of 16 gives a font of 13.6; from about 19 upwards it stays at 16.
    return makeFont (juce::jmin (16.0f, (float) box.getHeight() * 0.85f));
}

void PresetTypeDropdownLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label ends 22 pixels before the right edge, just where drawComboBox starts the arrow, so
    // the two numbers belong together.
    label.setBounds (8, 1, box.getWidth() - 30, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::PopupMenu::Options PresetTypeDropdownLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                                                        juce::Label& label)
{
    // Keeps the base class's options, but makes the menu a child of the box's top-level component
    // instead of a desktop window of its own.
    return LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label)
        .withParentComponent (box.getTopLevelComponent())
        .withTargetComponent (&box);
}

void drawDialogCardFrame (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour surface)
{
    // The inset is 1 pixel, half the frame's stroke, so the frame reaches the bounds without
    // crossing them. For a side shorter than 2 it is half that side, which keeps the size from
    // going negative.
    const auto body =
        bounds.reduced (juce::jmin (1.0f, bounds.getWidth() / 2.0f), juce::jmin (1.0f, bounds.getHeight() / 2.0f));
    g.setColour (surface);
    g.fillRoundedRectangle (body, 12.0f);

    juce::ColourGradient frame (ThemeColours::frameGradientStart, body.getX(), body.getY(),
                                ThemeColours::frameGradientEnd, body.getRight(), body.getBottom(), false);
    // Sits halfway along the diagonal from the top left to the bottom right corner.
    frame.addColour (0.5, ThemeColours::frameGradientMid);
    g.setGradientFill (frame);
    g.drawRoundedRectangle (body, 12.0f, 2.0f);
}
