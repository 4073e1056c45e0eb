#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixels
{
/**
    The pixels of a frame: a backdrop, layers of dots within a shape's coverage over it and an overlay on top. What
    lies under the dots is kept per row as runs of pixels alike in backdrop, overlay and coverage (small for images
    of gradients and lines), from the row's first to its last pixel the shape covers. Each lit pixel is composed
    once: the layers' lit pixels are merged by index. Pixels are addressed by index (y * width + x). Message thread
    only.
*/
class LayeredPixels
{
public:
    /** A layer of dots: the pixels they light (in order of their indices, each once) with their coverages (1 to
        255), in one colour. */
    struct Dots
    {
        const int* indices = nullptr;
        const std::uint8_t* coverages = nullptr;
        std::size_t count = 0;
        juce::Colour colour;
    };
    static constexpr int maxLayers = 2;

    /** Takes the backdrop and overlay (ARGB, of one size) and the shape's coverage (single channel, of that size),
        and makes the frame without dots. */
    void setLayers (const juce::Image& backdrop, const juce::Image& overlay, const juce::Image& shapeMask);

    /** Makes the frame show these layers and no others: each pixel they light is the backdrop, each layer's colour
        at its coverage times the shape's over it in turn, then the overlay; those the last call lit and these do not
        are set back to the frame without dots. Only pixels whose layers or colours changed are written. At most
        maxLayers layers. */
    void compose (const Dots* layers, int numLayers);

    /** The frame as the last call left it (ARGB). */
    const juce::Image& getFrame() const noexcept { return frame; }

    /** The pixels the last call wrote, as index << 32 | ARGB. */
    const std::vector<std::uint64_t>& getWrites() const noexcept { return writes; }

    /** The bytes the frame and what it is composed from hold. */
    std::size_t getKeptBytes() const noexcept;

private:
    struct Run
    {
        int end = 0; // the run holds the pixels up to end (exclusive) from the end of the one before
        juce::uint32 back = 0, over = 0, clean = 0; // packed; clean: back with over blended on it
        std::uint8_t level = 0;                     // the shape's coverage
    };
    struct Row
    {
        int from = 0;          // the first pixel of the first run
        std::size_t first = 0; // the row's first run (its last holds no coverage up to the row's end)
    };

    /** The row of the pixel looked up last and the run it lies in or before. */
    struct Found
    {
        int rowStart = 0, from = 0;
        const Run* run = nullptr;
    };
    /** The run a pixel of the frame (by index, after those looked up before) lies in, or nullptr where the shape
        does not cover it. */
    inline const Run* runAt (int index, Found& found) const noexcept;

    std::vector<Row> rows;
    std::vector<Run> runs;
    juce::Image frame;
    int width = 0, height = 0;
    // Lit pixels as index << 32 | layer k's coverage in byte k, by index, then an end mark: those the last call drew
    // (shown, in those colours), those composed now, two layers' merged; and the pixels to write, index << 32 | ARGB.
    static constexpr std::uint64_t endMark = ~std::uint64_t {};
    std::vector<std::uint64_t> shown, kept, merged, writes;
    std::array<juce::uint32, maxLayers> shownColours {}; // premultiplied
    int shownLayers = 0;
};
} // namespace pixels
