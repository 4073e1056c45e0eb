// The slices against a reference drawn with JUCE's path stroking, the paint caches' invalidation, and the slice
// rasteriser's line widths (the spectrum draws its curves with the rasteriser).
#include "SpectrogramTestSupport.h"

#include "ui/widgets/WidgetTestSupport.h"

using namespace spectrogramtest;

namespace
{
constexpr float sliceThickness = 0.45f; // the view's slice line width

// The start index lets a later call carry on where an earlier one stopped, so the tones stay
// continuous across calls. The 5 kHz tone's amplitude swings between 0 and 0.4 over about 125,700
// samples, roughly 164 rows of 768 pairs, so neighbouring rows differ and a picture shows when
// history has moved. The right channel is 0.6 of the left, so neither their sum nor their
// difference is silent.
void feedTwoTones (SpectrogramComponent& view, int pairs, int start = 0)
{
    feed (
        view, pairs,
        [] (int i)
        {
            const float tone = sine (440, 48000, i, 0.5) + sine (5000, 48000, i, 0.2 + 0.2 * std::sin (i / 20000.0));
            return std::pair { tone, 0.6f * tone };
        },
        start);
}

// Holds the settings that two views must share for their pictures to be comparable. The tests
// change a copy and hand it to apply, so a setting missing here, such as the level range, stays at
// the view's own default.
struct ViewSettings
{
    int width = 900, height = 560, historyRows = 360, slices = 160, placement = 0;
    bool use3D = true;
    float yaw = -60.0f, pitch = 25.0f, roll = 0.0f, depth = 320.0f;
};

// The tests call this before feeding samples, so rate and history length are in place when the
// first row is built.
void apply (SpectrogramComponent& view, const ViewSettings& s)
{
    view.sampleRate = 48000.0;
    view.setSize (s.width, s.height);
    view.setHistoryRows (s.historyRows);
    view.setSliceCount (s.slices);
    view.setPlacement (s.placement);
    view.setProjection3D (s.use3D);
    view.setViewAngles (s.yaw, s.pitch, s.roll, s.depth);
}

/** The slices as the view drew them with juce::Path strokes and gradient fills, over the view's picture
    without slices (a view with the same settings and no history). */
juce::Image referencePaint (SpectrogramComponent& view, const ViewSettings& settings, int& drawn)
{
    // Set before the early return below, so a view without history reports zero slices and not the
    // caller's old value.
    drawn = 0;
    SpectrogramComponent empty;
    apply (empty, settings);
    auto image = widgettest::paintOver (empty);

    // Geometry, history, projection and gradients all come from the view under test. The
    // comparison is therefore about which slices are drawn and how their lines are rasterised; a
    // mistake in the projection itself would appear in both pictures and go unnoticed here.
    const auto geometry = view.computeViewGeometry (view.getPlotArea(), view.getModelWidth(), view.getModelHeight(),
                                                    view.getDepthUnits());
    const auto rows = view.copyHistory (view.getHistoryRows());
    if (rows.empty())
        return image;

    juce::Graphics g (image);
    // paintOver has already finished with the image, so the slices need their own clip to stay
    // inside the plot.
    g.reduceClipRegion (view.getPlotArea().getSmallestIntegerContainer().getIntersection (view.getLocalBounds()));

    const int rowCount = (int) rows.size();
    const int count = std::min (view.getSliceCount(), rowCount);
    const float floorDb = view.getFloorDb(), ceilingDb = view.getCeilingDb();
    const float midLevel = (geometry.floorLevel + ceilingDb) / 2.0f;
    std::vector<SpectrogramComponent::SliceInfo> slices ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        // Spreads the slices evenly from the oldest row (index 0) to the newest. With 360 rows and
        // 160 slices, slice 1 lies at 359 / 159 = 2.26 and reads row 2. A single slice takes the
        // newest row, which also avoids dividing by zero.
        const float position =
            count > 1 ? (float) i * (float) (rowCount - 1) / (float) (count - 1) : (float) (rowCount - 1);
        auto& slice = slices[(size_t) i];
        slice.rowIndex = juce::jlimit (0, rowCount - 1, juce::roundToInt (position));
        // Age comes from the unrounded position, so spacing in depth stays even although the row
        // index is rounded. One unit is 179 rows: with 360 rows the oldest slice has age 359 / 179
        // = 2.01 and the newest has 0.
        slice.age = rowCount > 1 ? std::max (((float) (rowCount - 1) - position) / 179.0f, 0.0f) : 0.0f;
        slice.depthCoordinate = slice.age;
        // The anchor is the middle of the frequency axis at the level halfway between floor and
        // ceiling. It stands for the whole slice when the loop below measures how far apart two
        // slices are on screen.
        const auto anchor = view.toScreenFast (0.5f, midLevel, slice.depthCoordinate, geometry);
        slice.anchorX = anchor.x;
        slice.anchorY = anchor.y;
        // Called for its last argument, which receives the projected depth used for sorting; the
        // returned point is not needed.
        view.projectPoint (0.5f, midLevel, slice.depthCoordinate, geometry.modelWidth, geometry.modelHeight,
                           geometry.floorLevel, geometry.depthExtent, slice.projectedDepth);
    }
    // Farthest first, so nearer slices blend over the ones behind them. The sort is stable, so
    // slices of equal depth stay in oldest-to-newest order and the picture is repeatable.
    std::stable_sort (slices.begin(), slices.end(),
                      [] (const auto& a, const auto& b) { return a.projectedDepth > b.projectedDepth; });

