/*
 * Checks an icon button that can be toggled: how its styles show the state, the icon's colour and
 * padding, the pulse animation, and the handling of icon text. Most tests paint two buttons, or
 * one button in two states, and compare the images, so they depend on differences and not on
 * stored pictures. Exact colours are checked at a single point known to lie inside the icon. The
 * pulse is stepped by calling the timer callback directly, which lets ticks be counted instead of
 * waited for. The functions that build recoloured drawables are also tested on their own, without
 * a button.
 */
#include "ButtonTestSupport.h"

#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/IconRecolouring.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

using namespace widgettest;

namespace
{
// The power symbol's vertical bar spans x 11..13 and y 3..13 of the 24-unit icon: in a 60-px button with
// padding 5 the icon is scaled by 50/24, so (30, 20) lies inside the bar and (8, 30) outside the icon.
constexpr int iconBarX = 30, iconBarY = 20;

// Holds a square button and paints it in a given state. The icon sampling point above is valid
// only for the default size of 60, so tests with another size sample elsewhere.
struct IconButton
{
    explicit IconButton (int style, int size = 60)
    {
        button.setButtonStyle (style);
        button.setSize (size, size);
    }
    juce::Image paint (bool on, bool highlighted = false, bool down = false)
    {
        // The toggle state is set on each call, so an image never depends on the state left by an
        // earlier one, and listeners are not notified.
        button.setToggleState (on, juce::dontSendNotification);
        return paintButtonOver (button, highlighted, down);
    }
    ToggleIconButtonComponent button;
};
} // namespace

TEST (ToggleIconButton, StylesOutsideOneToSixDrawLikeStyleZeroAndFrameOnlyStylesIgnoreTheState)
{
    struct Case
    {
        int style;
        bool showsState;
    };
    const Case cases[] {
        { 0, true }, { 1, true }, { 2, false }, { 3, false }, { 4, true }, { 5, false }, { 6, false }
    };

    // One style 0 button serves all comparisons below; each paint call passes the full state, so
    // reusing it carries nothing over.
    IconButton reference (0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("style " + std::to_string (c.style));
        IconButton button (c.style);
        for (const auto highlighted : { false, true })
        {
            // Two paintings that differ only in the toggle state: equal images mean the style
            // draws nothing for it.
            const auto off = button.paint (false, highlighted), on = button.paint (true, highlighted);
            if (c.showsState)
                EXPECT_FALSE (sameImage (off, on));
            else
                EXPECT_TRUE (sameImage (off, on));
        }
        // The overlays react to the mouse in every style.
        EXPECT_FALSE (sameImage (button.paint (false), button.paint (false, true)));
        EXPECT_FALSE (sameImage (button.paint (false, true), button.paint (false, true, true)));

        const auto name = "toggle_icon_style" + juce::String (c.style);
        saveScreenshot (enlarged (button.paint (false), 2), name + "_off");
        saveScreenshot (enlarged (button.paint (true), 2), name + "_on");
        saveScreenshot (enlarged (button.paint (false, true), 2), name + "_hovered");
        // Disabling comes last because the comparisons above are meant for an enabled button; the
        // next style starts with a new one.
        button.button.setEnabled (false);
        saveScreenshot (enlarged (button.paint (false), 2), name + "_disabled");
    }

    for (const auto outside : { -1, 7, 100 })
    {
        SCOPED_TRACE ("style " + std::to_string (outside));
        IconButton button (outside);
        for (const auto on : { false, true })
            for (const auto highlighted : { false, true })
                for (const auto down : { false, true })
                    EXPECT_TRUE (
                        sameImage (button.paint (on, highlighted, down), reference.paint (on, highlighted, down)));
    }
}

TEST (ToggleIconButton, IconColoursFollowTheStyle)
{
    // Style 1 off: the icon at alpha 0.58 over the glass; on: at the colour's own alpha.
    IconButton glass (1), bare (1);
    // Text that does not parse leaves the button without an icon, so this twin shows what lies
    // beneath the icon at the same pixel.
    bare.button.setIconSvg ("not an icon");
    ASSERT_EQ (bare.button.getIconDrawable(), nullptr);

    // The icon is translucent when off, so the expected colour needs the glass pixel below it.
    // When on, the icon colour alone is expected.
    const auto under = bare.paint (false).getPixelAt (iconBarX, iconBarY);
    EXPECT_TRUE (near (glass.paint (false).getPixelAt (iconBarX, iconBarY),
                       over (under, ThemeColours::textOnThemeCopyV12.withAlpha (0.58f))));
    EXPECT_TRUE (near (glass.paint (true).getPixelAt (iconBarX, iconBarY), ThemeColours::textOnThemeCopyV12));

    // Style 0: the icon in the theme's icon colour, the frame's fill away from it.
    IconButton round (0);
    const auto image = round.paint (false);
    EXPECT_TRUE (near (image.getPixelAt (iconBarX, iconBarY), ThemeColours::textOnThemeCopyV12));
}

