/*
 * Tests two push buttons mainly by painting them over black and comparing pixels or whole images,
 * and by sending mouse events and counting callbacks. The first half covers the plain button:
 * underline bar, captions, opacity, fill styles, close cross and pulse. The second half covers the
 * variant with a small switch at its right end, through a fixture that records the switch and
 * chevron callbacks. That switch gets its place during painting, so tests that press it paint
 * first. Several tests reuse one button, and then the states set along the way must be undone
 * before images are compared.
 */
#include "ButtonTestSupport.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/HorizontalButtonWToggle.h"

using namespace widgettest;

namespace
{
/** How many pixels of the area are within the tolerance of the colour. */
int countNear (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area, int tolerance = 2)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near (image.getPixelAt (x, y), colour, tolerance))
                ++count;
    return count;
}

const juce::Rectangle<int> captionBox { 40, 5, 40, 20 }; // around "IIII" centred in 120 x 30
} // namespace

TEST (HorizontalButton, UnderlineModeShortensTheContentAndDrawsAnInsetBar)
{
    ScopedInterfaceFonts fonts;
    struct Case
    {
        int width, height;
        int insideX, outsideX; // a column inside the bar and one just outside it
    };
    // inset max(0.15 W, 6): 15 for 100 wide, 6 for 30 wide
    const Case cases[] { { 100, 20, 50, 13 }, { 100, 20, 16, 13 }, { 30, 20, 7, 4 }, { 100, 7, 50, 13 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.width) + " x " + std::to_string (c.height));
        // An empty caption keeps glyph pixels out of the sampled columns.
        HorizontalButton tab ("");
        tab.enableUnderlineIndicator();
        tab.setSize (c.width, c.height);
        tab.setSelectedSilently (true);
        const auto image = paintButtonOver (tab, false, false);

        const auto barRow = c.height - 1;
        EXPECT_TRUE (near (image.getPixelAt (c.insideX, barRow), ThemeColours::accentPrimaryV11, 0));
        // At height 20 the content stops at row 14 and the bar fills rows 18 and 19. Row 17, which
        // is H - 3, must therefore be black inside the bar's columns too. At height 7 the content
        // reaches the bottom, so these checks do not apply.
        if (c.height > 7)
        {
            // The content ends at H - 6; below it only the bar (2 px high).
            EXPECT_EQ (image.getPixelAt (c.outsideX, barRow), juce::Colours::black);
            EXPECT_EQ (image.getPixelAt (c.insideX, c.height - 3), juce::Colours::black);
        }
        if (c.width == 100 && c.height == 20)
            saveScreenshot (enlarged (image, 3), "horizontal_button_tab_on");
    }

    // Up to a height of 7 the content takes the full height: off, it looks like the plain button.
    for (const auto height : { 7, 5, 1 })
    {
        HorizontalButton tab ("Tab"), plain ("Tab");
        tab.enableUnderlineIndicator();
        tab.setSize (80, height);
        plain.setSize (80, height);
        EXPECT_TRUE (sameImage (paintButtonOver (tab, false, false), paintButtonOver (plain, false, false)));
    }
    // Height 8 is the first at which the content shrinks, to 2 px. Both buttons are off and draw
    // no bar, so the difference in the images comes from the shortened content.
    HorizontalButton tab ("Tab"), plain ("Tab");
    tab.enableUnderlineIndicator();
    tab.setSize (80, 8);
    plain.setSize (80, 8);
    EXPECT_FALSE (sameImage (paintButtonOver (tab, false, false), paintButtonOver (plain, false, false)));

    // The bar is at most 2 px high, and as high as a 1-px button.
    HorizontalButton thin ("");
    thin.enableUnderlineIndicator();
    thin.setSize (100, 1);
    thin.setSelectedSilently (true);
    EXPECT_TRUE (near (paintButtonOver (thin, false, false).getPixelAt (50, 0), ThemeColours::accentPrimaryV11, 0));
}

