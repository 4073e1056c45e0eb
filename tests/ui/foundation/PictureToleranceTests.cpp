/*
 * Pins down how forgiving compareImages is, by comparing flat grey images with shifted or spotted
 * copies and checking whether it reports a difference.
 */
#include "support/ReferencePicture.h"

#include <gtest/gtest.h>

namespace
{
juce::Image grey (int level)
{
    // The image is created uncleared because clear then writes the whole area.
    juce::Image image (juce::Image::ARGB, 100, 100, false);
    image.clear (image.getBounds(), juce::Colour::greyLevel ((float) level / 255.0f));
    return image;
}
} // namespace

TEST (PictureTolerance, PassesRoundingAndScatteredEdgesButNotAShiftOrAGrossPixel)
{
    struct Case
    {
        const char* name;
        int shiftedLevels; // added to every pixel
        int outliers;      // pixels on the diagonal moved by outlierLevels
        int outlierLevels;
        bool same;
    };
    const Case cases[] = {
        { "identical", 0, 0, 0, true },
        { "rounding everywhere", 2, 0, 0, true },
        { "a whole shift of three levels", 3, 0, 0, false },
        { "twenty edge pixels off by 30", 0, 20, 30, true },
        { "one pixel off by 40", 0, 1, 40, false },
        { "a quarter of a percent off by 10", 0, 25, 10, false },
    };
    const auto reference = grey (100);
    for (const auto& c : cases)
    {
        auto image = grey (100 + c.shiftedLevels);
        // Spreads the outliers over distinct pixels: i = 5 gives (20, 1). Of 10000 pixels, 20 are
        // 0.2 % and must pass, while 25 are 0.25 % and must fail.
        for (int i = 0; i < c.outliers; ++i)
            image.setPixelAt (i * 4 % 100, i * 4 / 100 * 7 + i % 4,
                              juce::Colour::greyLevel ((float) (100 + c.outlierLevels) / 255.0f));
        EXPECT_EQ (testsupport::compareImages (image, reference).isEmpty(), c.same) << c.name;
    }
    // Images of different size must be reported as different.
    EXPECT_FALSE (testsupport::compareImages (juce::Image (juce::Image::ARGB, 10, 10, true), reference).isEmpty());
}
