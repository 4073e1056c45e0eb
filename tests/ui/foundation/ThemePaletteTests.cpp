/*
 * Tests the colour arithmetic behind the themes by calling the Theme functions directly, without
 * the manager or its shared state. Seeds are turned into role colours by buildPalette, which keeps
 * the designed values for default seeds and otherwise moves hues through HSB. The remaining tests
 * cover the helpers for pastel shift, accents, readable text, tones and light surfaces. Expected
 * bytes are mostly worked out by hand, with fractions rounded to the nearest step of 255.
 */
#include "ThemeTestSupport.h"
#include "ui/foundation/ThemePalette.h"

#include <gtest/gtest.h>

using themetest::hex;

using themetest::defaultRoles;

TEST (ThemePalette, DefaultSeedsGiveTheDesignedRoleColours)
{
    const auto palette = Theme::buildPalette (ThemeSeeds());
    for (int role = 0; role < Theme::ThemePalette::numRoles; ++role)
        EXPECT_EQ (hex (palette[role]), hex (defaultRoles[role])) << "role " << role;

    // Roles can be reached by index or by member name; these two ends tie the numbering to the
    // names.
    EXPECT_EQ (hex (palette.background), hex (palette[0]));
    EXPECT_EQ (hex (palette.accentFuchsia), hex (palette[21]));
}

TEST (ThemePalette, TheFlagAloneLeavesTheFastPathAndMovesRolesThroughHsb)
{
    const auto palette = Theme::buildPalette (themetest::flagOnlySeeds());

    EXPECT_EQ (hex (palette[2]), hex (0xff131313u)) << "anchor-0 roles take the grey seed's hue and saturation";
    EXPECT_EQ (hex (palette[15]), hex (0xff005280u));
    EXPECT_EQ (hex (palette[19]), hex (0xff9300ffu));
    // These roles also go through the HSB path with the flag set and must come back bit for bit.
    for (const int role : { 0, 1, 3, 6, 10, 12 })
        EXPECT_EQ (hex (palette[role]), hex (defaultRoles[role])) << "role " << role;
}

TEST (ThemePalette, SeedsEqualWithinATenThousandth)
{
    ThemeSeeds a, b;
    // Just under the tolerance of 0.0001; 0.0002 is over it.
    b.pastelAmount = 0.00009f;
    EXPECT_TRUE (a == b);
    b.pastelAmount = 0.0002f;
    EXPECT_FALSE (a == b);

    // Back to equality first, so that the flag is the one difference left.
    b = a;
    b.sunlightPanelBacking = true;
    EXPECT_FALSE (a == b);
    b = a;
    // One step of blue, from ff to fe, is already a difference: the tolerance covers the amounts,
    // not the colours.
    b.accentPrimary = juce::Colour (0xffc315fe);
    EXPECT_FALSE (a == b);
}

TEST (ThemePalette, PastelAmountIsClampedAndOnlyMovesDarkThemes)
{
    ThemeSeeds seeds;
    seeds.pastelAmount = 1.0f;
    const auto full = Theme::applyPastel (seeds);
    // The grey background rises to the 0.23 brightness floor: 0.23 * 255 = 58.65 -> 59.
    EXPECT_EQ (hex (full.backgroundBase), hex (0xff3b3b3bu));

    // Clamping applies to the amount used in the calculation, so 1.5 gives the colours of 1.0
    // while the stored field keeps 1.5.
    seeds.pastelAmount = 1.5f;
    const auto over = Theme::applyPastel (seeds);
    EXPECT_EQ (hex (over.backgroundBase), hex (full.backgroundBase));
    EXPECT_EQ (hex (over.panelTint), hex (full.panelTint));
    EXPECT_EQ (hex (over.accentPrimary), hex (full.accentPrimary));
    EXPECT_EQ (hex (over.accentSecondary), hex (full.accentSecondary));
    EXPECT_EQ (over.pastelAmount, 1.5f) << "the amounts are copied unchanged";

    struct Case
    {
        const char* what;
        juce::uint32 background;
        float amount;
    };
    // Three inputs that must pass through untouched. The light case uses 129 / 255 = 0.506, just
    // above half brightness, where even the full amount has no effect.
    for (const auto& c : { Case { "negative amount", 0xff0a0a0a, -0.2f }, Case { "zero amount", 0xff0a0a0a, 0.0f },
                           Case { "light background", 0xff818181, 1.0f } })
    {
        ThemeSeeds input;
        input.backgroundBase = juce::Colour (c.background);
        input.pastelAmount = c.amount;
        const auto output = Theme::applyPastel (input);
        EXPECT_EQ (hex (output.backgroundBase), hex (input.backgroundBase)) << c.what;
        EXPECT_EQ (hex (output.panelTint), hex (input.panelTint)) << c.what;
        EXPECT_EQ (hex (output.accentPrimary), hex (input.accentPrimary)) << c.what;
        EXPECT_EQ (hex (output.accentSecondary), hex (input.accentSecondary)) << c.what;
    }
}

TEST (ThemePalette, HueDistancesWrapBeforeScaling)
{
    // Panel-tint anchor default hue 0.742; a red role at hue 0.042 lies -0.700 away, which wraps to
    // +0.300: 0.4 * 0.3 + 0.742 = 0.862, full saturation and brightness -> (255, 0, 211).
    // Without the wrap the hue would be 0.462, a cyan.
    const auto moved =
        Theme::deriveRoleColour (themetest::flagOnlySeeds(), Theme::panelTintAnchor, juce::Colour (0xffff4000));
    // Hue 0.862 is 5.172 sixths round the circle, between magenta and red, where blue is falling:
    // (1 - 0.172) * 255 = 211, or 0xd3.
    EXPECT_EQ (hex (moved), hex (0xffff00d3u));
}