// The caption follows setSelectedSilently, not the toggle state as such. A user's click flips the
// state and calls onClick yet leaves "Show" standing, so the owner decides when the text changes.
TEST (HorizontalButton, AClickTogglesTheStateButNotTheCaption)
{
    ScopedInterfaceFonts fonts;
    HorizontalButton button ("Name");
    button.setSize (120, 30);
    button.setVisible (true);
    button.setStateTexts ("Show", "Hide");
    EXPECT_EQ (button.getButtonText(), "Show");

    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    clickAt (button, 60.0f, 15.0f);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (button.getButtonText(), "Show");

    // The click left the button on, so this is a real change and the synchronous notification
    // calls onClick again. The silent setter below changes state and caption while the count stays
    // at 2.
    button.setSelected (false, juce::sendNotificationSync);
    EXPECT_EQ (button.getButtonText(), "Show");
    EXPECT_EQ (clicks, 2);
    button.setSelectedSilently (true);
    EXPECT_EQ (button.getButtonText(), "Hide");
    EXPECT_EQ (clicks, 2);
}

TEST (HorizontalButton, DisabledDrawsAtHalfOpacityWithoutHover)
{
    ScopedInterfaceFonts fonts;
    HorizontalButton button ("IIII");
    button.setSize (120, 30);
    saveScreenshot (enlarged (paintButtonOver (button, false, false), 2), "horizontal_button_off");
    saveScreenshot (enlarged (paintButtonOver (button, true, false), 2), "horizontal_button_hovered");
    button.setSelectedSilently (true);
    saveScreenshot (enlarged (paintButtonOver (button, false, false), 2), "horizontal_button_on");
    // Back to off, so that the colours compared below are those of an unselected button.
    button.setSelectedSilently (false);

    button.setEnabled (false);
    const auto plain = paintButtonOver (button, false, false);
    // Painting with the hover flag gives the same picture, so a disabled button ignores the
    // pointer altogether instead of showing a dimmed hover.
    EXPECT_TRUE (sameImage (plain, paintButtonOver (button, true, false)));
    // Column 20 lies left of the caption, which starts no earlier than 40, so the pixel is pure
    // fill and can be compared with the theme colour at half opacity.
    EXPECT_TRUE (near (plain.getPixelAt (20, 15),
                       over (juce::Colours::black, ThemeColours::backgroundTintedV5.withMultipliedAlpha (0.5f))));
    saveScreenshot (enlarged (plain, 2), "horizontal_button_disabled");

    // Enabled and pressed: 0.8.
    button.setEnabled (true);
    EXPECT_TRUE (near (paintButtonOver (button, false, true).getPixelAt (20, 15),
                       over (juce::Colours::black, ThemeColours::backgroundTintedV5.withMultipliedAlpha (0.8f))));
}

