#pragma once

#include "ui/foundation/ThemePalette.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

/**
    Keeps the parts of a procedural picture that do not move between frames as images in device pixels:
    static layers over the whole bounds (washes, vignettes, the dim) and the sprites of radial glows and
    small shapes that only move or fade. Each slot is rendered again when the size, the device scale or
    the theme seeds change (sprites also when their colour or size changes). Vector devices always get
    the drawing calls themselves.

    Message thread only.
*/
class BackgroundLayerCache
{
public:
    static constexpr int numSlots = 8;
    /** The slots the painters use for the layer over the picture and the base under it; the rest are free. */
    static constexpr int finishSlot = 0, baseSlot = 1, firstFreeSlot = 2;

    /** Draws a layer over (0, 0, width, height) that render draws the same on every frame, at an opacity.
        With ontoClearFrame (the layer is the first drawing on a frame that was cleared), a frame of the
        layer's format takes a copy of its pixels, which is what the blend onto clear pixels gives. Given dimmed,
        a whole frame at full opacity also takes the final dim (as BackgroundPainters::paintDim) a row at a time,
        and dimmed tells whether it did. With last (the layer is the frame's last drawing), its blend onto a frame
        at full opacity runs band by band as the frame is drawn (BackgroundFrameCache::finishLater). */
    template <typename Renderer>
    void drawStatic (juce::Graphics& g, int slot, int width, int height, Renderer&& render, float opacity = 1.0f,
                     bool ontoClearFrame = false, bool* dimmed = nullptr, bool last = false)
    {
        if (dimmed != nullptr)
            *dimmed = false;
        if (width <= 0 || height <= 0 || g.getInternalContext().isVectorDevice())
        {
            render (g);
            return;
        }

        const auto scale = scaleOf (g);
        auto& layer = prepareStatic (slot, width, height, scale, render);
        if (opacity == 1.0f && ontoClearFrame && copyOntoFrame (g, layer.image, width, height, true))
            return;
        if (dimmed != nullptr && opacity == 1.0f && composeOntoFrame (g, layer, 0, 0, width, height, true, last))
        {
            *dimmed = true;
            return;
        }
        if (opacity == 1.0f ? composeOntoFrame (g, layer, 0, 0, width, height, false, last)
                            : blendOntoFrame (g, layer.image, 0, 0, width, height, opacity))
            return;
        g.setOpacity (opacity); // images are drawn with the current colour's alpha
        drawAtDevicePixel (g, layer.image, 0, 0, scale);
        g.setOpacity (1.0f);
    }

    /** The layer drawStatic (g, slot, width, height, render, 1.0f, true) would copy onto the frame g renders
        straight into (rendered when needed), for a painter that copies its rows itself; null when drawStatic
        would not copy it. */
    template <typename Renderer>
    const juce::Image* layerToCopy (juce::Graphics& g, int slot, int width, int height, Renderer&& render)
    {
        if (width <= 0 || height <= 0 || g.getInternalContext().isVectorDevice())
            return nullptr;
        auto* frame = frameOf (g, width, height);
        if (frame == nullptr)
            return nullptr;
        const auto& image = prepareStatic (slot, width, height, scaleOf (g), render).image;
        return copies (image, *frame) ? &image : nullptr;
    }

    /** The layer drawStatic (g, slot, width, height, render) would blend over the whole frame g renders straight
        into (rendered when needed), for a painter that blends its rows itself (FramePixels::composeColours);
        null when drawStatic would not blend it so. */
    template <typename Renderer>
    const juce::Image* layerToBlend (juce::Graphics& g, int slot, int width, int height, Renderer&& render)
    {
        if (width <= 0 || height <= 0 || g.getInternalContext().isVectorDevice())
            return nullptr;
        auto* frame = frameOf (g, width, height);
        if (frame == nullptr || (frame->getFormat() != juce::Image::RGB && frame->getFormat() != juce::Image::ARGB))
            return nullptr;
        const auto& image = prepareStatic (slot, width, height, scaleOf (g), render).image;
        return image.getFormat() == juce::Image::ARGB && image.getBounds() == frame->getBounds() ? &image : nullptr;
    }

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
    /** Fills the bounds with base (none when it is fully transparent; an opaque one as FramePixels::fillOpaque
        does) and then draws each glow in order as drawGlow does. Onto a frame g renders straight, the base and
        the glows go over it in one pass, a row at a time. */
    void drawGlows (juce::Graphics& g, int width, int height, juce::Colour base, const Glow* glows, size_t count);
    /** drawGlows' one pass onto the frame g renders straight, left for the caller to run over the frame's rows
        from row0 to row1, bands top to bottom; empty, preparing nothing, when drawGlows would not draw so. The
        pass reads the glows' sprites as they are now, so it runs before anything else is drawn through the cache. */
    std::function<void (int row0, int row1)> glowRows (juce::Graphics& g, int width, int height, juce::Colour base,
                                                       const Glow* glows, size_t count);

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

