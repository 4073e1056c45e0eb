/*
 * Paints a glass-like card from a small blurred snapshot of what lies behind it. A timer tick
 * captures the parent's pixels into the backdrop, and painting composes backdrop, tint, highlight,
 * grain and border into a cache at device resolution, which is redrawn until something invalidates
 * it. Without a backdrop, painting uses a plain fallback fill. Settings baked into the backdrop
 * drop both images when changed, while settings applied during composition only invalidate the
 * cache.
 */
#include "ui/backgrounds/FrostedGlassCard.h"

#include "ui/backgrounds/ImageRecolouring.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/pixels/StackBlur.h"

#include <atomic>
#include <cmath>

namespace
{
// Shared by every card: captureBackdrop claims it with an exchange and clears it as its last step.
std::atomic<bool> captureRunning { false };
} // namespace

FrostedGlassCard::FrostedGlassCard() { setOpaque (false); }

FrostedGlassCard::~FrostedGlassCard()
{
    stopTimer();
    dropImages();
}

bool FrostedGlassCard::isCaptureRunning() noexcept { return captureRunning.load(); }

// Asks for no repaint itself. Until the next successful capture, painting takes the fallback path.
void FrostedGlassCard::dropImages() noexcept
{
    backdrop = {};
    backdropValid = false;
    cache = {};
    cacheValid = false;
}

// Writes the fields directly instead of through the setters, so the images are dropped and a
// repaint requested once for the whole set.
void FrostedGlassCard::applyDrawerPreset()
{
    blurRadius = 24;
    snapshotScale = 0.25f;
    saturation = 0.7f;
    noiseOpacity = 0.03f;
    tintColour = juce::Colours::transparentBlack;
    cornerRadius = 15.0f;
    borderEnabled = true;
    highlightEnabled = true;
    fallbackFillEnabled = true;
    borderThickness = 1.4f;
    drawerStyle = 1;
    drawerBorder = true;
    dropImages();
    repaint();
}

// The backdrop goes too, because saturation is baked into it at capture time only while effects
// are on.
void FrostedGlassCard::setEffectsEnabled (bool enabled)
{
    if (effectsEnabled == enabled)
        return;
    effectsEnabled = enabled;
    dropImages();
    repaint();
}

void FrostedGlassCard::setBlurRadius (int radius)
{
    blurRadius = radius;
    dropImages();
}

void FrostedGlassCard::setSnapshotScale (float scale)
{
    snapshotScale = scale;
    dropImages();
}

void FrostedGlassCard::setSaturation (float factor)
{
    saturation = factor;
    dropImages();
}

// For values read only while composing the cache: the captured backdrop stays usable, and the
// requested repaint rebuilds the cache from it.
#define ORVALENT_GLASS_SETTER(name, member, Type)                                                                      \
    void FrostedGlassCard::name (Type value)                                                                           \
    {                                                                                                                  \
        member = value;                                                                                                \
        cacheValid = false;                                                                                            \
        repaint();                                                                                                     \
    }

ORVALENT_GLASS_SETTER (setTintColour, tintColour, juce::Colour)
ORVALENT_GLASS_SETTER (setNoiseOpacity, noiseOpacity, float)
ORVALENT_GLASS_SETTER (setCornerRadius, cornerRadius, float)
ORVALENT_GLASS_SETTER (setBorderEnabled, borderEnabled, bool)
ORVALENT_GLASS_SETTER (setBorderThickness, borderThickness, float)
ORVALENT_GLASS_SETTER (setHighlightEnabled, highlightEnabled, bool)
ORVALENT_GLASS_SETTER (setFallbackFillEnabled, fallbackFillEnabled, bool)

#undef ORVALENT_GLASS_SETTER

void FrostedGlassCard::resized() { dropImages(); }

// A backdrop belongs to the place it was captured from, so moving makes it stale even at the same
// size.
void FrostedGlassCard::moved() { dropImages(); }

