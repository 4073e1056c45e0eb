/*
 * Keeps costly parts of a background as images, so that a new frame can be put together from them.
 * Glows are cached as sprites, one per slot, and drawn at a position and alpha that may change
 * freely. A soft layer is scaled up to device pixels, either straight into the frame or into
 * softFull, which keep can then mark for reuse under a key. The kept images are tied to the theme
 * seeds and the pixel scale, so a change of either makes them fail their match.
 */
#include "ui/backgrounds/BackgroundLayerCache.h"

#include "ui/backgrounds/BackgroundPainters.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/pixels/LayOver.h"
#include "ui/pixels/Upscale.h"

// Compares the floats exactly, which works because prepare stored the very values it was given;
// the smallest change in scale or size means a new render.
bool BackgroundLayerCache::Slot::matches (int w, int h, float s, juce::Colour c, juce::Point<float> z) const
{
    return image.isValid() && w == width && h == height && s == scale && c == colour && z == size &&
           Theme::ThemeManager::getInstance().getSeeds() == seeds;
}

void BackgroundLayerCache::Slot::prepare (int w, int h, float s, juce::Colour c, juce::Point<float> z, int pixelWidth,
                                          int pixelHeight, juce::Image::PixelFormat format)
{
    // A reused image has to be cleared, since translucent drawing would otherwise pile up on the
    // old content.
    if (image.isValid() && image.getWidth() == pixelWidth && image.getHeight() == pixelHeight &&
        image.getFormat() == format)
        image.clear (image.getBounds());
    else
        image = juce::Image (format, pixelWidth, pixelHeight, true, juce::SoftwareImageType());

    width = w;
    height = h;
    scale = s;
    colour = c;
    size = z;
    seeds = Theme::ThemeManager::getInstance().getSeeds();
}

