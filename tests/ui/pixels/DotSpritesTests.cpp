#include "ui/pixels/DotSprites.h"

#include "EveryInstructionSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
int totalCoverage (const pixels::DotSprites& layer, int width, int height)
{
    int sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sum += layer.coverageAt (x, y);
    return sum;
}
} // namespace

TEST (DotSprites, ADotCoversItsAreaWhereverItsCentreFalls)
{
    struct Case
    {
        float diameter, x, y;
    };
    const Case cases[] = { { 1.38f, 10.0f, 10.0f },
                           { 1.38f, 10.5f, 10.5f },
                           { 1.15f, 7.3f, 12.81f },
                           { 1.85f, 15.06f, 4.44f },
                           { 3.7f, 9.9f, 9.2f } };
    for (const auto& c : cases)
    {
        pixels::DotSprites layer;
        layer.begin (20, 20, c.diameter);
        layer.add (c.x, c.y);
        const auto area = juce::MathConstants<float>::pi * 0.25f * c.diameter * c.diameter;
        EXPECT_NEAR ((float) totalCoverage (layer, 20, 20) / 255.0f, area, 0.06f * area) << c.diameter << " " << c.x;
        // The pixel under the centre carries the most.
        const auto cx = (int) std::floor (c.x), cy = (int) std::floor (c.y);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                EXPECT_LE (layer.coverageAt (x, y), layer.coverageAt (cx, cy) + 1);
        EXPECT_EQ (layer.getDotBounds().contains (cx, cy), true);
    }
}

TEST (DotSprites, OverlapsSaturateAndBeginStartsAfresh)
{
    pixels::DotSprites layer;
    layer.begin (16, 16, 1.5f);
    for (int i = 0; i < 40; ++i)
        layer.add (8.5f, 8.5f);
    EXPECT_EQ (layer.coverageAt (8, 8), 255);
    layer.add (-30.0f, 4.0f); // wholly outside
    layer.add (4.0f, 1000.0f);
    layer.add (std::nanf (""), 3.0f);
    EXPECT_EQ (layer.getDotBounds(), juce::Rectangle<int> (6, 6, 5, 5).getIntersection (layer.getDotBounds()));

    const auto& image = layer.render (juce::Colour (0xe0ff0000));
    EXPECT_EQ (image.getWidth(), 16);
    EXPECT_EQ (image.getPixelAt (8, 8).getAlpha(), 0xe0);
    EXPECT_GT (image.getPixelAt (8, 8).getRed(), 0xf0);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);

    layer.begin (16, 16, 1.5f);
    EXPECT_EQ (totalCoverage (layer, 16, 16), 0);
    EXPECT_TRUE (layer.getDotBounds().isEmpty());
    layer.add (2.5f, 2.5f);
    const auto& next = layer.render (juce::Colour (0xe0ff0000));
    EXPECT_EQ (next.getPixelAt (8, 8).getAlpha(), 0); // the last frame's dots are gone
    EXPECT_GT (next.getPixelAt (2, 2).getAlpha(), 0x80);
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
            pixels::DotSprites layer;
            layer.begin (24, 24, diameter);
            layer.add (centre.x, centre.y);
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
                            const auto dx = (float) x + ((float) i + 0.5f) / 16.0f - cx;
                            const auto dy = (float) y + ((float) j + 0.5f) / 16.0f - cy;
                            inside += dx * dx + dy * dy <= r2 ? 1 : 0;
                        }
                    EXPECT_EQ (layer.coverageAt (x, y), (inside * 255 + 128) / 256)
                        << diameter << " " << centre.toString() << " at " << x << ", " << y;
                }
        }
}

