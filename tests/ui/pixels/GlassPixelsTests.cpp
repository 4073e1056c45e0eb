#include "ui/pixels/BoxBlur.h"
#include "ui/pixels/ColourAdjust.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** A one-pixel-wide line of value 255 down the middle of a clear ARGB image. */
juce::Image lineImage (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    for (int y = 0; y < height; ++y)
        image.setPixelAt (width / 2, y, juce::Colours::white);
    return image;
}
} // namespace

TEST (BoxBlur, ThreeBoxPassesFollowTheGaussianOfTheirSigma)
{
    for (const float sigma : { 1.5f, 2.4f, 4.0f })
    {
        auto image = lineImage (61, 9);
        pixels::boxBlur (image, sigma);

        // The three passes of radius b have variance b (b + 1): the Gaussian that variance gives.
        const auto b = (float) pixels::boxRadiusForSigma (sigma);
        const auto s = std::sqrt (b * (b + 1.0f));
        EXPECT_NEAR (s, sigma, 0.5f) << sigma;
        double total = 0.0;
        for (int x = 0; x < 61; ++x)
        {
            const auto alpha = (double) image.getPixelAt (x, 4).getAlpha();
            total += alpha;
            const auto d = (double) (x - 30);
            const auto gaussian = 255.0 / (std::sqrt (2.0 * juce::MathConstants<double>::pi) * s) *
                                  std::exp (-d * d / (2.0 * (double) s * s));
            EXPECT_NEAR (alpha, gaussian, 0.1 * 255.0 / s + 2.0) << "sigma " << sigma << " at " << x;
            EXPECT_EQ (image.getPixelAt (x, 4).getAlpha(), image.getPixelAt (x, 0).getAlpha()) << "rows alike";
        }
        EXPECT_NEAR (total, 255.0, 8.0) << "the blur keeps the sum, sigma " << sigma;
    }
}

TEST (BoxBlur, KeepsAUniformImageRepeatsItsEdgesAndSigmaZeroDoesNothing)
{
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        juce::Image image (format, 30, 20, true, juce::SoftwareImageType());
        image.clear (image.getBounds(), juce::Colour (0x80204060));
        const auto before = image.getPixelAt (5, 5);
        pixels::boxBlur (image, 40.0f); // wider than the image: the edges repeat
        EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), before.getARGB());
        EXPECT_EQ (image.getPixelAt (29, 19).getARGB(), before.getARGB());

        image.setPixelAt (3, 3, juce::Colours::white);
        const auto marked = image.getPixelAt (3, 3).getARGB();
        pixels::boxBlur (image, 0.0f);
        EXPECT_EQ (image.getPixelAt (3, 3).getARGB(), marked);
    }
}

TEST (ColourAdjust, SaturationScalesAsTheHsbSaturationDoes)
{
    const juce::Colour colours[] = { juce::Colour (0xffff0000), juce::Colour (0xff3080c0), juce::Colour (0xff808080),
                                     juce::Colour (0xffc0a010), juce::Colour (0x80c0a010) };
    for (auto factor : { 0.55f, 0.0f, 1.0f })
        for (auto colour : colours)
        {
            juce::Image image (juce::Image::ARGB, 1, 1, true, juce::SoftwareImageType());
            image.setPixelAt (0, 0, colour);
            pixels::scaleSaturation (image, factor);
            const auto expected = colour.withSaturation (colour.getSaturation() * factor);
            const auto actual = image.getPixelAt (0, 0);
            const auto tolerance = colour.isOpaque() ? 1 : 3; // premultiplied at alpha 128
            EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << factor;
            EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << factor;
            EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << factor;
            EXPECT_EQ (actual.getAlpha(), expected.getAlpha()) << factor;
        }
}
