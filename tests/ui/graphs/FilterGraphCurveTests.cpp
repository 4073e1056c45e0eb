/*
 * Checks how FilterGraphPanel turns curve data into paths, markers and pixels. The first tests set
 * data and a range, call buildCurvePaths or collectTestMarkers, and compare the points with the
 * places that the fixture's xOf and yOf give at that moment. Two more check the reference curve's
 * table and the frequency sets. The last ones are about what a panel keeps between paints: they
 * change one thing at a time and compare the result with the current grid, or with the picture of
 * a newly made panel. Changes add up within a test, so the order of its steps matters.
 */
#include "FilterGraphTestSupport.h"
#include "ReferencePicture.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
using filtergraphtest::FilterGraphTest;
using filtergraphtest::FilterGraphTree;
using filtergraphtest::pointsOf;
using Point = juce::Point<float>;

// The count is asserted first, because the loop indexes both vectors by the expected size. A
// failed ASSERT_EQ leaves only this helper, so the calling test goes on with its next check.
void expectPoints (const std::vector<Point>& actual, const std::vector<Point>& expected, const char* what)
{
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (actual[i].x, expected[i].x, 1.0e-3f) << what << " point " << i;
        EXPECT_NEAR (actual[i].y, expected[i].y, 1.0e-3f) << what << " point " << i;
    }
}
} // namespace

TEST_F (FilterGraphTest, PointsAbove20kHzAreSkippedAndLowOnesSitAtTheLeftEdge)
{
    auto& p = makePanel();
    lockRange (-2.0f, 10.0f);
    // The three levels all lie within the locked range of -2 to 10, so a missing third point can
    // only come from its frequency of 25 kHz. The 10 Hz point is kept and moved to the plot's left
    // edge.
    p.setTargetCorrectionCurve ({ 10.0f, 1000.0f, 25000.0f }, { 0.0f, 4.0f, 8.0f }, { 2.0f, 2.0f, 2.0f });
    const auto plot = p.getGrid().getPlotArea();
    const auto paths = p.buildCurvePaths (plot);

    EXPECT_EQ (xOf (10.0f), plot.getX());
    expectPoints (pointsOf (paths.leftOutline), { { plot.getX(), yOf (0.0f) }, { xOf (1000.0f), yOf (4.0f) } }, "left");
    // The fill is the outline with a bottom point added at each end. It drops at the last point
    // kept, 1000 Hz, and doesn't run on to the plot's right edge.
    expectPoints (pointsOf (paths.leftFill),
                  { { plot.getX(), plot.getBottom() },
                    { plot.getX(), yOf (0.0f) },
                    { xOf (1000.0f), yOf (4.0f) },
                    { xOf (1000.0f), plot.getBottom() } },
                  "left fill");
    EXPECT_EQ (pointsOf (paths.rightOutline).size(), 2u);
}

TEST_F (FilterGraphTest, APointOutsideTheRangeIsLeftOutAndTheOutlineJoinsItsNeighbours)
{
    auto& p = makePanel();
    lockRange (-2.0f, 10.0f);
    // Against the range of -2 to 10, the left level 12 is too high and -3 too low, so only the
    // points at 100 and 5000 Hz stay and one straight line joins them. The right levels are all 1,
    // so its four points show that the frequencies themselves are not dropped.
    p.setTargetCorrectionCurve ({ 100.0f, 1000.0f, 5000.0f, 8000.0f }, { 0.0f, 12.0f, 6.0f, -3.0f },
                                { 1.0f, 1.0f, 1.0f, 1.0f });
    const auto paths = p.buildCurvePaths (p.getGrid().getPlotArea());
    expectPoints (pointsOf (paths.leftOutline), { { xOf (100.0f), yOf (0.0f) }, { xOf (5000.0f), yOf (6.0f) } },
                  "left");
    EXPECT_EQ (pointsOf (paths.rightOutline).size(), 4u);
}

