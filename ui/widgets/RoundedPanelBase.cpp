/*
 * Paints a rounded card in up to three layers, a backing, a gradient fill and a gradient outline,
 * and then lets paintContent draw on top. paint settles the backing and stacked flags once and
 * passes them on, so the surface and its key agree. With caching on, the surface goes into an
 * image that is reused while the key from makeSurfaceKey stays equal. Most setters just store a
 * value and repaint; the changed key then makes the next paint redraw the image.
 */
#include "ui/widgets/RoundedPanelBase.h"

#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"

#include <cmath>
#include <cstring>

RoundedPanelBase::RoundedPanelBase (float radius) : cornerRadius (radius) {}

void RoundedPanelBase::paintContent (juce::Graphics&) {}

void RoundedPanelBase::setOutlineThickness (float thickness)
{
    outlineThickness = thickness;
    repaint();
}

void RoundedPanelBase::setGradientAlphas (float topAlpha, float bottomAlpha)
{
    // One call switches the panel to the palette gradient; no method of this class switches it
    // back.
    useCustomGradient = true;
    gradientTopAlpha = juce::jlimit (0.0f, 1.0f, topAlpha);
    gradientBottomAlpha = juce::jlimit (0.0f, 1.0f, bottomAlpha);
    repaint();
}

void RoundedPanelBase::setGlassEnabled (bool enabled)
{
    glassEnabled = enabled;
    repaint();
}

void RoundedPanelBase::setFillTransparent (bool transparent)
{
    fillTransparent = transparent;
    repaint();
}

bool RoundedPanelBase::isBackingActive() const noexcept
{
    // A panel with neither fill nor outline gets no backing, even with glass enabled.
    return glassEnabled && ThemeColours::sunlightPanelBackingEnabled && countsAsFilled();
}

bool RoundedPanelBase::hasFilledAncestor() const
{
    // Climbs the whole parent chain, so a panel inside plain components still finds a filled card
    // further up.
    for (auto* ancestor = getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
        if (auto* panel = dynamic_cast<const RoundedPanelBase*> (ancestor); panel != nullptr && panel->countsAsFilled())
            return true;
    return false;
}

void RoundedPanelBase::setSurfaceCached (bool cached)
{
    surfaceCached = cached;
    // Dropping the image frees its memory when caching goes off and forces a fresh one when it
    // goes on.
    surfaceImage = {};
    repaint();
}

RoundedPanelBase::SurfaceKey RoundedPanelBase::makeSurfaceKey (float scale, bool backing, bool stacked) const
{
    const auto& palette = Theme::ThemeManager::getInstance().getPalette();
    // Floats enter the key as their bit patterns, so the whole key compares exactly as integers.
    const auto bits = [] (float f)
    {
        juce::uint32 u;
        std::memcpy (&u, &f, sizeof u);
        return u;
    };
    // Whatever paintSurface reads must be listed here, or a cached panel keeps showing an old
    // surface; the array size in the header has to match. The flags share one word: backing with a
    // custom gradient gives 1 + 8 = 9.
    return { (juce::uint32) getWidth(),
             (juce::uint32) getHeight(),
             bits (scale),
             bits (cornerRadius),
             bits (outlineThickness),
             (juce::uint32) ((backing ? 1 : 0) | (stacked ? 2 : 0) | (fillTransparent ? 4 : 0) |
                             (useCustomGradient ? 8 : 0)),
             bits (gradientTopAlpha),
             bits (gradientBottomAlpha),
             palette.backgroundTinted.getARGB(),
             palette.panelTint.getARGB(),
             ThemeColours::panelTintA34TonedStacked.getARGB(),
             ThemeColours::panelTintA34TonedBaseV2.getARGB(),
             ThemeColours::panel3f1e4fA48TonedStacked.getARGB(),
             ThemeColours::panel3f1e4fA48TonedBase.getARGB(),
             ThemeColours::panelTintA34.getARGB(),
             ThemeColours::panel3f1e4fA48.getARGB(),
             ThemeColours::accentSecondaryMutedA52.getARGB(),
             ThemeColours::secondary6b1ae5A96.getARGB(),
             ThemeColours::colourDcdcdcA60.getARGB(),
             ThemeColours::colour747474A70.getARGB() };
}

void RoundedPanelBase::appendSurfaceKey (std::vector<juce::uint32>& key, float scale) const
{
    const auto backing = isBackingActive();
    // The ancestor walk runs only with a backing, because stacked merely picks between backing
    // colours.
    const auto surface = makeSurfaceKey (scale, backing, backing && hasFilledAncestor());
    key.insert (key.end(), surface.begin(), surface.end());
}

void RoundedPanelBase::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto backing = isBackingActive();
    const auto stacked = backing && hasFilledAncestor();

    if (! surfaceCached || w <= 0.0f || h <= 0.0f)
    {
        paintSurface (g, w, h, backing, stacked);
        paintContent (g);
        return;
    }

    // The image is sized in physical pixels to stay sharp: a 200 x 100 panel at scale 1.5 gets 300
    // x 150. The transform below lets paintSurface keep working in logical units.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto key = makeSurfaceKey (scale, backing, stacked);
    if (! surfaceImage.isValid() || key != surfaceKey)
    {
        surfaceKey = key;
        surfaceImage = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (w * scale)),
                                    juce::jmax (1, juce::roundToInt (h * scale)), true);
        juce::Graphics ig (surfaceImage);
        ig.addTransform (juce::AffineTransform::scale (scale));
        paintSurface (ig, w, h, backing, stacked);
    }

    {
        // An outline alone leaves the middle of the image clear: only the band along the edges is drawn.
        const juce::Graphics::ScopedSaveState save (g);
        if (fillTransparent && ! backing)
        {
            // The margin covers the corner curve and the stroke: radius 12 and outline 1 give 13 +
            // 2 = 15, so a 200 x 100 panel skips the middle 170 x 70.
            const auto margin = (int) std::ceil (juce::jmin (cornerRadius, w * 0.5f, h * 0.5f) + outlineThickness) + 2;
            g.excludeClipRegion (getLocalBounds().reduced (margin));
        }
        drawSurfaceImage (g, surfaceImage, scale);
    }
    // Runs after the saved state is restored; inside that block the content would lose the
    // excluded middle.
    paintContent (g);
}

