/*
 * Draws one frame of a moving picture from a size, a time, a set of colours and a
 * BackgroundLayerCache. Places, sizes and alphas are worked out anew from sines of the time, so
 * nothing is remembered here between calls: what lasts from frame to frame lives in the cache's
 * slots and its soft layer. Most painters hand the smooth parts to the cache first, as one soft
 * layer with the dim in it, and then draw the sharp shapes over it in colours darkened beforehand.
 * The slot numbers, the order of drawing and the darkened colours therefore have to be changed
 * together.
 */
#include "ui/backgrounds/BackgroundPainters.h"

#include <array>
#include <cmath>
#include <optional>

namespace BackgroundPainters
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

float distance (float x1, float y1, float x2, float y2) noexcept { return std::hypot (x1 - x2, y1 - y2); }

// Sets the gradient once and then chooses how much to fill. A gradient that ends clear leaves the
// pixels past its radius alone, so filling the square round the circle gives the same picture as
// filling the bounds with far fewer pixels.
void fillRadialFadeImpl (juce::Graphics& g, int width, int height, juce::Colour inner, juce::Colour outer, float cx,
                         float cy, float radius)
{
    g.setGradientFill (juce::ColourGradient (inner, cx, cy, outer, cx + radius, cy, true));
    // An outer colour that can be seen reaches past the radius, so all of the bounds need filling.
    // Infinite or NaN values take this way too, because the square below is turned into integers
    // and such values have no integer to become.
    if (outer.getAlpha() != 0 || ! std::isfinite (radius) || ! std::isfinite (cx) || ! std::isfinite (cy))
    {
        fillBounds (g, width, height);
        return;
    }

    // A negative radius puts the gradient's second point on the other side at the same distance,
    // so the size of the square comes from the absolute value. The extra pixel leaves room for the
    // rounding at the edge: a radius of 50 gives a square 102 wide.
    const auto r = std::abs (radius) + 1.0f;
    const auto square = juce::Rectangle<float> (cx - r, cy - r, 2.0f * r, 2.0f * r).getSmallestIntegerContainer();
    // A glow whose centre has drifted outside may have no part within the bounds; the intersection
    // is then empty and nothing is filled.
    const auto area = square.getIntersection ({ 0, 0, width, height });
    if (! area.isEmpty())
        g.fillRect (area);
}

/** Sets the gradient as the fill and fills the ellipse with it. */
void fillEllipseWith (juce::Graphics& g, const juce::ColourGradient& gradient, juce::Rectangle<float> area)
{
    g.setGradientFill (gradient);
    g.fillEllipse (area);
}

void fillLinearWash (juce::Graphics& g, int width, int height, juce::Colour from, juce::uint8 fromAlpha, float x1,
                     float y1, juce::Colour to, juce::uint8 toAlpha, float x2, float y2)
{
    g.setGradientFill (juce::ColourGradient (atByte (from, fromAlpha), x1, y1, atByte (to, toAlpha), x2, y2, false));
    fillBounds (g, width, height);
}

/** A linear wash and the dim over it, kept as one layer. */
void washAndDim (juce::Graphics& g, int width, int height, BackgroundLayerCache& layers, juce::Colour from,
                 juce::uint8 fromAlpha, float x1, float y1, juce::Colour to, juce::uint8 toAlpha, float x2, float y2)
{
    // The slot is looked up without a key, so a change of the colours or the alphas alone does not
    // render it again. They must follow from the theme, whose seeds the cache compares. The lambda
    // runs within this call or not at all, so its copies are not needed later.
    layers.drawStatic (g, BackgroundLayerCache::finishSlot, width, height,
                       [=] (juce::Graphics& finish)
                       {
                           fillLinearWash (finish, width, height, from, fromAlpha, x1, y1, to, toAlpha, x2, y2);
                           paintDim (finish, width, height);
                       });
}
} // namespace

void fillBounds (juce::Graphics& g, int width, int height) { g.fillRect (0, 0, width, height); }

void fillRadialFade (juce::Graphics& g, int width, int height, juce::Colour inner, juce::Colour outer, float cx,
                     float cy, float radius)
{
    fillRadialFadeImpl (g, width, height, inner, outer, cx, cy, radius);
}

namespace
{
// Used both by paintDim, which lays the dim over pixels, and by underDim, which works it into a
// colour. Sharing the one value keeps shapes drawn before the dim and shapes drawn after it
// equally dark.
constexpr juce::uint8 dimAlpha = 0x40;
}

void paintDim (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colours::black.withAlpha (dimAlpha));
    fillBounds (g, width, height);
}

// Gives the colour that, drawn on a picture already washed and dimmed, looks as if it had been
// drawn first. A wash mixes the same share of itself into shape and background, so it can be
// applied to each of them separately. The colour is made opaque for the mixing, so that the wash
// acts on its full strength, and then gets its own alpha back, so that it covers as much as
// before.
juce::Colour underWashAndDim (juce::Colour colour, juce::Colour wash) noexcept
{
    return underDim (colour.withAlpha (1.0f).overlaidWith (wash).withAlpha (colour.getAlpha()));
}

// Scales the three levels by 192 / 256 and leaves the alpha alone: the black of the dim adds no
// light, it only takes away a quarter. A level of 200 becomes (200 * 192 + 128) >> 8 = 150, and
// 255 becomes 191, so the result fits a byte.
juce::Colour underDim (juce::Colour colour) noexcept
{
    // The framework blends a fill of alpha a as dest * (256 - a) / 256.
    const auto scaled = [] (juce::uint8 level) { return (juce::uint8) ((level * (256 - dimAlpha) + 128) >> 8); };
    return juce::Colour (scaled (colour.getRed()), scaled (colour.getGreen()), scaled (colour.getBlue()),
                         colour.getAlpha());
}

namespace Motion
{
namespace
{
/** The larger of a sharp edge's device pixels and half a soft colour's levels, both a minute. */
float steps (float devicePixels, float levels) noexcept { return juce::jmax (devicePixels, levels / 2.0f); }
} // namespace

// Cells drift 0.031 W and grow 0.038 W a minute; their alpha swings 250 levels a minute at most.
float diamonds (float width, float, float scale) { return steps (0.07f * width * scale, 250.0f); }

// The lines scroll 126 px a minute; the sweep (1.9 levels a pixel) scrolls 314, some 600 levels a minute.
float scanlines (float, float, float scale) { return steps (126.0f * scale, 600.0f); }

// The rays turn 0.63 rad a minute, out to the far corner.
float starburst (float width, float height, float scale)
{
    // The far end of a ray moves by the angle times its distance from the centre, and the diagonal
    // is taken as that distance. At 300 by 400 and a scale of 1 that is 0.63 * 500 = 315 steps a
    // minute.
    return steps (0.63f * std::hypot (width, height) * scale, 0.0f);
}

// A band's edges: its wave 0.04 H, its centre 0.18 H and its thickness 0.18 H a minute.
// All of it is in its soft layer, of the detail of softDetailScale.
float aurora (float, float height, float scale)
{
    // The factor is the sum of the three movements, 0.04 + 0.18 + 0.18. Because the soft detail
    // scale halves from 1.75 up, a finer display can need fewer steps: a height of 400 gives 240 a
    // minute at a scale of 1.5, but 160 at a scale of 2.
    return steps (0.4f * height * BackgroundLayerCache::softDetailScale (scale), 0.0f);
}

// The two glows (64 levels over 0.35 W) move 0.25 W a minute, some 46 levels; the dots' alpha and colour 90.
float dotMatrix (float, float, float) { return steps (0.0f, 140.0f); }

// Rings grow by 0.275 of the larger side a minute while their centres move 0.25 W.
float rings (float width, float height, float scale)
{
    // Growth and drift are added, as on one side of a ring they act in the same direction. At 400
    // by 200 and a scale of 1 that is 110 + 100 = 210 steps a minute.
    return steps ((0.275f * juce::jmax (width, height) + 0.25f * width) * scale, 0.0f);
}

// The cells stay; their wave swings 160 levels a minute, the moving foci 70 and the glow 63.
float hexagons (float, float, float) { return steps (0.0f, 290.0f); }

// Set one scrolls 188 px a minute and the sets turn 0.055 rad a minute, out to the far corner.
float stripes (float width, float height, float scale)
{
    // Scrolling and turning add up at the far corner. With a diagonal of 500 and a scale of 1 that
    // is 188 + 27.5 = 215.5 steps a minute.
    return steps ((188.0f + 0.055f * std::hypot (width, height)) * scale, 0.0f);
}

// The circles and their rings move 0.28 W and grow 0.13 W a minute.
float bokeh (float width, float, float scale) { return steps (0.41f * width * scale, 0.0f); }
} // namespace Motion

