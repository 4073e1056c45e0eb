#pragma once

#include "ui/backgrounds/BackgroundLayerCache.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/*
    The drawing of the procedural styles, shared by the classic (theme colours) and the Labs (fixed
    colours) twins: each function draws one picture from the phase and the colours it is given.
    t is the animation phase in minutes times 2 pi. The painters given a layer cache also draw the final dim,
    with the still layers from the cache.
*/
namespace BackgroundPainters
{
/** clamp (x) to [0, 1]. */
inline float clamp01 (float x) noexcept { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

/** The colour with its alpha replaced by a (clamped to [0, 1], rounded to a byte). */
inline juce::Colour at (juce::Colour c, float a) noexcept { return c.withAlpha (clamp01 (a)); }

/** The colour with its alpha replaced by the byte n. */
inline juce::Colour atByte (juce::Colour c, juce::uint8 n) noexcept { return c.withAlpha (n); }

/** Fills the integer rectangle (0, 0, width, height) with the current fill. */
void fillBounds (juce::Graphics& g, int width, int height);

/** Fills the bounds with a radial gradient from inner at the centre to outer at (cx + radius, cy). When outer
    is fully transparent the pixels beyond the radius would not change, so only the glow's square is filled. */
void fillRadialFade (juce::Graphics& g, int width, int height, juce::Colour inner, juce::Colour outer, float cx,
                     float cy, float radius);

/** The final dim of every procedural picture: black at alpha 64/255 over the bounds. */
void paintDim (juce::Graphics& g, int width, int height);

/** The colour that, drawn over a dimmed picture, gives what the colour drawn before the dim gives: its levels
    scaled as the dim scales them, its alpha kept. Lets a picture dim a cheap layer and draw its strokes after. */
juce::Colour underDim (juce::Colour colour) noexcept;

/** underDim for a picture with a wash (a translucent colour) over it before its dim: the colour to draw over the
    washed and dimmed picture for what the colour gives drawn under both. */
juce::Colour underWashAndDim (juce::Colour colour, juce::Colour wash) noexcept;

/**
    The fastest change of each picture, in the steps BackgroundStyleBase::changesPerMinute counts: device pixels a
    minute of its sharp edges (speed in logical pixels times the scale) or half the colour levels a minute of its
    soft parts, whichever is more. Each is the sum of the fastest terms of its painter's motion, taken at their
    peaks (a term a sin (k t) x size moves at most a k 2 pi x size a minute).
*/
namespace Motion
{
float diamonds (float width, float height, float scale);
float scanlines (float width, float height, float scale);
float starburst (float width, float height, float scale);
float aurora (float width, float height, float scale);
float dotMatrix (float width, float height, float scale);
float rings (float width, float height, float scale);
float hexagons (float width, float height, float scale);
float stripes (float width, float height, float scale);
float bokeh (float width, float height, float scale);
} // namespace Motion

struct DiamondColours
{
    std::array<juce::Colour, 5> palette;
    juce::Colour shadow;
    bool shadowAndBrighten;
    juce::Colour washFrom, washTo; // washFrom at 20/255 at (W, H), washTo at 8/255 at (0, 0)
};
void paintDiamonds (juce::Graphics& g, int width, int height, float t, const DiamondColours& colours,
                    BackgroundLayerCache& layers);

struct ScanlineColours
{
    juce::Colour band, spot;
    std::array<juce::Colour, 3> lines;
    juce::Colour sweep;
};
/** base is filled first; the picture ends with the dim. */
void paintScanlines (juce::Graphics& g, int width, int height, float t, const ScanlineColours& colours,
                     BackgroundLayerCache& layers, juce::Colour base);

struct StarburstColours
{
    juce::Colour glow;
    std::array<juce::Colour, 4> rays;
    juce::Colour secondary;
    juce::Colour washFrom, washTo; // washFrom at 26/255 at (0, 0), washTo at 13/255 at (W, H)
};
/** base is filled first. */
void paintStarburst (juce::Graphics& g, int width, int height, float t, const StarburstColours& colours,
                     BackgroundLayerCache& layers, juce::Colour base);

struct AuroraColours
{
    juce::Colour baseTop, baseBottom; // baseBottom at 79/255 at (0, H)
    std::array<juce::Colour, 5> bandA, bandB;
    juce::Colour topGlow;
};
/** The picture ends with the dim. */
void paintAurora (juce::Graphics& g, int width, int height, float t, const AuroraColours& colours,
                  BackgroundLayerCache& layers);

struct DotMatrixColours
{
    juce::Colour glow1, glow2;
    juce::Colour dot, dotToward, dotShade;
};
void paintDotMatrix (juce::Graphics& g, int width, int height, float t, const DotMatrixColours& colours,
                     BackgroundLayerCache& layers);

struct RingColours
{
    juce::Colour glow1, glow2;
    std::array<juce::Colour, 3> sources;
};
/** base, when not transparent, is filled first (under the glows); the picture ends with the dim. */
void paintRings (juce::Graphics& g, int width, int height, float t, const RingColours& colours,
                 BackgroundLayerCache& layers, juce::Colour base = {});

/** The audio glow of the Labs hexagons; null for the classic style. */
struct HexagonAudioGlow
{
    float energy = 0.0f, glowAmount = 0.0f, reductionNorm = 0.0f;
    juce::Colour orchid, blueViolet;
};

struct HexagonColours
{
    juce::Colour glow;
    std::array<juce::Colour, 4> palette;
    juce::Colour washFrom, washTo; // washFrom at 20/255 at (0, H), washTo at 10/255 at (W, 0)
    bool thirdFocus;
};
/** base, when not transparent, is filled first (under the glows). */
void paintHexagons (juce::Graphics& g, int width, int height, float t, const HexagonColours& colours,
                    const HexagonAudioGlow* audio, BackgroundLayerCache& layers, juce::Colour base = {});

/** The hexagon of a cell centre: vertex radius 22.5, pointy top. */
juce::Path makeHexagon (float x, float y);

struct StripeColours
{
    juce::Colour glow1, glow2;
    std::array<juce::Colour, 5> palette;
    juce::Colour setTwo;
    juce::Colour washFrom, washTo; // washFrom at 15/255 at (0, 0), washTo at 10/255 at (W, H)
};
/** base, when not transparent, is filled first (under the glows). */
void paintStripes (juce::Graphics& g, int width, int height, float t, const StripeColours& colours,
                   BackgroundLayerCache& layers, juce::Colour base = {});

struct BokehColours
{
    juce::Colour baseTop, baseBottom; // baseBottom at 76/255 at (W, H)
    std::array<juce::Colour, 10> circles;
    juce::Colour vignetteInner, vignetteOuter; // inner as given, outer at 76/255
};
void paintBokeh (juce::Graphics& g, int width, int height, float t, const BokehColours& colours,
                 BackgroundLayerCache& layers);

struct AtmosphericColours
{
    juce::Colour base;
    std::array<juce::Colour, 7> orbs;
    std::array<juce::Colour, 2> streaks;
    juce::Colour sheenFrom, sheenTo;
    std::array<juce::Colour, 3> waves;
};
void paintAtmospheric (juce::Graphics& g, int width, int height, float phase, const AtmosphericColours& colours,
                       BackgroundLayerCache& layers);
} // namespace BackgroundPainters