void RoundedPanelBase::drawSurfaceImage (juce::Graphics& g, const juce::Image& image, float scale)
{
    // At scale 1 the pixels match and a plain copy is enough; otherwise the image is shrunk back
    // to logical size.
    if (juce::approximatelyEqual (scale, 1.0f))
        g.drawImageAt (image, 0, 0);
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
}

void RoundedPanelBase::paintSurface (juce::Graphics& g, float w, float h, bool backing, bool stacked)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, w, h);
    // Limits the radius to half the shorter side: 20 on a 100 x 24 panel becomes 12, a pill.
    const auto radius = juce::jmin (cornerRadius, w * 0.5f, h * 0.5f);
    // As g.fillRoundedRectangle and g.drawRoundedRectangle, each shape filled with its gradient.
    juce::Path shape;
    shape.addRoundedRectangle (bounds, radius);
    const auto fill = [&g] (const juce::Path& path, const juce::ColourGradient& gradient)
    {
        g.setGradientFill (gradient);
        g.fillPath (path);
    };

    if (backing)
        fill (shape,
              juce::ColourGradient (
                  stacked ? ThemeColours::panelTintA34TonedStacked : ThemeColours::panelTintA34TonedBaseV2, 0.0f, 0.0f,
                  stacked ? ThemeColours::panel3f1e4fA48TonedStacked : ThemeColours::panel3f1e4fA48TonedBase, w, h,
                  false));

    if (! fillTransparent)
    {
        // The custom gradient is laid over a backing as well, while the standard gradient gives
        // way to it.
        if (useCustomGradient)
        {
            const auto& palette = Theme::ThemeManager::getInstance().getPalette();
            fill (shape, juce::ColourGradient (palette.backgroundTinted.withAlpha (gradientTopAlpha), 0.0f, 0.0f,
                                               palette.panelTint.withAlpha (gradientBottomAlpha), w, h, false));
        }
        else if (! backing)
        {
            fill (shape, juce::ColourGradient (ThemeColours::panelTintA34, 0.0f, 0.0f, ThemeColours::panel3f1e4fA48, w,
                                               h, false));
        }
    }

    if (outlineThickness > 0.0f)
    {
        juce::ColourGradient outline (ThemeColours::accentSecondaryMutedA52, 0.0f, 0.0f,
                                      ThemeColours::secondary6b1ae5A96, w, h, false);
        outline.addColour (0.08, ThemeColours::colourDcdcdcA60);
        outline.addColour (0.87, ThemeColours::colour747474A70);
        juce::Path stroke;
        // The stroke is centred on the shape's edge, so half its thickness falls outside the
        // bounds. Passing the pixel scale keeps the curves smooth on dense displays.
        juce::PathStrokeType (outlineThickness)
            .createStrokedPath (stroke, shape, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
        fill (stroke, outline);
    }
}