TEST (ToggleIconButton, PulseRunsSixtyTicksThenRestsThirty)
{
    IconButton button (0);
    auto& b = button.button;
    b.setPulseEnabled (true);
    EXPECT_TRUE (b.isTimerRunning());
    EXPECT_EQ (b.getTimerInterval(), 16);

    // The loop stops at tick 59, where the phase is 59 * 0.0167 = 0.985 and still below 1. Tick 60
    // would reach 1.002, so it goes back to 0 and starts the rest.
    for (int tick = 1; tick < 60; ++tick)
    {
        b.timerCallback();
        ASSERT_GT (b.getPulsePhase(), 0.0f) << "tick " << tick;
        ASSERT_EQ (b.getPulsePause(), 0);
    }
    EXPECT_NEAR (b.getPulsePhase(), 59 * 0.0167f, 1.0e-4f);
    b.timerCallback(); // tick 60 wraps
    EXPECT_EQ (b.getPulsePhase(), 0.0f);
    EXPECT_EQ (b.getPulsePause(), 30);

    // Each resting tick takes one from the pause and leaves the phase at 0; the phase advances
    // again on the tick after the pause has run out.
    for (int tick = 0; tick < 30; ++tick)
        b.timerCallback();
    EXPECT_EQ (b.getPulsePhase(), 0.0f);
    EXPECT_EQ (b.getPulsePause(), 0);
    b.timerCallback();
    EXPECT_NEAR (b.getPulsePhase(), 0.0167f, 1.0e-6f);

    // Enabling again is no change; disabling stops and resets the phase, the pause stays.
    b.setPulseEnabled (true);
    // A restart would have put the phase back to 0, so the unchanged value shows that the second
    // call did nothing to it.
    EXPECT_NEAR (b.getPulsePhase(), 0.0167f, 1.0e-6f);
    b.setPulseEnabled (false);
    EXPECT_FALSE (b.isTimerRunning());
    EXPECT_EQ (b.getPulsePhase(), 0.0f);
}

// Compares a pulsing button with a still one of the same style. After 20 ticks the phase is about
// 0.33, well inside the 60 moving ticks, so a disc would be visible. Style 2 draws none in either
// state.
TEST (ToggleIconButton, PulseDiscShowsOnlyWhileOff)
{
    for (const auto style : { 0, 1, 2 })
    {
        SCOPED_TRACE ("style " + std::to_string (style));
        IconButton still (style), pulsing (style);
        pulsing.button.setPulseEnabled (true);
        for (int tick = 0; tick < 20; ++tick)
            pulsing.button.timerCallback();

        EXPECT_TRUE (sameImage (still.paint (true), pulsing.paint (true)));
        if (style == 2)
            EXPECT_TRUE (sameImage (still.paint (false), pulsing.paint (false)));
        else
            EXPECT_FALSE (sameImage (still.paint (false), pulsing.paint (false)));
        if (style == 0)
            saveScreenshot (enlarged (pulsing.paint (false), 2), "toggle_icon_style0_pulse");
        pulsing.button.setPulseEnabled (false);
    }
}

TEST (ToggleIconButton, IconTextRules)
{
    ToggleIconButtonComponent button;
    // Comparing addresses shows whether the drawable was kept or rebuilt, which a painted image
    // could not tell when the icon looks the same.
    const auto* first = button.getIconDrawable();
    ASSERT_NE (first, nullptr);

    button.setIconSvg ({}); // empty: the old icon stays
    EXPECT_EQ (button.getIconDrawable(), first);

    button.setIconSvg (ToggleIconButtonComponent::defaultIconSvg); // rebuilt from the default text
    const auto* rebuilt = button.getIconDrawable();
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_NE (rebuilt, first);

    button.setIconSvg (ToggleIconButtonComponent::defaultIconSvg); // the same text: no rebuild
    EXPECT_EQ (button.getIconDrawable(), rebuilt);

    button.setIconSvg ("<svg unclosed"); // does not parse: no icon
    EXPECT_EQ (button.getIconDrawable(), nullptr);
    // A rebuild works from the text already set, so after a failed parse it fails again and does
    // not bring back the previous icon.
    button.rebuildIconDrawable();
    EXPECT_EQ (button.getIconDrawable(), nullptr);

    // A failed text does not block later ones: valid text gives an icon again.
    button.setIconSvg (ToggleIconButtonComponent::defaultIconSvg);
    EXPECT_NE (button.getIconDrawable(), nullptr);
}