// Draws 8 rows of 12 diamonds straight onto g and lays the kept wash and dim over them, so the
// diamonds use their colours as they are. No base is painted here: the diamonds blend with what g
// already holds. t is in radians and grows by two pi a minute, as the rates in Motion assume.
void paintDiamonds (juce::Graphics& g, int width, int height, float t, const DiamondColours& colours,
                    BackgroundLayerCache& layers)
{
    const auto W = (float) width, H = (float) height;
    const float fx = (std::sin (0.3f * t) * 0.4f + 0.5f) * W;
    const float fy = (std::cos (0.25f * t) * 0.3f + 0.5f) * H;
    const float cw = W / 12.0f, ch = H * 0.125f;
    // Half the diagonal, the distance at which a diamond counts as fully away from the moving
    // focus. It is zero only for empty bounds, which the division below checks for.
    const float maxDist = std::sqrt (W * W + H * H) * 0.5f;
    const float s0 = cw * 0.3f;

    for (int r = 0; r < 8; ++r)
    {
        for (int c = 0; c < 12; ++c)
        {
            const float u = (float) c * 0.3f + 0.4f * t + (float) r * 0.5f;
            // A diamond drifts by up to 0.15 of a cell and its half width is at most 0.3 of one,
            // so it stays within its column. With W = 1200 a cell is 100 wide, and the diamond
            // reaches at most 15 + 30 = 45 from the middle, short of the edge at 50.
            const float x = (float) c * cw + cw / 2.0f + std::sin (u) * cw * 0.15f;
            const float y = (float) r * ch + ch / 2.0f + std::cos (0.7f * u) * ch * 0.15f;
            const float d = maxDist > 0.0f ? clamp01 (distance (x, y, fx, fy) / maxDist) : 0.0f;
            // The first factor pulses between 0.5 and 1, and the second falls from 0.25 at the
            // focus to 0.05 half a diagonal away. The alpha therefore lies between 0.025 and 0.25,
            // brightest near the focus.
            const float e = ((std::sin ((float) c * 0.4f + 1.5f * t + (float) r * 0.3f) * 0.5f + 0.5f) * 0.5f + 0.5f) *
                            ((1.0f - d) * 0.2f + 0.05f);
            const float f1 = clamp01 (e);
            const float j = (std::sin ((float) c * 0.2f + 0.8f * t + (float) r * 0.25f) * 0.3f + 0.7f) * s0;

            juce::Path diamond;
            diamond.startNewSubPath (x, y - j);
            diamond.lineTo (x + j, y);
            diamond.lineTo (x, y + j);
            diamond.lineTo (x - j, y);
            diamond.closeSubPath();

            // Row plus column picks the colour, so diamonds along a rising diagonal share one, and
            // neighbours in a row or column differ.
            const auto base = colours.palette[(size_t) ((r + c) % 5)];
            if (colours.shadowAndBrighten)
            {
                // The shadow has to be filled before the diamond, which then covers all of it but
                // a rim at the lower right. Its offset follows the diamond's own size, so small
                // ones get a narrower rim.
                g.setColour (at (colours.shadow, 0.16f * f1));
                g.fillPath (diamond, juce::AffineTransform::translation (0.08f * j, 0.11f * j));
                g.setColour (at (base.brighter (0.18f), 1.18f * f1));
            }
            else
            {
                g.setColour (at (base, f1));
            }
            g.fillPath (diamond);
        }
    }

    // This comes last because the layer lies over the diamonds. The wash runs from alpha 20 at the
    // bottom right corner to 8 at the top left.
    washAndDim (g, width, height, layers, colours.washFrom, 20, W, H, colours.washTo, 8, 0.0f, 0.0f);
}

// Draws a soft layer with the base, a band, a spot and the dim, and then the scrolling lines and
// the sweep straight onto g at full detail. Whatever is added after the soft layer has to go
// through underDim, or it would look brighter than the rest.
void paintScanlines (juce::Graphics& g, int width, int height, float t, const ScanlineColours& colours,
                     BackgroundLayerCache& layers, juce::Colour base)
{
    const auto W = (float) width, H = (float) height;

    // The sine is first brought into 0 to 1 and then into 0.3 to 0.7, so the band starts in the
    // middle part of the height. Above y0 the gradient keeps its first colour, and below it the
    // band fades out over 0.4 H.
    const float y0 = ((std::sin (0.2f * t) * 0.5f + 0.5f) * 0.4f + 0.3f) * H;
    const juce::ColourGradient band (at (colours.band, std::sin (0.5f * t) * 0.12f + 0.18f), W / 2.0f, y0,
                                     at (colours.band, 0.0f), W / 2.0f, y0 + 0.4f * H, false);
    const float x0 = ((std::cos (0.15f * t) * 0.5f + 0.5f) * 0.6f + 0.2f) * W;

    // The base, the band, the spot and the dim as one soft layer; the lines and the sweep take the dim in their
    // colours.
    layers.drawSoft (g, width, height, base.isOpaque(),
                     [&] (juce::Graphics& soft)
                     {
                         soft.setColour (base);
                         fillBounds (soft, width, height);
                         soft.setGradientFill (band);
                         fillBounds (soft, width, height);
                         // The glow's sprite is drawn into the soft image, so its slot holds it at
                         // the scale of that image and not of the display. It goes before the dim,
                         // which therefore darkens it like the band, and its colour needs no
                         // change here.
                         layers.drawGlow (soft, BackgroundLayerCache::firstFreeSlot, width, height,
                                          at (colours.spot, std::sin (0.4f * t) * 0.1f + 0.12f), x0, H / 2.0f,
                                          0.3f * W);
                         paintDim (soft, width, height);
                     });

    // The lines lie 6 apart, so the offset only has to run from 0 to 6: after a wrap the line with
    // the next higher number stands where this one was, and the rows seem to scroll on without
    // end.
    const float s = std::fmod (20.0f * t, 6.0f);
    const int highlighted = ((int) (2.0f * t)) % 8;
    // One line more than the height holds, while the loop starts one line early, so neither edge
    // shows a gap at any offset. For H = 100 the loop runs from -1 to 17, and the test on y drops
    // the lines that lie wholly outside.
    const int end = 2 + (int) (H / 6.0f);
    for (int i = -1; i < end; ++i)
    {
        const float y = 6.0f * (float) i + s;
        // A line is 2 high, so one that starts just above the top still shows its lower part and
        // is kept down to -2.
        if (y < -2.0f || y > H)
            continue;

        const float rel = y / H;
        float alpha = (std::sin (10.0f * rel + 0.8f * t) * 0.5f + 0.5f) * 0.07f + 0.05f;
        if (i >= 0 && i % 8 == highlighted)
            alpha += 0.1f;

        // The three colours share the height in thirds. The added time moves these thirds upwards
        // while the lines themselves scroll down through them.
        const float k = std::fmod (rel + 0.3f * t, 1.0f);
        const auto colour = k < 0.33f ? colours.lines[0] : (k < 0.66f ? colours.lines[1] : colours.lines[2]);
        g.setColour (underDim (at (colour, alpha)));
        g.fillRect (juce::Rectangle<float> (0.0f, y, W, 2.0f));
    }

    // The cycle is 40 longer than the height, the height of the sweep's rectangle. It thus begins
    // wholly above the picture and ends wholly below it, so the jump back to the top is not seen.
    // For H = 200 the centre runs from -20 to 220.
    const float yc = std::fmod (50.0f * t, H + 40.0f) - 20.0f;
    const auto sweepColour = underDim (colours.sweep);
    juce::ColourGradient sweep (atByte (sweepColour, 0), 0.0f, yc - 20.0f, atByte (sweepColour, 38), 0.0f, yc, false);
    sweep.addColour (0.5, atByte (sweepColour, 38));
    sweep.addColour (1.0, atByte (sweepColour, 0));
    g.setGradientFill (sweep);
    g.fillRect (juce::Rectangle<float> (0.0f, yc - 20.0f, W, 40.0f));
}

