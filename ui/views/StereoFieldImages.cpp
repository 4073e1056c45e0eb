/*
 * Draws the still parts of a half-disc plot into two cached images, one for under the dots and one
 * for over them, and picks colours that stand out against the plot. refreshHalfDiscImages is the
 * way in for a view: it compares pixel size and colour key with the cached state and calls
 * renderHalfDiscImages only on a difference. halfDisc supplies the one outline that the fill, the
 * clip and the rim share. The contrast functions build on each other, from relativeLuminance up to
 * dotColour.
 */
#include "ui/views/StereoFieldImages.h"

#include "ui/foundation/ThemeColours.h"
#include "ui/views/ViewBackdrop.h"

#include <algorithm>
#include <cmath>

namespace StereoFieldImages
{
float physicalScale (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    return scale > 0.0f ? scale : 1.0f;
}

juce::uint32 analysisColourKey()
{
    // Different multipliers tie each value to its role: with a plain xor, swapping the grid and
    // trace colours would leave the key as it was and the old images in use.
    const auto grid = ThemeColours::analysisGrid.getARGB();
    const auto trace = ThemeColours::analysisTrace.getARGB();
    const auto shade = ThemeColours::analysisShade.getARGB();
    return (juce::uint32) (grid * 0x9E3779B1u) ^ (juce::uint32) (trace * 0x9E37u) ^ shade;
}

void drawUnderClip (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> bounds)
{
    if (! image.isValid() || bounds.isEmpty())
        return;
    // The division rounds down, so the products are compared as well. An image of 600 pixels over
    // 300 units gives 2 and passes if the height fits too; one of 450 gives 1, fails as 450 is not
    // 300, and is stretched by drawImage.
    const auto perUnit = image.getWidth() / bounds.getWidth();
    if (perUnit >= 1 && image.getWidth() == perUnit * bounds.getWidth() &&
        image.getHeight() == perUnit * bounds.getHeight())
        drawPartUnderClip (g, image, bounds, perUnit);
    else
        g.drawImage (image, bounds.toFloat());
}

juce::uint8 alphaByte (float fraction) noexcept
{
    // The limit comes before the cast, which would wrap: 1.2 gives 306 and so 255, where a bare
    // cast would make it 50.
    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (fraction * 255.0f));
}

