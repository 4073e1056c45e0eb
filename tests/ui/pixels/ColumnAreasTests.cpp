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