// Draws a glow on a washed and dimmed ground as the soft layer, and then 24 broad and 12 thin rays
// over it from the same moving centre. The rays come after the wash and the dim on both kinds of
// device, so they always take both into their colours; for the glow it depends on the device.
void paintStarburst (juce::Graphics& g, int width, int height, float t, const StarburstColours& colours,
                     BackgroundLayerCache& layers, juce::Colour base)
{
    const auto W = (float) width, H = (float) height;
    const float cx = (std::sin (0.25f * t) * 0.2f + 0.5f) * W;
    const float cy = (std::cos (0.2f * t) * 0.15f + 0.5f) * H;
    const float radius = (std::sin (0.6f * t) * 0.12f + 0.2f) * W;

    // The base, the glow, the wash and the dim as one soft layer; the rays take the wash (at its middle: it changes
    // by 13 levels of alpha across the picture) and the dim in their colours. Into pixels the base with the wash and
    // the dim over it is a still layer drawn first, and the glow takes them in its colour as the rays do; a vector
    // device gets them in their order.
    const auto washMiddle = atByte (colours.washFrom, 26).interpolatedWith (atByte (colours.washTo, 13), 0.5f);
    const auto under = [washMiddle] (juce::Colour colour) { return underWashAndDim (colour, washMiddle); };
    const bool folded = ! g.getInternalContext().isVectorDevice();
    const auto glow = at (colours.glow, std::sin (0.8f * t) * 0.2f + 0.35f);
    // On a vector device the wash and the dim are drawn over the glow below, and folding them into
    // its colour too would apply them twice.
    const auto glowColour = folded ? under (glow) : glow;
    layers.drawSoft (
        g, width, height, base.isOpaque(),
        [&] (juce::Graphics& soft)
        {
            const auto renderWashAndDim = [&] (juce::Graphics& layer)
            {
                fillLinearWash (layer, width, height, colours.washFrom, 26, 0.0f, 0.0f, colours.washTo, 13, W, H);
                paintDim (layer, width, height);
            };
            const auto renderBase = [&] (juce::Graphics& layer)
            {
                layer.setColour (base);
                fillBounds (layer, width, height);
            };
            // The still layer holds everything under the glow that does not move, so a frame costs
            // one copy and one ellipse instead of three fills of the whole area. It passes no key,
            // so the base and the wash colours may change only with the theme.
            if (folded)
                layers.drawStatic (
                    soft, BackgroundLayerCache::baseSlot, width, height,
                    [&] (juce::Graphics& still)
                    {
                        renderBase (still);
                        renderWashAndDim (still);
                    },
                    1.0f, base.isOpaque());
            else
                renderBase (soft);
            // The outer colour is the glow's own colour at alpha 0, so the edge fades without
            // turning towards another colour. The ellipse has the gradient's radius, as nothing
            // beyond it could be seen.
            fillEllipseWith (soft,
                             juce::ColourGradient (glowColour, cx, cy, glowColour.withAlpha ((juce::uint8) 0),
                                                   cx + radius, cy, true),
                             { cx - radius, cy - radius, 2.0f * radius, 2.0f * radius });
            // Only a vector device still needs these: for pixels they are already in the still
            // layer below the glow and in the glow's colour.
            if (! folded)
                renderWashAndDim (soft);
        });

    // Longer than the way to any corner. The centre stays between 0.3 and 0.7 of the width and
    // 0.35 and 0.65 of the height, so the farthest corner is less than 0.96 of the larger side
    // away, and even the second set at 0.8 of this length goes past it.
    const float length = juce::jmax (W, H) * 1.5f;
    for (int i = 0; i < 24; ++i)
    {
        const float angle = (float) i / 24.0f * twoPi + 0.1f * t;
        const float v = (float) i * 0.2f + 0.5f * t;
        // The alpha swings between 0.12 and 0.30 and the thickness between 1 and 3. Both depend on
        // the ray's number as well as the time, so the swing travels round the star.
        g.setColour (under (at (colours.rays[(size_t) (i % 4)], (std::sin (v) * 0.5f + 0.5f) * 0.18f + 0.12f)));
        g.drawLine (cx, cy, cx + length * std::cos (angle), cy + length * std::sin (angle),
                    (std::sin (0.7f * v) * 0.5f + 0.5f) * 2.0f + 1.0f);
    }

    for (int j = 0; j < 12; ++j)
    {
        // The added constant is pi / 24, or 7.5 degrees, half the 15 degrees between the rays of
        // the first set. At t = 0 these rays lie midway between those, and as they turn at half
        // the speed, the two sets slide across each other later.
        const float angle = (float) j / 12.0f * twoPi + 0.05f * t + 0.1308997f;
        g.setColour (
            under (at (colours.secondary, (std::cos ((float) j * 0.3f + 0.3f * t) * 0.5f + 0.5f) * 0.12f + 0.08f)));
        g.drawLine (cx, cy, cx + 0.8f * length * std::cos (angle), cy + 0.8f * length * std::sin (angle), 1.5f);
    }
}

// Works out the geometry of five bands first, and then paints base, bands, top glow and dim into
// one soft layer. Nothing is drawn onto g afterwards, so no colour has to take the dim into
// itself.
void paintAurora (juce::Graphics& g, int width, int height, float t, const AuroraColours& colours,
                  BackgroundLayerCache& layers)
{
    const auto W = (float) width, H = (float) height;

    const auto renderBase = [&] (juce::Graphics& base)
    {
        // The lower end has an alpha of 79, so the base does not cover what is behind it. That is
        // why both the soft layer and the still one are asked for without the opaque flag: without
        // alpha the background could not show through.
        base.setGradientFill (juce::ColourGradient (colours.baseTop.withAlpha ((juce::uint8) 255), 0.0f, 0.0f,
                                                    atByte (colours.baseBottom, 79), 0.0f, H, false));
        fillBounds (base, width, height);
    };

    // The place and the thickness of a band are fractions of the height. p shifts its sines
    // against those of the other bands and k sets its pace, so the five do not move in step.
    struct Band
    {
        float y, thickness, p, k;
    };
    static constexpr Band bands[5] = {
        { 0.10f, 0.25f, 0.0f, 1.0f }, { 0.25f, 0.30f, 0.5f, 0.8f }, { 0.40f, 0.25f, 1.0f, 1.2f },
        { 0.55f, 0.30f, 1.5f, 0.9f }, { 0.70f, 0.20f, 2.0f, 1.1f },
    };

    // Eight pieces for each of the five bands, at index 8 * b + u: piece 3 of band 2 is number 19.
    // The order is also the order of painting, so later bands lie over earlier ones.
    std::array<std::pair<juce::ColourGradient, juce::Path>, 40> quads;
    for (size_t b = 0; b < 5; ++b)
    {
        const auto& band = bands[b];
        const auto colourA = colours.bandA[b], colourB = colours.bandB[b];
        const auto halfway = colourA.interpolatedWith (colourB, 0.5f);
        // The band's centre line swings by 0.08 H about its place, the thickness goes from 0.8 to
        // 1.2 of its nominal value, and the strongest alpha lies between 0.05 and 0.125.
        const float baseY = std::sin (band.k * 0.3f * t + band.p) * H * 0.08f + H * band.y;
        const float th =
            ((std::sin (band.k * 0.4f * t + 0.7f * band.p) * 0.5f + 0.5f) * 0.4f + 0.8f) * (H * band.thickness);
        const float a = (std::sin (band.p + 0.5f * t) * 0.5f + 0.5f) * 0.075f + 0.05f;

        for (int u = 0; u < 8; ++u)
        {
            const float x0 = (float) u * W / 8.0f, x1 = (float) (u + 1) * W / 8.0f;
            const float v = (float) u * 0.3f + 0.2f * t + band.p;
            const float y0 = std::sin (v) * H * 0.03f + baseY;
            // The next piece starts with v larger by 0.3, so its y0 is this same value. The step
            // here and the factor of u in v must stay equal, or the pieces of a band would come
            // apart at their seams.
            const float y1 = std::sin (v + 0.3f) * H * 0.03f + baseY;

            auto& [gradient, quad] = quads[8 * b + (size_t) u];
            gradient =
                juce::ColourGradient (at (colourA, 0.3f * a), x0, y0, at (colourB, a), x1, y0 + th / 2.0f, false);
            gradient.addColour (0.5, at (halfway, 0.8f * a));
            gradient.addColour (1.0, at (colourA, 0.2f * a));

            quad.startNewSubPath (x0, y0);
            quad.lineTo (x1, y1);
            quad.lineTo (x1, y1 + th);
            quad.lineTo (x0, y0 + th);
            quad.closeSubPath();
        }
    }

    const juce::ColourGradient topGlow (at (colours.topGlow, std::sin (0.3f * t) * 0.035f + 0.06f), W / 2.0f, 0.0f,
                                        at (colours.topGlow, 0.0f), W / 2.0f, 0.3f * H, false);
    // Below 0.3 H the glow is clear and would leave the pixels as they are.
    const juce::Rectangle<int> glowArea (0, 0, width, juce::jmin (height, (int) std::ceil (0.3f * H) + 1));

    // The whole picture is soft: one layer, with the dim.
    layers.drawSoft (g, width, height, false,
                     [&] (juce::Graphics& soft)
                     {
                         // Drawn into the soft image through its own slot, so the base gradient is
                         // worked out only when the size, the scale or the theme changes. It has
                         // to be the first thing in the layer, as the bands blend with it.
                         layers.drawStatic (soft, BackgroundLayerCache::baseSlot, width, height, renderBase);
                         for (const auto& [gradient, quad] : quads)
                         {
                             soft.setGradientFill (gradient);
                             soft.fillPath (quad);
                         }
                         soft.setGradientFill (topGlow);
                         soft.fillRect (glowArea);
                         paintDim (soft, width, height);
                     });
}