TEST (ThemePalette, DeriveKeepsTheRoleAlphaAndDefaultsOnTheFastPath)
{
    // Default seeds return the role as it was given, even for a colour that takes no part in the
    // default theme.
    EXPECT_EQ (hex (Theme::deriveRoleColour (ThemeSeeds(), Theme::accentPrimaryAnchor, juce::Colour (0x80123456))),
               hex (0x80123456u));
    // This one does go through HSB, which must not lose the translucent alpha.
    const auto moved =
        Theme::deriveRoleColour (themetest::flagOnlySeeds(), Theme::accentPrimaryAnchor, juce::Colour (0x80c315ff));
    EXPECT_EQ (moved.getAlpha(), 0x80);
}

TEST (ThemePalette, LightAccentOfAGreyIsTheFixedSlate)
{
    // 64605e is not a pure grey: its saturation is (100 - 94) / 100 = 0.06, low enough to count as
    // one. For such colours the requested brightness has no influence.
    for (const auto grey : { 0xff808080u, 0xff64605eu, 0xfffafafau })
        for (const auto brightness : { 0.1f, 0.5f, 0.95f })
            EXPECT_EQ (hex (Theme::lightAccentColour (juce::Colour (grey), brightness, 1.0f)), hex (0xff4b5563u))
                << hex (grey) << " at " << brightness;

    // 0xc315ff: hue 0.7906, saturation 0.9176 -> 0.8626, brightness 0.78 -> (155, 27, 199).
    EXPECT_EQ (hex (Theme::lightAccentColour (juce::Colour (0xffc315ff), 0.78f, 1.0f)), hex (0xff9b1bc7u));
    EXPECT_EQ (Theme::lightAccentColour (juce::Colour (0xffc315ff), 0.78f, 0.5f).getAlpha(), 128);
}

TEST (ThemePalette, ReadableTextFollowsPerceivedBrightness)
{
    // The perceived brightness of a grey is its channel value, so the last two cases enclose the
    // switch: 140 / 255 = 0.549 still gets white text, 141 / 255 = 0.553 gets dark text.
    const std::pair<juce::uint32, juce::uint32> cases[] {
        { 0xffffffff, 0xff111827 },
        { 0xff000000, 0xffffffff },
        { 0xff8c8c8c, 0xffffffff },
        { 0xff8d8d8d, 0xff111827 },
    };
    for (const auto& [background, text] : cases)
        EXPECT_EQ (hex (Theme::getReadableTextColour (juce::Colour (background))), hex (text)) << hex (background);
}

TEST (ThemePalette, AdjustToneLightensOrDarkensAndSetsTheAlpha)
{
    const juce::Colour grey (0xff808080);
    // A tone of zero leaves the RGB alone; the alpha is 0.5 * 255 = 127.5, rounded to 128 or 0x80.
    EXPECT_EQ (hex (Theme::adjustTone (grey, 0.0f, 0.5f)), hex (0x80808080u));
    // t = 1: brightness 0.502 + 0.498 * 0.18 = 0.592 -> 151.
    EXPECT_EQ (hex (Theme::adjustTone (grey, 3.0f, 1.0f)), hex (0xff979797u));
    // t = -1: brightness 0.502 * 0.82 = 0.4116 -> 105; grey gains saturation but has hue 0 (red).
    const auto darker = Theme::adjustTone (grey, -1.0f, 1.0f);
    EXPECT_EQ (darker.getRed(), 105);
    EXPECT_LT (darker.getGreen(), darker.getRed());
}

TEST (ThemePalette, LightSurfacesMixTheBackgroundWithThePanelTint)
{
    ThemeSeeds seeds;
    seeds.backgroundBase = juce::Colour (0xff808080);
    const auto basis = Theme::LightSurfaceBasis::fromSeeds (seeds);

    // Grey background: base is the grey moved by the offset, brightness 0.502 + 0.05 = 0.552 -> 141.
    const auto plain = Theme::lightSurfaceColour (basis, 0.05f, 0.0f, 1.0f);
    EXPECT_EQ (hex (plain), hex (0xff8d8d8du));
    EXPECT_EQ (Theme::lightSurfaceColour (basis, 0.1f, 0.0f, 0.5f).getAlpha(), 128);
    // Alphas outside 0 to 1 are clamped to the nearer end.
    EXPECT_EQ (Theme::lightSurfaceColour (basis, 0.1f, 0.0f, -1.0f).getAlpha(), 0);
    EXPECT_EQ (Theme::lightSurfaceColour (basis, 0.1f, 0.0f, 2.0f).getAlpha(), 255);

    // Fully toward the tint: the panel tint's hue at its capped saturation, one hundredth brighter.
    const auto tinted = Theme::lightSurfaceColour (basis, 0.1f, 1.0f, 1.0f);
    // In the default tint 4e198e blue is the largest channel and green the smallest, an order that
    // the mix has to keep.
    EXPECT_GT (tinted.getBlue(), tinted.getGreen());
    EXPECT_TRUE (Theme::lightSurfaceOverAccent (basis, juce::Colour (0xffc315ff), 0.7f, 0.4f).isOpaque());
}
