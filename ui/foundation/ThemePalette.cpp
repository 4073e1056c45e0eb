/*
 * Turns the eight theme seeds into the 22 role colours and offers the tone helpers for accents,
 * light surfaces and readable text. buildPalette softens the seeds with applyPastel, lets
 * deriveRoleColour shift each table default by the movement of its anchor seed, and finally swaps
 * the text roles on a light background. The work is done in hue, saturation and brightness. The
 * two role tables are constant and matched by position, and the functions keep no state, so equal
 * input gives equal colours.
 */
#include "ui/foundation/ThemePalette.h"

#include <array>
#include <cmath>

// Everything here is single precision through juce::Colour's own HSB code and juce::roundToInt, so the
// stored default colours and the live remap (which compares colours exactly) agree bit for bit.

bool ThemeSeeds::operator== (const ThemeSeeds& other) const noexcept
{
    // Amounts 0.65 and 0.65005 count as equal, while a single step in one colour channel makes the
    // seeds differ.
    constexpr float tolerance = 0.0001f;
    return backgroundBase == other.backgroundBase && panelTint == other.panelTint &&
           accentPrimary == other.accentPrimary && accentSecondary == other.accentSecondary &&
           std::abs (pastelAmount - other.pastelAmount) < tolerance &&
           std::abs (sunlightBasePastel - other.sunlightBasePastel) < tolerance &&
           std::abs (sunlightStackedPastel - other.sunlightStackedPastel) < tolerance &&
           sunlightPanelBacking == other.sunlightPanelBacking;
}

namespace Theme
{
namespace
{
// Alpha is not part of the split, so code that rebuilds a colour from it has to pass the alpha
// separately.
struct Hsb
{
    float hue = 0.0f, saturation = 0.0f, brightness = 0.0f;