TEST_F (FilterGraphTest, HidingTheRightChannelRemovesItsPathsAndMarkers)
{
    auto& p = makePanel();
    lockRange (-2.0f, 10.0f);
    p.setTargetCorrectionCurve ({ 100.0f, 1000.0f, 5000.0f }, { 0.0f, 4.0f, 6.0f }, { 1.0f, 2.0f, 3.0f });
    const auto plot = p.getGrid().getPlotArea();
    const auto before = p.buildCurvePaths (plot);
    p.setChannelsVisible (true, false);
    const auto after = p.buildCurvePaths (plot);
    EXPECT_TRUE (after.rightOutline.isEmpty());
    EXPECT_TRUE (after.rightFill.isEmpty());
    expectPoints (pointsOf (after.leftOutline), pointsOf (before.leftOutline), "left unchanged");
    expectPoints (pointsOf (after.leftFill), pointsOf (before.leftFill), "left fill unchanged");

    // Drawn: no pixel of the right colour's outline remains.
    p.setCurveColours (juce::Colours::lime, juce::Colours::red);
    // Counts the pixels that are clearly red. The left curve's lime has no red in it, so the left
    // curve alone adds nothing to the count.
    const auto countRed = [&p]
    {
        juce::Image image (juce::Image::ARGB, 400, 200, true);
        juce::Graphics g (image);
        p.drawCurves (g, p.getGrid().getPlotArea());
        int red = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 120 && c.getGreen() < 40)
                    ++red;
        return red;
    };
    EXPECT_EQ (countRed(), 0);
    // Showing the channel again proves that the count can find the right curve, so the zero above
    // isn't just the result of an empty picture.
    p.setChannelsVisible (true, true);
    EXPECT_GT (countRed(), 100);

    // One frequency with a left and a right level gives two markers. Hiding the right channel must
    // leave the left one, which the flag on the remaining marker confirms.
    p.setViewData (FilterGraphPanel::test, { { 1000.0f }, { 4.0f }, { 6.0f }, "test" });
    p.selectViewMode (FilterGraphPanel::test);
    EXPECT_EQ (p.collectTestMarkers (plot).size(), 2u);
    p.setChannelsVisible (true, false);
    const auto markers = p.collectTestMarkers (plot);
    ASSERT_EQ (markers.size(), 1u);
    EXPECT_FALSE (markers[0].right);
}

TEST_F (FilterGraphTest, AShortLeftVectorEndsEarlyWithoutTouchingTheRight)
{
    auto& p = makePanel();
    lockRange (-2.0f, 10.0f);
    // The left levels stop one short of the frequencies. The left outline then ends at 1000 Hz and
    // its fill drops to the bottom there, while the right one goes on to 5000 Hz.
    p.setTargetCorrectionCurve ({ 100.0f, 1000.0f, 5000.0f }, { 1.0f, 2.0f }, { 3.0f, 4.0f, 5.0f });
    const auto paths = p.buildCurvePaths (p.getGrid().getPlotArea());
    expectPoints (pointsOf (paths.leftOutline), { { xOf (100.0f), yOf (1.0f) }, { xOf (1000.0f), yOf (2.0f) } },
                  "left");
    expectPoints (pointsOf (paths.rightOutline),
                  { { xOf (100.0f), yOf (3.0f) }, { xOf (1000.0f), yOf (4.0f) }, { xOf (5000.0f), yOf (5.0f) } },
                  "right");
    EXPECT_EQ (pointsOf (paths.leftFill).back(), Point (xOf (1000.0f), p.getGrid().getPlotArea().getBottom()));
}

