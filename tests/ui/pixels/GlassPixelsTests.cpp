/*
 * Checks an in-place triangle-weighted blur against values worked by hand, against a slow
 * reference, and at both ends of its radius range. randomImage supplies repeatable input and
 * referenceBlur computes each byte straight from the weights, rows before columns. The results are
 * compared byte for byte, so truncation and the order of the passes have to match. The reference
 * takes its multiplier and shift from stackBlurDivisor, so a wrong entry could go unnoticed there,
 * and a separate test checks the tables.
 */
#include "ui/pixels/StackBlur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
/** A software image of one format filled with bytes from a seeded generator (alpha first, then colours no brighter). */
juce::Image randomImage (juce::Image::PixelFormat format, int width, int height, juce::int64 seed)
{
    juce::Image image (format, width, height, true, juce::SoftwareImageType());
    juce::Random random (seed);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            auto* pixel = data.getPixelPointer (x, y);
            // Chosen before the colours because it bounds them: nextInt (alpha + 1) yields 0 to
            // alpha, so a clear pixel gets only zeros. Formats without this alpha use the full
            // range.
            const auto alpha = format == juce::Image::ARGB ? random.nextInt (256) : 255;
            for (int c = 0; c < data.pixelStride; ++c)
                pixel[c] = (juce::uint8) random.nextInt (alpha + 1);
            // Overwrites the random byte the loop has just put here.
            if (format == juce::Image::ARGB)
                pixel[3] = (juce::uint8) alpha; // premultiplied: no colour byte above the alpha
        }
    return image;
}

/**
    StackBlur written out the slow way: every value of a line is the triangle-weighted sum of its 2r + 1
    neighbours (edges repeated) times the multiplier, shifted; rows first, then columns.
*/
void referenceBlur (juce::Image& image, int radius)
{
    const auto divisor = pixels::stackBlurDivisor (radius);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // One routine serves both directions: address maps a line and a position along it to a pixel,
    // and the callers swap x and y.
    const auto pass = [&] (int lines, int length, auto address)
    {
        // A copy of the line as it was, because results are written back in place while later sums
        // still need the old values.
        std::vector<juce::uint32> line ((size_t) length);
        for (int l = 0; l < lines; ++l)
            for (int c = 0; c < data.pixelStride; ++c)
            {
                for (int i = 0; i < length; ++i)
                    line[(size_t) i] = address (l, i)[c];
                for (int i = 0; i < length; ++i)
                {
                    // At radius 254 a full line sums to 65025 x 255 = 16581375, and times the
                    // multiplier 259 that is 4294576125, just under what 32 bits hold.
                    juce::uint64 sum = 0;
                    // Radius 2 gives the weights 1 2 3 2 1. Positions past an end are clamped, so
                    // the edge pixel counts once for each neighbour missing there.
                    for (int k = -radius; k <= radius; ++k)
                        sum += (juce::uint64) (radius + 1 - std::abs (k)) *
                               line[(size_t) juce::jlimit (0, length - 1, i + k)];
                    address (l, i)[c] = (juce::uint8) ((sum * divisor.multiplier) >> divisor.shift);
                }
            }
    };
    pass (data.height, data.width, [&] (int y, int x) { return data.getPixelPointer (x, y); });
    // Reads what the row pass wrote, already truncated to bytes; a sum over both directions at
    // once would round differently.
    pass (data.width, data.height, [&] (int x, int y) { return data.getPixelPointer (x, y); });
}

std::vector<int> alphas (const juce::Image& image, int y)
{
    std::vector<int> row;
    for (int x = 0; x < image.getWidth(); ++x)
        row.push_back (image.getPixelAt (x, y).getAlpha());
    return row;
}
} // namespace

TEST (StackBlur, RadiusOneByHand)
{
    // One white pixel in the middle of a clear 3 x 3 image. Rows, weights 1 2 1 over 4: 0 255 0 gives 63 127 63.
    // Columns: 0 127 0 gives 31 63 31, and 0 63 0 gives 15 31 15 (each truncated, as the shift does).
    juce::Image image (juce::Image::ARGB, 3, 3, true, juce::SoftwareImageType());
    image.setPixelAt (1, 1, juce::Colours::white);
    pixels::stackBlur (image, 1);
    EXPECT_EQ (alphas (image, 0), (std::vector<int> { 15, 31, 15 }));
    EXPECT_EQ (alphas (image, 1), (std::vector<int> { 31, 63, 31 }));
    EXPECT_EQ (alphas (image, 2), (std::vector<int> { 15, 31, 15 }));
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        const auto* centre = data.getPixelPointer (1, 1);
        // Premultiplied white has four equal bytes, so any difference here would mean the channels
        // are treated unequally.
        EXPECT_EQ ((std::vector<int> { centre[0], centre[1], centre[2], centre[3] }), (std::vector<int> (4, 63)))
            << "every premultiplied channel alike";
    }

    // One row, the edge repeated: 0 [0 255 0 0] 0 gives 63 127 63 0; the one-pixel columns keep it.
    juce::Image row (juce::Image::ARGB, 4, 1, true, juce::SoftwareImageType());
    row.setPixelAt (1, 0, juce::Colours::white);
    pixels::stackBlur (row, 1);
    EXPECT_EQ (alphas (row, 0), (std::vector<int> { 63, 127, 63, 0 }));
}

