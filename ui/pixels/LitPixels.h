#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixels
{
/**
    The pixels of a frame: a backdrop, layers of dots within a shape's coverage over it and an overlay on top. What a
    pixel is composed from is kept together per pixel, and only the pixels the dots light are composed, each on its
    own. Pixels are addressed by index (y * width + x). Message thread only.
*/
class LayeredPixels
{
public:
    /** A layer of dots: the pixels they light with their coverages (1 to 255), in one colour. */
    struct Dots
    {
        const int* indices = nullptr;
        const std::uint8_t* coverages = nullptr;
        std::size_t count = 0;
        juce::Colour colour;
    };

    /** Takes the backdrop and overlay (ARGB, of one size) and the shape's coverage (single channel, of that size),
        and makes the frame without dots. */
    void setLayers (const juce::Image& backdrop, const juce::Image& overlay, const juce::Image& shapeMask);

    /** Sets the pixels the last call composed back to the frame without dots, then composes each pixel the layers
        light: the backdrop, each layer's colour at its coverage times the shape's over it in turn, then the overlay. */
    void compose (const Dots* layers, int numLayers);

    /** The frame as the last call left it (ARGB). */
    const juce::Image& getFrame() const noexcept { return frame; }

private:
    struct alignas (16) Texel
    {
        juce::PixelARGB back, over, clean; // clean: back with over blended on it
        std::uint8_t level = 0;            // the shape's coverage
        std::uint16_t stamp = 0;           // the call that last composed the pixel
    };

    juce::PixelARGB* pixelAt (juce::Image::BitmapData& data, int index) const noexcept;

    std::vector<Texel> texels;
    juce::Image frame;
    int width = 0;
    std::uint16_t stamp = 0;
    std::vector<int> shown; // the pixels the last call composed
};
} // namespace pixels