float relativeLuminance (juce::Colour colour) noexcept
{
    const auto linear = [] (juce::uint8 v)
    {
        // Undoes the sRGB transfer curve, since the weights below apply to linear light; they add
        // up to 1, so white gives 1 and black 0.
        const auto s = (float) v / 255.0f;
        return s <= 0.04045f ? s / 12.92f : std::pow ((s + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear (colour.getRed()) + 0.7152f * linear (colour.getGreen()) +
           0.0722f * linear (colour.getBlue());
}

float contrastRatio (juce::Colour a, juce::Colour b) noexcept
{
    const auto la = relativeLuminance (a), lb = relativeLuminance (b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White against
    // black is 1.05 / 0.05 = 21, two equal colours give 1.
    return (std::max (la, lb) + 0.05f) / (std::min (la, lb) + 0.05f);
}

juce::Colour withContrast (juce::Colour colour, juce::Colour backdrop, float ratio)
{
    if (contrastRatio (colour, backdrop) >= ratio)
        return colour;

    // Luminance 0.179 has the same contrast against black and white: below it, only lighter colours can stand out.
    const auto lighter = relativeLuminance (backdrop) < 0.179f;
    // The search runs on the opaque colour; the alpha is put back only on the result.
    const auto opaque = colour.withAlpha (1.0f);
    const auto brightest = opaque.withBrightness (1.0f);
    const auto brightness = opaque.getBrightness();
    // Along t in [0, 2]: brightness up to full, then toward white; or brightness down to black. Luminance rises
    // (falls) along the way, so the first t that reaches the ratio is found by halving.
    const auto at = [&] (float t)
    {
        if (! lighter)
            return opaque.withBrightness (brightness * (1.0f - std::min (t, 1.0f)));
        // Both parts give the colour at full brightness for t = 1, so the path has no jump there
        // that could mislead the halving.
        if (t <= 1.0f)
            return opaque.withBrightness (brightness + (1.0f - brightness) * t);
        return brightest.interpolatedWith (juce::Colours::white, t - 1.0f);
    };
    // high is either the far end or a point found to reach the ratio, so the result is taken from
    // it and not from low. Where even the far end falls short, high stays there and the result is
    // white or black. After 24 halvings the interval is at most 2 / 2^24 wide.
    auto low = 0.0f, high = lighter ? 2.0f : 1.0f;
    for (int i = 0; i < 24; ++i)
    {
        const auto mid = 0.5f * (low + high);
        (contrastRatio (at (mid), backdrop) >= ratio ? high : low) = mid;
    }
    return at (high).withAlpha (colour.getAlpha());
}

juce::Colour plotBackdrop()
{
    return ThemeColours::background.withAlpha (1.0f).overlaidWith (withAlphaByte (ThemeColours::analysisShade, 46));
}

juce::Colour dotColour (juce::Colour trace)
{
    // On a light theme the windows' glass lets the darker background waves through, so dark dots go further.
    const auto backdrop = plotBackdrop();
    return withContrast (trace, backdrop, relativeLuminance (backdrop) < 0.179f ? 7.0f : 12.0f);
}

juce::Path halfDisc (float cx, float by, float r)
{
    juce::Path path;
    path.startNewSubPath (cx - r, by);
    for (int i = 1; i <= 48; ++i)
    {
        // The angle falls from pi to 0, from the left end over the top to the right; i = 24 is pi
        // / 2, the point (cx, by - r). The sine is subtracted because y grows downward.
        const auto a = juce::MathConstants<float>::pi - (float) i * juce::MathConstants<float>::pi / 48.0f;
        path.lineTo (cx + std::cos (a) * r, by - std::sin (a) * r);
    }
    path.lineTo (cx + r, by);
    path.closeSubPath();
    return path;
}

juce::Path halfDiscReach (float cx, float by, float r)
{
    const auto grown = r + rimReach;
    auto path = halfDisc (cx, by, grown);
    // The grown half disc still ends at the baseline, so a strip below it takes in the rim there:
    // for r = 100, 208 wide and 4 high.
    path.addRectangle (cx - grown, by, 2.0f * grown, rimReach);
    return path;
}

void renderHalfDiscImages (juce::Image& backdrop, juce::Image& overlay, int width, int height, float scale)
{
    const auto iw = std::max (1, juce::roundToInt ((float) width * scale));
    const auto ih = std::max (1, juce::roundToInt ((float) height * scale));
    backdrop = juce::Image (juce::Image::ARGB, iw, ih, true, juce::NativeImageType());
    overlay = juce::Image (juce::Image::ARGB, iw, ih, true, juce::NativeImageType());

    const auto w = (float) width, h = (float) height;
    const auto cx = w * 0.5f, by = h * 0.85f;
    // Leaves at least 10 units above the disc and 5 % of the width on either side. A 400 by 300
    // view has its centre at (200, 255) and r = min (245, 180) = 180.
    const auto r = std::min (h * 0.85f - 10.0f, w * 0.45f);
    const auto hd = halfDisc (cx, by, r);
    const auto shade = ThemeColours::analysisShade, trace = ThemeColours::analysisTrace,
               grid = ThemeColours::analysisGrid;
    const auto huge = (float) (1 << 30);
    const auto usable = [huge] (float v) { return std::isfinite (v) && std::abs (v) < huge; };

    {
        juce::Graphics g (backdrop);
        g.addTransform (juce::AffineTransform::scale (scale));
        juce::ColourGradient gradient (withAlphaByte (shade, 76), cx, by - r, withAlphaByte (shade, 20), cx, by, false);
        gradient.addColour (0.4, withAlphaByte (trace, 18));
        gradient.addColour (1.0, withAlphaByte (shade, 46));
        g.setGradientFill (gradient);
        g.fillPath (hd);

        juce::Graphics::ScopedSaveState save (g);
        // The clip comes after the fill and holds to the end of the block, so rings, spokes and
        // baseline are all cut at the disc's edge.
        g.reduceClipRegion (hd);
        const juce::PathStrokeType ringStroke (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        for (auto f : { 0.25f, 0.5f, 0.75f, 1.0f })
        {
            g.setColour (withAlphaByte (grid, f == 1.0f ? 184 : 119));
            juce::Path arc;
            // JUCE measures these angles clockwise from the top, so minus to plus half pi is the
            // upper half.
            arc.addCentredArc (cx, by, f * r, f * r, 0.0f, -juce::MathConstants<float>::halfPi,
                               juce::MathConstants<float>::halfPi, true);
            g.strokePath (arc, ringStroke);
        }
        for (auto degrees : { 0.0f, 45.0f, 90.0f, 135.0f, 180.0f })
        {
            const auto a = juce::degreesToRadians (degrees);
            const auto ex = cx + std::cos (a) * r, ey = by - std::sin (a) * r;
            // The colour changes after the line is drawn: the spoke at 0 degrees still has the
            // outer ring's alpha of 184, the later ones have 119.
            if (usable (ex) && usable (ey))
                g.drawLine (cx, by, ex, ey, 0.8f);
            g.setColour (withAlphaByte (grid, 119));
        }
        g.setColour (withAlphaByte (grid, 133));
        g.drawLine (cx - r, by, cx + r, by, 0.8f);
    }

    {
        juce::Graphics g (overlay);
        g.addTransform (juce::AffineTransform::scale (scale));
        {
            // The saved state is restored before the rim is stroked. Under this clip the rim would
            // lose the half of its width that lies outside the disc.
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (hd);
            g.setGradientFill (juce::ColourGradient (withAlphaByte (shade, 0), cx, by - 0.35f * r,
                                                     withAlphaByte (shade, 61), cx, by, false));
            g.fillPath (hd);
        }
        strokeHalfDiscRim (g, hd);
    }
}

void strokeHalfDiscRim (juce::Graphics& g, const juce::Path& halfDisc)
{
    g.setColour (withAlphaByte (ThemeColours::analysisShade, 122));
    // Reaches 2.4 / 2 + 0.8 = 2 units below the baseline, inside rimReach. A wider or lower stroke
    // must stay within that, or drawing limited to halfDiscReach cuts it off.
    g.strokePath (halfDisc, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (0.0f, 0.8f));
    g.setColour (withAlphaByte (ThemeColours::analysisGrid, 184));
    g.strokePath (halfDisc, juce::PathStrokeType (1.05f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

bool refreshHalfDiscImages (juce::Image& backdrop, juce::Image& overlay, juce::uint32& backdropKey, int width,
                            int height, float scale)
{
    if (width <= 0 || height <= 0)
        return false;
    if (scale <= 0.0f)
        scale = 1.0f;
    // Has to round just as renderHalfDiscImages does; with another size here the test below would
    // fail and each call would render again.
    const auto iw = std::max (1, juce::roundToInt ((float) width * scale));
    const auto ih = std::max (1, juce::roundToInt ((float) height * scale));
    const auto key = analysisColourKey();
    // Checking the backdrop is enough for both images, as they are rendered together at one size.
    if (backdrop.isValid() && backdrop.getWidth() == iw && backdrop.getHeight() == ih && key == backdropKey)
        return false;
    backdropKey = key;
    renderHalfDiscImages (backdrop, overlay, width, height, scale);
    return true;
}
} // namespace StereoFieldImages
