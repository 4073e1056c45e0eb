#pragma once

#include "ui/views/DotLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

/**
    A stereo-field view's frame as one image: the backdrop, dots laid over it inside the plot shape (cut as a clip
    region to that shape would cut them) and the overlay on top. Only the pixels the dots change, this frame or the
    last, are composed again, each once, and a paint blends one image, only where it is not clear, instead of three.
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

    /** Composes the pixels the dots lit, and shows the pixels the last frame's dots lit and these do not as they
        are without dots. */
    void finish();

    /** Blends the frame over the bounds (the component's) where it is not clear. */
    void draw (juce::Graphics& g, juce::Rectangle<float> bounds) const;

    const juce::Image& getImage() const noexcept { return frame; }

    /** A lit pixel: the dots of count layers (colours premultiplied, coverages 0 to 255) over the backdrop pixel
        within the plot shape's coverage level, then the overlay, as one blend over a background will show them. */
    static juce::PixelARGB composeLit (juce::PixelARGB back, juce::PixelARGB over, int level,
                                       const juce::PixelARGB* colours, const int* coverages, int count) noexcept;

    /** composeLit blend by blend with PixelARGB (for tests). */
    static juce::PixelARGB composeLitReference (juce::PixelARGB back, juce::PixelARGB over, int level,
                                                const juce::PixelARGB* colours, const int* coverages,
                                                int count) noexcept;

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

    /** The texel of a pixel: its own when odd, else its row's within the row's range and a clear one outside. */
    const Texel& texelAt (int index) const noexcept;

    juce::Image frame;
    int width = 0, height = 0;
    double rowsPerIndex = 0.0;
    std::vector<Texel> texels;
    std::vector<Texel> rowTexels;            // per row, the texel of most of its pixels
    std::vector<juce::Range<int>> rowRanges; // per row, where the pixels that are not odd have the row's texel
    std::vector<std::uint64_t> odd;          // a bit a pixel: its texel is neither its row's nor clear
    std::vector<std::uint64_t> marks;        // a bit a pixel: composed by this finish (apart from the texels, so that
                                             // going over the last frame's pixels again reads only these)
    std::vector<int> changed, fresh;         // pixels the last frame's dots changed; this frame's
    std::vector<juce::Rectangle<int>> rowSpans; // per band of rows, the box where the frame is not clear
    std::array<Layer, 4> layers;
    int numLayers = 0;
};