//==============================================================================
void FrostedGlassCard::captureBackdrop (juce::Component* source, juce::Rectangle<int>& area)
{
    if (source == nullptr || area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    // The area is in the source's coordinates and is narrowed in place, so the caller sees the
    // clipped rectangle. Returning early here keeps the previous backdrop.
    area = area.getIntersection (source->getLocalBounds());
    if (area.isEmpty())
        return;

    // One capture at a time in the whole process: a capture's own rendering may reach another card.
    if (captureRunning.exchange (true))
        return;

    // Hidden during the snapshot so that the card does not blur its own earlier glass into the new
    // backdrop. The alpha target, when set, is hidden in the card's place.
    auto* target = alphaTarget != nullptr ? alphaTarget : this;
    const auto previousAlpha = target->getAlpha();
    target->setAlpha (0.0f);

    // A side can round to zero: 2 units at 0.25 give 0.5, which becomes 0 in the default rounding
    // mode. The snapshot then stays null and replaces the old backdrop, leading to the fallback.
    const auto w = (int) std::nearbyint ((double) area.getWidth() * snapshotScale);
    const auto h = (int) std::nearbyint ((double) area.getHeight() * snapshotScale);
    juce::Image snapshot;
    if (w > 0 && h > 0)
    {
        snapshot = source->createComponentSnapshot (area, true, snapshotScale);
        if (snapshot.isValid())
        {
            // An opaque source yields an RGB snapshot, so this gives the blur and recolouring one
            // pixel format.
            snapshot = snapshot.convertedToFormat (juce::Image::ARGB);
            pixels::stackBlur (snapshot, juce::jmax (1, (int) std::nearbyint ((double) blurRadius * snapshotScale)));
        }
    }

    target->setAlpha (previousAlpha);

    backdrop = snapshot;
    if (effectsEnabled && saturation != 1.0f && backdrop.isValid())
        pixels::recolour (backdrop, saturationScale (saturation));
    backdropValid = backdrop.isValid();
    // Painting compares only bounds and scale, so a new backdrop has to invalidate the cache
    // explicitly.
    cacheValid = false;
    repaint();

    captureRunning = false;
}

// Built once on first use and shared by all cards; the fixed seed gives the same grain on each
// run.
const juce::Image& FrostedGlassCard::getNoiseTile()
{
    static const juce::Image tile = []
    {
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Random random (42);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                // One random value for all three channels keeps the grain grey. Its alpha of 40 is
                // multiplied by the noise opacity: at 0.03 the grain covers about 0.5%.
                const auto v = (juce::uint8) random.nextInt (256);
                image.setPixelAt (x, y, juce::Colour (v, v, v, (juce::uint8) 40));
            }
        return image;
    }();
    return tile;
}

//==============================================================================
void FrostedGlassCard::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    const auto scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto bounds = getLocalBounds();
    // Scale changes up to 0.01 reuse the cache: going from 1.5 to 1.505 keeps it, 1.52 rebuilds
    // it.
    if (! (cacheValid && cache.isValid() && cacheBounds == bounds && std::abs (cacheScale - scale) <= 0.01f))
    {
        cache = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) w * scale)),
                             juce::jmax (1, juce::roundToInt ((float) h * scale)), true);
        if (backdropValid)
        {
            renderGlassFromBackdrop (scale);
        }
        else
        {
            // This path draws in card units and needs the scale transform; the backdrop path gets
            // the raw scale because it works partly in device pixels.
            juce::Graphics cg (cache);
            cg.addTransform (juce::AffineTransform::scale (scale));
            renderGlass (cg, (float) w, (float) h);
        }
        cacheValid = true;
        cacheBounds = bounds;
        cacheScale = scale;
    }

    g.drawImage (cache, bounds.toFloat());
    paintContent (g);
}

void FrostedGlassCard::timerCallback()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;
    // Plain bounds ignore a component's transform, while the capture needs the area actually
    // covered in the parent.
    auto area = isTransformed() ? getBoundsInParent() : getBounds();
    captureBackdrop (parent, area);
}