// Draws two moving glows and a grid of small dots, 24 apart, straight onto g. There is no soft
// layer, base or dim here, so the dots use their colours unchanged and blend with what g already
// holds.
void paintDotMatrix (juce::Graphics& g, int width, int height, float t, const DotMatrixColours& colours,
                     BackgroundLayerCache& layers)
{
    const auto W = (float) width, H = (float) height;
    const float g1x = ((std::sin (0.2f * t) * 0.5f + 0.5f) * 0.4f + 0.3f) * W;
    const float g1y = ((std::cos (0.15f * t) * 0.5f + 0.5f) * 0.2f + 0.4f) * H;
    // Each glow has a slot of its own: sharing one would make the two colours push each other out
    // and render the sprite twice a frame. The alphas are fixed, so while the size, the scale and
    // the theme stay, only the position changes and the sprite can be used again.
    layers.drawGlow (g, BackgroundLayerCache::firstFreeSlot, width, height, atByte (colours.glow1, 64), g1x, g1y,
                     0.35f * W);

    const float g2x = ((std::cos (0.25f * t) * 0.5f + 0.5f) * 0.2f + 0.7f) * W;
    const float g2y = ((std::sin (0.18f * t) * 0.5f + 0.5f) * 0.3f + 0.6f) * H;
    layers.drawGlow (g, BackgroundLayerCache::firstFreeSlot + 1, width, height, atByte (colours.glow2, 51), g2x, g2y,
                     0.25f * W);

    // The extra row and column cover the rest that is left over after whole cells. At a width of
    // 110 there are five columns, and the last dot, centred at 108, is still needed; at 100 the
    // same dot falls outside and does no harm.
    const int rows = 1 + (int) (H / 24.0f), columns = 1 + (int) (W / 24.0f);
    const float diagonal = std::sqrt (W * W + H * H);
    // The inverses are taken once, outside the loop over the dots, and become 0 for an empty side
    // instead of a division by zero.
    const float invDiag = diagonal > 0.0f ? 1.0f / diagonal : 0.0f;
    const float invW = W > 0.0f ? 1.0f / W : 0.0f, invH = H > 0.0f ? 1.0f / H : 0.0f;

    for (int row = 0; row < rows; ++row)
    {
        for (int col = 0; col < columns; ++col)
        {
            const float x = 24.0f * (float) col + 12.0f, y = 24.0f * (float) row + 12.0f;
            const float dx1 = std::abs (x - g1x), dy1 = std::abs (y - g1y);
            const float dx2 = std::abs (x - g2x), dy2 = std::abs (y - g2y);
            // Estimates the distance without a square root for each dot, from 0.96 of the longer
            // side and 0.4 of the shorter. For 30 and 40 it gives 12 + 38.4 = 50.4 instead of 50,
            // which is close enough for a wave.
            const float d1 = juce::jmin (dx1, dy1) * 0.4f + juce::jmax (dx1, dy1) * 0.96f;
            const float d2 = juce::jmin (dx2, dy2) * 0.4f + juce::jmax (dx2, dy2) * 0.96f;
            // The mean of two waves that run outwards from the glows, between 0 and 1. It drives
            // both the size and the alpha of a dot, so dots swell and brighten together.
            const float m = ((std::sin (0.025f * d1 - 0.15f * t) * 0.5f + 0.5f) +
                             (std::sin (0.03f * d2 - 0.2f * t) * 0.5f + 0.5f)) *
                            0.5f;

            // The first mix goes all the way to dotToward and varies over the picture; the second
            // adds at most 0.4 of dotShade, by the mean distance from the two glows.
            const auto colour =
                colours.dot
                    .interpolatedWith (colours.dotToward,
                                       std::sin (x * invW * 3.14159f + 2.0f * y * invH + 0.1f * t) * 0.5f + 0.5f)
                    .interpolatedWith (colours.dotShade,
                                       (std::cos ((d1 + d2) * 0.5f * invDiag * 6.28f + 0.08f * t) * 0.5f + 0.5f) *
                                           0.4f);
            // Gives diameters from 2.55 to 3.75, and the alpha below runs from 0.25 to 0.60, so no
            // dot vanishes entirely.
            const float diameter = (m * 0.4f + 0.85f) * 3.0f;
            g.setColour (at (colour, m * 0.35f + 0.25f));
            g.fillEllipse (x - diameter / 2.0f, y - diameter / 2.0f, diameter, diameter);
        }
    }
}

// Draws two glows as a soft layer that is kept for a while, and over it the rings of three moving
// sources, which are redrawn on every call. The rings thus stay smooth even when the layer below
// is not rendered again.
void paintRings (juce::Graphics& g, int width, int height, float t, const RingColours& colours,
                 BackgroundLayerCache& layers, juce::Colour base)
{
    const auto W = (float) width, H = (float) height;
    const float q1x = (std::sin (0.2f * t) * 0.15f + 0.35f) * W, q1y = (std::cos (0.15f * t) * 0.1f + 0.45f) * H;
    const float q2x = (std::cos (0.18f * t) * 0.1f + 0.65f) * W, q2y = (std::sin (0.22f * t) * 0.15f + 0.55f) * H;
    const BackgroundLayerCache::Glow glows[] = {
        { BackgroundLayerCache::firstFreeSlot, at (colours.glow1, std::sin (0.4f * t) * 0.12f + 0.2f), q1x, q1y,
          0.35f * W },
        { BackgroundLayerCache::firstFreeSlot + 1, at (colours.glow2, std::cos (0.35f * t) * 0.1f + 0.15f), q2x, q2y,
          0.3f * W },
    };

    // The centre of a source and its swing are fractions of the width and the height, and p shifts
    // its timing against the others. n is the number of its rings, and reach is the largest radius
    // as a fraction of the larger side.
    struct Source
    {
        float baseX, baseY, ampX, ampY, p;
        int n;
        float reach;
    };
    static constexpr Source sources[3] = {
        { 0.35f, 0.45f, 0.15f, 0.10f, 0.0f, 12, 0.9f },
        { 0.65f, 0.55f, 0.10f, 0.15f, 1.0f, 10, 0.8f },
        { 0.50f, 0.30f, 0.20f, 0.08f, 2.0f, 8, 0.7f },
    };

    const auto forEachRing = [&] (auto&& ring)
    {
        for (size_t s = 0; s < 3; ++s)
        {
            const auto& source = sources[s];
            const float cx = (std::sin (0.2f * t + source.p) * source.ampX + source.baseX) * W;
            const float cy = (std::cos (0.15f * t + source.p) * source.ampY + source.baseY) * H;
            const float maxR = juce::jmax (W, H) * source.reach;
            // An empty picture would make the ratio r / maxR below a division by zero.
            if (maxR <= 0.0f)
                continue;

            const float spacing = maxR / (float) source.n;
            const float f = std::fmod (0.5f * t + source.p, 1.0f);

            for (int k = 0; k < source.n; ++k)
            {
                // All rings of a source grow together by one spacing and then start again, each
                // taking the place of the next. With a larger side of 1000 the first source has
                // maxR = 900 and a spacing of 75; at f = 0.4 ring 2 has a radius of 150 + 30 =
                // 180.
                float r = (float) k * spacing + spacing * f;
                if (r > maxR)
                    r -= maxR;
                // The share of the way out thins and fades a ring. At a radius of 180 of 900 it is
                // 0.2, which gives a thickness of 0.8 * 2 + 1.5 = 3.1 and takes 14 % off the
                // alpha.
                const float rel = r / maxR;
                const float alpha = ((std::sin (0.5f * (float) k + 0.8f * t + source.p) * 0.5f + 0.5f) * 0.4f + 0.6f) *
                                    ((1.0f - 0.7f * rel) * 0.25f);
                // Rings of radius 5 or less are left out, as at their thickness of up to 3.5 they
                // would show as a blot in the centre.
                if (alpha <= 0.01f || r <= 5.0f)
                    continue;

                ring (juce::Rectangle<float> (cx - r, cy - r, 2.0f * r, 2.0f * r), (1.0f - rel) * 2.0f + 1.5f,
                      at (colours.sources[s], alpha));
            }
        }
    };

    // The dim is in the glows' soft layer; the rings take it in their colours. The glows' alpha swings 77 and 56
    // levels a minute at most, and their drift over their slopes (233 / W and 213 / W levels a pixel) adds some
    // 68 + 66 H / W: the layer is kept until they have changed by two levels under the dim.
    const float glowStepsPerMinute = 0.75f * (201.0f + 66.0f * H / juce::jmax (1.0f, W)) / 2.0f;
    // Rounding down turns the time into a step number that stays the same between two renderings.
    // At 1000 by 500 there are 0.75 * 234 / 2 = 87.75 steps a minute, so the glows are rendered
    // about every 0.7 seconds. A larger motion or alpha swing of the glows needs a higher rate, or
    // their steps would start to show.
    layers.drawGlows (g, width, height, base, glows, std::size (glows), true,
                      std::floor (t / twoPi * glowStepsPerMinute));
    forEachRing (
        [&] (juce::Rectangle<float> area, float thickness, juce::Colour colour)
        {
            g.setColour (underDim (colour));
            g.drawEllipse (area, thickness);
        });
}

