/*
 * Draws the arrow toggle through its own look-and-feel and measures the resulting image: where the
 * arrow's head lies, how bright it is and which area it fills. The direction follows the toggle
 * state until a fixed direction is set, after which clicks still change the state but not the
 * picture. The helpers scan the whole image, so they need the black backdrop that the paint helper
 * supplies.
 */
#include "ButtonTestSupport.h"

#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/ArrowButtonComponent.h"

using namespace widgettest;

namespace
{
// Hover and press are passed in, while toggle state and fixed direction come from the arrow itself
// and so must be set before the call.
juce::Image paintArrow (ArrowButtonComponent& arrow, bool highlighted, bool down = false)
{
    auto image = backdropImage (arrow.getWidth(), arrow.getHeight());
    juce::Graphics g (image);
    arrow.getArrowLookAndFeel().drawToggleButton (g, arrow.toggleButton, highlighted, down);
    return image;
}

/** The row where the arrow is widest (its head's base) and the middle column of that row. */
struct WidestRow
{
    // A y of -1 remains when no pixel is bright enough.
    int y = -1, width = 0;
    float centreX = 0.0f;
};

WidestRow findWidestRow (const juce::Image& image)
{
    WidestRow widest;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        int first = -1, last = -1;
        // The threshold of 0.2 drops faint edge pixels. An arrow without hover peaks at about 0.5
        // (0x80), so pixels covered less than about 40 percent do not count.
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.2f)
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        // The strict comparison keeps the topmost of equally wide rows. The centre is in pixel
        // indices: columns 14 to 24 give a width of 11 and a centre of 19.
        if (first >= 0 && last - first + 1 > widest.width)
            widest = { y, last - first + 1, (float) (first + last) / 2.0f };
    }
    return widest;
}

juce::Rectangle<int> drawnBounds (const juce::Image& image)
{
    // Stays empty when nothing is drawn. Even the faintest pixel that is not black extends it,
    // unlike the threshold used for the widest row.
    juce::Rectangle<int> bounds;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != juce::Colours::black)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
    return bounds;
}

int brightestGrey (const juce::Image& image)
{
    // The maximum finds a fully covered pixel, where the colour depends on the arrow's alpha and
    // not on edge smoothing.
    int brightest = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            brightest = juce::jmax (brightest, (int) image.getPixelAt (x, y).getRed());
    return brightest;
}
} // namespace

TEST (ArrowButton, PointsUpWhileOnAndDownWhileOffWithItsOffsets)
{
    // 40 x 40: the fit area is (2, 2, 36, 36), 1.5 px per icon unit; the head's base lies 4.01 units
    // from the centre, so 6 px above it when up (then 1 down) and 6 px below when down (then 2 down).
    ArrowButtonComponent arrow;
    arrow.setSize (40, 40);
    EXPECT_EQ (arrow.toggleButton.getBounds(), juce::Rectangle<int> (0, 0, 40, 40));
    EXPECT_EQ (arrow.toggleButton.getName(), "ArrowToggleButton");

    const auto down = paintArrow (arrow, false);
    arrow.toggleButton.setToggleState (true, juce::dontSendNotification);
    const auto up = paintArrow (arrow, false);

    const auto upRow = findWidestRow (up), downRow = findWidestRow (down);
    // From the centre at 20: up gives 20 - 6 + 1 = 15, and down gives 20 + 6 + 2 = 28.
    EXPECT_NEAR (upRow.y, 15, 1);
    EXPECT_NEAR (downRow.y, 28, 1);
    EXPECT_GE (upRow.width, 10);
    EXPECT_GE (downRow.width, 10);
    EXPECT_NEAR (upRow.centreX, 19.0f, 1.0f);   // 1 px left
    EXPECT_NEAR (downRow.centreX, 17.0f, 1.0f); // 3 px left

    widgettest::saveScreenshot (enlarged (down, 4), "arrow_off");
    widgettest::saveScreenshot (enlarged (up, 4), "arrow_on");
    widgettest::saveScreenshot (enlarged (paintArrow (arrow, true), 4), "arrow_hovered");
    arrow.setEnabled (false);
    widgettest::saveScreenshot (enlarged (paintArrow (arrow, false), 4), "arrow_disabled");
}

TEST (ArrowButton, FixedDirectionIgnoresTheStateButClicksStillToggle)
{
    struct Case
    {
        int direction;
        bool up;
    };
    // 0 fixes the arrow upwards and each other value here fixes it downwards, including the
    // negative one.
    const Case cases[] { { 0, true }, { 1, false }, { -1, false }, { 7, false } };

    // The reference has no fixed direction, so its toggle state alone produces the up and down
    // images to compare with.
    ArrowButtonComponent reference;
    reference.setSize (40, 40);
    reference.toggleButton.setToggleState (true, juce::dontSendNotification);
    const auto upImage = paintArrow (reference, false);
    reference.toggleButton.setToggleState (false, juce::dontSendNotification);
    const auto downImage = paintArrow (reference, false);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("direction " + std::to_string (c.direction));
        ArrowButtonComponent arrow;
        arrow.setSize (40, 40);
        arrow.setVisible (true);
        arrow.setFixedDirection (c.direction);

        int clicks = 0;
        arrow.toggleButton.onClick = [&] { ++clicks; };
        // The state starts off and flips with each click. The image is compared after every click,
        // so both states are seen with the same fixed direction.
        for (const auto expectedState : { true, false, true })
        {
            clickAt (arrow.toggleButton, 20.0f, 20.0f);
            EXPECT_EQ (arrow.toggleButton.getToggleState(), expectedState);
            EXPECT_TRUE (sameImage (paintArrow (arrow, false), c.up ? upImage : downImage));
        }
        EXPECT_EQ (clicks, 3);
    }
}

TEST (ArrowButton, AlphaFollowsTheMouseNotThePress)
{
    ArrowButtonComponent arrow;
    arrow.setSize (40, 40);
    // The shaft is 3 px wide: its middle is fully covered, showing textOnTheme at the alpha over black.
    EXPECT_NEAR (brightestGrey (paintArrow (arrow, false)), 0x80, 2);
    EXPECT_NEAR (brightestGrey (paintArrow (arrow, true)), 0xe6, 2);
    // A press must change no pixel, with or without hover.
    EXPECT_TRUE (sameImage (paintArrow (arrow, true, true), paintArrow (arrow, true)));
    EXPECT_TRUE (sameImage (paintArrow (arrow, false, true), paintArrow (arrow, false)));
}

TEST (ArrowButton, DrawsInACentredSquareOfTheShorterSide)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> square;
    };
    // The square is centred along the longer side: (80 - 40) / 2 = 20 px are left free on both
    // sides.
    const Case cases[] { { 80, 40, { 20, 0, 40, 40 } }, { 40, 80, { 0, 20, 40, 40 } } };
    for (const auto& c : cases)
    {
        ArrowButtonComponent arrow;
        arrow.setSize (c.width, c.height);
        // Both directions are tried because their offsets differ, and either could push the arrow
        // out of the square.
        for (const auto on : { false, true })
        {
            arrow.toggleButton.setToggleState (on, juce::dontSendNotification);
            const auto drawn = drawnBounds (paintArrow (arrow, true));
            EXPECT_FALSE (drawn.isEmpty());
            EXPECT_TRUE (c.square.contains (drawn)) << c.width << " x " << c.height << ": " << drawn.toString();
        }
    }
}
