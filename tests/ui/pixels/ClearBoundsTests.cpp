// Where an image is clear, opaque or neither.
#include "ui/pixels/ClearBounds.h"

#include <gtest/gtest.h>

namespace
{
/** 40 x 30: clear but for an opaque block (10, 5)-(20, 15) and one faint pixel at (33, 22). */
juce::Image sample()
{
    juce::Image image (juce::Image::ARGB, 40, 30, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::red);
    g.fillRect (10, 5, 10, 10);
    // Alpha 1 is the lowest that still counts as not clear, so this pixel must get a band of its
    // own.
    image.setPixelAt (33, 22, juce::Colour (0x01000000));
    return image;
}
} // namespace

TEST (ClearBounds, OpaqueOnlyWhereEveryPixelIs)
{
    const auto image = sample();
    struct Case
    {
        juce::Rectangle<int> area;
        bool opaque;
    };
    // A column too far left or right takes in clear pixels. Areas outside the image or empty give
    // false, not a vacuous true.
    const Case cases[] = {
        { { 10, 5, 10, 10 }, true },  { { 12, 6, 3, 2 }, true },   { { 9, 5, 10, 10 }, false },
        { { 10, 5, 11, 10 }, false }, { { 50, 50, 5, 5 }, false }, { { 0, 0, 0, 0 }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pixels::isOpaque (image, c.area), c.opaque) << c.area.toString();
    // RGB pixels carry no alpha, so even the formerly clear ones count as opaque.
    EXPECT_TRUE (pixels::isOpaque (image.convertedToFormat (juce::Image::RGB), { 0, 0, 40, 30 }));
}

TEST (ClearBounds, BandsBoxThePixelsThatAreNotClear)
{
    const auto bands = pixels::nonClearBands (sample(), 8);
    // Boxes narrow in x only: the block's rows 5 to 14 give two full 8-row bands, and clear rows
    // 24 to 29 give none.
    const std::vector<juce::Rectangle<int>> expected { { 10, 0, 10, 8 }, { 10, 8, 10, 8 }, { 33, 16, 1, 8 } };
    EXPECT_EQ (bands, expected);
    EXPECT_TRUE (pixels::nonClearBands (juce::Image (juce::Image::ARGB, 5, 5, true), 4).empty());
    EXPECT_TRUE (pixels::nonClearBands ({}, 4).empty());
}
