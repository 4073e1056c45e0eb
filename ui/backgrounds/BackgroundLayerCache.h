#pragma once

#include "ui/foundation/ThemePalette.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>
#include <optional>
#include <utility>

/**
    Keeps the parts of a procedural picture that do not move between frames as images in device pixels:
    static layers over the whole bounds (washes, vignettes, the dim) and the sprites of radial glows and
    small shapes that only move or fade. Each slot is rendered again when the size, the device scale or
    the theme seeds change (sprites also when their colour or size changes), and is drawn at a whole device
    pixel, unscaled. Vector devices always get the drawing calls themselves.

    Message thread only.
*/
class BackgroundLayerCache
{
public:
    static constexpr int numSlots = 8;
    /** The slots the painters use for the layer over the picture and the base under it; the rest are free. */
    static constexpr int finishSlot = 0, baseSlot = 1, firstFreeSlot = 2;

    /** Draws a layer over (0, 0, width, height) that render draws the same on every frame, at an opacity. With
        opaque set, render must cover the bounds with opaque colour: the layer then has no alpha and is copied. A
        layer that changes only with a step of its motion passes that step as key: it is rendered again when the key
        changes. */
    template <typename Renderer>
    void drawStatic (juce::Graphics& g, int slot, int width, int height, Renderer&& render, float opacity = 1.0f,
                     bool opaque = false, float key = 0.0f)
    {
        if (width <= 0 || height <= 0 || g.getInternalContext().isVectorDevice())
        {
            render (g);
            return;
        }

        emptyFrame = nullptr;
        const auto scale = scaleOf (g);
        auto& layer = slots[(size_t) slot];
        const auto format = opaque ? juce::Image::RGB : juce::Image::ARGB;
        if (! layer.matches (width, height, scale, {}, { key, 0.0f }) || layer.image.getFormat() != format)
        {
            layer.prepare (width, height, scale, {}, { key, 0.0f },
                           juce::jmax (1, juce::roundToInt ((float) width * scale)),
                           juce::jmax (1, juce::roundToInt ((float) height * scale)), format);
            juce::Graphics layerGraphics (layer.image);
            layerGraphics.addTransform (juce::AffineTransform::scale (scale));
            render (layerGraphics);
        }
        drawAtDevicePixel (g, layer.image, 0, 0, scale, opacity);
    }

    /** Draws what render draws over (0, 0, width, height) from an image of half the logical pixels a side (half
        the device pixels below a display scale of 1.75), scaled up to device pixels with bilinear resampling: for the
        soft parts of a picture (bases, glows, orbs, bands), whose detail a pixel twice the size still shows, and
        which gain nothing from a finer display. With opaque set, render must cover the bounds with opaque colour (the
        image then has no alpha). The image is rendered again on every call. */
    template <typename Renderer>
    void drawSoft (juce::Graphics& g, int width, int height, bool opaque, Renderer&& render)
    {
        if (width <= 0 || height <= 0 || g.getInternalContext().isVectorDevice())
        {
            render (g);
            return;
        }

        auto* const frame = std::exchange (emptyFrame, nullptr);
        const auto scale = scaleOf (g);
        softFactor = scale >= 1.75f ? 4 : 2;
        const auto softScale = scale / (float) softFactor;
        const int pixelWidth = juce::jmax (1, (int) std::ceil ((float) width * softScale));
        const int pixelHeight = juce::jmax (1, (int) std::ceil ((float) height * softScale));
        const auto format = opaque ? juce::Image::RGB : juce::Image::ARGB;
        if (soft.isValid() && soft.getWidth() == pixelWidth && soft.getHeight() == pixelHeight &&
            soft.getFormat() == format)
        {
            if (! opaque)
                soft.clear (soft.getBounds());
        }
        else
            soft = juce::Image (format, pixelWidth, pixelHeight, true, juce::SoftwareImageType());
        {
            juce::Graphics softGraphics (soft);
            softGraphics.addTransform (juce::AffineTransform::scale (softScale));
            render (softGraphics);
        }
        drawSoftImage (g, width, height, softScale, frame);
    }

