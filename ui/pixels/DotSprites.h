#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

namespace pixels
{
/**
    Many small round dots of one diameter and one colour, as one filled path of ellipses shows them, but
    built from a table of pre-shaded dots (centres on a sixteenth of a pixel) summed into a coverage mask that
    saturates where dots overlap. Everything is in the image's pixels. Message thread only.
*/
class DotSprites
{
public:
    /** Clears the mask for an image of this size; the table is made again when the diameter changes. */
    void begin (int width, int height, float diameterInPixels);

    /** Adds a dot centred at (x, y); a dot wholly outside the image adds nothing. */
    void add (float x, float y) noexcept;

    /** Adds these dots as add does; in a large image in order of their rows, leaving the pixels lit since begin in
        order of their rows (into nothing lit, in order of their indices), so that the mask and what reads the lit
        pixels after go through memory in order. The coverage is the same in any order. */
    void addAll (const juce::Point<float>* centres, int count);

    /** The dots in this colour over a clear background: an ARGB image of the size begin was given. Only
        the box the dots touch holds anything (see getDotBounds). */
    const juce::Image& render (juce::Colour colour);

    /** Clears the pixels of the image (of the size begin was given) that the dots since begin lit. */
    void clearIn (const juce::Image& image) const;

    /** Lays the dots in this colour over the image's pixels (of the size begin was given, ARGB): at each lit pixel
        the colour scaled by its coverage, composed over what the pixel holds. */
    void blendInto (const juce::Image& image, juce::Colour colour) const;

    /** The box of pixels the dots added since begin touch. */
    juce::Rectangle<int> getDotBounds() const noexcept { return touched; }

    /** The pixels lit since begin (index = y * width + x), each once, in the order they were lit. */
    const std::vector<int>& getLit() const noexcept { return lit; }

    /** The coverage of each pixel getLit holds, in its order (1 to 255). */
    const std::vector<std::uint8_t>& getLitCoverages() const;

    /** Coverage at a pixel, 0 to 255 (for tests). */
    int coverageAt (int x, int y) const noexcept;

    /** Coverage at a pixel index (y * width + x) inside the image, 0 to 255. */
    int coverageAtIndex (int index) const noexcept { return (int) currentMask()[index]; }

private:
    static constexpr int steps = 16;

    void buildTable (float diameter);

    /** Calls write with each lit pixel of the image and the colour at that pixel's coverage. */
    template <typename Write>
    void forEachLitPixel (const juce::Image& target, juce::Colour colour, Write&& write) const;

    /** Where a dot lands: its cell of the table and the image's pixels that cell's box covers. */
    struct Placement
    {
        const std::uint8_t* cell = nullptr; // pixel (px, py) takes cell[(py - top) * span + px - left]
        int top = 0, left = 0;
        int rowFrom = 0, rowTo = 0, columnFrom = 0, columnTo = 0;
        juce::Rectangle<int> clipped; // the dot's span of pixels within the image
    };
    /** False for a dot that adds nothing. */
    bool place (float x, float y, Placement& placement) const noexcept;

    /** The mask, with the lit pixels' coverages laid in it first where only litCoverages held them. */
    const std::uint8_t* currentMask() const noexcept
    {
        if (! maskHoldsLit)
            layLitInMask();
        return mask.data();
    }
    void layLitInMask() const noexcept;

    /** addAll for a large image into nothing lit yet: the dots by rows summed in a few rows at a time, each row's
        pixels taken with their coverages once no later dot reaches it. */
    void addAllThroughWindow (const juce::Point<float>* centres, int count);

    int width = 0, height = 0;
    float tableDiameter = -1.0f;
    int span = 0, reach = 0;
    std::vector<std::uint8_t> table;
    struct CellBox
    {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    std::vector<CellBox> cellBoxes; // per cell of the table, its pixels that are not 0
    mutable std::vector<std::uint8_t> mask;
    mutable bool maskHoldsLit = true;               // else only litCoverages hold the lit pixels' coverages
    mutable std::vector<std::uint8_t> litCoverages; // per lit pixel
    mutable bool coveragesCurrent = true;           // litCoverages hold every lit pixel's
    std::vector<std::uint8_t> window;               // addAll's rows being summed, a ring
    std::vector<std::uint64_t> windowLit;           // per row of the ring, the pixels lit as bits
    int windowRows = 0;
    juce::Rectangle<int> touched;  // the box of the pixels lit since begin
    std::vector<int> lit, painted; // pixels lit since begin; pixels set in the image since begin
    std::vector<int> rowCounts;    // addAll's dots per row
    std::vector<int> litScratch;
    std::vector<juce::Point<float>> sorted;
    juce::Image image;
};
} // namespace pixels