TEST (ToggleIconButton, PaddingOfHalfTheSizeDrawsTheFrameOnly)
{
    IconButton bare (0, 40);
    bare.button.setIconSvg ("not an icon");

    IconButton padded (0, 40);
    // Padding is taken from both sides: 40 - 2 * 20 leaves nothing, 25 would leave -10, and 19
    // leaves a 2-pixel icon that still changes the image.
    padded.button.setIconPadding (20.0f);
    EXPECT_TRUE (sameImage (padded.paint (false), bare.paint (false)));
    padded.button.setIconPadding (25.0f);
    EXPECT_TRUE (sameImage (padded.paint (true), bare.paint (true)));
    padded.button.setIconPadding (19.0f);
    EXPECT_FALSE (sameImage (padded.paint (false), bare.paint (false)));

    // The frame is drawn: the fill at the centre.
    EXPECT_TRUE (near (bare.paint (false).getPixelAt (20, 20), ThemeColours::backgroundTintedV5, 0));
}

TEST (ToggleIconButton, RecolouringFunctions)
{
    // Empty text, text that is not SVG and a null source all give a null result, so callers have
    // to check before drawing.
    EXPECT_EQ (createRecolouredDrawable ({}, juce::Colours::red), nullptr);
    EXPECT_EQ (createRecolouredDrawable ("plain words", juce::Colours::red), nullptr);
    EXPECT_EQ (createRecolouredCopy (nullptr, juce::Colours::red), nullptr);

    // Black and white sources both take the new colour.
    for (const auto* fill : { "black", "white", "#000000" })
    {
        SCOPED_TRACE (fill);
        const auto svg =
            juce::String (R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)") +
            R"(<path fill=")" + fill + R"(" d="M0 0h24v24H0z"/></svg>)";
        // The path fills the whole 24-unit square with an opaque colour, so the centre pixel must
        // equal the new colour exactly, with a tolerance of 0.
        auto drawable = createRecolouredDrawable (svg, juce::Colour (0xff123456));
        ASSERT_NE (drawable, nullptr);
        auto image = backdropImage (24, 24);
        {
            juce::Graphics g (image);
            drawable->drawWithin (g, { 0.0f, 0.0f, 24.0f, 24.0f }, juce::RectanglePlacement::centred, 1.0f);
        }
        EXPECT_TRUE (near (image.getPixelAt (12, 12), juce::Colour (0xff123456), 0));

        // Asking for green makes the result clear: a copy that recoloured everything would turn
        // the centre green.
        auto copy = createRecolouredCopy (drawable.get(), juce::Colour (0xff00ff00));
        ASSERT_NE (copy, nullptr);
        // The copy keeps the source's colour where it is not one of the four icon colours.
        auto copyImage = backdropImage (24, 24);
        {
            juce::Graphics g (copyImage);
            copy->drawWithin (g, { 0.0f, 0.0f, 24.0f, 24.0f }, juce::RectanglePlacement::centred, 1.0f);
        }
        EXPECT_TRUE (near (copyImage.getPixelAt (12, 12), juce::Colour (0xff123456), 0));
    }
}

TEST (ToggleIconButton, ThemeChangeRebuildsTheIconInTheNewIconColour)
{
    // Declared first and so destroyed last, after the button, which leaves the default theme for
    // later tests even when an ASSERT ends this one early.
    const DefaultThemeAfterTest restore;
    IconButton button (0);
    EXPECT_TRUE (near (button.paint (true).getPixelAt (iconBarX, iconBarY), ThemeColours::textOnThemeCopyV12));

    // A light theme: dark icon text.
    auto seeds = Theme::ThemeManager::getInstance().getSeeds();
    seeds.backgroundBase = juce::Colour (0xfff4f4f6);
    Theme::ThemeManager::getInstance().setSeeds (seeds);
    const auto iconColour = ThemeColours::textOnThemeCopyV12;
    // If the new theme still gave white icons, the check after refreshTheme could pass without any
    // recolouring.
    ASSERT_NE (iconColour, juce::Colours::white);

    // The icon's colour is part of its drawable, so it has to be rebuilt before the next painting
    // can show the new theme.
    button.button.refreshTheme();
    EXPECT_TRUE (near (button.paint (true).getPixelAt (iconBarX, iconBarY), iconColour));
    saveScreenshot (enlarged (button.paint (false), 2), "toggle_icon_style0_light_theme");
}
