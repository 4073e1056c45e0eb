// One image's pixels laid over another's, pixel for pixel, as the framework blends them.
#include "ui/pixels/LayOver.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    // A pixel at a time, four at a time (SSE2, their channels widened), a row at a time into another row, and in place.
    std::vector<juce::uint32> pixelByPixel (overs.size()), row (overs.size());
    for (size_t i = 0; i < overs.size(); ++i)
        pixelByPixel[i] = pixels::blendOver (overs[i], unders[i]);
    EXPECT_EQ (pixelByPixel, expected);
#if defined(__SSE2__)
    // The last four overlapping the one before, so that every pair goes through.
    std::vector<juce::uint32> fourByFour (overs.size());
    for (size_t i = 0; i < overs.size(); i += 4)
    {
        const auto at = std::min (i, overs.size() - 4);
        const auto load = [at] (const std::vector<juce::uint32>& v)
        { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (v.data() + at)); };
        const auto four = load (overs), zero = _mm_setzero_si128();
        _mm_storeu_si128 (
            reinterpret_cast<__m128i*> (fourByFour.data() + at),
            pixels::blendOver (_mm_unpacklo_epi8 (four, zero), _mm_unpackhi_epi8 (four, zero), load (unders)));
    }
    EXPECT_EQ (fourByFour, expected);
#endif
    pixels::blendOver (row.data(), unders.data(), overs.data(), (int) row.size());
    EXPECT_EQ (row, expected);
    pixels::blendOver (unders.data(), unders.data(), overs.data(), (int) unders.size());
    EXPECT_EQ (unders, expected);
}

TEST (LayOver, AColourAtALevelBlendsAsTheFrameworkBlendsItWithExtraAlpha)
{
    // Colours of every kind at no, faint, half, nearly full and full levels over every kind of pixel; at full level
    // the framework blends the colour as it is.
    const juce::PixelARGB colours[] = { { 0, 0, 0, 0 },      { 255, 0, 0, 0 },   { 255, 255, 255, 255 },
                                        { 128, 64, 32, 16 }, { 12, 12, 11, 10 }, { 254, 127, 128, 253 },
                                        { 96, 255, 16, 255 } };
    for (const auto level : { 0, 1, 77, 128, 254, 255 })
        for (const auto& colour : colours)
            for (const auto& under : colours)
            {
                auto expected = under;
                if (level == 255)
                    expected.blend (colour);
                else
                    expected.blend (colour, (juce::uint32) level);
                EXPECT_EQ (pixels::blendOver (pixels::atLevel (colour.getNativeARGB(), (juce::uint8) level),
                                              under.getNativeARGB()),
                           expected.getNativeARGB())
                    << std::hex << colour.getNativeARGB() << " at " << std::dec << level << " over " << std::hex
                    << under.getNativeARGB();
            }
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

// Pixels given by index laid over an opaque image, rows of the RGB image padded (41 wide) or not; the others keep
// dest's own.
TEST (LayOver, OverAnOpaqueImageAtGivenPixelsBlendsAsTheFrameworkDrawsOntoRgb)
{
    for (const int width : { 40, 41 })
    {
        const auto over = noise (width, 30, 2);
        const auto opaque = [width] (int seed)
        {
            juce::Image rgb (juce::Image::RGB, width, 30, true);
            juce::Graphics (rgb).drawImageAt (noise (width, 30, seed), 0, 0);
            return rgb;
        };
        const auto under = opaque (1);
        auto drawn = under.createCopy();
        juce::Graphics (drawn).drawImageAt (over, 0, 0);
        // Runs of neighbours and lone pixels from the first to the last.
        std::vector<std::uint64_t> given;
        for (int i = 0; i < width * 30; i += i % 5 == 0 ? 1 : 7)
            given.push_back ((std::uint64_t) i << 32 | raw (over, i % width, i / width));
        given.push_back ((std::uint64_t) (width * 30 - 1) << 32 | raw (over, width - 1, 29));

        auto laid = opaque (3), expected = opaque (3);
        pixels::layOverOpaque (laid, under.convertedToFormat (juce::Image::ARGB), given);
        for (const auto pixel : given)
        {
            const auto i = (int) (pixel >> 32);
            expected.setPixelAt (i % width, i / width, drawn.getPixelAt (i % width, i / width));
        }
        int differing = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < width; ++x)
                differing += laid.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << width;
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