    explicit Hsb (juce::Colour colour) { colour.getHSB (hue, saturation, brightness); }
};

float clamp01 (float value) { return juce::jlimit (0.0f, 1.0f, value); }

/** What juce::Colour::withAlpha (float) does, without its assertion on values outside [0, 1]. */
juce::uint8 alphaByte (float alpha)
{
    // The ends are handled before the cast, so no value can wrap in the byte: 1.2 gives 255, -0.1
    // gives 0 and 0.25 gives 63.75, rounded to 64.
    return alpha <= 0.0f ? 0 : (alpha >= 1.0f ? 255 : (juce::uint8) juce::roundToInt (alpha * 255.0f));
}

using RoleMember = juce::Colour ThemePalette::*;

// The position is the role number and must match the row in roleDefaults: index 5 is
// accentSecondaryMuted and takes row 5, 0xff7f39d0. Moving an entry in one table alone gives roles
// each other's colours.
constexpr std::array<RoleMember, ThemePalette::numRoles> roleMembers {
    &ThemePalette::background,        &ThemePalette::backgroundElevated,
    &ThemePalette::backgroundTinted,  &ThemePalette::panelTint,
    &ThemePalette::panelSurface,      &ThemePalette::accentSecondaryMuted,
    &ThemePalette::neutral,           &ThemePalette::textPrimary,
    &ThemePalette::textSecondary,     &ThemePalette::textMuted,
    &ThemePalette::accentPrimary,     &ThemePalette::accentPrimaryBright,
    &ThemePalette::accentSecondary,   &ThemePalette::accentSecondaryBright,
    &ThemePalette::accentPrimaryDeep, &ThemePalette::success,
    &ThemePalette::warning,           &ThemePalette::error,
    &ThemePalette::accentViolet,      &ThemePalette::accentMagenta,
    &ThemePalette::accentIndigo,      &ThemePalette::accentFuchsia
};

struct RoleDefault
{
    int anchor; // -1: fixed
    juce::uint32 argb;
};

// Each row holds the role's colour under the default seeds. Rows 0, 3, 10 and 12 repeat the seed
// defaults of ThemeSeeds, so a changed default has to be changed here too.
constexpr std::array<RoleDefault, ThemePalette::numRoles> roleDefaults { {
    { backgroundAnchor, 0xff0a0a0a },
    { backgroundAnchor, 0xff1a1a1a },
    { backgroundAnchor, 0xff0c0213 },
    { panelTintAnchor, 0xff4e198e },
    { panelTintAnchor, 0xff1a1a2e },
    { accentSecondaryAnchor, 0xff7f39d0 },
    { backgroundAnchor, 0xff666666 },
    { -1, 0xffffffff },
    { -1, 0xffd3d3d3 },
    { -1, 0x99ffffff },
    { accentPrimaryAnchor, 0xffc315ff },
    { accentPrimaryAnchor, 0xffe519ff },
    { accentSecondaryAnchor, 0xff511ce3 },
    { accentSecondaryAnchor, 0xff7030e8 },
    { accentPrimaryAnchor, 0xffaa14f0 },
    { accentSecondaryAnchor, 0xff008000 },
    { -1, 0xffff9800 },
    { -1, 0xffff0000 },
    { accentPrimaryAnchor, 0xff5518ff },
    { accentSecondaryAnchor, 0xffff00f4 },
    { accentSecondaryAnchor, 0xff6a0bf2 },
    { accentPrimaryAnchor, 0xffd00ff2 },
} };

// Any amount away from zero makes this false, even when all four colours are the defaults.
bool isDefaultSeeds (const ThemeSeeds& seeds)
{
    const ThemeSeeds defaults;
    return seeds.backgroundBase == defaults.backgroundBase && seeds.panelTint == defaults.panelTint &&
           seeds.accentPrimary == defaults.accentPrimary && seeds.accentSecondary == defaults.accentSecondary &&
           std::abs (seeds.pastelAmount) < 0.0001f && std::abs (seeds.sunlightBasePastel) < 0.0001f &&
           std::abs (seeds.sunlightStackedPastel) < 0.0001f && ! seeds.sunlightPanelBacking;
}
} // namespace

juce::Colour& ThemePalette::operator[] (int role) noexcept
{
    // The check acts in debug builds only and the table lookup is unchecked, so callers must keep
    // the role within 0 to 21.
    jassert (role >= 0 && role < numRoles);
    return this->*roleMembers[(size_t) role];
}

const juce::Colour& ThemePalette::operator[] (int role) const noexcept
{
    jassert (role >= 0 && role < numRoles);
    return this->*roleMembers[(size_t) role];
}

// Takes the seeds as they are, without applyPastel, which leaves light backgrounds alone anyway.
LightSurfaceBasis LightSurfaceBasis::fromSeeds (const ThemeSeeds& seeds)
{
    LightSurfaceBasis basis;
    seeds.backgroundBase.getHSB (basis.bgHue, basis.bgSaturation, basis.bgBrightness);
    basis.panelTint = seeds.panelTint;
    return basis;
}

ThemePalette buildPalette (const ThemeSeeds& seeds)
{
    // Softening comes first so that every anchored role follows the softened seed instead of the
    // raw one.
    const auto s = applyPastel (seeds);
    ThemePalette palette;

    for (int role = 0; role < ThemePalette::numRoles; ++role)
    {
        const auto& row = roleDefaults[(size_t) role];
        const juce::Colour defaultColour (row.argb);
        palette[role] = row.anchor < 0 ? defaultColour : deriveRoleColour (s, row.anchor, defaultColour);
    }

    // Brightness is the largest channel, so even the dark red 0xff800000 counts as light (128 /
    // 255 = 0.502). The fixed white and pale grey text of the table would fade on such a
    // background. The muted text also changes from translucent to opaque.
    if (s.backgroundBase.getBrightness() > 0.5f)
    {
        palette.textPrimary = juce::Colour (0xff111827);
        palette.textSecondary = juce::Colour (0xff374151);
        palette.textMuted = juce::Colour (0xff6b7280);
    }

    return palette;
}

ThemeSeeds applyPastel (const ThemeSeeds& seeds)
{
    auto x = seeds.pastelAmount;
    if (x < 0.0f)
        return seeds;
    x = juce::jmin (x, 1.0f);

    if (x <= 0.0f || seeds.backgroundBase.getBrightness() > 0.5f)
        return seeds;

    // The copy keeps pastelAmount, so passing the result in again would soften it twice. The
    // background takes the full amount and the others only a share: at 1 the default background
    // rises from brightness 0.04 to 0.23, about 0xff3b3b3b.
    auto result = seeds;
    result.backgroundBase = pastelizeColour (seeds.backgroundBase, x, 0.38f, 0.23f);
    result.panelTint = pastelizeColour (seeds.panelTint, 0.35f * x, 0.42f, 0.30f);
    result.accentPrimary = pastelizeColour (seeds.accentPrimary, 0.15f * x, 0.70f, 0.88f);
    result.accentSecondary = pastelizeColour (seeds.accentSecondary, 0.20f * x, 0.64f, 0.68f);
    return result;
}

// Saturation can only fall toward its cap and brightness only rise toward its floor; a colour
// already within both keeps them. With saturation 0.8, cap 0.38 and amount 0.5 the result is 0.8 -
// 0.42 * 0.5 = 0.59.
juce::Colour pastelizeColour (juce::Colour colour, float amount, float maxSaturation, float minBrightness)
{
    const auto e = clamp01 (amount);
    const Hsb hsb (colour);
    const auto saturation = hsb.saturation + (juce::jmin (maxSaturation, hsb.saturation) - hsb.saturation) * e;
    const auto brightness = hsb.brightness + (juce::jmax (minBrightness, hsb.brightness) - hsb.brightness) * e;
    return juce::Colour (hsb.hue, saturation, brightness, colour.getFloatAlpha());
}

juce::Colour deriveRoleColour (const ThemeSeeds& seeds, int anchor, juce::Colour defaultColour)
{
    // Returns the table colour untouched. The calculation below would not reproduce it for every
    // role: backgroundTinted would take the saturation of the grey default background and lose its
    // purple.
    if (isDefaultSeeds (seeds))
        return defaultColour;

    const ThemeSeeds defaults;
    juce::Colour seed = seeds.backgroundBase, seedDefault = defaults.backgroundBase;
    switch (anchor)
    {
        case panelTintAnchor:
            seed = seeds.panelTint;
            seedDefault = defaults.panelTint;
            break;
        case accentPrimaryAnchor:
            seed = seeds.accentPrimary;
            seedDefault = defaults.accentPrimary;
            break;
        case accentSecondaryAnchor:
            seed = seeds.accentSecondary;
            seedDefault = defaults.accentSecondary;
            break;
        default: break;
    }

    const Hsb anchorDefault (seedDefault), role (defaultColour), anchorSeed (seed);
    float hue = 0.0f, saturation = 0.0f;

    // A grey default has no useful hue, and dividing by its saturation of zero would fail. This is
    // the case for the background anchor, whose roles take hue and saturation straight from the
    // seed.
    if (anchorDefault.saturation < 0.05f)
    {
        hue = anchorSeed.hue;
        saturation = anchorSeed.saturation;
    }
    else
    {
        // Hue is a circle from 0 to 1, so the difference is taken the short way round: 0.9 - 0.1 =
        // 0.8 becomes -0.2.
        auto delta = role.hue - anchorDefault.hue;
        if (delta > 0.5f)
            delta -= 1.0f;
        if (delta < -0.5f)
            delta += 1.0f;

        // Only 0.4 of the distance is kept, which holds the roles near the seed's hue. A delta of
        // -0.2 with seed hue 0.05 gives -0.03, wrapped to 0.97.
        hue = 0.4f * delta + anchorSeed.hue;
        if (hue < 0.0f)
            hue += 1.0f;
        if (hue >= 1.0f)
            hue -= 1.0f;

        // Saturation scales by ratio: role 0.5, anchor default 0.8 and seed 0.4 give 0.25.
        saturation = clamp01 (role.saturation / anchorDefault.saturation * anchorSeed.saturation);
    }

    // Brightness shifts by difference. For backgroundElevated and a seed whose largest channel is
    // 44, that is 26 - 10 + 44 = 60 of 255; a seed at 250 would pass 255 and is clamped.
    const auto brightness = clamp01 (role.brightness - anchorDefault.brightness + anchorSeed.brightness);
    return juce::Colour (hue, saturation, brightness, defaultColour.getFloatAlpha());
}

juce::Colour adjustTone (juce::Colour colour, float amount, float alpha)
{
    const auto t = juce::jlimit (-1.0f, 1.0f, amount);
    const Hsb hsb (colour);
    float brightness = 0.0f, saturation = 0.0f;

    if (t >= 0.0f)
    {
        brightness = hsb.brightness + (1.0f - hsb.brightness) * 0.18f * t;
        saturation = hsb.saturation * (1.0f - 0.65f * t);
    }
    else
    {
        const auto magnitude = std::abs (t);
        brightness = hsb.brightness * (1.0f - 0.18f * magnitude);
        saturation = hsb.saturation + (1.0f - hsb.saturation) * 0.35f * magnitude;
    }

    return juce::Colour (hsb.hue, clamp01 (saturation), clamp01 (brightness), alpha);
}

juce::Colour lightAccentColour (juce::Colour colour, float brightness, float alpha)
{
    const Hsb hsb (colour);
    // Near-greys get a fixed slate and ignore the brightness argument, because the saturation
    // floor of 0.46 below would give them a strong, arbitrary hue.
    if (hsb.saturation < 0.08f)
        return juce::Colour (0xff4b5563).withAlpha (alphaByte (alpha));

    return juce::Colour (hsb.hue, juce::jlimit (0.46f, 0.92f, 0.94f * hsb.saturation),
                         juce::jlimit (0.38f, 0.86f, brightness), alpha);
}

// The weights add up to 1, so a grey is judged by its own level: 0x8d (0.553) gets dark text and
// 0x8c (0.549) white. Pure green (0.83) gets dark text, pure red (0.49) and blue (0.26) white.
// Alpha is not considered.
juce::Colour getReadableTextColour (juce::Colour background)
{
    const auto r = background.getFloatRed(), g = background.getFloatGreen(), b = background.getFloatBlue();
    const auto perceived = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    return perceived >= 0.55f ? juce::Colour (0xff111827) : juce::Colour (0xffffffff);
}

juce::Colour lightSurfaceColour (const LightSurfaceBasis& basis, float brightnessOffset, float panelMix, float alpha)
{
    // Both layers take their brightness from the background; the tint seed adds only hue and a
    // little saturation. For background 0xfffafafa and offset -0.035 the base is at 0.945 and the
    // tint at 0.955. Both are opaque while mixing, and the requested alpha is set last.
    const juce::Colour base (basis.bgHue, juce::jlimit (0.0f, 0.22f, 0.08f * basis.bgSaturation),
                             clamp01 (basis.bgBrightness + brightnessOffset), 1.0f);
    const Hsb tintHsb (basis.panelTint);
    const juce::Colour tint (tintHsb.hue, juce::jlimit (0.0f, 0.2f, 0.18f * tintHsb.saturation),
                             clamp01 (basis.bgBrightness + brightnessOffset + 0.01f), 1.0f);
    return base.interpolatedWith (tint, panelMix).withAlpha (alphaByte (alpha));
}

juce::Colour lightSurfaceOverAccent (const LightSurfaceBasis& basis, juce::Colour accent, float accentBrightness,
                                     float accentMix)
{
    // The accent is mixed into a surface slightly darker than the background; an accentMix of 0
    // leaves that surface and 1 gives the plain light accent.
    return lightSurfaceColour (basis, -0.035f, 0.12f, 1.0f)
        .interpolatedWith (lightAccentColour (accent, accentBrightness, 1.0f), accentMix)
        .withAlpha ((juce::uint8) 255);
}
} // namespace Theme