// The first corner lies at -30 degrees, so the cell has upright sides and points at the top and
// bottom. With a corner distance of 22.5 it is about 39 wide and 45 high, a little less than the
// grid allows, which leaves a gap between neighbours.
juce::Path makeHexagon (float x, float y)
{
    juce::Path hexagon;
    for (int k = 0; k < 6; ++k)
    {
        const float angle = (float) (60 * k - 30) * juce::MathConstants<float>::pi / 180.0f;
        const float px = x + 22.5f * std::cos (angle), py = y + 22.5f * std::sin (angle);
        if (k == 0)
            hexagon.startNewSubPath (px, py);
        else
            hexagon.lineTo (px, py);
    }
    hexagon.closeSubPath();
    return hexagon;
}

// Paints the glow, the wash and the dim as one soft layer and then the honeycomb over it, cell by
// cell. Each cell is lit by its distance from two or three moving points, and with audio given,
// the brightest cells get one or two more glows. Every colour used after the soft layer goes
// through under, which stands for the wash and the dim.
void paintHexagons (juce::Graphics& g, int width, int height, float t, const HexagonColours& colours,
                    const HexagonAudioGlow* audio, BackgroundLayerCache& layers, juce::Colour base)
{
    const auto W = (float) width, H = (float) height;
    const float k1x = (std::sin (0.25f * t) * 0.35f + 0.5f) * W, k1y = (std::cos (0.2f * t) * 0.3f + 0.5f) * H;
    const BackgroundLayerCache::Glow glow { BackgroundLayerCache::firstFreeSlot,
                                            at (colours.glow, std::sin (0.5f * t) * 0.12f + 0.18f), k1x, k1y,
                                            0.4f * W };
    // The wash and the dim over the whole picture are drawn with the glow, in its soft layer; what is drawn after
    // takes them in its colours (the wash at its middle: it changes by 10 levels of alpha across the picture).
    const auto washFrom = atByte (colours.washFrom, 20), washTo = atByte (colours.washTo, 10);
    layers.drawGlowsThen (g, width, height, base, &glow, 1,
                          [&] (juce::Graphics& soft)
                          {
                              fillLinearWash (soft, width, height, colours.washFrom, 20, 0.0f, H, colours.washTo, 10, W,
                                              0.0f);
                              paintDim (soft, width, height);
                          });
    const auto washMiddle = washFrom.interpolatedWith (washTo, 0.5f);
    const auto under = [washMiddle] (juce::Colour colour) { return underWashAndDim (colour, washMiddle); };

    // The pitch belongs to a honeycomb with a corner distance of 25: 25 times the root of 3
    // across, and 1.5 times 25 down. The cells are drawn at 22.5, so changing the pitch or the
    // size alone alters the gap.
    const float pitchX = 43.30127f, pitchY = 37.5f;
    const float k2x = (std::cos (0.18f * t) * 0.4f + 0.3f) * W, k2y = (std::sin (0.22f * t) * 0.25f + 0.6f) * H;
    const float k3x = (0.7f + 0.2f * std::sin (0.15f * t)) * W, k3y = (0.4f + 0.35f * std::cos (0.28f * t)) * H;
    const float rho = W / 2.0f;
    // Falls in a straight line from 1 at the point itself to 0 at half the width. A width of zero
    // gives no influence at all instead of a division by zero.
    const auto influence = [rho] (float d) { return rho > 0.0f ? juce::jmax (0.0f, 1.0f - d / rho) : 0.0f; };
    const juce::PathStrokeType outline (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    // The rows and columns start one before the edge and end past it, as cells centred outside
    // still reach in. For H = 400 the last row is 11 at y = 412.5, whose points come up to 390.
    const int rowEnd = 2 + (int) (H / pitchY), columnEnd = (int) (W / pitchX) + 2;
    for (int i = -1; i < rowEnd; ++i)
    {
        for (int j = -1; j < columnEnd; ++j)
        {
            const float y = pitchY * (float) i;
            // Odd rows are shifted by half a cell. For row -1 the remainder is -1, which shifts it
            // to the left instead of the right; against row 0 it is staggered all the same.
            const float x = (float) j * pitchX + (pitchX / 2.0f) * (float) (i % 2);

            // The strongest influence counts, not the sum, so m stays within 0 and 1 where the
            // points come near each other. The weights of 1, 0.7 and 0.5 make the first point,
            // which the soft glow follows too, the brightest.
            float m = juce::jmax (0.7f * influence (distance (x, y, k2x, k2y)), influence (distance (x, y, k1x, k1y)));
            if (colours.thirdFocus)
                m = juce::jmax (m, 0.5f * influence (distance (x, y, k3x, k3y)));

            const float wave = std::sin ((x + y) * 0.005f + 0.8f * t) * 0.5f + 0.5f;
            // Every cell keeps at least 0.08, and wave and influence add up to 0.25. A wave of 0.5
            // with m = 0.8 gives 0.1 + 0.08 = 0.18.
            const float a = wave * (0.25f * m) + 0.08f;
            if (a <= 0.02f)
                continue;

            // The sum of the indices is negative at the upper left, where the remainder alone
            // would give a negative index. For i = -1 and j = -1 the remainder is -2, and adding 4
            // makes it 2.
            const auto colour = colours.palette[(size_t) (((i + j) % 4 + 4) % 4)];
            const auto hexagon = makeHexagon (x, y);
            g.setColour (under (at (colour, a)));
            g.fillPath (hexagon);
            if (m > 0.25f)
            {
                g.setColour (under (at (colour, 0.7f * a)));
                g.strokePath (hexagon, outline);
            }

            // Without audio data, or when its energy is low, the cell is finished here, and the
            // glows below cost nothing.
            if (audio == nullptr || audio->energy <= 0.05f)
                continue;

            const float v = wave * m;
            // A threshold between 0.35 and 0.60 that depends only on the cell's indices. Cells
            // therefore light up at different levels, in a scattered order, but each one keeps its
            // own threshold from frame to frame and does not flicker.
            const float tau = 0.35f + 0.25f * (0.5f + 0.5f * std::sin ((float) (127 * j + 311 * i)));
            if (v <= tau)
                continue;

            // Stretches what lies above the threshold to the range 0 to 1, so a glow starts from
            // nothing: v = 0.8 over a threshold of 0.5 gives 0.6. The threshold never reaches 1,
            // so the divisor cannot be zero.
            const float s = clamp01 ((v - tau) / (1.0f - tau));
            // The radius is 21 when reductionNorm is 0 and grows by 3 for each 1 of it. The cell's
            // corners are 22.5 away, so the glow ends close to them, and the path cuts off
            // whatever reaches further.
            const float radius = (0.7f + 0.1f * audio->reductionNorm) * 30.000002f;
            g.setGradientFill (juce::ColourGradient (under (at (audio->orchid, 0.8f * s * audio->energy)), x, y,
                                                     under (at (audio->orchid, 0.0f)), x + radius, y, true));
            g.fillPath (hexagon);
            // The second glow is laid over the first in the same shape. It uses the same s, so it
            // appears only in cells that already glow.
            if (audio->glowAmount > 0.02f)
            {
                g.setGradientFill (juce::ColourGradient (under (at (audio->blueViolet, 0.6f * s * audio->glowAmount)),
                                                         x, y, under (at (audio->blueViolet, 0.0f)), x + radius, y,
                                                         true));
                g.fillPath (hexagon);
            }
        }
    }
}

// Draws two glows and over them two sets of turned stripes. The wash and the dim either go into
// the soft layer with the glows, and the stripes take them in their colours, or they are drawn
// last of all; the one flag, folded, has to decide both, or they would be applied twice or not at
// all.
void paintStripes (juce::Graphics& g, int width, int height, float t, const StripeColours& colours,
                   BackgroundLayerCache& layers, juce::Colour base)
{
    const auto W = (float) width, H = (float) height;
    const float s1x = (std::sin (0.2f * t) * 0.2f + 0.3f) * W, s1y = (std::cos (0.15f * t) * 0.2f + 0.4f) * H;
    const float s2x = (std::cos (0.18f * t) * 0.15f + 0.7f) * W, s2y = (std::sin (0.22f * t) * 0.25f + 0.5f) * H;
    const BackgroundLayerCache::Glow glows[] = {
        { BackgroundLayerCache::firstFreeSlot, atByte (colours.glow1, 38), s1x, s1y, 0.5f * W },
        { BackgroundLayerCache::firstFreeSlot + 1, atByte (colours.glow2, 31), s2x, s2y, 0.45f * W },
    };

    // 45 degrees, swinging by 5 degrees to either side. The second set uses 90 degrees less this
    // angle, so the two turn in opposite directions.
    const float angle = juce::MathConstants<float>::pi / 4.0f + 0.08726647f * std::sin (0.1f * t);
    // The first set lies 40 apart, so after 40 its stripes stand where their neighbours were, and
    // the offset can begin again.
    const float s = std::fmod (30.0f * t, 40.0f);
    const float diagonal = std::sqrt (W * W + H * H);
    const int n = 4 + (int) (diagonal / 40.0f);
    const auto rotationOne = juce::AffineTransform::rotation (angle, W / 2.0f, H / 2.0f);
    const auto rotationTwo =
        juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi - angle, W / 2.0f, H / 2.0f);

    // The stripes of each set: their rectangles before the set's rotation and their colours.
    const auto forEachStripe = [&] (auto&& fill)
    {
        for (int i = -(n / 2); i < n / 2; ++i)
        {
            const float x = 40.0f * (float) i + W / 2.0f + s - diagonal / 2.0f;
            // Adding n / 2 makes the stripe count start at 0, so the wave in the alpha runs over
            // about 6 radians across the set, whatever its size. It gives 0.06 to 0.18 before the
            // stronger stripes are raised.
            float alpha = (std::sin ((float) (i + n / 2) / (float) n * 6.0f + 0.5f * t) * 0.5f + 0.5f) * 0.12f + 0.06f;
            float stripeWidth = 2.0f;
            // Every fourth stripe is twice as wide and 1.5 times as strong. The remainder is 0 for
            // negative multiples of 4 as well, so the rhythm goes on evenly through 0.
            if (i % 4 == 0)
            {
                stripeWidth = 4.0f;
                alpha *= 1.5f;
            }
            // 100 is a multiple of 5, so adding it leaves the order of the colours as it is, and
            // keeps the index from being negative for i down to -100.
            fill (true,
                  juce::Rectangle<float> { x - stripeWidth / 2.0f, -diagonal / 2.0f, stripeWidth, 2.0f * diagonal },
                  at (colours.palette[(size_t) ((i + 100) % 5)], alpha));
        }
        for (int j = -(n / 4); j < n / 4; ++j)
        {
            const float x = 80.0f * (float) j + W / 2.0f - s / 2.0f - diagonal / 2.0f;
            fill (false, juce::Rectangle<float> { x - 1.0f, -diagonal / 2.0f, 2.0f, 2.0f * diagonal },
                  at (colours.setTwo, (std::sin (0.4f * (float) j + 0.3f * t) * 0.5f + 0.5f) * 0.06f + 0.04f));
        }
    };

    // Into pixels, the wash and the dim are drawn with the glows, in their soft layer, and the stripes take them in
    // their colours (the wash at its middle: it changes by 5 levels of alpha across the picture). A vector device
    // gets them in their order.
    const bool folded = ! g.getInternalContext().isVectorDevice();
    // Shared by both routes: drawn into the soft layer as its finish, or onto g after the stripes.
    // Either way it needs a context that is not turned, as it fills the plain bounds.
    const auto washAndDimOnto = [&] (juce::Graphics& layer)
    {
        fillLinearWash (layer, width, height, colours.washFrom, 15, 0.0f, 0.0f, colours.washTo, 10, W, H);
        paintDim (layer, width, height);
    };
    if (folded)
        layers.drawGlowsThen (g, width, height, base, glows, std::size (glows), washAndDimOnto);
    else
        layers.drawGlows (g, width, height, base, glows, std::size (glows));
    const auto washMiddle = atByte (colours.washFrom, 15).interpolatedWith (atByte (colours.washTo, 10), 0.5f);

    std::optional<bool> rotatedSet; // the set whose rotation g has, when it has one
    forEachStripe (
        [&] (bool first, juce::Rectangle<float> area, juce::Colour colour)
        {
            // An empty optional differs from either value, so the first stripe always sets a
            // rotation. All stripes of one set arrive before those of the other, so the state
            // changes only once a set and not for each stripe.
            if (rotatedSet != first)
            {
                // The old rotation has to go before the new one is added, as transforms add up and
                // the second set would otherwise be turned by both.
                if (rotatedSet.has_value())
                    g.restoreState();
                g.saveState();
                g.addTransform (first ? rotationOne : rotationTwo);
                rotatedSet = first;
            }
            g.setColour (folded ? underWashAndDim (colour, washMiddle) : colour);
            g.fillRect (area);
        });
    // Undoes the last rotation. It has to happen before the wash and the dim below, and it leaves
    // g to the caller as it came.
    if (rotatedSet.has_value())
        g.restoreState();
    if (! folded)
        washAndDimOnto (g);
}

