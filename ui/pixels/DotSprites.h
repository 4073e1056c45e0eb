#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace pixels
{
/**
    Many small round dots of one diameter, as one filled path of ellipses shows them, but built from a table of
    pre-shaded dots (centres on a sixteenth of a pixel) summed where they overlap, saturating. Everything is in the
    image's pixels. Message thread only.
*/
class DotSprites
{
public:
    /** Lights the pixels of these dots in an image of this size, and no others; the table is made again when the
        diameter changes. A dot wholly outside the image lights nothing. */
    void setDots (int width, int height, float diameterInPixels, const juce::Point<float>* centres, int count);

    /** The pixels lit (index = y * width + x), each once, in order of their indices. */
    const std::vector<int>& getLit() const noexcept { return lit; }

    /** The coverage of each pixel getLit holds, in its order (1 to 255). */
    const std::vector<std::uint8_t>& getLitCoverages() const noexcept { return litCoverages; }

    /** The box of the pixels lit. */
    juce::Rectangle<int> getDotBounds() const noexcept { return touched; }

    /** Clears the lit pixels of the image (ARGB, of the size setDots was given). */
    void clearIn (const juce::Image& image) const;

    /** Lays the dots in this colour over the image's pixels (ARGB, of the size setDots was given): at each lit pixel
        the colour scaled by its coverage, composed over what the pixel holds. */
    void blendInto (const juce::Image& image, juce::Colour colour) const;

private:
    static constexpr int steps = 16;

    void buildTable (float diameter);

    /** Where a dot lands: its cell of the table and the image's pixels that cell's box covers. */
    struct Placement
    {
        const std::uint8_t* cell = nullptr; // pixel (px, py) takes cell[(py - top) * span + px - left]
        int top = 0, left = 0;
        int rowFrom = 0, rowTo = 0, columnFrom = 0, columnTo = 0;
    };
    /** False for a dot that lights nothing in the image. */
    bool place (float x, float y, Placement& placement) const noexcept;

    /** Calls change with each lit pixel of the image (when it is one setDots lit) and its coverage. */
    template <typename Change>
    void forEachLitPixel (const juce::Image& image, Change&& change) const;

    int width = 0, height = 0;
    float tableDiameter = -1.0f;
    int span = 0, reach = 0;
    std::vector<std::uint8_t> table;
    std::vector<juce::Rectangle<int>> cellBoxes; // per cell of the table, its pixels that are not 0
    std::vector<std::uint8_t> window;            // the rows being summed, a ring
    std::vector<std::uint64_t> windowLit;        // per row of the ring, the pixels lit as bits
    int windowRows = 0;
    juce::Rectangle<int> touched;
    std::vector<int> lit;
    std::vector<std::uint8_t> litCoverages;
    std::vector<int> rowCounts; // dots per row
    std::vector<juce::Point<float>> sorted;
};
} // namespace pixels
