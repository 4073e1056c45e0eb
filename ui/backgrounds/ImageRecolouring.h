#pragma once

#include "ui/pixels/Recolour.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>

/*
    The level adjustment, hue analysis and recolouring shared by the crossfeed image background and
    the hero wave layers. Pure functions of their arguments: safe on any thread for images that no
    one writes meanwhile.
*/

/** One hue family of a picture; the default is opaque black with every number 0. */
struct HueCluster
{
    juce::Colour colour { 0xff000000 };
    float hue = 0.0f, saturation = 0.0f, brightness = 0.0f;
    float weight = 0.0f;
};

/** The darker and the lighter hue family of a picture. */
struct HueAnalysis
{
    HueCluster dark, light;
};

/** A copy with each pixel's HSB brightness multiplied by brightnessGain (at most 1) and, unless the
    image is RGB, its alpha by alphaGain (clamped, rounded); a plain copy when both gains are 1; null
    for a null image. */
juce::Image adjustImageLevels (const juce::Image& image, float brightnessGain, float alphaGain);

/** What adjustImageLevels does to each pixel of a picture, as a map for pixels::recolourRows (it tests false
    when it keeps every pixel): rows of a copy recoloured with it end up as adjustImageLevels gives them, so
    bands of one picture may be adjusted on several threads at once through one bitmap. */
struct LevelAdjustment
{
    float brightnessGain = 1.0f, alphaGain = 1.0f;
    bool adjustBrightness = false, adjustAlpha = false;

    explicit operator bool() const noexcept { return adjustBrightness || adjustAlpha; }

    std::optional<juce::Colour> operator() (juce::Colour colour) const
    {
        auto alpha = colour.getAlpha();
        if (adjustAlpha)
            alpha =
                (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, (float) alpha / 255.0f * alphaGain) * 255.0f);
        if (! adjustBrightness)
            return colour.withAlpha (alpha);
        float h, s, b;
        colour.getHSB (h, s, b);
        return juce::Colour (h, s, juce::jmin (b * brightnessGain, 1.0f), alpha);
    }
};

/** A map for pixels::recolour: each pixel's HSB saturation times factor (held to 0..1), its hue, brightness and
    alpha kept. */
inline auto saturationScale (float factor)
{
    return [factor] (juce::Colour colour) -> std::optional<juce::Colour>
    {
        float h, s, b;
        colour.getHSB (h, s, b);
        return juce::Colour (h, juce::jlimit (0.0f, 1.0f, s * factor), b, colour.getAlpha());
    };
}

/** A map for pixels::recolour: each visible pixel lifted toward the tint by amount (0..1) times how dark it is
    (1 less its largest channel), channels held at 1, alpha kept. */
inline auto darkPartsLift (juce::Colour tint, float amount)
{
    const auto lift = juce::jlimit (0.0f, 1.0f, amount);
    return [lift, tint] (juce::Colour c) -> std::optional<juce::Colour>
    {
        if (c.getAlpha() == 0)
            return std::nullopt;
        const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
        const auto e = (1.0f - juce::jmax (r, g, b)) * lift;
        return juce::Colour::fromFloatRGBA (juce::jmin (r + e * tint.getFloatRed(), 1.0f),
                                            juce::jmin (g + e * tint.getFloatGreen(), 1.0f),
                                            juce::jmin (b + e * tint.getFloatBlue(), 1.0f), c.getFloatAlpha());
    };
}

/** The level adjustment of a picture of that format (alpha is kept in an RGB one). */
LevelAdjustment levelAdjustment (juce::Image::PixelFormat format, float brightnessGain, float alphaGain);

/** The two hue families, from one pixel in 16 weighted by saturation x brightness: two histogram
    peaks at least 3 of 36 bins apart, or one peak split at brightness 0.35. */
HueAnalysis analyseImageHues (const juce::Image& image);

/**
    A copy whose tones near the analysis' dark and light hues move toward the two targets' hues and
    saturations, every brightness times brightnessGain, alpha kept. Returns the source itself when a
    cluster is empty or colourless; null for a null source, and null when shouldStop answers true
    during the pass (it is asked once per row).
*/
juce::Image remapImageColours (const juce::Image& source, const HueAnalysis& analysis, juce::Colour darkTarget,
                               juce::Colour lightTarget, float brightnessGain,
                               const std::function<bool()>& shouldStop = {});
