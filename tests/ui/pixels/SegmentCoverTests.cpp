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

// Spokes from the fan's pixels against the same segments laid one by one: within a level (the direction is kept to
// a 65536th of a pixel from the hub's, not from each end), the same area touched, nothing outside the clip changed.
TEST (SpokeFan, LaysItsSpokesAsSegmentCoverDoes)
{
    const float hubX = 32.3f, hubY = 40.0f, longest = 30.0f;
    const std::vector<float> angles { -1.5707964f, -1.1f, -0.7853982f, 0.0f, 0.05f, 0.9f, 1.5707964f };
    std::vector<float> unitX, unitY;
    for (auto a : angles)
    {
        unitX.push_back (std::sin (a));
        unitY.push_back (-std::cos (a));
    }
    struct SpokeCase
    {
        float width;
        juce::Rectangle<int> clip;
        std::vector<float> lengths; // per direction; the fan's longest, short, under a pixel, none
    };
    const SpokeCase cases[] = {
        { 1.0f, segmentcovertests::whole, { 30.0f, 12.4f, 0.4f, 0.0f, 21.7f, 30.0f, 5.5f } },
        { 4.8f, segmentcovertests::whole, { 17.2f, 30.0f, 9.9f, 25.0f, 2.5f, 0.8f, 30.0f } },
        { 2.4f, { 0, 0, 64, 40 }, { 30.0f, 3.0f, 30.0f, 14.1f, 30.0f, 6.6f, 19.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        auto expected = segmentcovertests::startingCover(), cover = segmentcovertests::startingCover();
        pixels::SegmentCover segments;
        pixels::SpokeFan fan;
        fan.build (cover, hubX, hubY, unitX.data(), unitY.data(), unitX.size(), c.width, longest, c.clip);
        std::vector<float> xs, ys;
        std::vector<int> directions;
        for (size_t d = 0; d < unitX.size(); ++d)
        {
            xs.insert (xs.end(), { hubX, hubX + unitX[d] * c.lengths[d] });
            ys.insert (ys.end(), { hubY, hubY + unitY[d] * c.lengths[d] });
            directions.push_back ((int) d);
        }
        segments.addSegments (expected, xs.data(), ys.data(), unitX.size(), c.width, 0.7f, c.clip);
        fan.addSpokes (cover, directions.data(), c.lengths.data(), directions.size(), 0.7f);
        EXPECT_EQ (fan.touched, segments.touched);
        const auto before = segmentcovertests::startingCover();
        int largest = 0;
        for (int y = 0; y < cover.getHeight(); ++y)
            for (int x = 0; x < cover.getWidth(); ++x)
            {
                const auto alpha = cover.getPixelAt (x, y).getAlpha();
                largest = std::max (largest, std::abs (alpha - expected.getPixelAt (x, y).getAlpha()));
                if (! c.clip.contains (x, y))
                    ASSERT_EQ (alpha, before.getPixelAt (x, y).getAlpha()) << x << ", " << y;
            }
        EXPECT_LE (largest, 1);

        // A second call starts from a clear scratch.
        segments.addSegments (expected, xs.data(), ys.data(), 2, c.width, 0.5f, c.clip);
        fan.addSpokes (cover, directions.data(), c.lengths.data(), 2, 0.5f);
        for (int y = 0; y < cover.getHeight(); ++y)
            for (int x = 0; x < cover.getWidth(); ++x)
                ASSERT_LE (std::abs (cover.getPixelAt (x, y).getAlpha() - expected.getPixelAt (x, y).getAlpha()), 1)
                    << x << ", " << y;
    }
}
