// Colours blended down columns in one pass against the framework's draw of an image holding them.
#include "ui/pixels/ColumnColours.h"

#include <gtest/gtest.h>

#include <vector>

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
