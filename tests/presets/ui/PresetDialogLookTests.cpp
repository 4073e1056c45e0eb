/*
 * Draws the dialog pill buttons and the type list's menu items into transparent images in memory
 * and reads single pixels back, so no window is needed. The helpers paint a button under a
 * temporary look and then count or compare colours with a tolerance, since anti-aliased edges are
 * never exact. Other tests ask the looks directly for colours, item sizes and text positions.
 * Tests that draw or measure text hold the interface fonts for their whole length.
 */
#include "PresetPanelTestSupport.h"
#include "ui/widgets/DialogPillLookAndFeel.h"
#include "ui/foundation/ThemeColours.h"

namespace
{
// The predicate gets each pixel with its colour unpremultiplied, as JUCE returns it, so a
// half-covered edge pixel keeps about its full hue and a caller that cares about coverage has to
// test alpha itself.
int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& match)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += match (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

/** Pixels of the colour's hue channels, ignoring alpha differences of anti-aliasing. */
bool isNear (juce::Colour a, juce::Colour b, int tolerance = 12)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** The button painted with the preset pill look at the size given. */
juce::Image paintPill (juce::TextButton& button, int width, int height)
{
    // Lives only as long as this call, so the button has to be detached from it before the return.
    PresetDialogPillButtonLookAndFeel look;
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, width, height);
    // The image starts fully transparent, so any alpha found later was painted by the look.
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        // The inner scope ends the graphics context, and with it all drawing, before the image is
        // handed back.
        juce::Graphics g (image);
        button.paintEntireComponent (g, false);
    }
    // Without this the button would keep referring to a look that is destroyed on return.
    button.setLookAndFeel (nullptr);
    return image;
}

/** The brightest red channel inside the pill, away from its outline: the text's strength over the body. */
int brightestInside (const juce::Image& image)
{
    // The margins are 8 px above and below and 20 px at the sides. For a 140 x 40 pill that leaves
    // x 20 to 119 and y 8 to 31. An image too small for the margins gives 0.
    int best = 0;
    for (int y = 8; y < image.getHeight() - 8; ++y)
        for (int x = 20; x < image.getWidth() - 20; ++x)
            best = std::max (best, (int) image.getPixelAt (x, y).getRed());
    return best;
}
} // namespace

TEST (DialogLooks, ContrastingTextFollowsBrightnessAndAlpha)
{
    // The switch from white to dark text lies between the greys 0x8c, 140, and 0x8d, 141.
    EXPECT_EQ (getContrastingTextColour (juce::Colour (0xff8c8c8c), 1.0f), juce::Colour (0xffffffff));
    EXPECT_EQ (getContrastingTextColour (juce::Colour (0xff8d8d8d), 1.0f), juce::Colour (0xff060010));
    // The background's own alpha plays no part: a nearly transparent 0x8d grey gets the same dark
    // text as the opaque one.
    EXPECT_EQ (getContrastingTextColour (juce::Colour (0x108d8d8d), 1.0f), juce::Colour (0xff060010));

    // The alpha is limited to 0 to 1 and rounded to the nearest step: 0.85 x 255 = 216.75 gives
    // 217, 0.75 x 255 = 191.25 gives 191, and 1.5 gives 255.
    const std::pair<float, int> alphas[] = { { 0.85f, 217 }, { 0.8f, 204 }, { 0.75f, 191 }, { 1.5f, 255 },
                                             { -1.0f, 0 },   { 0.0f, 0 },   { 1.0f, 255 } };
    for (const auto& [alpha, expected] : alphas)
        EXPECT_EQ (getContrastingTextColour (juce::Colour (0xff000000), alpha).getAlpha(), expected) << alpha;
}

