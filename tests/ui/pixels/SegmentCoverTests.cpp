// Segments laid over a cover in fixed point against CoverageLines' coverage of the same segments in floats.
#include "ui/pixels/CoverageLines.h"
#include "ui/pixels/SegmentCover.h"

#include <gtest/gtest.h>

namespace segmentcovertests
{
struct SegmentCase
{
    const char* name;
    std::vector<float> xs, ys; // segment end pairs
    float width, opacity;
    juce::Rectangle<int> clip;
};

const juce::Rectangle<int> whole { 0, 0, 64, 48 };

const SegmentCase segmentCases[] = {
    { "fan from a hub",
      { 32.0f, 8.0f, 32.0f, 56.0f, 32.0f, 32.0f, 32.0f, 20.0f, 32.0f, 33.0f },
      { 46.0f, 10.0f, 46.0f, 12.0f, 46.0f, 4.0f, 46.0f, 6.0f, 46.0f, 45.5f },
      1.0f,
      0.7f,
      whole },
    { "wide and steep", { 30.25f, 33.5f }, { 2.0f, 44.0f }, 4.8f, 1.0f, whole },
    { "shallow", { 2.0f, 62.0f }, { 21.3f, 27.9f }, 2.4f, 0.9f, whole },
    { "level", { 60.0f, 3.0f }, { 15.2f, 15.2f }, 1.0f, 1.0f, whole },
    { "sub-pixel short", { 20.3f, 22.1f }, { 30.6f, 31.4f }, 1.2f, 1.0f, whole },
    { "beyond the image", { -20.0f, 90.0f }, { -5.0f, 60.0f }, 2.0f, 1.0f, whole },
    { "outside the clip", { 4.0f, 60.0f }, { 40.0f, 6.0f }, 1.5f, 1.0f, { 16, 8, 24, 20 } },
};

juce::Image startingCover()
{
    // Half of it already covered, to show the segments go over what is there.
    juce::Image image (juce::Image::SingleChannel, whole.getWidth(), whole.getHeight(), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colours::white.withAlpha (0.4f));
    g.fillRect (0, 24, 64, 24);
    return image;
}
} // namespace segmentcovertests

// Distances taken to a 256th of a pixel round a share another way now and then: every pixel within two levels,
// the same area touched, and nothing outside the clip changed.
TEST (SegmentCover, CoversAsCoverageLinesDoes)
{
    for (const auto& c : segmentcovertests::segmentCases)
    {
        SCOPED_TRACE (c.name);
        auto expected = segmentcovertests::startingCover(), cover = segmentcovertests::startingCover();
        pixels::CoverageLines reference;
        pixels::SegmentCover segments;
        const auto count = c.xs.size() / 2;
        reference.addSegments (expected, c.xs.data(), c.ys.data(), count, c.width, c.opacity, c.clip);
        segments.addSegments (cover, c.xs.data(), c.ys.data(), count, c.width, c.opacity, c.clip);
        EXPECT_EQ (segments.touched, reference.touched);
        const auto before = segmentcovertests::startingCover();
        int largest = 0, covered = 0;
        for (int y = 0; y < cover.getHeight(); ++y)
            for (int x = 0; x < cover.getWidth(); ++x)
            {
                const auto alpha = cover.getPixelAt (x, y).getAlpha();
                largest = std::max (largest, std::abs (alpha - expected.getPixelAt (x, y).getAlpha()));
                covered += alpha != before.getPixelAt (x, y).getAlpha() ? 1 : 0;
                if (! c.clip.contains (x, y))
                    ASSERT_EQ (alpha, before.getPixelAt (x, y).getAlpha()) << x << ", " << y;
            }
        EXPECT_LE (largest, 2);
        EXPECT_GT (covered, 0);
    }
}

// Shapes one after the other build up in the cover, the scratch cleared between them.
TEST (SegmentCover, ShapesInTurnAsCoverageLinesLaysThem)
{
    auto expected = segmentcovertests::startingCover(), cover = segmentcovertests::startingCover();
    pixels::CoverageLines reference;
    pixels::SegmentCover segments;
    for (const auto& c : segmentcovertests::segmentCases)
    {
        reference.addSegments (expected, c.xs.data(), c.ys.data(), c.xs.size() / 2, c.width, c.opacity, c.clip);
        segments.addSegments (cover, c.xs.data(), c.ys.data(), c.xs.size() / 2, c.width, c.opacity, c.clip);
    }
    int largest = 0;
    for (int y = 0; y < cover.getHeight(); ++y)
        for (int x = 0; x < cover.getWidth(); ++x)
            largest = std::max (largest,
                                std::abs (cover.getPixelAt (x, y).getAlpha() - expected.getPixelAt (x, y).getAlpha()));
    EXPECT_LE (largest, 3);
}