    /** drawSoft for a soft layer that changes only when key does (a step of its motion): while the key, the size,
        the display scale, the format and the theme seeds stay, the layer scaled up the last time is drawn again
        without being rendered. */
    template <typename Renderer>
    void drawSoftKept (juce::Graphics& g, int width, int height, bool opaque, float key, Renderer&& render)
    {
        if (! g.getInternalContext().isVectorDevice() && keptMatches (width, height, scaleOf (g), opaque, key))
        {
            drawKeptSoft (g, width, height, std::exchange (emptyFrame, nullptr));
            return;
        }
        keeping = true;
        drawSoft (g, width, height, opaque, std::forward<Renderer> (render));
        keeping = false;
        keep (width, height, scaleOf (g), key);
    }

    /** Draws the soft layer drawSoftKept keeps over area (out to whole device pixels; nothing when none is kept or g
        is a vector device): puts back what a kept layer drawn over it covered there. */
    void drawKeptSoftIn (juce::Graphics& g, juce::Rectangle<int> area);

    /** Names the image of device pixels that g, in the next drawSoft, draws into, when nothing has been drawn into it
        yet and nothing clips it: if the soft layer then fills it to the pixel (its format and size), it is scaled up
        straight into the image (a kept one, drawSoftKept, is copied into it) instead of being blended onto it. Taken
        by the next drawSoft; null to stop it. A style sets it before it renders a frame that starts with its soft
        layer. */
    void setEmptyFrame (juce::Image* frame) noexcept { emptyFrame = frame; }

    /** Fills the bounds with a radial gradient from inner at (cx, cy) to transparent at the radius, as
        BackgroundPainters::fillRadialFade does, from a sprite of that colour drawn at the nearest device pixel. */
    void drawGlow (juce::Graphics& g, int slot, int width, int height, juce::Colour inner, float cx, float cy,
                   float radius);

    /** A glow for drawGlows: drawGlow's arguments. */
    struct Glow
    {
        int slot;
        juce::Colour inner;
        float cx, cy, radius;
    };
    /** Fills the bounds with base (none when it is fully transparent), then draws each glow in order as drawGlow
        does, and the dim over them when dimmed (into pixels over an opaque base and up to maxGlows glows, as the
        colours that give what they give under it), all as one soft layer (drawSoft; drawSoftKept with a key). */
    void drawGlows (juce::Graphics& g, int width, int height, juce::Colour base, const Glow* glows, size_t count,
                    bool dimmed = false, std::optional<float> key = {});
    static constexpr size_t maxGlows = 8;

    /** drawGlows with finish (finish (layer)) drawn over the glows in the soft layer: a picture's smooth overlays. */
    template <typename Finish>
    void drawGlowsThen (juce::Graphics& g, int width, int height, juce::Colour base, const Glow* glows, size_t count,
                        Finish&& finish, std::optional<float> key = {})
    {
        const auto render = [&] (juce::Graphics& layer)
        {
            fillBaseAndGlows (layer, width, height, base, glows, count);
            finish (layer);
        };
        if (key.has_value())
            drawSoftKept (g, width, height, base.isOpaque(), *key, render);
        else
            drawSoft (g, width, height, base.isOpaque(), render);
    }

