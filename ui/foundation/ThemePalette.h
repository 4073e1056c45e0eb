#pragma once

#include <juce_graphics/juce_graphics.h>

/** The eight values from which the whole colour scheme follows. */
struct ThemeSeeds
{
    juce::Colour backgroundBase { 0xff0a0a0a };
    juce::Colour panelTint { 0xff4e198e };
    juce::Colour accentPrimary { 0xffc315ff };
    juce::Colour accentSecondary { 0xff511ce3 };
    float pastelAmount = 0.0f;
    float sunlightBasePastel = 0.0f;
    float sunlightStackedPastel = 0.0f;
    bool sunlightPanelBacking = false;

    /** Colours exactly, each float within 0.0001, the flag exactly. */
    bool operator== (const ThemeSeeds& other) const noexcept;
    bool operator!= (const ThemeSeeds& other) const noexcept { return ! operator== (other); }
};

namespace Theme
{
/** The 22 role colours derived from the seeds, in role order. */
struct ThemePalette
{
    static constexpr int numRoles = 22;

    juce::Colour background, backgroundElevated, backgroundTinted, panelTint, panelSurface, accentSecondaryMuted,
        neutral, textPrimary, textSecondary, textMuted, accentPrimary, accentPrimaryBright, accentSecondary,
        accentSecondaryBright, accentPrimaryDeep, success, warning, error, accentViolet, accentMagenta, accentIndigo,
        accentFuchsia;

    /** The role of that index (0 to 21). */
    juce::Colour& operator[] (int role) noexcept;
    const juce::Colour& operator[] (int role) const noexcept;
};

/** Which seed moves a role: the background, the panel tint, the primary or the secondary accent. */
enum Anchor
{
    backgroundAnchor = 0,
    panelTintAnchor = 1,
    accentPrimaryAnchor = 2,
    accentSecondaryAnchor = 3
};

/** Hue, saturation and brightness of the background seed, and the panel-tint seed: what the
    light surfaces are mixed from. */
struct LightSurfaceBasis
{
    float bgHue = 0.0f, bgSaturation = 0.0f, bgBrightness = 0.0f;
    juce::Colour panelTint;

    static LightSurfaceBasis fromSeeds (const ThemeSeeds& seeds);
};

ThemePalette buildPalette (const ThemeSeeds& seeds);

/** The seed colours moved toward pastel by pastelAmount; dark backgrounds only. */
ThemeSeeds applyPastel (const ThemeSeeds& seeds);

juce::Colour pastelizeColour (juce::Colour colour, float amount, float maxSaturation, float minBrightness);

/** Moves a role's default colour by the offset of its anchor seed from that seed's default. */
juce::Colour deriveRoleColour (const ThemeSeeds& seeds, int anchor, juce::Colour defaultColour);

/** Positive amounts lighten and wash out, negative ones darken and saturate; the result has the given alpha. */
juce::Colour adjustTone (juce::Colour colour, float amount, float alpha);

juce::Colour lightAccentColour (juce::Colour colour, float brightness, float alpha);

/** Dark text (0xff111827) on bright backgrounds, otherwise white. */
juce::Colour getReadableTextColour (juce::Colour background);

juce::Colour lightSurfaceColour (const LightSurfaceBasis& basis, float brightnessOffset, float panelMix, float alpha);

juce::Colour lightSurfaceOverAccent (const LightSurfaceBasis& basis, juce::Colour accent, float accentBrightness,
                                     float accentMix);
} // namespace Theme
