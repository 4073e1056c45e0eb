/*
 * Checks recolouring maps on single-pixel images: a map goes through pixels::recolour and the
 * pixel read back is compared. The saturation map is held against JUCE's own HSB arithmetic, the
 * lift of dark parts against exact values.
 */
#include "ui/backgrounds/ImageRecolouring.h"

#include <gtest/gtest.h>

namespace
{
juce::Colour recolouredPixel (juce::Colour colour, juce::Image::PixelFormat format,
                              const std::function<std::optional<juce::Colour> (juce::Colour)>& map)
{
    juce::Image image (format, 1, 1, true, juce::SoftwareImageType());
    image.setPixelAt (0, 0, colour);
    pixels::recolour (image, map);
    return image.getPixelAt (0, 0);
}
} // namespace

TEST (ImageRecolouring, SaturationScalesAsTheHsbSaturationDoes)
{
    const juce::Colour colours[] = { juce::Colour (0xffff0000), juce::Colour (0xff3080c0), juce::Colour (0xff808080),
                                     juce::Colour (0xffc0a010), juce::Colour (0x80c0a010) };
    for (auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (auto factor : { 0.55f, 0.0f, 1.0f })
            for (auto colour : colours)
            {
                // An RGB image stores no alpha, so a translucent colour would read back opaque and
                // the comparison would mean nothing.
                if (format == juce::Image::RGB && ! colour.isOpaque())
                    continue;
                const auto expected = colour.withSaturation (colour.getSaturation() * factor);
                const auto actual = recolouredPixel (colour, format, saturationScale (factor));
                // At alpha 128 a channel keeps about half its resolution: 192 is stored as 96 and
                // reads back as 191, and the rounding of the mapped colour adds to that.
                const auto tolerance = colour.isOpaque() ? 1 : 3; // premultiplied at alpha 128
                EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << factor;
                EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << factor;
                EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << factor;
                EXPECT_EQ (actual.getAlpha(), expected.getAlpha()) << factor;
            }
    // An opaque full channel stays full.
    EXPECT_EQ (recolouredPixel (juce::Colour (0xffff0000), juce::Image::ARGB, saturationScale (1.0f)).getARGB(),
               0xffff0000u);
}

TEST (ImageRecolouring, DarkPartsLiftTowardTheTintByHowDarkTheyAre)
{
    const auto tint = juce::Colour (0xff8040ff);
    struct Case
    {
        juce::Colour in;
        float amount;
        juce::uint32 out;
    };
    // Results are compared exactly, so rounding counts: for black at 0.5 the tint's channels 128,
    // 64 and 255 halve to 64, 32 and 127.5, and the last is expected as 128. White and a zero
    // amount show two ways for the lift to vanish.
    const Case cases[] = {
        { juce::Colour (0xff000000), 0.5f, 0xff402080 }, // black: half the tint
        { juce::Colour (0xffffffff), 1.0f, 0xffffffff }, // white: nothing to lift
        { juce::Colour (0xff000000), 2.0f, 0xff8040ff }, // amount held at 1
        { juce::Colour (0x00000000), 1.0f, 0x00000000 }, // clear pixels are left
        { juce::Colour (0xff808080), 0.0f, 0xff808080 }, // no lift
    };
    for (const auto& c : cases)
        EXPECT_EQ (recolouredPixel (c.in, juce::Image::ARGB, darkPartsLift (tint, c.amount)).getARGB(), c.out)
            << c.in.toString() << " " << c.amount;
}
