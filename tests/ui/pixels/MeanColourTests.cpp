// The mean colour of an area, each pixel weighed by its alpha, and how much of the area is covered.
#include "ui/pixels/MeanColour.h"

#include <gtest/gtest.h>

namespace
{
/** 40 x 20, clear but for opaque white over (0, 0)-(10, 10), opaque black over (10, 0)-(20, 10) and red at half
    alpha over (20, 0)-(40, 20). */
juce::Image meanSample()
{
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.fillRect (0, 0, 10, 10);
    g.setColour (juce::Colours::black);
    g.fillRect (10, 0, 10, 10);
    g.setColour (juce::Colour (0x80ff0000));
    g.fillRect (20, 0, 20, 20);
    return image;
}
} // namespace

TEST (MeanColour, WeighsEachPixelByItsAlpha)
{
    const auto image = meanSample();
    struct Case
    {
        juce::Rectangle<int> area;
        juce::uint32 colour;
        float coverage;
    };
    const Case cases[] = {
        { { 0, 0, 10, 10 }, 0xffffffff, 1.0f },    // white alone
        { { 0, 0, 20, 10 }, 0xff808080, 1.0f },    // white and black, half each
        { { 0, 0, 20, 20 }, 0xff808080, 0.5f },    // the same over a clear half
        { { 20, 0, 20, 20 }, 0xffff0000, 0.502f }, // faint red is red, at its alpha's coverage
        { { 10, 0, 20, 10 }, 0xff550000, 0.751f }, // black weighs twice the half-alpha red
        { { 0, 10, 20, 10 }, 0x00000000, 0.0f },   // clear
        { { 50, 0, 10, 10 }, 0x00000000, 0.0f },   // outside
    };
    for (const auto& c : cases)
    {
        const auto mean = pixels::meanColour (image, c.area);
        const juce::Colour expected (c.colour);
        // The half-alpha red is stored premultiplied, a step off.
        for (const auto& [got, wanted] : { std::pair { mean.colour.getAlpha(), expected.getAlpha() },
                                           std::pair { mean.colour.getRed(), expected.getRed() },
                                           std::pair { mean.colour.getGreen(), expected.getGreen() },
                                           std::pair { mean.colour.getBlue(), expected.getBlue() } })
            EXPECT_NEAR (got, wanted, 3) << c.area.toString() << ": 0x"
                                         << juce::String::toHexString (mean.colour.getARGB());
        EXPECT_NEAR (mean.coverage, c.coverage, 0.002f) << c.area.toString();
    }
    const auto opaque = pixels::meanColour (image.convertedToFormat (juce::Image::RGB), { 0, 10, 20, 10 });
    EXPECT_EQ (opaque.colour.getARGB(), 0xff000000u) << "a picture without alpha covers its area";
    EXPECT_FLOAT_EQ (opaque.coverage, 1.0f);
}