TEST (FilterGraphReference, TableOf200PointsBuiltOnce)
{
    const auto& curve = FilterGraphPanel::getReferenceHearingCurve();
    ASSERT_EQ (curve.size(), 200u);
    // The frequencies run from 39 to 39 + 19900 = 19939 Hz. They are whole numbers small enough
    // for a float to hold exactly, so they can be compared without a tolerance.
    for (size_t i = 0; i < curve.size(); ++i)
        EXPECT_EQ (curve[i].frequency, 39.0f + 100.0f * (float) i);
    // minmax_element gives the first smallest and the last largest entry. Index 34 is 3439 Hz, and
    // a largest entry at index 0 means that every later level is lower than the one at 39 Hz.
    const auto [low, high] =
        std::minmax_element (curve.begin(), curve.end(), [] (auto& a, auto& b) { return a.level < b.level; });
    EXPECT_EQ (low - curve.begin(), 34);
    EXPECT_FLOAT_EQ (low->level, 0.0030f);
    EXPECT_EQ (high - curve.begin(), 0);
    EXPECT_FLOAT_EQ (high->level, 58.1236f);
    EXPECT_FLOAT_EQ (curve[199].level, 49.7199f);
    // The same address on a second call shows that the table is returned by reference and not
    // built again.
    EXPECT_EQ (&FilterGraphPanel::getReferenceHearingCurve(), &curve);
}

