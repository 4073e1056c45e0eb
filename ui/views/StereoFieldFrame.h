#pragma once

#include "ui/views/DotLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

/**
    A stereo-field view's frame: the backdrop, dots laid over it inside the plot shape (cut as a clip region to that
    shape would cut them) and the overlay on top. Only the pixels the dots light are composed, each once, and a
    paint blends one frame, only where it is not clear, instead of three images: most of a row is one colour, so a
    row is blended as that colour but for its own pixels. The frame's image takes the lit pixels when it is read.
    The overlay is composed with the alpha that keeps the one blend within a level of blending the layers in turn
    over an opaque background. Everything is in the images' pixels. Message thread only.
*/
class StereoFieldFrame
{
public:
    /** Takes the backdrop and overlay (of one size) and the plot shape, which the transform maps to their pixels;
        composes the first frame. */
    void setLayers (const juce::Image& backdrop, const juce::Image& overlay, const juce::Path& shape,
                    const juce::AffineTransform& toPixels);
    bool hasLayers() const noexcept { return frame.isValid(); }

    /** Starts a frame without dots. */
    void begin();

    /** Lays the dots in this colour (premultiplied by their coverage) over what lies under the overlay, after the
        layers added before; the layer is read by finish and must live until then. */
    void addDots (const DotLayer& dots, juce::Colour colour);

    /** Composes the pixels the dots lit; the frame shows them, and the pixels the last frame's dots lit and these do
        not as they are without dots. */
    void finish();

    /** Blends the frame over the bounds (the component's) where it is not clear. A frame of directFrom pixels or
        more whose pixels land whole on a software renderer's blends each row as its texel's colour but for its
        odd and lit pixels, without reading the frame's other pixels: such a frame does not stay in the caches. */
    void draw (juce::Graphics& g, juce::Rectangle<float> bounds) const;

    /** The frame size (in pixels) from which draw blends rows straight into the target (tests change it before
        setLayers). */
    static inline int directFrom = 1 << 21;

    /** The frame as the last finish left it. */
    const juce::Image& getImage() const;

    /** A lit pixel: the dots of count layers (colours premultiplied, coverages 0 to 255) over the backdrop pixel
        within the plot shape's coverage level, then the overlay, as one blend over a background will show them. */
    static juce::PixelARGB composeLit (juce::PixelARGB back, juce::PixelARGB over, int level,
                                       const juce::PixelARGB* colours, const int* coverages, int count) noexcept;

    /** composeLit blend by blend with PixelARGB (for tests). */
    static juce::PixelARGB composeLitReference (juce::PixelARGB back, juce::PixelARGB over, int level,
                                                const juce::PixelARGB* colours, const int* coverages,
                                                int count) noexcept;

    /** A pixel of a row unlike the row's texel's clean colour: odd, or lit. */
    struct OwnPixel
    {
        int x = 0;
        juce::PixelARGB colour;
    };

private:
    struct Layer
    {
        const DotLayer* dots = nullptr;
        juce::PixelARGB colour;
    };

    /** What a pixel is composed from, kept together: the dots touch pixels far apart, each one cache line. */
    struct alignas (16) Texel
    {
        juce::PixelARGB back, over, clean; // clean: the frame's pixel without dots
        std::uint8_t level = 0;            // the plot shape's clip coverage
    };

    /** Finds row y's texel and range and marks its odd pixels. */
    void findRowTexel (int y);

    /** finish for one layer whose pixels go by rows, straight into the rows' lists; false where they do not. */
    bool finishOneLayerInRows();

    /** Lays the last finish's lit pixels in the image, and the ones it held before and these are not as they are
        without dots. */
    void bringImageUpToDate() const;

    /** The texel of a pixel: its own when odd, else its row's within the row's range and a clear one outside. */
    const Texel& texelAt (int index) const noexcept;

    /** draw straight into the target's pixels; false, having drawn nothing, where that does not apply. */
    bool drawDirectly (juce::Graphics& g, juce::Rectangle<float> bounds) const;

    /** Blends the frame's pixels [from, to) of row y over dest (the target's pixel of the first), asking for the
        memory ahead bytes past the pixels it blends. */
    void blendRow (juce::PixelARGB* dest, int y, int from, int to, std::ptrdiff_t ahead) const noexcept;

    /** The row of a pixel index. */
    int rowOf (int index) const noexcept { return (int) (((std::uint64_t) index * rowMultiplier) >> rowShift); }

    juce::Image frame;
    int width = 0, height = 0;
    double rowsPerIndex = 0.0;
    std::vector<Texel> texels;
    std::vector<Texel> rowTexels;               // per row, the texel of most of its pixels
    std::vector<juce::Range<int>> rowRanges;    // per row, where the pixels that are not odd have the row's texel
    std::vector<std::uint64_t> odd;             // a bit a pixel: its texel is neither its row's nor clear
    mutable std::vector<std::uint64_t> marks;   // a bit a pixel: composed by this finish so far
    std::vector<juce::Rectangle<int>> rowSpans; // per band of rows, the box where the frame is not clear
    std::array<Layer, 4> layers;
    int numLayers = 0;

    struct FoundPixel
    {
        int index = 0;
        juce::PixelARGB colour;
    };
    std::vector<juce::Range<int>> rowExtents;   // per row, where its texels are not clear
    std::vector<OwnPixel> oddPixels, litPixels; // by rows: the odd ones with their clean colour; the last finish's lit
    std::vector<int> oddStarts, litStarts;      // per row and one more, where the row's pixels start in those
    std::vector<FoundPixel> litFound;           // the last finish's lit pixels as it composed them
    mutable std::vector<int> shown;             // the lit pixels the image holds
    std::vector<int> fresh;                     // the pixels finish lays in the image
    mutable std::vector<juce::PixelARGB> ownUnder; // draw's target pixels under a row's odd and lit pixels
    mutable bool imageCurrent = true;              // the image holds litPixels' pixels and no others lit
    bool rowsDirect = false;                       // draw blends rows straight into the target
    std::uint64_t rowMultiplier = 0;
    int rowShift = 0;
};
