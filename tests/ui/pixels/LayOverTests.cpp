// One image's pixels laid over another's, and areas copied, pixel for pixel.
#include "ui/pixels/LayOver.h"

#include <gtest/gtest.h>

namespace
{
/** Premultiplied pixels of every alpha, clear and opaque ones among them. */
juce::Image noise (int width, int height, int seed)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Random random (seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int pick = random.nextInt (8);
            const auto alpha = (juce::uint8) (pick == 0 ? 0 : pick == 1 ? 255 : random.nextInt (256));
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()).withAlpha (alpha));
        }
    return image;
}

/** The premultiplied pixel as it is stored. */
juce::uint32 raw (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return *reinterpret_cast<const juce::uint32*> (data.getPixelPointer (x, y));
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += raw (a, x, y) != raw (b, x, y) ? 1 : 0;
    return count;
}
} // namespace

TEST (LayOver, BlendsAsTheFrameworkDrawsOneImageOverAnother)
{
    // Areas inside, across the edges of and outside the images; the source taken from anywhere in `over`.
    struct Case
    {
        juce::Rectangle<int> area;
        juce::Point<int> overAt;
    };
    const Case cases[] = {
        { { 0, 0, 40, 30 }, { 0, 0 } }, { { 5, 3, 17, 11 }, { 20, 12 } }, { { -6, 20, 30, 20 }, { 0, 0 } },
        { { 30, 2, 20, 5 }, { 1, 1 } }, { { 3, 4, 10, 10 }, { 25, 0 } },  { { 50, 50, 4, 4 }, { 0, 0 } },
        { { 2, 2, 0, 9 }, { 0, 0 } },
    };
    const auto under = noise (40, 30, 1), over = noise (32, 24, 2);
    for (const auto& c : cases)
    {
        auto laid = noise (40, 30, 3);
        pixels::layOver (laid, under, c.area, over, c.overAt);

        // What the framework gives: under, and over's piece drawn on it within the area; dest's own pixels outside.
        auto expected = noise (40, 30, 3);
        const auto inside = c.area.getIntersection (expected.getBounds())
                                .getIntersection (over.getBounds() + (c.area.getPosition() - c.overAt));
        if (! inside.isEmpty())
        {
            auto blended = under.createCopy();
            juce::Graphics g (blended);
            g.drawImageAt (over, c.area.getX() - c.overAt.x, c.area.getY() - c.overAt.y);
            const juce::Image::BitmapData out (expected, juce::Image::BitmapData::readWrite);
            for (int y = inside.getY(); y < inside.getBottom(); ++y)
                for (int x = inside.getX(); x < inside.getRight(); ++x)
                    *reinterpret_cast<juce::uint32*> (out.getPixelPointer (x, y)) = raw (blended, x, y);
        }
        EXPECT_EQ (differingPixels (laid, expected), 0) << c.area.toString() << " from " << c.overAt.toString();
    }
}

TEST (LayOver, LaysAgainOnlyTheRowsOfARunWhereTheColumnsDiffer)
{
    // over's columns 0-9 and 10-19 agree but on rows 4 and 9; a third run reaches past the images.
    auto over = noise (30, 12, 6);
    {
        const juce::Image::BitmapData data (over, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 10; ++x)
                *reinterpret_cast<juce::uint32*> (data.getPixelPointer (x + 10, y)) =
                    y == 4 || y == 9 ? 0x80800000u : raw (over, x, y);
    }
    const auto under = noise (40, 20, 7), shown = noise (40, 20, 8);
    auto dest = shown.createCopy();
    const std::vector<pixels::ChangedColumns> runs { { 3, 10, 10, 0, 2, 10 },
                                                     { 20, 5, 20, 25, 0, 3 },
                                                     { 36, 8, 0, 10, 4, 30 } };
    pixels::layOverChanged (dest, under, over, 5, runs);

    auto laid = shown.createCopy(); // every run laid whole
    for (const auto& run : runs)
        pixels::layOver (laid, under, { run.x, run.top + 5, run.width, run.bottom - run.top }, over,
                         { run.overX, run.top });
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const bool differs = (x >= 3 && x < 13 && (y == 9 || y == 14)) || (x >= 20 && x < 25 && y >= 5 && y < 8) ||
                                 (x >= 36 && (y == 9 || y == 14));
            EXPECT_EQ (raw (dest, x, y), raw (differs ? laid : shown, x, y)) << x << ", " << y;
        }
}

TEST (LayOver, CopiesAnAreaAsItIs)
{
    const auto source = noise (20, 16, 4);
    auto dest = noise (20, 16, 5);
    pixels::copyArea (dest, source, { 4, -3, 30, 9 });
    const auto before = noise (20, 16, 5);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ (raw (dest, x, y), raw (x >= 4 && y < 6 ? source : before, x, y)) << x << ", " << y;
}

TEST (LayOver, OverAnOpaqueImageBlendsAsTheFrameworkDrawsOntoRgb)
{
    // Areas inside, across the edges of and outside the images; the pixels outside the area keep dest's own.
    const auto over = noise (40, 30, 2);
    const auto opaque = [] (int seed)
    {
        // The noise over black.
        juce::Image rgb (juce::Image::RGB, 40, 30, true);
        juce::Graphics (rgb).drawImageAt (noise (40, 30, seed), 0, 0);
        return rgb;
    };
    const auto under = opaque (1);
    for (const auto& area : { juce::Rectangle<int> { 0, 0, 40, 30 }, juce::Rectangle<int> { 5, 3, 17, 11 },
                              juce::Rectangle<int> { -6, 20, 30, 20 }, juce::Rectangle<int> { 50, 50, 4, 4 },
                              juce::Rectangle<int> { 2, 2, 0, 9 } })
    {
        auto laid = opaque (3);
        pixels::layOverOpaque (laid, under.convertedToFormat (juce::Image::ARGB), over, { area });

        auto expected = opaque (3);
        {
            juce::Graphics g (expected);
            g.reduceClipRegion (area);
            g.drawImageAt (under, 0, 0);
            g.drawImageAt (over, 0, 0);
        }
        int differing = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                differing += laid.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << area.toString();
    }
}
