/*
 * Checks dots turned into per-pixel coverage: their area, their exact shares against a sampled
 * disc, the sums of overlaps, and blending into and clearing from an image. setDots replaces
 * whatever the layer held, after which getLit and getLitCoverages are read as parallel lists of
 * pixel indices and levels. coveragesOf spreads these over a whole picture so that results compare
 * pixel by pixel. A layer keeps its dots until the next setDots, so the same dots can be blended
 * in and later cleared.
 */
#include "ui/pixels/DotSprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace
{
/** Each pixel's coverage (index = y * width + x), 0 where nothing is lit. */
std::vector<int> coveragesOf (const pixels::DotSprites& layer, int width, int height)
{
    // The width and height must be those given to setDots: the lit indices count pixels in rows of
    // that width, and a smaller size here would write past the end.
    std::vector<int> coverages ((size_t) (width * height), 0);
    const auto& lit = layer.getLit();
    for (size_t n = 0; n < lit.size(); ++n)
        coverages[(size_t) lit[n]] = layer.getLitCoverages()[n];
    return coverages;
}

std::vector<int> oneDot (float diameter, juce::Point<float> centre, int width, int height)
{
    pixels::DotSprites layer;
    layer.setDots (width, height, diameter, &centre, 1);
    return coveragesOf (layer, width, height);
}
} // namespace

TEST (DotSprites, ADotCoversItsAreaWhereverItsCentreFalls)
{
    struct Case
    {
        float diameter, x, y;
    };
    // The centres fall on a pixel corner (10, 10), in a pixel's middle (10.5, 10.5) and at uneven
    // places between.
    const Case cases[] = { { 1.38f, 10.0f, 10.0f },
                           { 1.38f, 10.5f, 10.5f },
                           { 1.15f, 7.3f, 12.81f },
                           { 1.85f, 15.06f, 4.44f },
                           { 3.7f, 9.9f, 9.2f } };
    for (const auto& c : cases)
    {
        pixels::DotSprites layer;
        const juce::Point<float> centre (c.x, c.y);
        layer.setDots (20, 20, c.diameter, &centre, 1);
        const auto coverages = coveragesOf (layer, 20, 20);
        const auto total = std::accumulate (coverages.begin(), coverages.end(), 0);
        // A diameter of 1.38 gives about 1.5 pixels of area, so its coverages should add up to
        // about 381 (1.496 x 255), give or take 6 percent.
        const auto area = juce::MathConstants<float>::pi * 0.25f * c.diameter * c.diameter;
        EXPECT_NEAR ((float) total / 255.0f, area, 0.06f * area) << c.diameter << " " << c.x;
        // The pixel under the centre carries the most.
        const auto cx = (int) std::floor (c.x), cy = (int) std::floor (c.y);
        // A centre on a corner shares its dot equally among four pixels, so the maximum may sit in
        // another of them; hence the one level of leeway.
        EXPECT_LE (*std::max_element (coverages.begin(), coverages.end()), coverages[(size_t) (cy * 20 + cx)] + 1);
        EXPECT_EQ (layer.getDotBounds().contains (cx, cy), true);
    }
}

TEST (DotSprites, OverlapsSaturateAndEachSetStartsAfresh)
{
    pixels::DotSprites layer;
    // Forty dots on one spot: each covers pixel 8, 8 whole, as its radius of 0.75 exceeds the
    // 0.707 from the pixel's middle to its corner.
    std::vector<juce::Point<float>> centres (40, { 8.5f, 8.5f });
    centres.push_back ({ -30.0f, 4.0f }); // wholly outside
    centres.push_back ({ 4.0f, 1000.0f });
    // Ordered comparisons with NaN are false, so a test that rejects centres lying outside would
    // let this one through.
    centres.push_back ({ std::nanf (""), 3.0f });
    layer.setDots (16, 16, 1.5f, centres.data(), (int) centres.size());
    // The plain sum would be 40 x 255 = 10200, which wraps to 216 in a byte; it has to stop at
    // 255.
    EXPECT_EQ (coveragesOf (layer, 16, 16)[8 * 16 + 8], 255);
    // Equal to its own intersection means the bounds lie within pixels 6 to 10 both ways, so the
    // dots outside have not stretched them.
    EXPECT_EQ (layer.getDotBounds(), juce::Rectangle<int> (6, 6, 5, 5).getIntersection (layer.getDotBounds()));

    const juce::Point<float> corner (2.5f, 2.5f);
    layer.setDots (16, 16, 1.5f, &corner, 1);
    const auto next = coveragesOf (layer, 16, 16);
    EXPECT_EQ (next[8 * 16 + 8], 0); // the last dots are gone
    EXPECT_GT (next[2 * 16 + 2], 0x80);
    // A count of 0 with a null pointer is valid and empties the layer.
    layer.setDots (16, 16, 1.5f, nullptr, 0);
    EXPECT_TRUE (layer.getLit().empty());
    EXPECT_TRUE (layer.getDotBounds().isEmpty());
}

