/*
 * Checks the padlock toggle's geometry, colours and link to its parameter. The drawing tests size
 * a button, set its state, and have paintLock call the look-and-feel directly on a plain backdrop,
 * then compare pixels with positions worked out from the icon's 24-unit grid. The parameter test
 * uses a host with two lock parameters to tell a silent lock() from a click. The last test just
 * saves pictures.
 */
#include "WidgetParameterHost.h"
#include "WidgetTestSupport.h"

#include "ui/widgets/LockButtonComponent.h"

using namespace widgettest;

namespace
{
// Two parameters, both starting off, let a test attach the button to one after the other and see
// which of them a click reaches.
juce::AudioProcessorValueTreeState::ParameterLayout lockLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "input_lock", 1 }, "Input lock", false));
    layout.add (
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "output_lock", 1 }, "Output lock", false));
    return layout;
}

/** The bounds of the pixels that differ from the backdrop. */
juce::Rectangle<int> paintedBounds (const juce::Image& image, juce::Colour backdrop)
{
    // The limits start outside the image on the opposite sides, so the first differing pixel sets
    // them all. If none differs, right stays -1 and the result is an empty rectangle.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != backdrop)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    // right and bottom are the last painted pixels, hence the + 1: columns 3 to 5 give a width of
    // 3.
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

juce::Image paintLock (LockButtonComponent& lock, bool highlighted, juce::Colour backdrop = juce::Colours::black)
{
    // The image takes the button's size, so the caller has to set the bounds first.
    auto image = backdropImage (lock.getWidth(), lock.getHeight(), backdrop);
    juce::Graphics g (image);
    auto* lookAndFeel = dynamic_cast<LockButtonComponent::LockButtonLookAndFeel*> (&lock.toggle.getLookAndFeel());
    // Calling the look-and-feel directly lets the caller choose the hover look without a mouse.
    // The last argument is the pressed look, which stays off.
    lookAndFeel->drawToggleButton (g, lock.toggle, highlighted, false);
    return image;
}
} // namespace

TEST (LockButtonComponent, DrawsInTheCentredSquareInsetByFivePercent)
{
    LockButtonComponent lock;
    lock.setBounds (0, 0, 300, 180); // ten times 30 x 18, so the inset is measurable in whole pixels
    const auto image = paintLock (lock, false);
    const auto painted = paintedBounds (image, juce::Colours::black);
    // Square (60, 0, 180, 180), inset 9: the icon's 24 units map to 162 pixels, so its body
    // (x 4..20, y 1..22 with the shackle) spans 60 + 9 + 6.75 * (4..20) and 9 + 6.75 * (1..22).
    const auto unit = 162.0f / 24.0f;
    // With 6.75 pixels per unit the body should run from 96 to 204 across and from 15.75 to 157.5
    // down. The tolerance of 1.5 covers the soft edges and the rounding to whole pixels.
    EXPECT_NEAR ((float) painted.getX(), 69.0f + 4.0f * unit, 1.5f);
    EXPECT_NEAR ((float) painted.getRight(), 69.0f + 20.0f * unit, 1.5f);
    EXPECT_NEAR ((float) painted.getY(), 9.0f + 1.0f * unit, 1.5f);
    EXPECT_NEAR ((float) painted.getBottom(), 9.0f + 22.0f * unit, 1.5f);
}

TEST (LockButtonComponent, AlphaFollowsStateAndHover)
{
    struct Case
    {
        bool locked, highlighted;
        int alpha;
    };
    // Hovering raises the opacity in both states, and a locked icon is more opaque than an open
    // one under the same hover.
    for (auto c : { Case { false, false, 0x66 }, Case { false, true, 0xcc }, Case { true, false, 0xb2 },
                    Case { true, true, 0xf2 } })
    {
        const auto colour = LockButtonComponent::LockButtonLookAndFeel::iconColour (c.locked, c.highlighted);
        EXPECT_EQ (colour.getAlpha(), c.alpha);
        const auto base = c.locked ? ThemeColours::accentPrimaryA85V7 : ThemeColours::textOnTheme;
        // Both sides are made opaque so that this compares the hue alone; the alpha has its own
        // check above.
        EXPECT_EQ (colour.withAlpha ((juce::uint8) 255), base.withAlpha ((juce::uint8) 255));

        // The wall of the body at (5, 15) in icon units, in a 240-pixel square.
        LockButtonComponent lock;
        lock.setBounds (0, 0, 240, 240);
        if (c.locked)
            lock.lock();
        const auto image = paintLock (lock, c.highlighted);
        const auto unit = 216.0f / 24.0f;
        // The inset of 5% is 12 pixels and a unit is 9, so the probe lands at (12 + 45, 12 + 135)
        // = (57, 147).
        const auto px = (int) (12.0f + 5.0f * unit), py = (int) (12.0f + 15.0f * unit);
        // The expected pixel is the colour blended once over black, so an alpha applied twice or
        // left out would show here.
        EXPECT_TRUE (pixelNear (image, px, py, over (juce::Colours::black, colour)));
    }
}

TEST (LockButtonComponent, LockDoesNotWriteTheParameterNorNotify)
{
    WidgetParameterHost host (lockLayout());
    LockButtonComponent lock;
    lock.attachToParameter (host.state, "output_lock");
    // Attaching again replaces the first link instead of adding a second one.
    lock.attachToParameter (host.state, "input_lock");

    auto clicks = 0;
    lock.toggle.onClick = [&] { ++clicks; };
    lock.lock();
    EXPECT_TRUE (lock.isLocked());
    EXPECT_EQ (clicks, 0);
    EXPECT_FLOAT_EQ (host.state.getParameter ("input_lock")->getValue(), 0.0f);

    // Only the second attachment is live: clicking writes input_lock, output_lock stays.
    lock.toggle.setToggleState (false, juce::dontSendNotification);
    // The notification is synchronous, so the parameter is written before the checks read it.
    lock.toggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (host.state.getParameter ("input_lock")->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (host.state.getParameter ("output_lock")->getValue(), 0.0f);
}

// Saves the four combinations at the small size of 30 x 18 for viewing by eye; no pixel is
// asserted. The names run from padlock_open to padlock_locked_hover.
TEST (LockButtonComponent, ScreenshotsOpenAndLocked)
{
    const auto backdrop = juce::Colour (0xff0c0213);
    for (auto locked : { false, true })
        for (auto highlighted : { false, true })
        {
            LockButtonComponent lock;
            lock.setBounds (0, 0, 30, 18);
            if (locked)
                lock.lock();
            const auto image = paintLock (lock, highlighted, backdrop);
            saveScreenshot (enlarged (image, 8),
                            juce::String ("padlock_") + (locked ? "locked" : "open") + (highlighted ? "_hover" : ""));
        }
}
