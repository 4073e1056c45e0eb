// The area under a per-column curve against the framework's gradient fill of the same area as a path.
#include "support/ReferencePicture.h"
#include "ui/pixels/ColumnAreas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr int width = 48, height = 40;

juce::Image patterned (int seed)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Random random (seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                            (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256)));
    return image;
}

struct AreaCase
{
    const char* name;
    int firstColumn, numColumns;
    float left, right, baseY;
    std::function<float (int)> arrive, leave; // per column index
    juce::Rectangle<int> clip;
};

const AreaCase cases[] = {
    { "flat", 2, 44, 2.0f, 46.0f, 36.0f, [] (int) { return 10.3f; }, [] (int) { return 10.3f; }, { width, height } },
    { "steps",
      0,
      48,
      0.5f,
      47.5f,
      38.0f,
      [] (int i) { return (i / 5) % 2 == 0 ? 8.2f : 14.7f; },
      [] (int i) { return (i / 5) % 2 == 0 ? 8.2f : 14.7f; },
      { width, height } },
    { "steep",
      1,
      45,
      1.5f,
      45.5f,
      39.0f,
      [] (int i) { return 20.0f + 17.0f * std::sin (1.3f * (float) i); },
      [] (int i) { return 20.0f + 17.0f * std::sin (1.3f * (float) i + 0.9f); },
      { width, height } },
    { "above the base",
      3,
      40,
      3.5f,
      42.5f,
      6.0f,
      [] (int i) { return 12.0f + 0.37f * (float) i; },
      [] (int i) { return 12.0f + 0.37f * (float) i + 2.5f; },
      { width, height } },
    { "clipped",
      -6,
      60,
      -6.0f,
      54.0f,
      52.0f,
      [] (int i) { return -9.0f + 2.1f * (float) (i % 23); },
      [] (int i) { return -9.0f + 2.1f * (float) (i % 23); },
      { 7, 5, 30, 28 } },
    { "empty", 4, 30, 20.0f, 20.0f, 30.0f, [] (int) { return 5.0f; }, [] (int) { return 5.0f; }, { width, height } },
};
} // namespace

TEST (ColumnAreas, MatchesTheFrameworksGradientFillOfTheArea)
{
    const auto background = patterned (3);
    const juce::ColourGradient gradient (juce::Colour (0xb0ff6020), 0.0f, 2.0f, juce::Colour (0x0820a0ff), 0.0f, 38.0f,
                                         false);
    for (const auto& area : cases)
    {
        SCOPED_TRACE (area.name);
        std::vector<float> arrive, leave;
        juce::Path path;
        path.startNewSubPath (area.left, area.baseY);
        for (int i = 0; i < area.numColumns; ++i)
        {
            arrive.push_back (area.arrive (i));
            leave.push_back (area.leave (i));
            const float x = (float) (area.firstColumn + i) + 0.5f;
            if (i == 0)
                path.lineTo (area.left, arrive.back());
            path.lineTo (x, arrive.back());
            path.lineTo (x, leave.back());
        }
        path.lineTo (area.right, leave.back());
        path.lineTo (area.right, area.baseY);
        path.closeSubPath();

        auto expected = background.createCopy();
        if (area.right > area.left)
        {
            juce::Graphics g (expected);
            g.reduceClipRegion (area.clip);
            g.setGradientFill (gradient);
            g.fillPath (path);
        }
        auto filled = background.createCopy();
        pixels::fillColumnArea (
            filled, area.clip,
            { area.firstColumn, area.numColumns, arrive.data(), leave.data(), area.left, area.right }, area.baseY,
            pixels::rowColours (gradient, height));
        // The gradient and every pixel the area covers whole or not at all agree within 2 levels. The
        // framework's edge table steps a steep edge's x per part of a scanline, so along the vertical runs
        // of steep steps (a few pixels a column) its coverage strays from the area's share by up to 40.
        EXPECT_EQ (testsupport::compareImages (filled, expected, { 2, 0.07, 40 }), "");
    }
}

TEST (ColumnAreas, LeavesPixelsOutsideTheClipAndTheColumns)
{
    auto image = patterned (5);
    const auto before = image.createCopy();
    const float top[] = { 1.0f, 1.0f, 1.0f };
    pixels::fillColumnArea (
        image, { 0, 0, 10, 40 }, { 20, 3, top, top, 20.0f, 23.0f }, 39.0f,
        pixels::rowColours (
            juce::ColourGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 0.0f, 40.0f, false), height));
    EXPECT_EQ (testsupport::compareImages (image, before, { 0, 0.0, 0 }), "");
}

// Colours blended down columns in one pass against the framework's draw of an image holding them.
TEST (ColumnColours, EqualsTheFrameworksDrawOfTheColumnsImage)
{
    // Columns clear, faint, half and opaque over a target of varied pixels; areas inside, across an edge and outside.
    const juce::Colour shades[] = { juce::Colours::transparentBlack, juce::Colour (0x0c102030),
                                    juce::Colour (0x80ff8000), juce::Colour (0xff2040c0), juce::Colour (0x4c040008) };
    const juce::Rectangle<int> areas[] = { { 2, 1, 20, 5 }, { 30, 3, 15, 9 }, { 50, 0, 5, 5 } };
    for (const auto& area : areas)
    {
        juce::Image target (juce::Image::ARGB, 40, 10, true), expected (juce::Image::ARGB, 40, 10, true);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const auto pixel = juce::Colour ((juce::uint8) (6 * x), (juce::uint8) (20 * y), 0x40,
                                                 (juce::uint8) (x % 3 == 0 ? 0 : 0x30 + 5 * x));
                target.setPixelAt (x, y, pixel);
                expected.setPixelAt (x, y, pixel);
            }
        std::vector<juce::PixelARGB> colours;
        juce::Image columns (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        for (int i = 0; i < area.getWidth(); ++i)
        {
            const auto colour = shades[i % 5];
            colours.push_back (colour.getPixelARGB());
            for (int y = 0; y < area.getHeight(); ++y)
                columns.setPixelAt (i, y, colour);
        }
        pixels::blendColumnColours (target, area, colours.data());
        juce::Graphics (expected).drawImageAt (columns, area.getX(), area.getY());
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ (target.getPixelAt (x, y).getARGB(), expected.getPixelAt (x, y).getARGB())
                    << area.toString() << " at " << x << ", " << y;
    }
}

TEST (ColumnColours, FindsTheColumnsThatHoldTheirTopPixelDownEveryRow)
{
    // Column 1 changes in the last row, column 3 in the middle one; the others hold one pixel (clear or not).
    juce::Image image (juce::Image::ARGB, 6, 4, true);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) (x == 0 ? 0 : 0x40102030 + 0x10 * x)));
    image.setPixelAt (1, 3, juce::Colours::white);
    image.setPixelAt (3, 2, juce::Colours::black);
    std::vector<juce::uint32> tops (5);
    std::vector<juce::uint8> alike (5);
    pixels::findAlikeColumns (image, { 0, 0, 5, 4 }, tops.data(), alike.data());
    EXPECT_EQ (alike, (std::vector<juce::uint8> { 1, 0, 1, 0, 1 }));
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ (tops[(size_t) x], image.getPixelAt (x, 0).getPixelARGB().getNativeARGB()) << x;
    // Within rows that leave out the changed ones, every column holds.
    pixels::findAlikeColumns (image, { 1, 0, 3, 2 }, tops.data(), alike.data());
    EXPECT_EQ (std::vector<juce::uint8> (alike.begin(), alike.begin() + 3), (std::vector<juce::uint8> { 1, 1, 1 }));
}