// Draws ten blurred discs, of which the first five also have a ring. The discs go into a soft
// layer, with the base below and the vignette and the dim above, which is kept for a step of the
// motion; the rings are drawn over it on every call.
void paintBokeh (juce::Graphics& g, int width, int height, float t, const BokehColours& colours,
                 BackgroundLayerCache& layers)
{
    const auto W = (float) width, H = (float) height;
    const auto renderBase = [&] (juce::Graphics& base)
    {
        base.setGradientFill (juce::ColourGradient (colours.baseTop.withAlpha ((juce::uint8) 255), 0.0f, 0.0f,
                                                    atByte (colours.baseBottom, 76), W, H, false));
        fillBounds (base, width, height);
    };

    // The centre, its swing and the disc's size are fractions of the picture, the size always of
    // the width. px and py shift the two sines in time, and kx and ky set their pace, so the path
    // is not a plain circle.
    struct Circle
    {
        float bx, by, ax, ay, px, py, kx, ky, size, alpha;
    };
    static constexpr Circle circles[10] = {
        { 0.20f, 0.30f, 0.15f, 0.12f, 0.0f, 0.3f, 0.15f, 0.18f, 0.25f, 0.12f },
        { 0.75f, 0.60f, 0.12f, 0.15f, 1.2f, 0.8f, 0.12f, 0.14f, 0.22f, 0.10f },
        { 0.50f, 0.20f, 0.20f, 0.10f, 2.1f, 1.5f, 0.10f, 0.12f, 0.18f, 0.14f },
        { 0.15f, 0.70f, 0.18f, 0.15f, 0.5f, 2.0f, 0.18f, 0.20f, 0.15f, 0.10f },
        { 0.85f, 0.25f, 0.10f, 0.18f, 1.8f, 0.4f, 0.14f, 0.16f, 0.14f, 0.12f },
        { 0.40f, 0.80f, 0.15f, 0.10f, 2.5f, 1.2f, 0.16f, 0.14f, 0.12f, 0.08f },
        { 0.65f, 0.15f, 0.12f, 0.08f, 0.8f, 1.8f, 0.20f, 0.22f, 0.10f, 0.10f },
        { 0.30f, 0.55f, 0.10f, 0.12f, 1.5f, 0.6f, 0.22f, 0.18f, 0.08f, 0.06f },
        { 0.90f, 0.80f, 0.08f, 0.10f, 2.2f, 1.0f, 0.12f, 0.15f, 0.09f, 0.08f },
        { 0.10f, 0.10f, 0.10f, 0.08f, 0.3f, 2.3f, 0.18f, 0.16f, 0.07f, 0.07f },
    };

    // Works out one disc and passes its gradient and its ring to two callbacks. Both passes below
    // use it with one callback left empty, so the ring and its disc come from the same formulas
    // and cannot drift apart when these are changed.
    const auto circleAt = [&] (size_t k, auto&& fill, auto&& stroke)
    {
        const auto& circle = circles[k];
        const auto colour = colours.circles[k];
        const float cx = (std::sin (circle.kx * t + circle.px) * circle.ax + circle.bx) * W;
        const float cy = (std::cos (circle.ky * t + circle.py) * circle.ay + circle.by) * H;
        // The radius breathes between 0.7 and 1.1 of its nominal size, and the alpha between 0.7
        // and 1.3. The first disc, at a width of 1000, goes from 175 to 275 with an alpha from
        // 0.084 to 0.156.
        const float r = (std::sin (0.5f * (float) k + 0.4f * t) * 0.2f + 0.9f) * (W * circle.size);
        const float a = ((std::sin (0.7f * (float) k + 0.3f * t) * 0.5f + 0.5f) * 0.6f + 0.7f) * circle.alpha;

        fill (juce::ColourGradient (at (colour, a), cx, cy, at (colour, 0.0f), cx + r, cy, true),
              juce::Rectangle<float> (cx - r, cy - r, 2.0f * r, 2.0f * r));
        if (k < 5)
            stroke (juce::Rectangle<float> (cx - 0.8f * r, cy - 0.8f * r, 1.6f * r, 1.6f * r), at (colour, 0.3f * a));
    };

    const auto renderVignette = [&] (juce::Graphics& finish)
    {
        finish.setGradientFill (juce::ColourGradient (colours.vignetteInner, W / 2.0f, H / 2.0f,
                                                      atByte (colours.vignetteOuter, 76),
                                                      W / 2.0f + 0.7f * juce::jmax (W, H), H / 2.0f, true));
        fillBounds (finish, width, height);
    };
    // The base, the discs, the vignette and the dim as one soft layer; the rings take the vignette (where their
    // centre is: it changes by under 8 % of alpha across a ring) and the dim in their colours. A disc's drift over
    // its slope, its growth and its alpha change a level under it by 128 a minute at most (126 and more for the next
    // two): the layer is kept until three discs over each other have changed by two levels under the dim.
    constexpr float discStepsPerMinute = 0.75f * (128.0f + 127.0f + 126.0f) / 2.0f;
    // The step number changes about 143 times a minute, every 0.42 seconds, and until then the
    // lambda is not run at all. It must therefore do nothing but paint, and whatever it shows may
    // depend only on the time, the size and the theme.
    layers.drawSoftKept (g, width, height, false, std::floor (t / twoPi * discStepsPerMinute),
                         [&] (juce::Graphics& soft)
                         {
                             layers.drawStatic (soft, BackgroundLayerCache::baseSlot, width, height, renderBase);
                             for (size_t k = 0; k < 10; ++k)
                                 circleAt (
                                     k,
                                     [&] (const juce::ColourGradient& gradient, juce::Rectangle<float> area)
                                     { fillEllipseWith (soft, gradient, area); },
                                     [] (juce::Rectangle<float>, juce::Colour) {});
                             // The vignette and the dim share one slot apart from the base's,
                             // because the discs lie between the two still layers.
                             layers.drawStatic (soft, BackgroundLayerCache::finishSlot, width, height,
                                                [&] (juce::Graphics& finish)
                                                {
                                                    renderVignette (finish);
                                                    paintDim (finish, width, height);
                                                });
                         });
    const float vignetteRadius = 0.7f * juce::jmax (W, H);
    // Computes what the vignette's gradient shows at a point, from the same centre, radius and
    // colours as renderVignette; the two have to be changed together. At 1000 by 500 the radius is
    // 700, so a point 350 from the middle gets an even mix. Beyond the radius the outer colour
    // goes on.
    const auto vignetteAt = [&] (juce::Point<float> p)
    {
        const float d =
            vignetteRadius > 0.0f ? clamp01 (p.getDistanceFrom ({ W / 2.0f, H / 2.0f }) / vignetteRadius) : 1.0f;
        return colours.vignetteInner.interpolatedWith (atByte (colours.vignetteOuter, 76), d);
    };
    for (size_t k = 0; k < 5; ++k)
        circleAt (
            k, [] (const juce::ColourGradient&, juce::Rectangle<float>) {},
            [&] (juce::Rectangle<float> area, juce::Colour colour)
            {
                // One colour is used for the whole ring, taken at its centre, because a stroke in
                // a single colour needs no gradient of its own.
                g.setColour (underWashAndDim (colour, vignetteAt (area.getCentre())));
                g.drawEllipse (area, 1.5f);
            });
}