// Selection shows either in the fill or in the caption. Normally the fill turns accent and the
// caption keeps its colour; without a selection fill the caption takes the accent instead. The
// flat style reverses the captions: accent while off, plain while on.
TEST (HorizontalButton, SelectionFillAndFlatStyleChooseFillAndCaptionColours)
{
    ScopedInterfaceFonts fonts;
    using namespace ThemeColours;

    struct Case
    {
        const char* name;
        bool noFill, flat, on, hover;
        juce::Colour caption;
        bool accentFill;
        // Last and defaulted, so that rows which do not use the filled style can leave it out.
        bool filled = false;
    };
    const Case cases[] {
        { "plain off", false, false, false, false, textOnThemeCopyV19, false },
        { "plain on", false, false, true, false, textOnThemeCopyV19, true },
        { "no fill on", true, false, true, false, accentPrimaryV17, false },
        { "no fill on hovered", true, false, true, true, accentPrimaryV17, false },
        { "no fill off hovered", true, false, false, true, textOnThemeCopyV19, false },
        { "flat off", false, true, false, false, accentPrimaryV17, false },
        { "flat on", false, true, true, true, textOnThemeCopyV19, false },
        { "filled off", false, false, false, false, textOnThemeCopyV19, true, true },
        { "filled off hovered", false, false, false, true, textOnThemeCopyV19, true, true },
        { "filled without selection fill", true, false, false, false, textOnThemeCopyV19, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HorizontalButton button ("IIII");
        button.setSize (120, 30);
        if (c.noFill)
            button.disableSelectionFill();
        if (c.flat)
            button.enableFlatStyle();
        if (c.filled)
            button.setFilledStyle();
        button.setSelectedSilently (c.on);
        const auto image = paintButtonOver (button, c.hover, false);

        const auto fill = image.getPixelAt (20, 15);
        // An accent fill is tested as clearly different from the normal tint, by more than 6,
        // because its exact colour may vary with hover. The normal tint has to match exactly, even
        // when hovered.
        if (c.accentFill)
            EXPECT_FALSE (near (fill, backgroundTintedV5, 6));
        else
            EXPECT_TRUE (near (fill, backgroundTintedV5, 0)) << hex (fill);

        // The other candidate colour must be absent from the caption box, which catches a caption
        // drawn in the wrong colour. More than four matching pixels are asked for, as the blended
        // edges of the letters do not count.
        const auto other = c.caption == accentPrimaryV17 ? textOnThemeCopyV19 : accentPrimaryV17;
        EXPECT_GT (countNear (image, c.caption, captionBox), 4);
        EXPECT_EQ (countNear (image, other, captionBox), 0);
        if (juce::String (c.name) == "no fill on")
            saveScreenshot (enlarged (image, 2), "horizontal_button_no_fill_on");
    }
}

// The cross uses the same colour rule as a caption: accent when selected without a selection fill,
// otherwise the normal text colour.
TEST (HorizontalButton, CloseCrossTakesTheCaptionColourAndFitsAnySize)
{
    ScopedInterfaceFonts fonts;
    using namespace ThemeColours;

    struct Case
    {
        const char* name;
        bool noFill, on;
        juce::Colour cross;
    };
    const Case cases[] { { "plain off", false, false, textOnThemeCopyV19 },
                         { "no fill off", true, false, textOnThemeCopyV19 },
                         { "no fill on", true, true, accentPrimaryV17 },
                         { "plain on", false, true, textOnThemeCopyV19 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HorizontalButton button ("X");
        button.setCloseCross (true);
        button.setSize (24, 24);
        if (c.noFill)
            button.disableSelectionFill();
        button.setSelectedSilently (c.on);
        const auto image = paintButtonOver (button, false, false);
        // In a 24 x 24 button (12, 12) is the crossing, (10, 10) lies on one diagonal and (10, 13)
        // on the other, since 10 + 13 = 23 mirrors across the centre. The wide tolerance of 24
        // allows for smoothed edges.
        for (const auto& [x, y] : { std::pair { 12, 12 }, std::pair { 10, 10 }, std::pair { 10, 13 } })
            EXPECT_TRUE (pixelNear (image, x, y, c.cross, 24));
    }

    // A wider button keeps the cross square and centred, sized by the shorter side.
    HorizontalButton wide ("X");
    wide.setCloseCross (true);
    wide.setSize (120, 30);
    const auto image = paintButtonOver (wide, false, false);
    EXPECT_TRUE (pixelNear (image, 60, 15, ThemeColours::textOnThemeCopyV19, 24));
    // The left and right 50 columns must be free of the cross colour, so the whole cross fits in
    // columns 50 to 69 around the centre at 60. A cross stretched to the width of 120 would reach
    // into them.
    EXPECT_EQ (countNear (image, ThemeColours::textOnThemeCopyV19, { 0, 0, 50, 30 }, 24), 0);
    EXPECT_EQ (countNear (image, ThemeColours::textOnThemeCopyV19, { 70, 0, 50, 30 }, 24), 0);
}

// One cycle is 51 ticks of movement, the last of which wraps, followed by a rest of 120 ticks. The
// callback is called by hand, so the count is exact and does not depend on real time.
TEST (HorizontalButton, PulseWrapsAtTickFiftyOneThenRests)
{
    HorizontalButton button ("Pulse");
    button.setSize (120, 30);
    button.setPulseEnabled (true);
    EXPECT_EQ (button.getTimerInterval(), 16);
    for (int tick = 1; tick <= 50; ++tick)
    {
        button.timerCallback();
        ASSERT_GT (button.getPulsePhase(), 0.0f) << "tick " << tick;
    }
    EXPECT_LT (button.getPulsePhase(), 1.0f); // 50 float steps of 0.02 stay just below 1
    button.timerCallback();
    // The wrap resets the phase to exactly zero and does not carry the overshoot: 51 x 0.02 = 1.02
    // would otherwise leave 0.02. The same tick loads the pause counter with 120.
    EXPECT_EQ (button.getPulsePhase(), 0.0f);
    EXPECT_EQ (button.getPulsePause(), 120);
    // All 120 ticks of the rest leave the phase at zero. The tick after them starts the next cycle
    // at 0.02.
    for (int tick = 0; tick < 120; ++tick)
        button.timerCallback();
    EXPECT_EQ (button.getPulsePhase(), 0.0f);
    button.timerCallback();
    EXPECT_NEAR (button.getPulsePhase(), 0.02f, 1.0e-6f);

    // The bar shows while off and not while on.
    HorizontalButton still ("Pulse");
    still.setSize (120, 30);
    // Ten more ticks bring the phase to about 0.22, far enough into the cycle for the bar to be
    // visible against the button that does not pulse.
    for (int tick = 0; tick < 10; ++tick)
        button.timerCallback();
    EXPECT_FALSE (sameImage (paintButtonOver (button, false, false), paintButtonOver (still, false, false)));
    saveScreenshot (enlarged (paintButtonOver (button, false, false), 2), "horizontal_button_pulse");
    button.setSelectedSilently (true);
    still.setSelectedSilently (true);
    EXPECT_TRUE (sameImage (paintButtonOver (button, false, false), paintButtonOver (still, false, false)));
    // Switching the pulse off must also stop the timer, or the button would go on receiving ticks
    // with nothing to animate.
    button.setPulseEnabled (false);
    EXPECT_FALSE (button.isTimerRunning());
}

//==============================================================================
namespace
{
// A visible 200 x 40 button with its switch shown, plus a log of the states passed to both
// callbacks. The callbacks capture this, so an instance must stay where it was built and not be
// copied or moved.
struct SwitchButton
{
    SwitchButton()
    {
        button.setSize (200, 40);
        button.setVisible (true);
        button.switchVisible = true;
        button.onSwitchChanged = [this] (bool state) { switchCalls.add (state); };
        button.onChevronChanged = [this] (bool state) { chevronCalls.add (state); };
    }
    juce::Image paint (bool highlighted = false, bool down = false)
    {
        return paintButtonOver (button, highlighted, down);
    }
    HorizontalButtonWToggle button { "Graph" };
    // Kept apart so that a test can show which callback was used and that the other stayed silent.
    juce::Array<bool> switchCalls, chevronCalls;
};
} // namespace

// Both modes share one hit area and differ in the callback they report to. The press is consumed
// by the switch: the button's own state stays normal and its toggle state does not change, and the
// release adds nothing.
TEST (HorizontalButtonWToggle, APressInsideTheSwitchTogglesItOnMouseDownOnly)
{
    ScopedInterfaceFonts fonts;
    for (const auto chevronMode : { false, true })
    {
        SCOPED_TRACE (chevronMode ? "chevron mode" : "power mode");
        SwitchButton s;
        if (chevronMode)
            s.button.switchMode = HorizontalButtonWToggle::SwitchMode::chevron;
        // Painting places the switch. For 200 x 40 its left edge is 200 - 28 = 172 and its top 20
        // - 12 = 8.
        s.paint();
        EXPECT_EQ (s.button.getSwitchBounds(), juce::Rectangle<float> (172.0f, 8.0f, 24.0f, 24.0f));

        // Corners of the 24 x 24 switch at (W - 28, H/2 - 12).
        for (const auto point : { juce::Point<float> (172.0f, 8.0f), juce::Point<float> (195.5f, 31.5f) })
        {
            const auto before = s.button.getSwitchState();
            s.button.mouseDown (mouseAt (s.button, point.x, point.y, true));
            EXPECT_EQ (s.button.getSwitchState(), ! before);
            EXPECT_EQ (s.button.getState(), juce::Button::buttonNormal); // the button saw nothing
            s.button.mouseUp (mouseAt (s.button, point.x, point.y));
            EXPECT_EQ (s.button.getSwitchState(), ! before);
            EXPECT_FALSE (s.button.getToggleState());
        }
        // Two presses on a switch that starts off: the first reports true and the second false. A
        // callback on release as well would make the list longer.
        const juce::Array<bool> expected { true, false };
        EXPECT_EQ (chevronMode ? s.chevronCalls : s.switchCalls, expected);
        EXPECT_TRUE ((chevronMode ? s.switchCalls : s.chevronCalls).isEmpty());
    }
}

TEST (HorizontalButtonWToggle, PressesOutsideTheSwitchAreOrdinaryClicks)
{
    ScopedInterfaceFonts fonts;
    SwitchButton s;
    // Before the first paint the switch has no place yet: the press goes to the button.
    clickAt (s.button, 184.0f, 20.0f);
    EXPECT_TRUE (s.button.getToggleState());
    EXPECT_TRUE (s.switchCalls.isEmpty());

    s.paint();
    // Turned on without a callback, so that the clicks below can show that an ordinary click
    // leaves the switch as it was.
    s.button.setSwitchState (true, false);
    EXPECT_TRUE (s.switchCalls.isEmpty());
    clickAt (s.button, 100.0f, 20.0f);
    EXPECT_FALSE (s.button.getToggleState());
    EXPECT_TRUE (s.button.getSwitchState());
    // The switch begins at 172, so one pixel to the left still belongs to the button.
    clickAt (s.button, 171.0f, 20.0f); // just left of the switch
    EXPECT_TRUE (s.button.getToggleState());

    // With the switch hidden the whole width is the button's.
    SwitchButton hidden;
    hidden.button.switchVisible = false;
    hidden.paint();
    // The same point that would hit a visible switch. Painting has happened, so it is
    // switchVisible that sends the press to the button.
    clickAt (hidden.button, 184.0f, 20.0f);
    EXPECT_TRUE (hidden.button.getToggleState());
    EXPECT_FALSE (hidden.button.getSwitchState());
}

// The second argument asks for a callback, but setting the present state again neither calls back
// nor repaints. A change without it, as in the step from true to false, still repaints once so the
// picture stays current.
TEST (HorizontalButtonWToggle, SetSwitchStateCallsBackOnlyOnAChange)
{
    SwitchButton s;
    auto& repaints = RepaintCounter::installOn (s.button);

    s.button.setSwitchState (false, true);
    EXPECT_TRUE (s.switchCalls.isEmpty());
    EXPECT_EQ (repaints.count, 0);

    s.button.setSwitchState (true, true);
    EXPECT_EQ (s.switchCalls, juce::Array<bool> { true });
    EXPECT_EQ (repaints.count, 1);

    s.button.setSwitchState (true, true);
    EXPECT_EQ (repaints.count, 1);

    s.button.setSwitchState (false, false);
    EXPECT_EQ (s.switchCalls.size(), 1);
    EXPECT_EQ (repaints.count, 2);

    // The chevron setter reports to its own callback; the switch log stays at one entry.
    s.button.setChevronState (true, true);
    EXPECT_EQ (s.chevronCalls, juce::Array<bool> { true });
    EXPECT_EQ (s.switchCalls.size(), 1);
}

// The height goes down in steps of 0.5 from the start until the text fits, and stops at 9 even if
// it still does not fit. A start below 9 is raised to 9.
TEST (HorizontalButtonWToggle, FontHeightShrinksInHalfStepsDownToNine)
{
    ScopedInterfaceFonts fonts;
    const juce::String text ("Post-processing equaliser");
    // Measuring with the real font puts the limits right at a step: the width at 13 is accepted as
    // it is, and 0.01 less forces one more step to 12.5.
    const auto widthAt = [&] (float h) { return makeFont (h, true).getStringWidthFloat (text); };

    struct Case
    {
        float start, maxWidth, expected;
    };
    const Case cases[] {
        { 16.0f, 10000.0f, 16.0f },
        { 16.0f, widthAt (13.0f), 13.0f },
        { 16.0f, widthAt (13.0f) - 0.01f, 12.5f },
        { 12.25f, widthAt (11.75f), 11.75f },
        { 16.0f, widthAt (9.5f), 9.5f },
        { 16.0f, widthAt (9.5f) - 0.01f, 9.0f },
        { 16.0f, 1.0f, 9.0f },
        { 9.0f, 10000.0f, 9.0f },
        { 8.0f, 10000.0f, 9.0f },
        { -3.0f, 0.0f, 9.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (HorizontalButtonWToggle::fitFontHeightToWidth (text, c.maxWidth, c.start), c.expected)
            << "start " << c.start << ", width " << c.maxWidth;
}

TEST (HorizontalButtonWToggle, PaintsPillSwitchAndCaptionIcon)
{
    ScopedInterfaceFonts fonts;
    using namespace ThemeColours;
    SwitchButton s;
    // The same text for both states, so that caption changes cannot account for differences
    // between the images.
    s.button.setStateTexts ("Spectrum", "Spectrum");

    // Serves as the reference for the final comparison, so each state altered below has to be put
    // back before then.
    const auto off = s.paint();
    saveScreenshot (enlarged (off, 2), "switch_button_off");
    // The switch's face: backgroundTintedV5 between its outline and its icon.
    EXPECT_TRUE (near (off.getPixelAt (176, 20), backgroundTintedV5, 0));

    s.button.setSwitchState (true, false);
    const auto switchOn = s.paint();
    saveScreenshot (enlarged (switchOn, 2), "switch_button_switch_on");
    EXPECT_FALSE (near (switchOn.getPixelAt (176, 20), backgroundTintedV5, 6));

    s.button.setToggleState (true, juce::dontSendNotification);
    saveScreenshot (enlarged (s.paint(), 2), "switch_button_on");
    // Both the toggle state and the switch return to off here, since the hover check expects the
    // pill to start from its normal tint.
    s.button.setToggleState (false, juce::dontSendNotification);
    s.button.setSwitchState (false, false);

    // Hovering the pill tints it.
    const auto hovered = s.paint (true);
    saveScreenshot (enlarged (hovered, 2), "switch_button_hovered");
    EXPECT_FALSE (near (hovered.getPixelAt (20, 20), backgroundTintedV5, 6));

    s.button.setEnabled (false);
    // Painted with the hover flag on purpose: the result has to be the normal tint at half
    // opacity, so the hover tint disappears once the button is disabled.
    const auto disabled = s.paint (true);
    saveScreenshot (enlarged (disabled, 2), "switch_button_disabled");
    EXPECT_TRUE (near (disabled.getPixelAt (20, 20),
                       over (juce::Colours::black, backgroundTintedV5.withMultipliedAlpha (0.5f))));
    s.button.setEnabled (true);

    // A caption icon, then removed again: the caption is centred as before.
    s.button.switchMode = HorizontalButtonWToggle::SwitchMode::chevron;
    s.button.setIconSvg (R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
                         R"(<path fill="white" d="M4 4h16v16H4z"/></svg>)");
    EXPECT_TRUE (s.button.hasCaptionIcon());
    const auto withIcon = s.paint();
    saveScreenshot (enlarged (withIcon, 2), "switch_button_chevron_icon");
    EXPECT_FALSE (sameImage (withIcon, off));
    // An empty SVG removes the icon. The mode is set back to power as well, because the chevron
    // drawing would differ from the reference image.
    s.button.setIconSvg ({});
    EXPECT_FALSE (s.button.hasCaptionIcon());
    s.button.switchMode = HorizontalButtonWToggle::SwitchMode::power;
    EXPECT_TRUE (sameImage (s.paint(), off));
}

// A press on the switch acts on the switch alone, so the button around it must not look pressed.
// Painting tells the two cases apart by the last pointer position given to mouseMove.
TEST (HorizontalButtonWToggle, APressOnTheSwitchDoesNotDimTheButton)
{
    ScopedInterfaceFonts fonts;
    SwitchButton s;
    // Gives the switch its place, without which the move below could not be recognised as being
    // over it.
    s.paint();

    s.button.mouseMove (mouseAt (s.button, 184.0f, 20.0f)); // over the switch
    EXPECT_TRUE (sameImage (s.paint (true, true), s.paint (true, false)));
    saveScreenshot (enlarged (s.paint (true, false), 2), "switch_button_switch_hovered");

    s.button.mouseMove (mouseAt (s.button, 100.0f, 20.0f)); // over the pill
    const auto pressed = s.paint (true, true);
    EXPECT_FALSE (sameImage (pressed, s.paint (true, false)));
    // The expected pixel is derived from the hovered picture: pressing keeps the hover tint and
    // draws it at 0.8 opacity over black.
    EXPECT_TRUE (
        near (pressed.getPixelAt (20, 20),
              over (juce::Colours::black, s.paint (true, false).getPixelAt (20, 20).withMultipliedAlpha (0.8f))));
}