TEST (DialogLooks, PillColoursAreTransparentFillsAndContrastingText)
{
    juce::LookAndFeel_V4 look;
    applyDialogPillButtonColours (look);
    // The standard button fills are cleared in both states, and the text colour is the same for on
    // and off, so the toggle state changes none of these four colours.
    EXPECT_EQ (look.findColour (juce::TextButton::buttonColourId), juce::Colour (0x00000000));
    EXPECT_EQ (look.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0x00000000));
    const auto text = getContrastingTextColour (ThemeColours::buttonSurface, 1.0f);
    EXPECT_EQ (look.findColour (juce::TextButton::textColourOffId), text);
    EXPECT_EQ (look.findColour (juce::TextButton::textColourOnId), text);

    // Two calls must return the same object, hence the comparison of addresses.
    EXPECT_EQ (&DialogPillButtonLookAndFeel::getSharedInstance(), &DialogPillButtonLookAndFeel::getSharedInstance());
    // A look built on its own has to set these colours in its constructor, without a separate
    // call.
    PresetDialogPillButtonLookAndFeel own;
    EXPECT_EQ (own.findColour (juce::TextButton::textColourOffId), text);
}

TEST (DialogLooks, ANarrowPillDrawsBodyAndOutlineButNoText)
{
    ScopedInterfaceFonts fonts;
    juce::TextButton button ("SAVE");
    const auto image = paintPill (button, 30, 30);

    // The centre is where a label would be drawn, so the plain body colour here is a first sign
    // that the text was left out.
    EXPECT_TRUE (isNear (image.getPixelAt (15, 15), ThemeColours::buttonSurface, 2));
    EXPECT_EQ (image.getPixelAt (15, 15).getAlpha(), 255);
    // The outline runs along the top and bottom edges of the pill.
    EXPECT_GT (countPixels (image, [] (juce::Colour c)
                            { return c.getAlpha() > 0 && ! isNear (c, ThemeColours::buttonSurface, 8); }),
               20);
    // The rounded ends leave the corner of the square image unpainted.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);

    // No text: the same pill without a text paints the same pixels.
    juce::TextButton blank;
    // Only the text differs between the two buttons, so equal pixels prove that "SAVE" left no
    // trace, not even a faint one.
    const auto blankImage = paintPill (blank, 30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ (image.getPixelAt (x, y), blankImage.getPixelAt (x, y)) << x << "," << y;
}

TEST (DialogLooks, ADisabledPillDrawsItsTextAtHalfAlpha)
{
    ScopedInterfaceFonts fonts;
    // The brightness measure below only works for white text, where the strongest text pixel is
    // also the brightest one.
    ASSERT_EQ (PresetDialogPillButtonLookAndFeel().findColour (juce::TextButton::textColourOffId),
               juce::Colour (0xffffffff));
    const auto body = (int) ThemeColours::buttonSurface.getRed();

    juce::TextButton button ("SAVE");
    const auto enabled = brightestInside (paintPill (button, 140, 40));
    button.setEnabled (false);
    const auto disabled = brightestInside (paintPill (button, 140, 40));

    // White text at full and at half alpha over the body.
    EXPECT_GE (enabled, 245);
    // Half-transparent white lies midway between the body and 255. With a body value of 55, for
    // example, that is 55 + 200 / 2 = 155. The tolerance covers rounding and anti-aliasing.
    EXPECT_NEAR (disabled, body + (255 - body) / 2, 8);
}

TEST (DialogLooks, PopupHeaderIsBoldGreyAndNeverHighlighted)
{
    ScopedInterfaceFonts fonts;
    PresetTypeDropdownLookAndFeel look;
    const juce::Rectangle<int> area (0, 0, 200, 26);
    const auto grey = juce::Colour (0xffa5a5a5);
    EXPECT_EQ (DialogColours::headerGrey.brighter (0.3f), grey);

    // The header is drawn with the highlight flag off and on, and has to pass the same checks both
    // times.
    for (const auto highlighted : { false, true })
    {
        juce::Image image (juce::Image::ARGB, 200, 26, true);
        {
            juce::Graphics g (image);
            look.drawPopupMenuItem (g, area, false, true, highlighted, false, false, "--- GRAPHS ---", {}, nullptr,
                                    nullptr);
        }
        EXPECT_GT (countPixels (image, [&] (juce::Colour c) { return c.getAlpha() > 200 && isNear (c, grey, 6); }), 10)
            << highlighted;
        EXPECT_EQ (countPixels (image, [] (juce::Colour c)
                                { return isNear (c, ThemeColours::accentPrimary, 10) && c.getAlpha() > 200; }),
                   0);
        // The rule two pixels above the bottom, from x = 10 to 190.
        EXPECT_GT (image.getPixelAt (100, 24).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (5, 24).getAlpha(), 0);
        // The label starts at x = 10: nothing is drawn left of it but the rule.
        EXPECT_EQ (
            countPixels (image.getClippedImage ({ 0, 0, 9, 23 }), [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);
    }

    // The counterpart to the header: an ordinary item does take the accent fill when highlighted.
    // The sample at y = 3 lies near the top edge, above the text.
    juce::Image highlightedItem (juce::Image::ARGB, 200, 26, true);
    {
        juce::Graphics g (highlightedItem);
        look.drawPopupMenuItem (g, area, false, true, true, false, false, "SIMPLE", {}, nullptr, nullptr);
    }
    EXPECT_TRUE (isNear (highlightedItem.getPixelAt (100, 3), ThemeColours::accentPrimary, 2));
}

TEST (DialogLooks, PlainSeparatorIsOneLineFiveInFromBothSides)
{
    PresetTypeDropdownLookAndFeel look;
    juce::Image image (juce::Image::ARGB, 100, 10, true);
    {
        juce::Graphics g (image);
        look.drawPopupMenuItem (g, { 0, 0, 100, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }
    // In a 10 px high area the line takes the single row 10 / 2 - 1 = 4, from x = 5 to 94. The
    // neighbouring pixels on all four sides must be empty, which rules out a line blurred over two
    // rows.
    EXPECT_EQ (image.getPixelAt (5, 4).getAlpha(), 0x33);
    EXPECT_EQ (image.getPixelAt (94, 4).getAlpha(), 0x33);
    EXPECT_EQ (image.getPixelAt (4, 4).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (95, 4).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 3).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 5).getAlpha(), 0);
}

TEST (DialogLooks, IdealItemSizes)
{
    ScopedInterfaceFonts fonts;
    PresetTypeDropdownLookAndFeel look;
    int w = 0, h = 0;
    // With a standard height of 0 the look uses its own 26 px. The width is the text rounded up to
    // whole pixels plus 40.
    look.getIdealPopupMenuItemSize ("SIMPLE", false, 0, w, h);
    EXPECT_EQ (h, 26);
    EXPECT_EQ (w, (int) std::ceil (look.getPopupMenuFont().getStringWidthFloat ("SIMPLE")) + 40);
    look.getIdealPopupMenuItemSize ({}, true, 0, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 0);
    // A standard height given by the caller replaces the 26 px, and a separator takes half of it:
    // 30 gives 15, and 0 above gave 0.
    look.getIdealPopupMenuItemSize ("--- GRAPHS ---", false, 30, w, h);
    EXPECT_EQ (h, 30);
    look.getIdealPopupMenuItemSize ({}, true, 30, w, h);
    EXPECT_EQ (h, 15);
    EXPECT_EQ (look.getPopupMenuBorderSize(), 5);
}

TEST (DialogLooks, DropDownTextSitsInsideTheBox)
{
    ScopedInterfaceFonts fonts;
    PresetTypeDropdownLookAndFeel look;
    juce::ComboBox box;
    box.setBounds (0, 0, 300, 30);
    juce::Label label;
    look.positionComboBoxText (box, label);
    // The text area keeps 8 px at the left, 1 px above and below, and 300 - 8 - 270 = 22 px at the
    // right.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (8, 1, 270, 28));
}