    const int bins = (int) rows.front().size();
    // Length on screen of the frequency axis at the front (depth 0) for one level.
    const auto front = [&] (float level)
    {
        return view.toScreenFast (0.0f, level, 0.0f, geometry)
            .getDistanceFrom (view.toScreenFast (1.0f, level, 0.0f, geometry));
    };
    // Perspective can make the floor edge and the ceiling edge differ in length; the longer one
    // sets the resolution so that neither is undersampled.
    const float longest = std::max (front (geometry.floorLevel), front (ceilingDb));
    // About one point per pixel, plus one because n steps need n + 1 points, but no more than
    // there are bins. An axis that rounds to zero pixels still gets two columns.
    const int columns = juce::roundToInt (longest) >= 1 ? std::min (bins, juce::roundToInt (longest) + 1) : 2;
    // Integer division rounds the stride down, so there may be more points than columns: 1000 bins
    // over 300 pixels give 301 columns, a stride of 3 and 334 points. The lower limit of 1 matters
    // when a single bin meets two columns, since a stride of 0 would never end the loop.
    const int stride = std::max (bins / columns, 1);

    bool drawnAny = false;
    juce::Point<float> lastAnchor;
    for (size_t s = 0; s < slices.size(); ++s)
    {
        const auto& slice = slices[s];
        const juce::Point<float> anchor { slice.anchorX, slice.anchorY };
        // Skips a slice whose anchor is less than a pixel from the last one drawn, not the last
        // one looked at, so small steps add up: with anchors 0.4 pixels apart, those at 0 and 1.2
        // are drawn and the two between are skipped. The first and the last in drawing order, the
        // last being the nearest, are drawn in any case.
        if (drawnAny && s + 1 < slices.size() && anchor.getDistanceFrom (lastAnchor) < 1.0f)
            continue;
        const auto& row = rows[(size_t) slice.rowIndex];
        juce::Path path;
        float peak = floorDb;
        for (int start = 0; start < bins; start += stride)
        {
            const int end = std::min (start + stride, bins);
            // Takes the loudest bin of each group, so a narrow peak survives the reduction to
            // screen columns.
            const float level = *std::max_element (row.begin() + start, row.begin() + end);
            // Only the peak that chooses the gradient is clamped to the level range here; the
            // point below gets the level as it was stored.
            peak = std::max (peak, juce::jlimit (floorDb, ceilingDb, level));
            // Bins are spaced logarithmically, from 20 Hz at the first to 20 kHz at the last. A
            // group is placed at the frequency of its first bin, whichever bin held the maximum.
            const float x = view.frequencyToX (20.0f * std::pow (1000.0f, (float) start / (float) (bins - 1)));
            const auto point = view.toScreenFast (x, level, slice.depthCoordinate, geometry);
            if (start == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        // One gradient serves the whole slice, chosen by its highest level and its age, so it can
        // only be made once the loop over the bins has finished.
        g.setGradientFill (view.makeSliceGradient (peak, slice.age, geometry));
        g.strokePath (path,
                      juce::PathStrokeType (sliceThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        drawnAny = true;
        lastAnchor = anchor;
        ++drawn;
    }
    return image;
}

// Exact equality with no tolerance, alpha included. Sizes are compared first, so the loops read
// both images within their bounds.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

//==============================================================================

TEST (SpectrogramPaintCache, SlicesMatchThePathStrokedReference)
{
    // The defaults are the 3D camera view; the other two cases cover the small classic projection
    // and a rolled camera with more rows and slices than the defaults.
    ViewSettings cameraView;
    ViewSettings classic;
    classic.width = 340;
    classic.height = 250;
    classic.use3D = false;
    classic.placement = 2;
    ViewSettings rolled;
    rolled.historyRows = 540;
    rolled.slices = 360;
    rolled.yaw = 35.0f;
    rolled.pitch = 50.0f;
    rolled.roll = 20.0f;
    rolled.placement = 1;

    const std::pair<const char*, ViewSettings> cases[] = { { "3d-900x560", cameraView },
                                                           { "classic-340x250", classic },
                                                           { "rolled-900x560", rolled } };
    for (const auto& [name, settings] : cases)
    {
        SpectrogramComponent view;
        apply (view, settings);
        // A row takes 768 pairs, so this feeds 20 rows more than the history holds and the oldest
        // ones have already been replaced when the view paints.
        feedTwoTones (view, 768 * (settings.historyRows + 20));

        const auto painted = widgettest::paintOver (view);
        int referenceSlices = 0;
        const auto reference = referencePaint (view, settings, referenceSlices);
        SpectrogramComponent empty;
        apply (empty, settings);
        const auto withoutSlices = widgettest::paintOver (empty);
        EXPECT_EQ (view.getLastPaintedSliceCount(), referenceSlices) << name;
        // Guards against a comparison of two nearly empty pictures: with 160 slices asked for,
        // more than 128 must really be drawn.
        EXPECT_GT (referenceSlices, std::min (settings.slices, settings.historyRows) * 8 / 10) << name;

        const auto area = view.getPlotArea().getSmallestIntegerContainer().getIntersection (view.getLocalBounds());
        // Grid, box and labels are in both pictures. Subtracting the ink of the view without
        // slices leaves the slices' own light, so a 4 percent error in line width or opacity is
        // not hidden by the background.
        const double base = ink (withoutSlices, area);
        const double drawnInk = ink (painted, area) - base, referenceInk = ink (reference, area) - base;
        // An assertion and not an expectation, because the next line divides by this value.
        ASSERT_GT (referenceInk, 0.0) << name;
        EXPECT_NEAR (drawnInk / referenceInk, 1.0, 0.04) << name;

        // Averaging over 8 x 8 blocks tolerates small differences in edge smoothing between the
        // two rasterisers. The mean limit catches a general shift, the largest-block limit a line
        // that is missing or displaced in one place.
        const auto blocks = compareBlocks (painted, reference, area, 8);
        EXPECT_LT (blocks.mean, 0.6) << name;
        EXPECT_LT (blocks.largest, 14.0) << name;

        saveScreenshot (painted, juce::String ("slices-") + name);
        saveScreenshot (reference, juce::String ("slices-") + name + "-path-reference");
    }
}

TEST (SpectrogramPaintCache, NewestSliceLightsItsPeakInTheSliceColour)
{
    ViewSettings settings;
    settings.use3D = false;
    settings.yaw = -60.0f;
    settings.pitch = 60.0f;
    settings.historyRows = 30;
    SpectrogramComponent view;
    apply (view, settings);
    // One row of a single 1 kHz tone.
    feed (view, 768 * 3, [] (int i) { return std::pair { sine (1000, 48000, i), sine (1000, 48000, i) }; });
    ASSERT_EQ (view.getHistoryFilled(), 3);

    const auto image = widgettest::paintOver (view);
    const auto geometry = view.computeViewGeometry (view.getPlotArea(), view.getModelWidth(), view.getModelHeight(),
                                                    view.getDepthUnits());
    // Asks for 30 rows although only three are filled; the newest is at the back.
    const auto rows = view.copyHistory (30);
    const auto& newest = rows.back();
    const int peak = peakRow (newest);
    const float x = view.frequencyToX ((float) rowFrequency (peak, (int) newest.size()));
    // Depth 0 belongs to the newest slice, so this is where its peak should appear on screen.
    const auto top = view.toScreenFast (x, newest[(size_t) peak], 0.0f, geometry);

    // The brightest pixel near the peak's top is lit (over black) in the slice gradient's colour there.
    juce::Point<int> brightest;
    // Searches 5 x 5 pixels because rounding and edge smoothing can move the brightest pixel off
    // the computed point. The search starts from the default point (0, 0), so a pixel replaces it
    // only by being brighter than the image's corner.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
        {
            const juce::Point<int> p (juce::roundToInt (top.x) + dx, juce::roundToInt (top.y) + dy);
            if (image.getPixelAt (p.x, p.y).getBrightness() >
                image.getPixelAt (brightest.x, brightest.y).getBrightness())
                brightest = p;
        }
    const auto lit = image.getPixelAt (brightest.x, brightest.y);
    EXPECT_GT (lit.getBrightness(), 0.25f);

    const auto gradient = view.makeSliceGradient (newest[(size_t) peak], 0.0f, geometry);
    const auto along = gradient.point2 - gradient.point1;
    // Projects the pixel onto the gradient's axis, giving 0 at point1 and 1 at point2. For an axis
    // from (0, 50) to (0, 0), a pixel at y = 40 gives 500 / 2500 = 0.2.
    const auto position = (brightest.toFloat() - gradient.point1).getDotProduct (along) / along.getDotProduct (along);
    const auto expected = gradient.getColourAtPosition (juce::jlimit (0.0, 1.0, (double) position));
    // Compares ratios of channels because opacity and partial line coverage over black scale red,
    // green and blue alike: (100, 50, 200) at half coverage becomes (50, 25, 100), and red over
    // blue is still 0.5.
    EXPECT_NEAR ((float) lit.getRed() / (float) lit.getBlue(), (float) expected.getRed() / (float) expected.getBlue(),
                 0.1f);
    EXPECT_NEAR ((float) lit.getGreen() / (float) lit.getBlue(),
                 (float) expected.getGreen() / (float) expected.getBlue(), 0.1f);
}

TEST (SpectrogramPaintCache, RepaintsReuseTheLayersUntilSomethingChanges)
{
    SpectrogramComponent view;
    ViewSettings settings;
    apply (view, settings);
    feedTwoTones (view, 768 * 40);

    widgettest::paintOver (view);
    // Baselines taken after the first paint, which has to fill both layers. The later expectations
    // count from here, so the slice count reaches + 2 after a new row and a new fade.
    const int staticRenders = view.getStaticLayerRenderCount(), sliceRenders = view.getSliceRenderCount();
    const auto first = widgettest::paintOver (view);
    EXPECT_EQ (view.getStaticLayerRenderCount(), staticRenders);
    EXPECT_EQ (view.getSliceRenderCount(), sliceRenders);

    // A new row redraws the slices only.
    feedTwoTones (view, 768, 768 * 40);
    const auto second = widgettest::paintOver (view);
    EXPECT_EQ (view.getStaticLayerRenderCount(), staticRenders);
    EXPECT_EQ (view.getSliceRenderCount(), sliceRenders + 1);
    EXPECT_FALSE (samePixels (first, second));

    // A slice setting redraws the slices only.
    view.setFade (0.3f);
    widgettest::paintOver (view);
    EXPECT_EQ (view.getStaticLayerRenderCount(), staticRenders);
    EXPECT_EQ (view.getSliceRenderCount(), sliceRenders + 2);
}

// After each change the cached picture equals that of a new view built with the changed state.
TEST (SpectrogramPaintCache, ThemeResizeAndViewSettingsInvalidateTheStaticLayer)
{
    const widgettest::DefaultThemeAfterTest restoreTheme;
    // Feeds the same 60 rows each time, so two views with equal settings hold equal history and
    // can be compared pixel by pixel.
    const auto build = [] (const ViewSettings& settings)
    {
        auto view = std::make_unique<SpectrogramComponent>();
        apply (*view, settings);
        feedTwoTones (*view, 768 * 60);
        return view;
    };

    ViewSettings settings;
    auto view = build (settings);
    widgettest::paintOver (*view);

    // Captures view and settings by reference, so each call sees the changes made so far. The view
    // must redraw its static layer exactly once for the change, and the comparison view is built
    // afterwards, under the theme in force by then.
    const auto expectLikeNewView = [&] (const char* change)
    {
        const int renders = view->getStaticLayerRenderCount();
        const auto cached = widgettest::paintOver (*view);
        EXPECT_EQ (view->getStaticLayerRenderCount(), renders + 1) << change;
        const auto fresh = build (settings);
        // Leaves the top 30 pixels out of the comparison.
        const juce::Rectangle<int> belowHeader (0, 30, settings.width, settings.height - 30);
        EXPECT_TRUE (samePixels (cached.getClippedImage (belowHeader),
                                 widgettest::paintOver (*fresh).getClippedImage (belowHeader)))
            << change;
    };

    ThemeSeeds seeds;
    seeds.backgroundBase = juce::Colour (0xff102030);
    seeds.accentPrimary = juce::Colour (0xff20c0a0);
    seeds.accentSecondary = juce::Colour (0xff2060e0);
    Theme::ThemeManager::getInstance().setSeeds (seeds);
    view->refreshTheme(); // as the theme walk calls it
    expectLikeNewView ("theme");

    // Each step changes the settings and the view together, and the changes accumulate. Updating
    // only one of them would make this step and those after it compare different states.
    settings.width = 700;
    settings.height = 430;
    view->setSize (settings.width, settings.height);
    expectLikeNewView ("resize");

    settings.yaw = 40.0f;
    settings.pitch = 10.0f;
    view->setViewAngles (settings.yaw, settings.pitch, settings.roll, settings.depth);
    expectLikeNewView ("view angles");

    settings.placement = 2;
    view->setPlacement (settings.placement);
    expectLikeNewView ("placement");

    // The 60 rows fed fit into 120 as they did into 360, so the new view holds as many rows as the
    // old one.
    settings.historyRows = 120;
    view->setHistoryRows (settings.historyRows);
    expectLikeNewView ("history rows");

    // The level range is not part of ViewSettings, so build cannot reproduce it and only the
    // render count is checked.
    view->setDbRange (-60.0f, 0.0f);
    const int renders = view->getStaticLayerRenderCount();
    widgettest::paintOver (*view);
    EXPECT_EQ (view->getStaticLayerRenderCount(), renders + 1) << "level range";
}

// Painting through a scaled context (a high-density display) draws the layers at the physical resolution.
TEST (SpectrogramPaintCache, ScaledContextDrawsAtThePhysicalResolution)
{
    SpectrogramComponent view;
    ViewSettings settings;
    settings.width = 340;
    settings.height = 250;
    apply (view, settings);
    feedTwoTones (view, 768 * 100);

    const auto normal = widgettest::paintOver (view);
    // Twice 340 x 250, to match the scale of 2 below.
    auto doubled = widgettest::backdropImage (680, 500);
    {
        juce::Graphics g (doubled);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        view.paintEntireComponent (g, true);
    }
    const auto plot = view.getPlotArea().getSmallestIntegerContainer().reduced (30, 10);
    const auto normalLit = litPixels (normal, plot);
    const auto doubledLit =
        litPixels (doubled, { plot.getX() * 2, plot.getY() * 2, plot.getWidth() * 2, plot.getHeight() * 2 });
    // Doubling the scale covers four times as many pixels. The limits of 3 and 5 leave room for
    // thin lines and smoothed edges, which do not grow by exactly that factor; the ink is divided
    // by 4 for the same reason.
    EXPECT_GT (doubledLit, normalLit * 3);
    EXPECT_LT (doubledLit, normalLit * 5);
    EXPECT_NEAR (ink (doubled, doubled.getBounds()) / 4.0, ink (normal, normal.getBounds()),
                 0.12 * ink (normal, normal.getBounds()));
}

// Frame after frame, the slices drawn over what the last frame left are the slices drawn over a fresh static
// layer, byte for byte, at 1x, 1.5x and 2x, in the camera, rolled and classic projections.
TEST (SpectrogramPaintCache, FramesDrawnOverTheLastOnesMatchFreshFrames)
{
    ViewSettings cameraView;
    cameraView.historyRows = 540;
    cameraView.slices = 360;
    ViewSettings rolled = cameraView;
    rolled.yaw = 35.0f;
    rolled.pitch = 50.0f;
    rolled.roll = 20.0f;
    rolled.placement = 1;
    ViewSettings classic;
    classic.use3D = false;
    classic.placement = 2;
    const ViewSettings cases[] = { cameraView, rolled, classic };
    for (const auto scale : { 1.0f, 1.5f, 2.0f })
        for (const auto& settings : cases)
        {
            SpectrogramComponent kept, fresh;
            apply (kept, settings);
            apply (fresh, settings);
            // Ten rows more than the history holds, so both views start full and each further row
            // pushes out an old one.
            const int start = 768 * (settings.historyRows + 10);
            feedTwoTones (kept, start);
            feedTwoTones (fresh, start);
            // Calls paint directly, so child components stay out of the picture. The image starts
            // transparent, and its size follows the scale: 900 x 560 at 1.5 becomes 1350 x 840.
            const auto paint = [scale, &settings] (SpectrogramComponent& view)
            {
                juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) settings.width * scale),
                                   juce::roundToInt ((float) settings.height * scale), true, juce::SoftwareImageType());
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                view.paint (g);
                return image;
            };
            // Gives the kept view a last frame to draw over. The fresh view is not painted here,
            // so its first picture comes inside the loop.
            paint (kept);
            for (int frame = 0; frame < 4; ++frame)
            {
                // A timer tick's worth of samples, and for the fresh view a static layer drawn anew.
                feedTwoTones (kept, 2640, start + 2640 * frame);
                feedTwoTones (fresh, 2640, start + 2640 * frame);
                // The rectangle differs from one frame to the next, which is what makes the fresh
                // view discard its static layer. It covers one corner pixel at most, so the
                // pictures are still expected to be equal.
                fresh.setLabelKeepOut (frame % 2 == 0 ? juce::Rectangle<int> (0, 0, 1, 1) : juce::Rectangle<int>());
                const auto a = paint (kept), b = paint (fresh);
                EXPECT_TRUE (samePixels (a, b))
                    << scale << " " << settings.use3D << " " << settings.roll << " " << frame;
            }
        }
}

//==============================================================================