float BackgroundLayerCache::scaleOf (juce::Graphics& g)
{
    // The same limits as in BackgroundFrameCache::paint, so both caches work at one scale; a
    // factor of 10 becomes 8 in each.
    return juce::jlimit (0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
}

void BackgroundLayerCache::drawAtDevicePixel (juce::Graphics& g, const juce::Image& image, int x, int y, float scale,
                                              float opacity)
{
    if (opacity <= 0.0f)
        return;
    g.setOpacity (opacity); // images are drawn with the current colour's alpha
    // x and y count device pixels. At scale 2, x = 30 becomes 15 in logical units, which the
    // context's own scale brings back to device pixel 30.
    if (scale == 1.0f)
        g.drawImageAt (image, x, y);
    else
        g.drawImageTransformed (image, juce::AffineTransform::translation ((float) x, (float) y).scaled (1.0f / scale));
    // Later drawing starts from full opacity, not from whatever opacity g had before the call.
    g.setOpacity (1.0f);
}

void BackgroundLayerCache::drawSoftImage (juce::Graphics& g, int width, int height, float softScale, juce::Image* frame)
{
    // Scaled up to device pixels here (the framework's bilinear image transform costs several times more),
    // then drawn unscaled.
    const auto scale = softScale * (float) softFactor;
    // The cap keeps the target within what the soft image covers at softFactor, should rounding
    // ask for a pixel more.
    const int pixelWidth =
        juce::jmin (softFactor * soft.getWidth(), juce::jmax (1, juce::roundToInt ((float) width * scale)));
    const int pixelHeight =
        juce::jmin (softFactor * soft.getHeight(), juce::jmax (1, juce::roundToInt ((float) height * scale)));
    // softFull is about to be overwritten or bypassed, so an earlier keep no longer counts.
    kept = false;
    // Writing straight into the frame bypasses g, so format and size must agree and the clip
    // bounds must span the whole picture. While keeping is set the layer goes through softFull, as
    // that is the image keep marks for reuse.
    if (frame != nullptr && ! keeping && frame->getFormat() == soft.getFormat() && frame->getWidth() == pixelWidth &&
        frame->getHeight() == pixelHeight && g.getClipBounds() == juce::Rectangle<int> (0, 0, width, height))
    {
        pixels::upscale (soft, *frame, softFactor);
        return;
    }
    if (! softFull.isValid() || softFull.getWidth() != pixelWidth || softFull.getHeight() != pixelHeight ||
        softFull.getFormat() != soft.getFormat())
        softFull = juce::Image (soft.getFormat(), pixelWidth, pixelHeight, false, juce::SoftwareImageType());
    pixels::upscale (soft, softFull, softFactor);
    drawKeptSoft (g, width, height, frame);
}

void BackgroundLayerCache::drawKeptSoft (juce::Graphics& g, int width, int height, juce::Image* frame)
{
    // Into an empty frame of its size the layer is copied: a translucent one would otherwise be blended.
    if (frame != nullptr && frame->getFormat() == softFull.getFormat() && frame->getBounds() == softFull.getBounds() &&
        g.getClipBounds() == juce::Rectangle<int> (0, 0, width, height))
        pixels::copyPixels (*frame, softFull, softFull.getBounds());
    else
        drawAtDevicePixel (g, softFull, 0, 0, scaleOf (g), 1.0f);
}

// The key belongs to the caller, who must change it whenever the layer's content would differ for
// a reason not compared here.
bool BackgroundLayerCache::keptMatches (int width, int height, float scale, bool opaque, float key) const
{
    return kept && softFull.isValid() && width == keptWidth && height == keptHeight && scale == keptScale &&
           key == keptKey && softFull.getFormat() == (opaque ? juce::Image::RGB : juce::Image::ARGB) &&
           Theme::ThemeManager::getInstance().getSeeds() == keptSeeds;
}

void BackgroundLayerCache::drawKeptSoftIn (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (! kept || ! softFull.isValid() || g.getInternalContext().isVectorDevice())
        return;
    // Only the part under area is drawn: the framework clips an image by an edge table of the whole image.
    const auto scale = scaleOf (g);
    // Rounds outwards to whole pixels: 11 to 31 at scale 1.5 is 16.5 to 46.5 and becomes 16 to 47.
    // The intersection keeps the clipped image inside softFull.
    const auto pixels = (area.toFloat() * scale).getSmallestIntegerContainer().getIntersection (softFull.getBounds());
    if (! pixels.isEmpty())
        drawAtDevicePixel (g, softFull.getClippedImage (pixels), pixels.getX(), pixels.getY(), scale, 1.0f);
}

// Call it after drawSoftImage, which resets kept, and with the values that keptMatches will be
// asked about.
void BackgroundLayerCache::keep (int width, int height, float scale, float key)
{
    kept = softFull.isValid();
    keptWidth = width;
    keptHeight = height;
    keptScale = scale;
    keptKey = key;
    keptSeeds = Theme::ThemeManager::getInstance().getSeeds();
}

void BackgroundLayerCache::drawGlow (juce::Graphics& g, int slot, int width, int height, juce::Colour inner, float cx,
                                     float cy, float radius)
{
    // Draws the fade directly where a sprite makes no sense: without pixels to cache, with values
    // that cannot be rounded to a position, or with a radius so large that the sprite would be
    // huge. For 800 by 600 the limit is 5600.
    if (width <= 0 || height <= 0 || g.getInternalContext().isVectorDevice() || ! std::isfinite (radius) ||
        ! std::isfinite (cx) || ! std::isfinite (cy) || std::abs (radius) > 4.0f * (float) (width + height))
    {
        BackgroundPainters::fillRadialFade (g, width, height, inner, inner.withAlpha ((juce::uint8) 0), cx, cy, radius);
        return;
    }

    emptyFrame = nullptr;
    // The sprite's centre lies on a device pixel, so the glow moves by whole device pixels. It keeps the
    // opaque colour and is drawn at the colour's alpha, so a glow that fades is not rendered again.
    const auto scale = scaleOf (g);
    const auto deviceRadius = radius * scale;
    // Leaves a margin around the fade, so it ends inside the sprite. Radius 100 at scale 1.5 gives
    // 150, then 152 + 1 = 153, and a sprite 307 pixels wide with its centre at pixel 153.
    const int centre = (int) std::ceil (std::abs (deviceRadius) + scale) + 1;
    const auto opaque = inner.withAlpha ((juce::uint8) 255);
    auto& sprite = slots[(size_t) slot];
    // Width and height are passed as 0 because the sprite does not depend on the area. Glows that
    // share a slot but differ in radius or colour would replace each other's sprite at every draw.
    if (! sprite.matches (0, 0, scale, opaque, { deviceRadius, 0.0f }))
    {
        sprite.prepare (0, 0, scale, opaque, { deviceRadius, 0.0f }, 2 * centre + 1, 2 * centre + 1);
        juce::Graphics spriteGraphics (sprite.image);
        spriteGraphics.setGradientFill (juce::ColourGradient (opaque, (float) centre, (float) centre,
                                                              opaque.withAlpha ((juce::uint8) 0),
                                                              (float) centre + deviceRadius, (float) centre, true));
        spriteGraphics.fillAll();
    }

    const juce::Graphics::ScopedSaveState state (g);
    // The sprite can reach past the area, as with a glow centred near an edge, so the clip cuts it
    // off there.
    g.reduceClipRegion (0, 0, width, height);
    drawAtDevicePixel (g, sprite.image, juce::roundToInt (cx * scale) - centre, juce::roundToInt (cy * scale) - centre,
                       scale, (float) inner.getAlpha() / 255.0f);
}

void BackgroundLayerCache::drawGlows (juce::Graphics& g, int width, int height, juce::Colour base, const Glow* glows,
                                      size_t count, bool dimmed, std::optional<float> key)
{
    // count is bounded because the dimmed copies go into a fixed array. A translucent base, too
    // many glows or a vector device take the path below, where the dim is painted over the
    // finished layer.
    if (dimmed && base.isOpaque() && count <= maxGlows && ! g.getInternalContext().isVectorDevice())
    {
        // Into pixels over an opaque base the dim is drawn in the colours: the base and the glows as they look
        // under it (a vector device gets the dim).
        std::array<Glow, maxGlows> under;
        for (size_t n = 0; n < count; ++n)
        {
            // Copies the slot and geometry too, so the dim changes nothing but the colour.
            under[n] = glows[n];
            under[n].inner = BackgroundPainters::underDim (glows[n].inner);
        }
        drawGlowsThen (
            g, width, height, BackgroundPainters::underDim (base), under.data(), count, [] (juce::Graphics&) {}, key);
        return;
    }
    drawGlowsThen (
        g, width, height, base, glows, count,
        [&] (juce::Graphics& layer)
        {
            if (dimmed)
                BackgroundPainters::paintDim (layer, width, height);
        },
        key);
}

void BackgroundLayerCache::fillBaseAndGlows (juce::Graphics& layer, int width, int height, juce::Colour base,
                                             const Glow* glows, size_t count)
{
    // A fully transparent base is skipped, and the glows then lie on whatever the layer already
    // holds. They are drawn in array order, later ones over earlier ones.
    if (base.getAlpha() != 0)
    {
        layer.setColour (base);
        layer.fillRect (0, 0, width, height);
    }
    for (size_t n = 0; n < count; ++n)
        drawGlow (layer, glows[n].slot, width, height, glows[n].inner, glows[n].cx, glows[n].cy, glows[n].radius);
}