    /** Draws a small shape of one colour (a fill or stroke of a fixed size) with the colour's alpha at a position.
        render (g, origin) draws it at origin in the current colour; all shapes of a slot should share the
        fraction of their device position, or the sprite is rendered again. */
    template <typename Renderer>
    void drawSprite (juce::Graphics& g, int slot, juce::Colour colour, juce::Point<float> position,
                     juce::Point<float> size, Renderer&& render)
    {
        if (g.getInternalContext().isVectorDevice())
        {
            g.setColour (colour);
            render (g, position);
            return;
        }

        emptyFrame = nullptr;
        const auto scale = scaleOf (g);
        const auto device = position * scale;
        const auto fraction = juce::Point<float> (device.x - std::floor (device.x), device.y - std::floor (device.y));
        const int margin = 2 + (int) std::ceil (scale);
        auto& sprite = slots[(size_t) slot];
        const auto opaque = colour.withAlpha ((juce::uint8) 255);
        if (! sprite.matches (0, 0, scale, opaque, size) || sprite.fraction != fraction)
        {
            sprite.prepare (0, 0, scale, opaque, size, (int) std::ceil (size.x * scale) + 2 * margin,
                            (int) std::ceil (size.y * scale) + 2 * margin);
            sprite.fraction = fraction;
            juce::Graphics spriteGraphics (sprite.image);
            spriteGraphics.addTransform (juce::AffineTransform::scale (scale));
            spriteGraphics.setColour (opaque);
            render (spriteGraphics, (fraction + juce::Point<float> ((float) margin, (float) margin)) / scale);
        }

        drawAtDevicePixel (g, sprite.image, (int) std::floor (device.x) - margin, (int) std::floor (device.y) - margin,
                           scale, (float) colour.getAlpha() / 255.0f);
    }

    /** The display scale whose detail a soft layer (drawSoft) keeps at a display scale: the pictures drawn only
        in it change no faster on a finer display than this. */
    static float softDetailScale (float scale) noexcept { return scale >= 1.75f ? scale / 2.0f : scale; }

    /** Makes the next draw of the slot render it again. */
    void invalidate (int slot) noexcept { slots[(size_t) slot].image = {}; }

    /** Exchanges what two slots keep. */
    void swapSlots (int first, int second) noexcept { std::swap (slots[(size_t) first], slots[(size_t) second]); }

private:
    void fillBaseAndGlows (juce::Graphics& layer, int width, int height, juce::Colour base, const Glow* glows,
                           size_t count);
    struct Slot
    {
        bool matches (int width, int height, float scale, juce::Colour colour, juce::Point<float> size) const;
        void prepare (int width, int height, float scale, juce::Colour colour, juce::Point<float> size, int pixelWidth,
                      int pixelHeight, juce::Image::PixelFormat format = juce::Image::ARGB);

        juce::Image image;
        int width = 0, height = 0;
        float scale = 0.0f;
        juce::Colour colour;
        juce::Point<float> size, fraction;
        ThemeSeeds seeds;
    };

    /** The soft layer's device pixels a side per pixel (2, or 4 from a display scale of 1.75). */
    int softFactor = 2;

    static float scaleOf (juce::Graphics& g);
    /** Draws the soft image, rendered at softScale, over the bounds (or scales it into frame, see setEmptyFrame). */
    void drawSoftImage (juce::Graphics& g, int width, int height, float softScale, juce::Image* frame);
    bool keptMatches (int width, int height, float scale, bool opaque, float key) const;
    /** Draws the kept soft layer over the bounds (or copies it into frame, see setEmptyFrame). */
    void drawKeptSoft (juce::Graphics& g, int width, int height, juce::Image* frame);
    void keep (int width, int height, float scale, float key);
    /** Draws image with its top left at device pixel (x, y), one image pixel to one device pixel. */
    static void drawAtDevicePixel (juce::Graphics& g, const juce::Image& image, int x, int y, float scale,
                                   float opacity);

    std::array<Slot, numSlots> slots;
    juce::Image soft, softFull;
    juce::Image* emptyFrame = nullptr;
    /** What the scaled-up soft layer was kept for (drawSoftKept); kept while keeping. */
    bool keeping = false, kept = false;
    int keptWidth = 0, keptHeight = 0;
    float keptScale = 0.0f, keptKey = 0.0f;
    ThemeSeeds keptSeeds;
};