        const auto x = (int) std::floor (device.x) - margin, y = (int) std::floor (device.y) - margin;
        const auto opacity = (float) colour.getAlpha() / 255.0f;
        if (blendSpriteOntoFrame (g, sprite, x, y, opacity))
            return;
        g.setOpacity (opacity);
        drawAtDevicePixel (g, sprite.image, x, y, scale);
        g.setOpacity (1.0f);
    }

    /**
        Blends an ARGB image at device pixel (x, y) at an opacity straight onto the frame g renders (of that
        logical size, or any size when width is negative), with the renderer's arithmetic, skipping its clear
        pixels (for sparse images such as grain); false, drawing nothing, when g is not such a frame.
    */
    static bool blendOntoFrame (juce::Graphics& g, const juce::Image& image, int x, int y, int width, int height,
                                float opacity);
    /** blendOntoFrame's blend of the rows from row0 to row1 of frame (of 3 or 4 bytes a pixel). */
    static void blendRows (juce::Image& frame, const juce::Image& image, int x, int y, float opacity, int row0,
                           int row1);

    /** Edge tables (in device pixels) of shapes that keep their place while the frame's logical size and
        device scale stay; emptied when they change, for the painter to fill again. */
    std::vector<std::optional<juce::EdgeTable>>& shapeTables (int width, int height, float scale)
    {
        if (width != shapesWidth || height != shapesHeight || scale != shapesScale)
        {
            shapes.clear();
            shapesWidth = width;
            shapesHeight = height;
            shapesScale = scale;
        }
        return shapes;
    }

    /** Makes the next draw of the slot render it again. */
    void invalidate (int slot) noexcept { slots[(size_t) slot].image = {}; }

    /** Exchanges what two slots keep. */
    void swapSlots (int first, int second) noexcept { std::swap (slots[(size_t) first], slots[(size_t) second]); }

private:
    struct Slot
    {
        bool matches (int width, int height, float scale, juce::Colour colour, juce::Point<float> size) const;
        void prepare (int width, int height, float scale, juce::Colour colour, juce::Point<float> size, int pixelWidth,
                      int pixelHeight);

        juce::Image image;
        int width = 0, height = 0;
        float scale = 0.0f;
        juce::Colour colour;
        juce::Point<float> size, fraction;
        ThemeSeeds seeds;

        // With mirrorSum, the image's rows past (mirrorSum + 1) / 2 up to mirrorSum are copies of rows
        // mirrorSum - row: rowOf gives the row a row's pixels are read from.
        int mirrorSum = 0;
        int rowOf (int row) const noexcept
        {
            return row > (mirrorSum + 1) / 2 && row <= mirrorSum ? mirrorSum - row : row;
        }

        // Each row's span from its first to past its last pixel that is not clear.
        std::vector<std::pair<int, int>> spans;
        bool spansValid = false;
        // Each row's span blended onto the opaque colour overColour in frame pixels of stride overStride.
        std::vector<juce::uint8> over;
        juce::Colour overColour;
        int overStride = 0;
        // The same for a sprite at the opacity byte spriteOpacity.
        std::vector<juce::uint8> spriteChannels, spriteAlphas;
        int spriteStride = 0, spriteOpacity = -1;
        // The sprite's runs of pixels that are not clear, row by row: row r's are from spriteRowRuns[r] to
        // spriteRowRuns[r + 1].
        std::vector<std::pair<int, int>> spriteRuns;
        std::vector<size_t> spriteRowRuns;
    };

    /** The slot's static layer, rendered again when it does not match. */
    template <typename Renderer>
    Slot& prepareStatic (int slot, int width, int height, float scale, Renderer&& render)
    {
        auto& layer = slots[(size_t) slot];
        if (! layer.matches (width, height, scale, {}, {}))
        {
            layer.prepare (width, height, scale, {}, {}, juce::jmax (1, juce::roundToInt ((float) width * scale)),
                           juce::jmax (1, juce::roundToInt ((float) height * scale)));
            juce::Graphics layerGraphics (layer.image);
            layerGraphics.addTransform (juce::AffineTransform::scale (scale));
            render (layerGraphics);
        }
        return layer;
    }

    /** BackgroundFrameCache::getDirectFrame. */
    static juce::Image* frameOf (juce::Graphics& g, int width, int height);
    /** Whether copyOntoFrame copies image into frame. */
    static bool copies (const juce::Image& image, const juce::Image& frame);

    /** Blends the slot's image at device pixel (x, y) straight onto the frame g renders (of that logical
        size), with the renderer's arithmetic for an image at full opacity; false when g is not such a frame.
        With dim, an image covering the whole frame at (0, 0) is followed by the final dim on each row (false,
        drawing nothing, for any other image). With later, the rows are left to BackgroundFrameCache::finishLater. */
    static bool composeOntoFrame (juce::Graphics& g, Slot& slot, int x, int y, int width, int height, bool dim = false,
                                  bool later = false);
    /** composeOntoFrame's blend of the frame's rows from row0 to row1. */
    static void composeRows (juce::Image& frame, const Slot& slot, int x, int y, bool dim, int row0, int row1);

    /** Copies an image of the frame's size and format into the frame g renders; false when it cannot, having
        cleared that frame when asked to (for a frame left unrendered because this copy would replace it). */
    static bool copyOntoFrame (juce::Graphics& g, const juce::Image& image, int width, int height, bool clearWhenNot);

    /** blendOntoFrame for a sprite's image, from planes of its pixels at the opacity kept in the slot. */
    static bool blendSpriteOntoFrame (juce::Graphics& g, Slot& slot, int x, int y, float opacity);

    /** Renders the glow's sprite when it changed and gives its device position, or nothing when drawGlow would
        draw the glow without a sprite. */
    std::optional<juce::Point<int>> prepareGlow (juce::Graphics& g, int slot, int width, int height, juce::Colour inner,
                                                 float cx, float cy, float radius);
    /** Finds each row's span of pixels that are not clear, once for the slot's image. */
    static void findSpans (Slot& slot);

    static float scaleOf (juce::Graphics& g);
    static void drawAtDevicePixel (juce::Graphics& g, const juce::Image& image, int x, int y, float scale);

    std::array<Slot, numSlots> slots;
    std::vector<juce::uint8> baseRow;
    std::vector<std::optional<juce::EdgeTable>> shapes;
    int shapesWidth = 0, shapesHeight = 0;
    float shapesScale = 0.0f;
};
