// Thin lines accumulated into a cover against the framework's stroke of the same lines into an alpha image.
#include "../../support/ReferencePicture.h"
#include "ui/pixels/CoverageLines.h"

#include <gtest/gtest.h>

namespace
{
struct LineCase
{
    const char* name;
    std::vector<float> xs, ys; // a polyline, or segment end pairs when `segments`
    bool segments;
    float width, opacity;
    juce::Rectangle<int> clip;
    int worst = 20; // the most levels an edge pixel may differ by
};

const juce::Rectangle<int> whole { 0, 0, 64, 48 };

const LineCase lineCases[] = {
    { "horizontal", { 4.0f, 60.0f }, { 10.5f, 10.5f }, false, 1.0f, 1.0f, whole },
    { "horizontal between rows", { 4.0f, 60.0f }, { 20.0f, 20.0f }, false, 1.5f, 0.8f, whole },
    { "vertical", { 30.25f, 30.25f }, { 2.0f, 44.0f }, false, 2.4f, 1.0f, whole },
    { "diagonal", { 3.0f, 59.0f }, { 44.0f, 4.0f }, false, 1.0f, 1.0f, whole },
    { "shallow", { 2.0f, 62.0f }, { 21.3f, 27.9f }, false, 2.4f, 0.9f, whole },
    { "nearly level", { 60.0f, 3.0f }, { 15.2f, 15.35f }, false, 1.0f, 1.0f, whole },
    { "thin diagonal", { 5.3f, 50.7f }, { 3.2f, 41.9f }, false, 0.6f, 0.5f, whole },
    { "sub-pixel short", { 20.3f, 22.1f }, { 30.6f, 31.4f }, false, 1.2f, 1.0f, whole },
    { "gentle polyline",
      { 2.0f, 12.0f, 22.0f, 32.0f, 42.0f, 52.0f, 62.0f },
      { 30.0f, 28.0f, 27.5f, 29.0f, 31.5f, 32.0f, 30.5f },
      false,
      1.2f,
      0.9f,
      whole },
    { "rays from a hub",
      { 32.0f, 8.0f, 32.0f, 56.0f, 32.0f, 32.0f, 32.0f, 20.0f },
      { 46.0f, 10.0f, 46.0f, 12.0f, 46.0f, 4.0f, 46.0f, 6.0f },
      true,
      1.0f,
      0.7f,
      whole,
      52 }, // where the butt ends cross at the hub
    { "beyond the image", { -20.0f, 90.0f }, { -5.0f, 60.0f }, false, 2.0f, 1.0f, whole },
    { "outside the clip", { 4.0f, 60.0f }, { 40.0f, 6.0f }, false, 1.5f, 1.0f, { 16, 8, 24, 20 } },
};

juce::Image strokedByTheFramework (const LineCase& c, const juce::Image& start)
{
    auto image = start.createCopy();
    juce::Path path;
    const auto points = c.xs.size();
    for (size_t k = 0; k < points; ++k)
    {
        if (k == 0 || (c.segments && k % 2 == 0))
            path.startNewSubPath (c.xs[k], c.ys[k]);
        else
            path.lineTo (c.xs[k], c.ys[k]);
    }
    juce::Graphics g (image);
    g.reduceClipRegion (c.clip);
    g.setColour (juce::Colours::white.withAlpha (c.opacity));
    g.strokePath (path, juce::PathStrokeType (c.width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    return image;
}

juce::Image startingCover()
{
    // Half of it already covered, to show the lines go over what is there.
    juce::Image image (juce::Image::SingleChannel, whole.getWidth(), whole.getHeight(), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colours::white.withAlpha (0.4f));
    g.fillRect (0, 24, 64, 24);
    return image;
}
} // namespace

// Edge pixels may round another way than the framework's area rule: each within the case's `worst` levels (a
// twelfth of the range, a fifth where butt ends cross), and all within two levels but for one pixel in twenty of
// the picture (the lines' own edge pixels).
TEST (CoverageLines, MatchTheFrameworksStrokeOfTheSameLines)
{
    pixels::CoverageLines lines;
    for (const auto& c : lineCases)
    {
        SCOPED_TRACE (c.name);
        auto cover = startingCover();
        const auto expected = strokedByTheFramework (c, cover);
        if (c.segments)
            lines.addSegments (cover, c.xs.data(), c.ys.data(), c.xs.size() / 2, c.width, c.opacity, c.clip);
        else
            lines.addPolyline (cover, c.xs.data(), c.ys.data(), c.xs.size(), c.width, c.opacity, c.clip);
        const testsupport::PictureTolerance tolerance { 2, 0.05, c.worst };
        EXPECT_EQ (testsupport::compareImages (cover, expected, tolerance), juce::String());
        // Nothing outside the clip changes.
        const auto before = startingCover();
        for (int y = 0; y < cover.getHeight(); ++y)
            for (int x = 0; x < cover.getWidth(); ++x)
                if (! c.clip.contains (x, y))
                    ASSERT_EQ (cover.getPixelAt (x, y).getAlpha(), before.getPixelAt (x, y).getAlpha());
    }
}

// Steep segments are walked a column at a time, level ones a row at a time: the same lines with x and y swapped
// swap which way each is walked, and give the same cover, transposed, to the level.
TEST (CoverageLines, TransposedLinesGiveTheTransposedCover)
{
    const juce::Rectangle<int> clip { 3, 2, 52, 40 };
    const auto transposedOf = [] (juce::Rectangle<int> r)
    { return juce::Rectangle<int> (r.getY(), r.getX(), r.getHeight(), r.getWidth()); };
    // Over a cover half covered already (the left half, the top half when transposed).
    const juce::Rectangle<int> covered { 0, 0, whole.getWidth() / 2, whole.getHeight() };
    const auto draw = [] (const LineCase& c, const std::vector<float>& xs, const std::vector<float>& ys,
                          juce::Rectangle<int> bounds, juce::Rectangle<int> area, juce::Rectangle<int> start)
    {
        juce::Image cover (juce::Image::SingleChannel, bounds.getWidth(), bounds.getHeight(), true,
                           juce::SoftwareImageType());
        {
            juce::Graphics g (cover);
            g.setColour (juce::Colours::white.withAlpha (0.3f));
            g.fillRect (start);
        }
        pixels::CoverageLines lines;
        if (c.segments)
            lines.addSegments (cover, xs.data(), ys.data(), xs.size() / 2, c.width, c.opacity, area);
        else
            lines.addPolyline (cover, xs.data(), ys.data(), xs.size(), c.width, c.opacity, area);
        return cover;
    };
    const LineCase cases[] = {
        // Tone walls: steep sides up to a peak and down again, a thin spike folding back on itself, and level runs.
        { "walls and a spike",
          { 2.0f, 10.0f, 12.5f, 13.0f, 14.2f, 16.0f, 17.1f, 17.6f, 30.0f, 45.0f, 46.0f, 60.0f },
          { 44.0f, 43.0f, 20.0f, 4.5f, 21.0f, 40.0f, 6.0f, 39.0f, 38.0f, 37.0f, 9.0f, 40.0f },
          false,
          0.45f,
          0.8f,
          clip },
        { "wide steep and level", { 5.0f, 9.0f, 40.0f, 41.0f }, { 3.0f, 45.0f, 44.0f, 1.0f }, false, 1.6f, 0.6f, clip },
        { "crossing segments",
          { 8.0f, 50.0f, 30.0f, 31.0f, 4.0f, 60.0f },
          { 40.0f, 5.0f, 2.0f, 46.0f, 20.0f, 22.0f },
          true,
          0.9f,
          1.0f,
          clip },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto cover = draw (c, c.xs, c.ys, whole, c.clip, covered);
        const auto transposed =
            draw (c, c.ys, c.xs, transposedOf (whole), transposedOf (c.clip), transposedOf (covered));
        int differing = 0, lit = 0;
        for (int y = 0; y < cover.getHeight(); ++y)
            for (int x = 0; x < cover.getWidth(); ++x)
            {
                const auto a = cover.getPixelAt (x, y).getAlpha(), b = transposed.getPixelAt (y, x).getAlpha();
                differing += a != b ? 1 : 0;
                lit += a != 0 && x >= whole.getWidth() / 2 ? 1 : 0;
            }
        EXPECT_EQ (differing, 0);
        EXPECT_GT (lit, 40);
    }
}