// In a large image the dots added all at once light what they light one by one, each pixel once, in order.
TEST (DotSprites, AllAtOnceLightsWhatOneByOneLightsRowAfterRow)
{
    // The sums of the ring of rows on every instruction set (the kernels pick theirs through the probe).
    pixeltests::onEveryInstructionSet (
        [] (pixels::InstructionSet)
        {
            for (const auto width : { 600, 1201, 2400 })
            {
                const auto height = 500;
                std::vector<juce::Point<float>> centres;
                juce::Random random (width);
                for (int i = 0; i < 3000; ++i)
                    centres.push_back ({ random.nextFloat() * (float) (width + 8) - 4.0f,
                                         random.nextFloat() * (float) (height + 8) - 4.0f });
                pixels::DotSprites together, alone;
                together.begin (width, height, 3.5f);
                alone.begin (width, height, 3.5f);
                together.addAll (centres.data(), (int) centres.size());
                for (const auto& c : centres)
                    alone.add (c.x, c.y);
                auto litTogether = together.getLit(), litAlone = alone.getLit();
                for (size_t i = 1; i < litTogether.size(); ++i)
                    ASSERT_LT (litTogether[i - 1], litTogether[i]) << width << " " << i;
                std::sort (litTogether.begin(), litTogether.end());
                std::sort (litAlone.begin(), litAlone.end());
                EXPECT_EQ (litTogether, litAlone) << width;
                EXPECT_TRUE (std::adjacent_find (litTogether.begin(), litTogether.end()) == litTogether.end()) << width;
                for (const auto index : litAlone)
                    ASSERT_EQ (together.coverageAtIndex (index), alone.coverageAtIndex (index))
                        << width << " " << index;
            }
        });
}

// The lit pixels' coverages beside them are the mask's, after a large image's dots all at once and after more added
// one by one on top of them.
TEST (DotSprites, TheLitPixelsCoveragesAreTheMasks)
{
    for (const auto width : { 100, 700 })
    {
        const auto height = 400;
        juce::Random random (width + 1);
        std::vector<juce::Point<float>> centres;
        for (int i = 0; i < 20000; ++i)
            centres.push_back (
                { random.nextFloat() * (float) (width + 8) - 4.0f, random.nextFloat() * (float) (height + 8) - 4.0f });
        pixels::DotSprites layer, alone;
        for (int frame = 0; frame < 3; ++frame)
        {
            const auto count = frame == 1 ? 20000 : 500;
            layer.begin (width, height, 3.7f);
            alone.begin (width, height, 3.7f);
            layer.addAll (centres.data() + frame, count);
            for (int i = 0; i < count; ++i)
                alone.add (centres[(size_t) (frame + i)].x, centres[(size_t) (frame + i)].y);
            const auto check = [&]
            {
                const auto& lit = layer.getLit();
                const auto& coverages = layer.getLitCoverages();
                ASSERT_EQ (lit.size(), coverages.size());
                ASSERT_EQ (lit.size(), alone.getLit().size());
                for (size_t n = 0; n < lit.size(); ++n)
                {
                    ASSERT_EQ ((int) coverages[n], alone.coverageAtIndex (lit[n])) << width << " " << n;
                    ASSERT_EQ (layer.coverageAtIndex (lit[n]), alone.coverageAtIndex (lit[n])) << width << " " << n;
                }
            };
            check();
            for (int i = 0; i < 50; ++i)
            {
                const auto c = centres[(size_t) (i * 7)];
                layer.add (c.x, c.y);
                alone.add (c.x, c.y);
            }
            check();
        }
    }
}

// Laid into an image of their own, a second colour's dots compose over the first's, and the next frame clears
// only the pixels the dots lit.
TEST (DotSprites, BlendIntoComposesOverWhatThePixelsHoldAndClearInTakesTheDotsAway)
{
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    image.setPixelAt (1, 1, juce::Colour (0xff00ff00));
    pixels::DotSprites first, second;
    first.begin (16, 16, 1.5f);
    second.begin (16, 16, 1.5f);
    for (int i = 0; i < 40; ++i)
        first.add (8.5f, 8.5f);
    second.add (8.5f, 8.5f);
    first.blendInto (image, juce::Colour (0xffff0000));
    EXPECT_EQ (image.getPixelAt (8, 8).getARGB(), 0xffff0000u); // full coverage of an opaque colour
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
    first.blendInto (other, juce::Colours::white);
    EXPECT_EQ (other.getPixelAt (7, 7).getAlpha(), 0);
}
