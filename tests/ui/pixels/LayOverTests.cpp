// One image's pixels laid over another's, pixel for pixel, as the framework blends them.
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

TEST (LayOver, BlendsAPixelOverAnotherAsTheFrameworkDoes)
{
    // Clear, faint, half and opaque pixels over every kind, and pixels whose channels pass their alpha (held at 255).
    const juce::uint32 pixels[] = { 0x00000000u, 0xff000000u, 0xffffffffu, 0x80402010u, 0x0c0c0b0au,
                                    0x4c203040u, 0xfe7f80fdu, 0x01010101u, 0x60ff10ffu };
    const auto unpacked = [] (juce::uint32 argb)
    {
        return juce::PixelARGB ((juce::uint8) (argb >> 24), (juce::uint8) (argb >> 16), (juce::uint8) (argb >> 8),
                                (juce::uint8) argb);
    };
    std::vector<juce::uint32> overs, unders, expected;
    for (const auto over : pixels)
        for (const auto under : pixels)
        {
            auto blended = unpacked (under);
            blended.blend (unpacked (over));
            overs.push_back (over);
            unders.push_back (under);
            expected.push_back (blended.getNativeARGB());
        }
    // A row at a time, into another row and in place.
    std::vector<juce::uint32> row (overs.size());
    pixels::blendOver (row.data(), unders.data(), overs.data(), (int) row.size());
    EXPECT_EQ (row, expected);
    pixels::blendOver (unders.data(), unders.data(), overs.data(), (int) unders.size());
    EXPECT_EQ (unders, expected);
}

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

// An area of one image copied onto another, as a draw over cleared pixels leaves it.
TEST (CopyPixels, ReplacesTheAreaOnlyAsADrawOverClearedPixelsDoes)
{
    juce::Image source (juce::Image::ARGB, 30, 20, true);
    {
        juce::Graphics g (source);
        g.setGradientFill (
            juce::ColourGradient (juce::Colour (0x20ff0000), 0, 0, juce::Colour (0xe00040ff), 30, 20, false));
        g.fillAll();
    }
    // Within the images, past their edges, and empty.
    for (const auto area : { juce::Rectangle<int> (4, 3, 17, 9), juce::Rectangle<int> (25, 15, 20, 20),
                             juce::Rectangle<int> (5, 5, 0, 4) })
    {
        juce::Image target (juce::Image::ARGB, 30, 20, false), expected (juce::Image::ARGB, 30, 20, false);
        target.clear (target.getBounds(), juce::Colour (0x80406080));
        expected.clear (expected.getBounds(), juce::Colour (0x80406080));
        pixels::copyPixels (target, source, area);
        const auto part = area.getIntersection (source.getBounds());
        expected.clear (part);
        {
            juce::Graphics g (expected);
            g.reduceClipRegion (part);
            g.drawImageAt (source, 0, 0);
        }
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ (target.getPixelAt (x, y).getARGB(), expected.getPixelAt (x, y).getARGB())
                    << area.toString() << " at " << x << ", " << y;
    }
}