// Relies on paint having checked for a non-zero size, a valid backdrop and a freshly cleared
// cache.
void FrostedGlassCard::renderGlassFromBackdrop (float scale)
{
    // The backdrop, tint and highlight are smooth: they are composed at the backdrop's small size and
    // scaled up once, the grain added on the way; only the corners and the border are drawn at full size.
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Images share their pixels when assigned, so a real copy is needed; otherwise each rebuild
    // would tint the stored backdrop again.
    auto small = backdrop.createCopy();
    {
        juce::Graphics g (small);
        g.addTransform (juce::AffineTransform::scale ((float) small.getWidth() / w, (float) small.getHeight() / h));
        g.setColour (tintColour);
        g.fillAll();
        if (effectsEnabled && highlightEnabled)
            fillHighlight (g, w, h);
    }

    // Scaled up (bilinear) into the rounded shape at the device's pixels, the grain tiled over it pixel for pixel.
    juce::Graphics g (cache);
    juce::Path shape;
    shape.addRoundedRectangle (0.0f, 0.0f, w, h, cornerRadius);
    {
        const juce::Graphics::ScopedSaveState state (g);
        // The context is still in device pixels, so only the clip is scaled: a radius of 15 at
        // scale 2 becomes 30 pixels.
        g.reduceClipRegion (shape, juce::AffineTransform::scale (scale));
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImage (small, cache.getBounds().toFloat());
        if (effectsEnabled && noiseOpacity > 0.0f)
        {
            g.setTiledImageFill (getNoiseTile(), 0, 0, noiseOpacity);
            g.fillAll();
        }
    }

    // Added only after the grain, which would otherwise be enlarged with the scale.
    g.addTransform (juce::AffineTransform::scale (scale));
    drawBorder (g, w, h);
}

// The radius is 0.6 of the height, whatever the width: a 300 by 200 card gets a centre at (150,
// 100) and a radius of 120, with the edge colour beyond.
void FrostedGlassCard::fillHighlight (juce::Graphics& g, float w, float h) const
{
    g.setGradientFill (juce::ColourGradient (ThemeColours::glowCentre, w * 0.5f, h * 0.5f, ThemeColours::glowEdge,
                                             w * 0.5f + 0.6f * h, h * 0.5f, true));
    g.fillRect (0.0f, 0.0f, w, h);
}

// The stroke is centred on the card's outline, so along the straight sides only its inner half
// lands in the cache: 0.7 of a 1.4 thickness.
void FrostedGlassCard::drawBorder (juce::Graphics& g, float w, float h) const
{
    if (! borderEnabled || borderThickness <= 0.0f)
        return;

    juce::ColourGradient border;
    if (drawerBorder)
    {
        border = juce::ColourGradient (ThemeColours::drawerBorderStart, 0.0f, 0.0f, ThemeColours::drawerBorderEnd, w, h,
                                       false);
        border.addColour (0.08, ThemeColours::drawerBorderLight);
        border.addColour (0.87, ThemeColours::drawerBorderShade);
    }
    else
    {
        border =
            juce::ColourGradient (ThemeColours::accentSecondary, 0.0f, 0.0f, ThemeColours::accentFuchsia, w, h, false);
        border.addColour (0.5, ThemeColours::accentPrimaryDeep);
    }
    g.setGradientFill (border);
    g.drawRoundedRectangle (0.0f, 0.0f, w, h, cornerRadius, borderThickness);
}

void FrostedGlassCard::renderGlass (juce::Graphics& g, float w, float h) const
{
    const juce::Rectangle<float> area (0.0f, 0.0f, w, h);
    juce::Path shape;
    shape.addRoundedRectangle (area, cornerRadius);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);

        bool base = true;
        if (backdropValid)
        {
            g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
            g.drawImage (backdrop, area);
        }
        else if (fallbackFillEnabled)
        {
            // Dark text implies a light theme, so the drawer style gets translucent white there
            // and nothing otherwise; other styles get an opaque near-black.
            const bool darkText = ThemeColours::primaryText.getBrightness() < 0.5f;
            g.fillAll (drawerStyle == 1 ? (darkText ? juce::Colour (0xccffffff) : juce::Colours::transparentBlack)
                                        : juce::Colour (0xff0a0a0a));
        }
        else
        {
            // With nothing to lie on, grain and tint are skipped, but the border and highlight are
            // still drawn.
            base = false;
        }

        if (base)
        {
            if (effectsEnabled && noiseOpacity > 0.0f)
            {
                g.setTiledImageFill (getNoiseTile(), 0, 0, noiseOpacity);
                g.fillRect (area);
            }
            g.setColour (tintColour);
            g.fillRect (area);
        }
    }

    drawBorder (g, w, h);

    if (effectsEnabled && highlightEnabled)
    {
        // The earlier clip ended with its scope so that the border could be stroked unclipped; the
        // highlight needs the rounded shape again.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);
        fillHighlight (g, w, h);
    }
}