// Each pixel holds the share of 16 x 16 samples inside the disc centred on the nearest sixteenth of a pixel.
TEST (DotSprites, EveryPixelOfADotHoldsItsShareOfTheDisc)
{
    for (const auto diameter : { 0.6f, 1.15f, 1.38f, 1.75f, 2.3f, 3.5f, 3.7f })
        for (const auto& centre : { juce::Point<float> (10.0f, 10.0f),
                                    { 10.47f, 9.03f },
                                    { 7.97f, 12.5f },
                                    { 12.2f, 11.81f },
                                    { 9.5f, 10.5f } })
        {
            const auto coverages = oneDot (diameter, centre, 24, 24);
            // The reference snaps as the dots do: 10.47 x 16 is 167.52, which rounds to 168 and
            // gives 10.5, while 9.03 becomes 9.0.
            const auto cx = std::floor (centre.x * 16.0f + 0.5f) / 16.0f;
            const auto cy = std::floor (centre.y * 16.0f + 0.5f) / 16.0f;
            const auto r2 = 0.25f * diameter * diameter;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x)
                {
                    int inside = 0;
                    for (int j = 0; j < 16; ++j)
                        for (int i = 0; i < 16; ++i)
                        {
                            // Samples sit in the middles of a 16 x 16 grid. With the centre on a
                            // sixteenth, the distances are multiples of 1/32 and exact in float,
                            // so samples near the rim do not flip through rounding.
                            const auto dx = (float) x + ((float) i + 0.5f) / 16.0f - cx;
                            const auto dy = (float) y + ((float) j + 0.5f) / 16.0f - cy;
                            inside += dx * dx + dy * dy <= r2 ? 1 : 0;
                        }
                    // Rounds to the nearest level: 256 samples give 255, 128 give 128 and 0 give
                    // 0.
                    EXPECT_EQ (coverages[(size_t) (y * 24 + x)], (inside * 255 + 128) / 256)
                        << diameter << " " << centre.toString() << " at " << x << ", " << y;
                }
        }
}

// Many dots light each pixel once, in order, with the sum of what each dot alone gives it (saturating), in images
// small and large, frame after frame of more or fewer dots.
TEST (DotSprites, ManyDotsLightTheSumOfEachDotAloneInOrderOfThePixels)
{
    struct Case
    {
        int width, height;
        float diameter;
        std::vector<int> counts; // per frame
    };
    const Case cases[] = { { 100, 400, 3.7f, { 500, 6000, 500 } },
                           { 600, 500, 3.5f, { 3000 } },
                           { 1201, 500, 3.5f, { 3000, 200 } },
                           { 2400, 500, 3.5f, { 3000 } } };
    for (const auto& c : cases)
    {
        std::vector<juce::Point<float>> centres;
        // Seeded with the width, so every run places the same dots.
        juce::Random random (c.width);
        // Centres reach 4 pixels past each edge, so some dots are cut by the border and some miss
        // the image altogether.
        for (int i = 0; i < 6000; ++i)
            centres.push_back ({ random.nextFloat() * (float) (c.width + 8) - 4.0f,
                                 random.nextFloat() * (float) (c.height + 8) - 4.0f });
        pixels::DotSprites together, alone;
        for (size_t frame = 0; frame < c.counts.size(); ++frame)
        {
            const auto* first = centres.data() + frame;
            const auto count = c.counts[frame];
            together.setDots (c.width, c.height, c.diameter, first, count);
            std::vector<int> sums ((size_t) (c.width * c.height), 0);
            for (int i = 0; i < count; ++i)
            {
                alone.setDots (c.width, c.height, c.diameter, first + i, 1);
                for (size_t n = 0; n < alone.getLit().size(); ++n)
                {
                    auto& sum = sums[(size_t) alone.getLit()[n]];
                    // Capping after each dot gives the same as capping the full sum, since
                    // coverage is never negative.
                    sum = std::min (255, sum + alone.getLitCoverages()[n]);
                }
            }
            const auto& lit = together.getLit();
            // Checked first because coveragesOf uses one index for both lists.
            ASSERT_EQ (lit.size(), together.getLitCoverages().size());
            // Strictly rising indices rule out duplicates, which coveragesOf would hide by keeping
            // only the last level.
            for (size_t n = 1; n < lit.size(); ++n)
                ASSERT_LT (lit[n - 1], lit[n]) << c.width << " " << n;
            EXPECT_EQ (coveragesOf (together, c.width, c.height), sums) << c.width << " frame " << frame;
        }
    }
}

// Laid into an image of their own, a second colour's dots compose over the first's, and the next frame clears
// only the pixels the dots lit.
TEST (DotSprites, BlendIntoComposesOverWhatThePixelsHoldAndClearInTakesTheDotsAway)
{
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    // Lies away from the dots, to show later that clearing spares it.
    image.setPixelAt (1, 1, juce::Colour (0xff00ff00));
    pixels::DotSprites first, second;
    const std::vector<juce::Point<float>> centres (40, { 8.5f, 8.5f });
    first.setDots (16, 16, 1.5f, centres.data(), (int) centres.size());
    second.setDots (16, 16, 1.5f, centres.data(), 1);
    first.blendInto (image, juce::Colour (0xffff0000));
    EXPECT_EQ (image.getPixelAt (8, 8).getARGB(), 0xffff0000u); // full coverage of an opaque colour
    // Blue at alpha 0x80 over opaque red leaves roughly half of each and stays opaque; the bounds
    // below are loose on purpose, as rounding is not the point here.
    second.blendInto (image, juce::Colour (0x800000ff));
    const auto over = image.getPixelAt (8, 8);
    EXPECT_EQ (over.getAlpha(), 0xff);
    EXPECT_GT (over.getBlue(), 0x30);
    EXPECT_GT (over.getRed(), 0x60);
    EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0); // not lit

    second.clearIn (image);
    first.clearIn (image);
    EXPECT_EQ (image.getPixelAt (8, 8).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0xff00ff00u); // not a dot's pixel: kept

    // An image of another size is left alone.
    juce::Image other (juce::Image::ARGB, 8, 8, true);
    // The indices count rows of 16 pixels: pixel 8, 8 is index 136, past the 64 pixels of this
    // image.
    first.blendInto (other, juce::Colours::white);
    EXPECT_EQ (other.getPixelAt (7, 7).getAlpha(), 0);
}