TEST (StackBlur, MatchesTheSlowWeightedSumForEveryFormatAndRadius)
{
    struct Case
    {
        juce::Image::PixelFormat format;
        int width, height, radius;
    };
    // Besides the three formats, these include an image one pixel wide, where every horizontal
    // neighbour is the same pixel, and radii far larger than a side.
    const Case cases[] = {
        { juce::Image::ARGB, 37, 23, 1 },   { juce::Image::ARGB, 37, 23, 2 },          { juce::Image::ARGB, 37, 23, 6 },
        { juce::Image::ARGB, 64, 40, 16 },  { juce::Image::ARGB, 20, 9, 40 }, // wider than the image: the edges repeat
        { juce::Image::RGB, 33, 17, 5 },    { juce::Image::SingleChannel, 29, 31, 3 }, { juce::Image::ARGB, 1, 12, 4 },
        { juce::Image::ARGB, 300, 6, 254 },
    };
    for (const auto& c : cases)
    {
        auto image = randomImage (c.format, c.width, c.height, c.radius * 101 + c.width);
        // Copied before the blur, which overwrites its input.
        auto expected = image.createCopy();
        pixels::stackBlur (image, c.radius);
        referenceBlur (expected, c.radius);
        const juce::Image::BitmapData a (image, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (expected, juce::Image::BitmapData::readOnly);
        int differing = 0;
        // Counts differing rows, comparing only the bytes of the pixels, since a line may be
        // padded beyond them.
        for (int y = 0; y < c.height; ++y)
            differing +=
                std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (c.width * a.pixelStride)) != 0;
        EXPECT_EQ (differing, 0) << "format " << (int) c.format << ", " << c.width << " x " << c.height << ", radius "
                                 << c.radius << ": rows that differ";
    }
}

TEST (StackBlur, TablesKeepEveryUniformLevelAtEveryRadius)
{
    // The weights add up to (r + 1)^2: the multiplier and shift must bring a uniform level back exactly.
    for (int radius = 0; radius <= pixels::stackBlurMaxRadius; ++radius)
    {
        const auto divisor = pixels::stackBlurDivisor (radius);
        // At radius 2 the weights add up to 9, and 4096 / 9 is 455.1, so the multiplier has to be
        // rounded up: 9 x 456 >> 12 gives 1, while 455 would give 0. At level 255 the result is
        // 255.5, truncated to 255.
        const auto weights = (juce::uint64) (radius + 1) * (juce::uint64) (radius + 1);
        for (const juce::uint64 level : { 1ull, 77ull, 128ull, 254ull, 255ull })
            ASSERT_EQ ((level * weights * divisor.multiplier) >> divisor.shift, level)
                << "radius " << radius << ", level " << level;
    }
    // Some published entries.
    EXPECT_EQ (pixels::stackBlurDivisor (2).multiplier, 456u);
    EXPECT_EQ (pixels::stackBlurDivisor (2).shift, 12);
    EXPECT_EQ (pixels::stackBlurDivisor (24).multiplier, 420u);
    EXPECT_EQ (pixels::stackBlurDivisor (254).multiplier, 259u);
    EXPECT_EQ (pixels::stackBlurDivisor (254).shift, 24);
}

// Out-of-range radii are valid input, so callers need not check them first.
TEST (StackBlur, RadiusAtOrBelowZeroDoesNothingAndAboveTheTablesIsClamped)
{
    const auto original = randomImage (juce::Image::ARGB, 21, 13, 7);
    for (const int radius : { 0, -3 })
    {
        // A copy each time, so that a radius that did change pixels could not spoil the original
        // it is compared with.
        auto image = original.createCopy();
        pixels::stackBlur (image, radius);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 21; ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getARGB(), original.getPixelAt (x, y).getARGB()) << radius;
    }
    auto clamped = original.createCopy(), atMost = original.createCopy();
    // A radius used unclamped would ask for a divisor beyond the last entry the tables test
    // covers.
    pixels::stackBlur (clamped, 1000);
    pixels::stackBlur (atMost, pixels::stackBlurMaxRadius);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x)
            ASSERT_EQ (clamped.getPixelAt (x, y).getARGB(), atMost.getPixelAt (x, y).getARGB());
}