TEST (FilterGraphReference, TestFrequencySets)
{
    struct Case
    {
        int set;
        float hz;
        bool expected;
    };
    // A measured frequency needn't match exactly: set 1 takes 1000.5 and 999.2, which are 0.5 and
    // 0.8 away from 1000, but not 1001.5. The last row tries numbers outside 1 to 4, where the
    // frequencies given are accepted, even 1 Hz for set -1.
    const Case cases[] = {
        { 1, 1000.5f, true }, { 1, 1001.5f, false }, { 1, 3000.0f, false }, { 1, 999.2f, true },
        { 2, 3000.0f, true }, { 3, 5550.0f, true },  { 4, 125.0f, false },  { 4, 19000.0f, true },
        { 0, 3000.0f, true }, { 5, 3000.0f, true },  { -1, 1.0f, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (FilterGraphPanel::isTestFrequency (c.set, c.hz), c.expected) << c.set << " " << c.hz;
}

TEST_F (FilterGraphTest, TestViewMarksTheFrequenciesOfTheChosenSet)
{
    auto& p = makePanel();
    p.setViewData (FilterGraphPanel::test, { { 1000.5f, 1001.5f, 3000.0f, 10.0f },
                                             { 50.0f, 50.0f, 50.0f, 50.0f },
                                             { 60.0f, 60.0f, 60.0f, 60.0f },
                                             "test" });
    p.selectViewMode (FilterGraphPanel::test);
    const auto plot = p.getGrid().getPlotArea();

    // With set 1 only 1000.5 Hz of the four frequencies is marked. It gives two markers, the left
    // channel's before the right's.
    data.setIndex ("htSubProfile0", 1);
    auto markers = p.collectTestMarkers (plot);
    ASSERT_EQ (markers.size(), 2u);
    EXPECT_EQ (markers[0].centre, Point (xOf (1000.5f), yOf (50.0f)));
    EXPECT_FALSE (markers[0].right);
    EXPECT_EQ (markers[1].centre, Point (xOf (1000.5f), yOf (60.0f)));
    EXPECT_TRUE (markers[1].right);

    // These sets don't narrow the choice, so three frequencies with two channels each make six
    // markers. The 10 Hz entry is dropped for its place on the axis, not by the set.
    for (auto set : { 0, 5 })
    {
        data.setIndex ("htSubProfile0", set);
        EXPECT_EQ (p.collectTestMarkers (plot).size(), 6u) << "set " << set << ": all but the one below 20 Hz";
    }

    // This tree is built without the parameter that holds the set. The panel must then mark both
    // frequencies in both channels, four markers, as it does for set 0.
    FilterGraphTree withoutSet (false);
    FilterGraphPanel other (withoutSet.tree, nullptr, true, false);
    other.setBounds (0, 0, 400, 200);
    other.setViewData (FilterGraphPanel::test, { { 1000.5f, 3000.0f }, { 50.0f, 50.0f }, { 60.0f, 60.0f }, "test" });
    other.selectViewMode (FilterGraphPanel::test);
    EXPECT_EQ (other.collectTestMarkers (other.getGrid().getPlotArea()).size(), 4u) << "missing parameter";
}

TEST_F (FilterGraphTest, TestViewDrawsTheReferenceBandWithoutData)
{
    auto& p = makePanel();
    p.selectViewMode (FilterGraphPanel::test);
    p.getGrid().setYRange (0.0f, 120.0f, true);
    juce::Image image (juce::Image::ARGB, 400, 200, true);
    {
        // The Graphics object lives only in this block, so drawing has ended before the picture is
        // saved and its pixels are read.
        juce::Graphics g (image);
        p.drawCurves (g, p.getGrid().getPlotArea());
    }
    // The band's bottom is filled, nothing lies outside the plot.
    widgettest::saveScreenshotIn ("filter-graphs", image, "test_view_band_only");
    EXPECT_GT (image.getPixelAt (200, 168).getAlpha(), 200);
    EXPECT_EQ (image.getPixelAt (20, 100).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (200, 10).getAlpha(), 0);
    // Above the band (about 18 dB at 10 kHz, y near 148) the plot stays clear.
    EXPECT_EQ (image.getPixelAt ((int) xOf (10000.0f), 60).getAlpha(), 0);
}

// The curves' places along the frequency axis are kept between paints: each change of the grid's width, warp
// or frequencies, or of the curve's own frequencies, puts the points where the grid puts them at that moment.
TEST_F (FilterGraphTest, CurvePointsFollowEveryChangeOfTheFrequencyAxis)
{
    auto& p = makePanel();
    lockRange (-2.0f, 10.0f);
    // All the levels lie within the locked range, and the frequencies used below stay within each
    // axis that is set. No point is dropped, so the outline has one point for each frequency.
    const std::vector<float> levels { 1.0f, 5.0f, 2.0f, 8.0f, 3.0f };
    const auto expectOnTheGrid = [&] (const std::vector<float>& frequencies, const char* what)
    {
        // The plot area is read anew on each call, since the change of bounds below also changes
        // it. The places are compared exactly: a kept place must equal the one the grid gives now.
        const auto plot = p.getGrid().getPlotArea();
        const auto points = pointsOf (p.buildCurvePaths (plot).leftOutline);
        ASSERT_EQ (points.size(), frequencies.size()) << what;
        for (size_t i = 0; i < frequencies.size(); ++i)
        {
            EXPECT_EQ (points[i].x, xOf (frequencies[i])) << what << " point " << i;
            EXPECT_EQ (points[i].y, yOf (levels[i])) << what << " point " << i;
        }
    };

    std::vector<float> frequencies { 30.0f, 200.0f, 1000.0f, 4000.0f, 15000.0f };
    p.setTargetCorrectionCurve (frequencies, levels, levels);
    expectOnTheGrid (frequencies, "first");
    // Nothing has changed since the first call, so this covers the case where the kept places may
    // be used again.
    expectOnTheGrid (frequencies, "again");

    p.getGrid().setWarpAmount (0.6f);
    expectOnTheGrid (frequencies, "warped");

    p.setBounds (0, 0, 520, 200);
    expectOnTheGrid (frequencies, "wider");

    // This is a copy of the axis, so the new limits take effect only with the call to setXAxis.
    auto axis = p.getGrid().getXAxis();
    axis.minHz = 25.0f;
    axis.maxHz = 18000.0f;
    p.getGrid().setXAxis (axis);
    expectOnTheGrid (frequencies, "another range");

    // There are five frequencies as before, so a check of the count alone would leave the points
    // at their old places, such as 30 Hz instead of 40.
    frequencies = { 40.0f, 300.0f, 1200.0f, 5000.0f, 16000.0f };
    p.setTargetCorrectionCurve (frequencies, levels, levels);
    expectOnTheGrid (frequencies, "other frequencies of the same count");
}

namespace
{
/** The panel's curves drawn over a clear 400 x 200 picture at a display scale. */
juce::Image drawCurvesAt (FilterGraphPanel& panel, float scale)
{
    // The picture is 400 x 200 units whatever the panel's own size, so pictures drawn at the same
    // scale can be compared pixel by pixel.
    juce::Image image (juce::Image::ARGB, (int) (400 * scale), (int) (200 * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    panel.drawCurves (g, panel.getGrid().getPlotArea());
    return image;
}
} // namespace

// The curves' paths and strokes are kept between paints: after each change a panel that has painted before
// draws exactly what a new panel in the same state draws, at 1x and 2x.
TEST_F (FilterGraphTest, KeptCurvesDrawWhatANewPanelDraws)
{
    auto& p = makePanel();
    const auto expectSame = [] (const juce::Image& a, const juce::Image& b, const char* what)
    {
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++differing;
        EXPECT_EQ (differing, 0) << what;
    };

    std::vector<float> frequencies, left, right;
    for (int i = 0; i < 300; ++i)
    {
        frequencies.push_back (20.0f * std::pow (1000.0f, (float) i / 299.0f));
        left.push_back (2.0f + 4.0f * std::sin ((float) i * 0.05f));
        right.push_back (5.0f + 3.0f * std::cos ((float) i * 0.07f));
    }
    // Applies one change to the panel under test, then builds a second panel and gives it the
    // state read back from the first. A new kind of state that affects the drawing has to be
    // copied here too, or the two pictures will differ for that reason alone.
    const auto check = [&] (const char* what, const std::function<void (FilterGraphPanel&)>& change)
    {
        change (p);
        // Declared before the panel that uses it, so that it is destroyed after it.
        FilterGraphTree otherData;
        FilterGraphPanel fresh (otherData.tree, nullptr, true, false);
        fresh.setBounds (p.getBounds());
        fresh.getGrid().setWarpAmount (p.getGrid().getWarpAmount());
        fresh.getGrid().setYRange (p.getGrid().getYAxis().minValue, p.getGrid().getYAxis().maxValue, true);
        fresh.setTargetCorrectionCurve (p.getDisplayFrequencies(), p.getDisplayLeft(), p.getDisplayRight());
        // The range is set once more after the curve, so that the new panel draws with the range
        // of the first one even if setting the curve has moved it.
        fresh.getGrid().setYRange (p.getGrid().getYAxis().minValue, p.getGrid().getYAxis().maxValue, true);
        fresh.setChannelsVisible (p.isLeftVisible(), p.isRightVisible());
        // Each check starts at the scale at which the one before it ended, so the scale can't hide
        // a change that was missed. Going back from 2x to 1x also shows that strokes made for one
        // scale aren't used at the other.
        for (auto scale : { 1.0f, 2.0f, 1.0f })
            expectSame (drawCurvesAt (p, scale), drawCurvesAt (fresh, scale), what);
    };

    check ("first", [&] (FilterGraphPanel& panel) { panel.setTargetCorrectionCurve (frequencies, left, right); });
    check ("again", [] (FilterGraphPanel&) {});
    // Changes one level of 300 and leaves the count and the frequencies alone. The point near 640
    // Hz goes from about 5.75 to 8.75, still within the range, so only a comparison of the levels
    // themselves can notice it.
    left[150] += 3.0f;
    check ("one level", [&] (FilterGraphPanel& panel) { panel.setTargetCorrectionCurve (frequencies, left, right); });
    check ("right hidden", [] (FilterGraphPanel& panel) { panel.setChannelsVisible (true, false); });
    check ("both shown", [] (FilterGraphPanel& panel) { panel.setChannelsVisible (true, true); });
    check ("range", [] (FilterGraphPanel& panel) { panel.getGrid().setYRange (-4.0f, 14.0f, true); });
    check ("warp", [] (FilterGraphPanel& panel) { panel.getGrid().setWarpAmount (0.5f); });
    check ("narrower", [] (FilterGraphPanel& panel) { panel.setBounds (0, 0, 330, 200); });
}

// The drawn curves are kept as a picture between paints: after each change of what it shows a panel that has
// painted before draws exactly what a new panel given the same changes draws, at 1x and 2x.
TEST_F (FilterGraphTest, AKeptPictureFollowsColoursThemeViewsAndTheTestSet)
{
    widgettest::DefaultThemeAfterTest restoreTheme;
    const auto differing = testsupport::differingPixels;

    std::vector<float> frequencies, levels;
    for (auto hz : { 125.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f, 12500.0f, 16000.0f })
    {
        frequencies.push_back (hz);
        levels.push_back (30.0f + 10.0f * std::sin (hz * 0.001f));
    }
    ThemeSeeds otherSeeds;
    otherSeeds.accentPrimary = juce::Colour (0xff20d0a0);
    otherSeeds.accentSecondary = juce::Colour (0xffe08020);

    using Change = std::function<void (FilterGraphPanel&)>;
    // The order counts: each change builds on those before it, and the loop below picks out the
    // test set and the theme by their positions, 3 and 4. An entry added before them moves those
    // numbers.
    const std::pair<const char*, Change> changes[] = {
        { "curves", [&] (FilterGraphPanel& p) { p.setTargetCorrectionCurve (frequencies, levels, levels); } },
        { "colours", [] (FilterGraphPanel& p) { p.setCurveColours (juce::Colours::lime, juce::Colours::red); } },
        { "test view",
          [&] (FilterGraphPanel& p)
          {
              p.setViewData (FilterGraphPanel::test, { frequencies, levels, levels, "test" });
              p.selectViewMode (FilterGraphPanel::test);
          } },
        { "test set", [this] (FilterGraphPanel&) { data.setIndex ("htSubProfile0", 2); } },
        { "theme", [&] (FilterGraphPanel&) { Theme::ThemeManager::getInstance().setSeeds (otherSeeds); } },
        { "target view", [] (FilterGraphPanel& p) { p.selectViewMode (FilterGraphPanel::target); } },
    };

    auto& kept = makePanel();
    // The panel paints at both scales before the first change, so that it already has something to
    // keep. Index 0 holds the 1x picture and index 1 the 2x one.
    std::vector<juce::Image> before { drawCurvesAt (kept, 1.0f), drawCurvesAt (kept, 2.0f) };
    for (size_t i = 0; i < std::size (changes); ++i)
    {
        changes[i].second (kept);
        FilterGraphPanel fresh (data.tree, nullptr, true, false);
        fresh.setBounds (kept.getBounds());
        // Replays the changes so far, in order, on a panel that has never painted. At step 3, for
        // example, it gets changes 0 to 2 and finds the new test set in the tree it shares.
        for (size_t j = 0; j <= i; ++j)
            if (j != 3 && j != 4) // the tree and the theme are shared
                changes[j].second (fresh);
        for (int k = 0; k < 2; ++k)
        {
            const auto scale = k == 0 ? 1.0f : 2.0f;
            const auto image = drawCurvesAt (kept, scale);
            EXPECT_EQ (differing (image, drawCurvesAt (fresh, scale)), 0) << changes[i].first << " at " << scale;
            // Being equal to the new panel would prove little if the change had no visible effect.
            // The picture must therefore also differ from the one before the change at the same
            // scale, which is why both are replaced after each step.
            EXPECT_GT (differing (image, before[(size_t) k]), 0) << changes[i].first << " shows at " << scale;
            before[(size_t) k] = image;
        }
    }
}
