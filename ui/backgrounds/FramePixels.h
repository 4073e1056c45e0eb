#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

/*
    Pixel loops over a background frame's bytes, with the renderer's arithmetic, a vector at a time.
*/
namespace FramePixels
{
/** Per byte as PixelRGB / PixelARGB::blend of a premultiplied source: min (255, source + out x (256 - alpha) / 256). */
void composeBytes (juce::uint8* out, const juce::uint8* source, const juce::uint8* alphas, size_t bytes) noexcept;

/** Blends premultiplied colours (native ARGB values, one a pixel) over pixels of 3 (PixelRGB) or 4 (PixelARGB)
    bytes as their blend does. */
void composeColours (juce::uint8* out, const juce::uint32* colours, size_t pixels, int pixelStride) noexcept;

/** Per byte of each colour: (byte x factor) / 256, for a factor up to 256. */
void scaleColours (juce::uint32* out, const juce::uint32* colours, size_t pixels, unsigned factor) noexcept;

/** How many of the first count pixels (native ARGB values) are fully clear (zero). */
size_t countClearPixels (const juce::uint32* pixels, size_t count) noexcept;

/** Blends a premultiplied colour over pixels of 3 (PixelRGB) or 4 (PixelARGB) bytes as their blend does. */
void blendConstant (juce::uint8* out, size_t pixels, int pixelStride, juce::PixelARGB colour) noexcept;

/** Per byte out x 192 / 256; with alphaEvery4th, 64 is then added to every fourth byte from index alphaIndex. */
void dimBytes (juce::uint8* out, size_t bytes, bool alphaEvery4th, int alphaIndex) noexcept;

/** Sets every byte of a software image to zero, as Image::clear does with transparent black. */
void clear (juce::Image& image);

/** Fills the whole frame g renders straight into (of that logical size) with an opaque colour, as fillRect
    does; false, drawing nothing, when g is not such a frame or the colour is not opaque. */
bool fillOpaque (juce::Graphics& g, int width, int height, juce::Colour colour);
/**
    Fills path (in the logical coordinates of the frame g renders straight into) with a gradient as
    g.setGradientFill (gradient) then g.fillPath (path) would, to the same bytes: the same edge table, lookup
    table and blends, with a radial pixel's colour found from the distances where the table's colour changes
    instead of a square root, and runs of one colour blended together. False, drawing nothing, when g is not
    such a frame.
*/
bool fillGradient (juce::Graphics& g, const juce::Path& path, const juce::ColourGradient& gradient);

/** The same into image, through transform from the path's and gradient's coordinates to its pixels. */
bool fillGradient (juce::Image& image, const juce::AffineTransform& transform, const juce::Path& path,
                   const juce::ColourGradient& gradient);

/** The edge table the renderer fills path with in image through transform; none when it draws nothing. */
std::optional<juce::EdgeTable> edgeTableOf (const juce::Image& image, const juce::AffineTransform& transform,
                                            const juce::Path& path);

/** The same over an edge table of image's pixels (from edgeTableOf), the gradient under transform. */
bool fillGradient (juce::Image& image, const juce::AffineTransform& transform, const juce::EdgeTable& table,
                   const juce::ColourGradient& gradient);

/** Fills an edge table of image's pixels with a colour as the renderer's solid fill does (not replacing). */
bool fillSolid (juce::Image& image, const juce::EdgeTable& table, juce::Colour colour);

/** Fills path (in the logical coordinates of the frame g renders straight into, under transform) with a colour as
    g.setColour (colour) then g.fillPath (path, transform) would, from an edge table bounded by the shape rather
    than the whole frame. False, drawing nothing, when g is not such a frame. */
bool fillSolid (juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                const juce::AffineTransform& transform = {});

/**
    Fills of one image kept to be drawn band by band: drawRows draws each kept fill's rows of a band in the
    order they were added, so each pixel takes the same blends in the same order as filling them one after
    another, while a band's rows stay in cache. The image must outlive the fills.
*/
class BandedFills
{
public:
    /** Keeps fillGradient (image, transform, path, gradient); false, keeping nothing, when it would refuse. */
    bool addGradient (juce::Image& image, const juce::AffineTransform& transform, const juce::Path& path,
                      const juce::ColourGradient& gradient);
    /** Keeps fillSolid (image, table, colour); false, keeping nothing, when it would refuse. */
    bool addSolid (juce::Image& image, const juce::EdgeTable& table, juce::Colour colour);
    /** Keeps what fillSolid (g, path, colour, transform) fills into image, the frame g renders (toFrame: transform
        then the frame's own), a tall shape's rows from tables of a few rows at a time; false, keeping nothing,
        when it would refuse. */
    bool addSolid (juce::Image& image, const juce::Path& path, const juce::AffineTransform& toFrame,
                   juce::Colour colour);

    /** Keeps fillGradient (image, transform, area, gradient) (an integer rectangle, as fillRect does); false,
        keeping nothing, when it would refuse. */
    bool addGradient (juce::Image& image, const juce::AffineTransform& transform, juce::Rectangle<int> area,
                      const juce::ColourGradient& gradient);

    /** Draws the kept fills' rows from y0 to y1; bands must come top to bottom. */
    void drawRows (int y0, int y1);

private:
    std::vector<std::function<void (int, int)>> fills;
};

/** The transform from a frame's logical coordinates to its pixels, for the frame g renders straight into. */
juce::AffineTransform frameTransform (juce::Graphics& g);

/** The same over an integer rectangle, as fillRect does with a gradient fill. */
bool fillGradient (juce::Graphics& g, juce::Rectangle<int> area, const juce::ColourGradient& gradient);
bool fillGradient (juce::Image& image, const juce::AffineTransform& transform, juce::Rectangle<int> area,
                   const juce::ColourGradient& gradient);

/** The same over the whole of image, through transform from the gradient's coordinates to its pixels, as
    a Graphics of the image with that transform does for fillAll. */
bool fillGradient (juce::Image& image, const juce::AffineTransform& transform, const juce::ColourGradient& gradient);
} // namespace FramePixels
