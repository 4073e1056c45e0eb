// The soft layers' scaling up (by 2 and 4): bilinear samples at the destination pixels' centres, edges repeated.

#include "ui/pixels/Upscale.h"

#include <gtest/gtest.h>

namespace
{
/** A 4 x 3 image of format whose pixel (x, y) has every byte 16 x + 64 y (alpha opaque for ARGB). */
juce::Image ramp (juce::Image::PixelFormat format)
{
    juce::Image image (format, 4, 3, false, juce::SoftwareImageType());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // The largest value is 16 * 3 + 64 * 2 = 176, so the cast to a byte never wraps.
            const auto v = (juce::uint8) (16 * x + 64 * y);
            image.setPixelAt (x, y, juce::Colour (v, v, v));
        }
    return image;
}
} // namespace

TEST (Upscale, ScalesARampAsBilinearSamplesAtPixelCentres)
{
    for (const int factor : { 2, 4 })
        for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        {
            const auto source = ramp (format);
            juce::Image scaled (format, 4 * factor, 3 * factor, true, juce::SoftwareImageType());
            pixels::upscale (source, scaled, factor);

            // Source sample position (x + 0.5) / factor - 0.5, clamped to the image: the ramp at it.
            const auto expected = [factor] (int x, int y)
            {
                // For factor 2, x = 0 gives -0.25, clamped to 0; x = 1 gives 0.25; x = 7 gives
                // 3.25, clamped to 3.
                const auto at = [factor] (int n, int last)
                { return juce::jlimit (0.0f, (float) last, ((float) n + 0.5f) / (float) factor - 0.5f); };
                // The ramp is linear in x and y, so a bilinear sample between its pixels is the
                // formula itself at that position: no neighbours need weighting here.
                return 16.0f * at (x, 3) + 64.0f * at (y, 2);
            };
            for (int y = 0; y < 3 * factor; ++y)
                for (int x = 0; x < 4 * factor; ++x)
                {
                    const auto pixel = scaled.getPixelAt (x, y);
                    // For both factors the expected values are whole numbers, so the tolerance is
                    // left for the rounding inside upscale.
                    EXPECT_NEAR (pixel.getRed(), expected (x, y), 1.0f) << factor << ": " << x << ", " << y;
                    EXPECT_EQ (pixel.getRed(), pixel.getBlue());
                    // The destination starts clear, so in ARGB this also fails for a pixel that
                    // was never written.
                    EXPECT_EQ (pixel.getAlpha(), 255);
                }
        }
}

TEST (Upscale, KeepsATranslucentUniformImageAndCutsAnOddDestination)
{
    juce::Image source (juce::Image::ARGB, 5, 4, true, juce::SoftwareImageType());
    source.clear (source.getBounds(), juce::Colour (0x80402010));
    for (const int factor : { 2, 4 })
    {
        // One pixel short each way: 9 x 7 for factor 2 and 19 x 15 for factor 4, so the last
        // source column and row are only partly used.
        juce::Image scaled (juce::Image::ARGB, 5 * factor - 1, 4 * factor - 1, true, juce::SoftwareImageType());
        pixels::upscale (source, scaled, factor);
        // Compared with the source as read back, not with the colour given to clear, since storing
        // it premultiplied can round it.
        for (int y = 0; y < scaled.getHeight(); ++y)
            for (int x = 0; x < scaled.getWidth(); ++x)
                EXPECT_EQ (scaled.getPixelAt (x, y), source.getPixelAt (0, 0)) << factor << ": " << x << ", " << y;
    }
}

TEST (Upscale, LeavesTheDestinationWhenItDoesNotFit)
{
    const auto source = ramp (juce::Image::RGB);
    struct Case
    {
        juce::Image::PixelFormat format;
        int width, height, factor;
    };
    // The 4 x 3 source fills 8 x 6 at factor 2 and 16 x 12 at factor 4. In turn: another format, a
    // column too many, a row too many, a column too many at 4, and a factor of 3, where 8 x 6 is
    // not too large.
    const Case cases[] = { { juce::Image::ARGB, 8, 6, 2 },
                           { juce::Image::RGB, 9, 6, 2 },
                           { juce::Image::RGB, 8, 7, 2 },
                           { juce::Image::RGB, 17, 12, 4 },
                           { juce::Image::RGB, 8, 6, 3 } };
    for (const auto& c : cases)
    {
        juce::Image destination (c.format, c.width, c.height, true, juce::SoftwareImageType());
        pixels::upscale (source, destination, c.factor);
        // A cleared pixel reads as transparent in ARGB but opaque black in RGB, so the expected
        // value comes from a cleared image of the same format. At factor 2 the scaled ramp would
        // hold 4 + 16 = 20 here.
        EXPECT_EQ (destination.getPixelAt (1, 1).getARGB(),
                   juce::Image (c.format, 1, 1, true).getPixelAt (0, 0).getARGB());
    }
}