// Collects the orbs, the streaks and the sheen as plain data first, and then paints them into the
// soft layer in an order that depends on the device; the waves are stroked over it at full detail.
// Unlike the other painters it takes a phase in whole turns, which becomes radians at once.
void paintAtmospheric (juce::Graphics& g, int width, int height, float phase, const AtmosphericColours& colours,
                       BackgroundLayerCache& layers)
{
    const auto w = (float) width, h = (float) height;
    const float t = phase * twoPi;

    struct Orb
    {
        juce::ColourGradient gradient;
        juce::Rectangle<float> area;
    };
    // Room for exactly the six calls of orb below. The lambda writes without checking the count,
    // so another orb needs a larger array.
    std::array<Orb, 6> orbs;
    size_t numOrbs = 0;
    const auto orb = [&] (float x, float y, float r, juce::Colour c, float a)
    {
        // The gradient ends at the corner (x + r, y + r), about 1.41 r away, while the ellipse
        // stops at r. An orb of radius 100 is thus cut where the gradient still has some 29 % of
        // its alpha, which gives it a visible edge instead of fading to nothing.
        orbs[numOrbs++] = { juce::ColourGradient (at (c, a), x, y, at (c, 0.0f), x + r, y + r, true),
                            { x - r, y - r, 2.0f * r, 2.0f * r } };
    };

    // Shared by the first and the last orb, so these two brighten and fade together.
    const float o = 0.5f + 0.5f * std::sin (0.8f * t);
    {
        const float k = t * (0.35f + 0.15f * std::sin (0.15f * t));
        orb ((0.5f + 0.35f * std::sin (0.5f * k)) * w, (0.5f + 0.25f * std::sin (k)) * h,
             (0.6f + 0.4f * std::sin (1.7f * t)) * 0.25f * w, colours.orbs[0], 0.1f + 0.4f * o);
    }
    {
        // Goes from -0.05 to 0.35 of the width. A negative value is harmless: it puts the orb on
        // the opposite side of its circle. Both axes use the width, so the path is round in a
        // picture of any shape.
        const float R = (0.15f + 0.2f * std::sin (0.3f * t * 0.2f)) * w;
        orb (0.5f * w + R * std::cos (0.3f * t), 0.5f * h + R * std::sin (0.3f * t),
             (0.2f + 0.1f * std::cos (2.3f * t)) * w,
             colours.orbs[1].interpolatedWith (colours.orbs[2], 0.5f + 0.5f * std::sin (1.1f * t)),
             0.15f + 0.25f * (0.5f + 0.5f * std::cos (1.4f * t)));
    }
    {
        // The same swing enters both coordinates, at half strength across, so this orb moves
        // mostly along a slant, with a faster sway on each axis on top.
        const float L = 0.2f * std::cos (1.05f * t);
        orb ((0.5f + 0.3f * std::sin (1.85f * t) + 0.5f * L) * w, (0.5f + L + 0.105f * std::sin (2.65f * t)) * h,
             (0.08f + 0.12f * (0.5f + 0.5f * std::sin (2.1f * t))) * w, colours.orbs[3],
             0.1f + 0.4f * (0.5f + 0.5f * std::sin (3.4f * t)));
    }
    orb ((0.2f + 0.6f * (0.5f + 0.5f * std::sin (0.3f * t))) * w,
         (0.3f + 0.4f * (0.5f + 0.5f * std::cos (0.3f * t * 0.7f))) * h, (0.18f + 0.08f * std::sin (1.9f * t)) * w,
         colours.orbs[4], 0.05f + 0.2f * (0.5f + 0.5f * std::sin (0.9f * t)));
    orb ((0.7f + 0.2f * std::sin (0.4f * t * 0.8f)) * w, (0.2f + 0.2f * std::cos (0.4f * t * 0.6f)) * h,
         (0.12f + 0.06f * std::sin (1.3f * t)) * w, colours.orbs[5],
         0.08f + 0.15f * (0.5f + 0.5f * std::cos (1.1f * t)));
    orb ((0.8f + 0.15f * std::cos (0.25f * t * 1.2f)) * w, (0.15f + 0.25f * std::sin (0.25f * t * 0.9f)) * h,
         (0.09f + 0.04f * std::cos (1.7f * t)) * w, colours.orbs[6], 0.06f + 0.12f * o);

    struct Streak
    {
        juce::AffineTransform rotation;
        juce::ColourGradient gradient;
        juce::Rectangle<float> area;
    };
    // Like the orbs, filled by a counter without a check: two places for the two calls of streak.
    std::array<Streak, 2> streaks;
    size_t numStreaks = 0;
    const auto streak = [&] (float x, float y, float theta, float sw, float sh, float a, float e, juce::Colour c)
    {
        // The rotation turns about the streak's own centre, so the rectangle and the gradient can
        // be given unturned. The gradient runs from corner to corner, from alpha a to alpha e.
        streaks[numStreaks++] = { juce::AffineTransform::rotation (theta, x, y),
                                  juce::ColourGradient (at (c, a), x - sw / 2.0f, y - sh / 2.0f, at (c, e),
                                                        x + sw / 2.0f, y + sh / 2.0f, false),
                                  { x - sw / 2.0f, y - sh / 2.0f, sw, sh } };
    };

    {
        const float q = 0.5f + 0.5f * std::sin (0.4f * t);
        const float D = 0.5f + 0.8f * (0.5f + 0.5f * std::sin (1.8f * t));
        const float a = 0.08f + 0.12f * (0.5f + 0.5f * std::sin (2.1f * t));
        // The angle grows with the time itself, so this streak keeps turning, while the second one
        // has a negative angle and turns the other way.
        streak (0.08f * w * std::cos (1.2f * t) + (0.2f + 0.6f * q) * w,
                0.08f * w * std::sin (1.2f * t) + (0.3f + 0.4f * q) * h,
                (0.8f + 0.4f * std::sin (0.6f * t)) * 0.15f * t, 0.12f * w * D, 0.06f * h * D, a, 0.2f * a,
                colours.streaks[0]);
    }
    {
        const float a = 0.06f + 0.05f * (0.5f + 0.5f * std::cos (1.6f * t));
        streak (0.5f * w + (0.25f + 0.15f * std::sin (0.5f * t)) * w * std::sin (0.7f * t),
                (0.7f + 0.1f * std::cos (0.3f * t * 0.7f)) * h, -t * 0.8f * 0.12f,
                (0.08f + 0.04f * std::cos (3.1f * t)) * w, (0.04f + 0.02f * std::sin (2.7f * t)) * h, a, 0.3f * a,
                colours.streaks[1]);
    }

    // Has exactly two colours, at the bottom right and the top left; sheenMiddle further down
    // relies on that when it mixes colours 0 and 1.
    const juce::ColourGradient sheen (at (colours.sheenFrom, 0.08f), w, h, at (colours.sheenTo, 0.03f), 0.0f, 0.0f,
                                      false);

    const auto renderSheen = [&] (juce::Graphics& layer)
    {
        layer.setGradientFill (sheen);
        layer.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, h));
    };

    // The waves: each a line of 50 steps stroked at its width in its colour.
    const auto forEachWave = [&] (auto&& stroke)
    {
        for (int group = 0; group < 3; ++group)
        {
            // Each group runs the same formulas 2.1 radians later than the one before it, so the
            // three bundles are spread out without constants of their own. They hold 12, 16 and 20
            // lines.
            const float T = t + 2.1f * (float) group;
            const float sx = (0.1f + 0.8f * (0.5f + 0.5f * std::sin (0.3f * T))) * w;
            const float sy = (0.2f + 0.6f * (0.5f + 0.5f * std::cos (0.25f * T))) * h;
            const float ex = (0.2f + 0.7f * (0.5f + 0.5f * std::sin (0.4f * T))) * w;
            const float ey = (0.3f + 0.5f * (0.5f + 0.5f * std::cos (0.35f * T))) * h;
            const float spacing = (0.015f + 0.01f * std::sin (0.8f * T)) * h;
            const float f = 0.015f + 0.01f * std::cos (0.9f * T);
            const float b = 0.08f + 0.02f * (float) group;
            const int n = 12 + 4 * group;

            for (int i = 0; i < n; ++i)
            {
                const float fi = (float) i;
                // Grows with the line's number, so the lines of a bundle lie close at its first
                // line and fan out towards its last.
                const float I = 0.3f * std::sin (0.4f * fi + 0.6f * T) * (fi / (float) n) * w;
                const float J = fi * spacing;
                const float p0x = sx + 0.1f * I, p0y = sy + J;
                const float dx = ex + 0.05f * I - p0x, dy = ey + 0.8f * J - p0y;
                const float A = (1.0f + 0.6f * std::sin (0.3f * fi + 1.1f * T)) * (3.0f + 0.8f * fi);
                const float m = 0.4f * fi + 1.2f * T + 1.5f * (float) group;

                juce::Path line;
                line.startNewSubPath (p0x, p0y);
                for (int j = 1; j <= 50; ++j)
                {
                    const float u = (float) j / 50.0f;
                    // The line goes straight from its start to its end, with a sine added to the
                    // height only. f is in radians per pixel across, so a longer line gets more
                    // waves and not wider ones: 400 pixels at 0.015 give 6 radians, nearly one
                    // full wave.
                    line.lineTo (p0x + u * dx, p0y + u * dy + A * std::sin (u * dx * f + m));
                }

                // Later lines are broader. The sine takes away at most 0.5 from at least 0.8, so
                // the width never falls below 0.3.
                const float strokeWidth = 0.8f + 0.15f * fi + 0.5f * std::sin (0.2f * fi + 2.3f * T);
                const float alpha = b + (0.25f - 0.008f * fi - b) *
                                            (0.5f + 0.5f * std::sin (0.3f * fi + 1.2f * T + 0.8f * (float) group));
                stroke (line,
                        juce::PathStrokeType (strokeWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                        at (colours.waves[(size_t) group], alpha));
            }
        }
    };

    // The base, the orbs, the streaks, the sheen and the dim as one soft layer; the waves over the sheen take the dim
    // in their colours. Into pixels the base with the sheen and the dim over it is a still layer drawn first, and the
    // orbs and the streaks take the sheen (at its middle: it changes by 12 levels of alpha across the picture) and
    // the dim in their colours; a vector device gets them in their order.
    const bool folded = ! g.getInternalContext().isVectorDevice();
    const auto sheenMiddle = sheen.getColour (0).interpolatedWith (sheen.getColour (1), 0.5f);
    // Returns the colour unchanged on a vector device, where the sheen and the dim are drawn over
    // the orbs and the streaks afterwards.
    const auto under = [&] (juce::Colour colour) { return folded ? underWashAndDim (colour, sheenMiddle) : colour; };
    // Takes the gradient by value, so the collected ones stay as they are. The alpha of each stop
    // is kept, so the fade has the same shape and only its colours are darker.
    const auto underGradient = [&] (juce::ColourGradient gradient)
    {
        for (int n = 0; n < gradient.getNumColours(); ++n)
            gradient.setColour (n, under (gradient.getColour (n)));
        return gradient;
    };
    layers.drawSoft (g, width, height, colours.base.isOpaque(),
                     [&] (juce::Graphics& soft)
                     {
                         // The sheen and the dim are painted over the base in the same order as
                         // the direct route uses, so the still layer equals the finished picture
                         // wherever no orb or streak lies.
                         const auto renderStill = [&] (juce::Graphics& still)
                         {
                             still.setColour (colours.base);
                             fillBounds (still, width, height);
                             renderSheen (still);
                             paintDim (still, width, height);
                         };
                         if (folded)
                             layers.drawStatic (soft, BackgroundLayerCache::baseSlot, width, height, renderStill, 1.0f,
                                                colours.base.isOpaque());
                         else
                         {
                             soft.setColour (colours.base);
                             fillBounds (soft, width, height);
                         }
                         {
                             // The orbs in device pixels: the framework shades a radial gradient under a scale
                             // several times slower than one it only moves.
                             const juce::Graphics::ScopedSaveState state (soft);
                             const auto scale = soft.getInternalContext().getPhysicalPixelScaleFactor();
                             const auto toPixels = juce::AffineTransform::scale (scale);
                             // Cancels the scale, so one unit is one pixel of the target, and the
                             // gradient's points and the area are scaled by hand instead. At a
                             // scale of 0.5 an orb at 200 with radius 80 is drawn at 100 with
                             // radius 40, which is the same place.
                             soft.addTransform (toPixels.inverted());
                             for (size_t n = 0; n < numOrbs; ++n)
                             {
                                 auto gradient = underGradient (orbs[n].gradient);
                                 gradient.point1.applyTransform (toPixels);
                                 gradient.point2.applyTransform (toPixels);
                                 fillEllipseWith (soft, gradient, orbs[n].area.transformedBy (toPixels));
                             }
                         }
                         for (size_t n = 0; n < numStreaks; ++n)
                         {
                             // Restores the state after each streak, so the rotations do not add
                             // up and nothing turned is left for the sheen and the dim.
                             const juce::Graphics::ScopedSaveState state (soft);
                             soft.addTransform (streaks[n].rotation);
                             soft.setGradientFill (underGradient (streaks[n].gradient));
                             soft.fillRect (streaks[n].area);
                         }
                         if (! folded)
                         {
                             renderSheen (soft);
                             paintDim (soft, width, height);
                         }
                     });

    // The waves come last and lie over the sheen, so they take only the dim into their colours.
    // They are stroked onto g and not into the soft layer, whose coarser pixels would blur lines
    // that can be thinner than one pixel.
    forEachWave (
        [&] (const juce::Path& line, const juce::PathStrokeType& type, juce::Colour colour)
        {
            g.setColour (underDim (colour));
            g.strokePath (line, type);
        });
}
} // namespace BackgroundPainters
