// The spectrum's curves drawn into its picture against a reference drawn the old way (JUCE path fills and
// strokes over the cached layers), the picture's caches, and the curve rasteriser's coverage.
#include "SpectrogramTestSupport.h"
#include "SpectrumWaveformTestSupport.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/views/FFTComponent.h"

using namespace spectrogramtest;

namespace
{
// Feeds the same three-tone mix to both inputs, the right one scaled by rightGain. A gain other
// than 1 keeps the two inputs apart, so a channel that reads their difference has a curve too;
// FftAnalysisTests.cpp shows channel 4 at the floor when both are equal. Views fed the same number
// of pairs end at the same levels, which the exact picture comparisons below rely on.
void feedTones (FFTComponent& view, int pairs, float rightGain = 0.6f)
{
    view.setSampleRate (48000);
    for (int i = 0; i < pairs; ++i)
    {
        const float l = sine (1000, 48000, i, 0.5) + sine (5000, 48000, i, 0.1) + sine (180, 48000, i, 0.05);
        view.pushSample (l, rightGain * l);
    }
}

// Leaves exactly the listed channels on: all go off first, then the listed ones on, so an empty
// list switches every curve off. No notification is sent, so a paint that follows has to pick the
// change up from the button states themselves.
void setChannels (FFTComponent& view, std::initializer_list<int> channels)
{
    for (int c = 0; c < FFTComponent::numChannels; ++c)
        view.getChannelButton (c).setToggleState (false, juce::dontSendNotification);
    for (auto c : channels)
        view.getChannelButton (c).setToggleState (true, juce::dontSendNotification);
}

// Calls paint() directly, so no parent clip or cached component image comes between the view and
// the pixels. The image grows with the scale: a 340 x 250 view at 1.5 gives 510 x 375. The paint
// also brings the view's layers up to date, so tests that read those layers call this first.
juce::Image paintAt (FFTComponent& view, float scale = 1.0f)
{
    auto image = widgettest::backdropImage (juce::roundToInt ((float) view.getWidth() * scale),
                                            juce::roundToInt ((float) view.getHeight() * scale));
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    view.paint (g);
    return image;
}

/** The curves as the view drew them before: per channel a gradient path fill and three path strokes, over
    its background layer and under its overlay layer (both taken from the view after a paint). */
juce::Image referencePaint (FFTComponent& view)
{
    auto image = widgettest::backdropImage (view.getWidth(), view.getHeight());
    juce::Graphics g (image);
    // The layers are drawn one to one, so the view's last paint must have been at scale 1 and at
    // its present size.
    g.drawImageAt (view.getBackgroundLayer(), 0, 0);

    const auto m = view.computeLayoutMetrics();
    const juce::Rectangle<float> plot ((float) m.plotLeft, (float) m.plotTop,
                                       (float) (view.getWidth() - m.plotLeft - m.plotRight),
                                       (float) (view.getHeight() - m.plotTop - m.plotBottom));
    const float left = plot.getX(), top = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const float bottom = top + ph, right = left + pw, cx = left + pw / 2.0f, minDb = view.getMinDb();
    int onCount = 0;
    for (int c = 0; c < FFTComponent::numChannels; ++c)
        onCount += view.getChannelButton (c).getToggleState() ? 1 : 0;
    // With more than one curve on, the fills are thinned to 0.72 of their strength, so that
    // overlapping areas do not add up too densely. The strokes keep their own alphas.
    const float a = onCount > 1 ? 0.72f : 1.0f;
    {
        // The rounded clip holds for the curves only. It ends with this scope, before the overlay
        // is drawn over the whole view.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (plot, m.cornerRadius);
        g.reduceClipRegion (clip);
        for (int c = 0; c < FFTComponent::numChannels; ++c)
        {
            const auto& level = view.getLevels (c);
            const int n = std::min ((int) level.size(), view.getHalfSize());
            if (! view.getChannelButton (c).getToggleState() || n <= 1)
                continue;
            // One point per pixel column plus the closing one, but no more than there are levels
            // and at least 2, so points - 1 below cannot be zero. A plot 240 wide with 1024 levels
            // takes 241 points.
            const int points = juce::jlimit (2, n, juce::roundToInt (pw) + 1);
            juce::Path line, area;
            for (int i = 0; i < points; ++i)
            {
                // Each point shows the highest level of its share of the spectrum, so a narrow
                // peak survives the thinning. With 1024 levels on 241 points, point 0 covers
                // levels 0 to 3 and point 1 covers 4 to 7. The product is taken in 64 bits before
                // the division.
                const int lo = (int) ((juce::int64) i * n / points);
                const int hi = (int) ((juce::int64) (i + 1) * n / points);
                // A share holds at least one level, since max_element on an empty range would
                // return an end iterator that must not be read.
                const int end = std::max (lo + 1, std::min (hi, n));
                const float v = *std::max_element (level.begin() + lo, level.begin() + end);
                const float x = left + pw * (float) i / (float) (points - 1);
                // 0 dB lies on the top edge and the floor on the bottom one: with a floor of -100,
                // a level of -50 lands halfway. Levels beyond either end are held at the edge.
                const float y = juce::jlimit (top, bottom, top + ph - ph * (v - minDb) / (0.0f - minDb));
                if (i == 0)
                {
                    line.startNewSubPath (x, y);
                    // The filled area starts on the bottom edge and rises to the first point,
                    // while the line starts at the point itself. Both then share every further
                    // point, and only the area returns to the bottom.
                    area.startNewSubPath (x, bottom);
                }
                else
                {
                    line.lineTo (x, y);
                }
                area.lineTo (x, y);
            }
            area.lineTo (right, bottom);
            area.closeSubPath();

            const auto colour = FFTComponent::curveColour (c);
            // The fill fades downwards through two inner stops. The cast on the last alpha selects
            // the overload that counts from 0 to 255, so 5 there means about 0.02, and this end is
            // not thinned with the others.
            juce::ColourGradient fill (colour.withAlpha (0.34f * a), cx, top, colour.withAlpha ((juce::uint8) 5), cx,
                                       bottom, false);
            fill.addColour (0.38, colour.withAlpha (0.20f * a));
            fill.addColour (0.78, colour.withAlpha (0.07f * a));
            g.setGradientFill (fill);
            g.fillPath (area);
            const auto stroke = [&] (float width)
            { return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };
            // The order builds the line up from below: a dark shade moved down by 0.9, then a wide
            // faint halo, then the thin bright core. Any other order would cover the core. A later
            // channel is drawn over the earlier ones.
            g.setColour (ThemeColours::analysisShade.withAlpha ((juce::uint8) 0x6b));
            g.strokePath (line, stroke (2.4f), juce::AffineTransform::translation (0.0f, 0.9f));
            // Channel 0 gets wider and stronger strokes than the others.
            const bool isStereo = c == 0;
            g.setColour (colour.withAlpha (isStereo ? 0.18f : 0.14f));
            g.strokePath (line, stroke (isStereo ? 2.1f : 1.7f));
            g.setColour (colour.withAlpha (isStereo ? 0.88f : 0.74f));
            g.strokePath (line, stroke (isStereo ? 0.85f : 0.72f));
        }
    }
    g.drawImageAt (view.getOverlayLayer(), view.getOverlayPosition().x, view.getOverlayPosition().y);
    return image;
}

// Counts a pixel once however many of its channels differ. The loops run over the first image's
// size, so callers pass two images of equal size.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

// Measures the worst single channel in premultiplied values. There a nearly clear pixel counts for
// little, whereas its plain colour could jump far through rounding alone.
int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
            largest = std::max ({ largest, std::abs ((int) p.getAlpha() - (int) q.getAlpha()),
                                  std::abs ((int) p.getRed() - (int) q.getRed()),
                                  std::abs ((int) p.getGreen() - (int) q.getGreen()),
                                  std::abs ((int) p.getBlue() - (int) q.getBlue()) });
        }
    return largest;
}
} // namespace

// Holds the view's own curve drawing to the path drawing in three ways: total ink, block averages
// and the untouched strip above the plot. The edges are smoothed by different means, so single
// pixels are not compared.
TEST (SpectrumPicture, CurvesMatchThePathDrawnReference)
{
    struct Case
    {
        const char* name;
        int width, height;
        std::vector<int> channels;
        float floorChoice;
    };
    // The floor choice counts from 0 while the box's ids count from 1, as an id of 0 means no
    // selection in a JUCE combo box. A choice of 4 therefore selects id 5.
    const Case cases[] = { { "five-1200x600", 1200, 600, { 0, 1, 2, 3, 4 }, 4.0f },
                           { "two-340x250", 340, 250, { 1, 3 }, 4.0f },
                           { "one-900x560-floor-60", 900, 560, { 2 }, 2.0f } };
    for (const auto& test : cases)
    {
        FFTComponent view;
        view.setSize (test.width, test.height);
        // The case keeps its channels in a vector, which does not convert to an initializer list,
        // so the helper only clears the buttons and the loop sets them.
        setChannels (view, {});
        for (auto c : test.channels)
            view.getChannelButton (c).setToggleState (true, juce::dontSendNotification);
        // The synchronous notification lets the view take the new floor before the next line runs,
        // with no message loop needed.
        view.getRangeBox().setSelectedId ((int) test.floorChoice + 1, juce::sendNotificationSync);
        feedTones (view, 48000);

        // The view paints before the reference is made, because the reference borrows the layers
        // this paint leaves behind.
        const auto painted = paintAt (view);
        const auto reference = referencePaint (view);
        const auto m = view.computeLayoutMetrics();
        const juce::Rectangle<int> plot (m.plotLeft, m.plotTop, test.width - m.plotLeft - m.plotRight,
                                         test.height - m.plotTop - m.plotBottom);
        // Two pixels of margin take in what a stroke or its smoothing leaves on the plot's border.
        const auto area = plot.expanded (2);

        // Against the layers alone, the curves add (nearly) the same ink.
        auto layersOnly = widgettest::backdropImage (test.width, test.height);
        {
            juce::Graphics g (layersOnly);
            g.drawImageAt (view.getBackgroundLayer(), 0, 0);
            g.drawImageAt (view.getOverlayLayer(), view.getOverlayPosition().x, view.getOverlayPosition().y);
        }
        // The layers carry ink of their own. Taking it off both sides leaves the curves alone, so
        // a loss in them cannot hide behind the grid and the labels.
        const double base = ink (layersOnly, area);
        const double drawnInk = ink (painted, area) - base, referenceInk = ink (reference, area) - base;
        // The next check divides by this value, and a reference without curves would prove
        // nothing.
        ASSERT_GT (referenceInk, 0.0) << test.name;
        EXPECT_NEAR (drawnInk / referenceInk, 1.0, 0.03) << test.name;

        // The mean bounds the drift over the whole plot, while the looser limit on the largest
        // lets a single block on a steep flank differ more.
        const auto blocks = compareBlocks (painted, reference, area, 8);
        EXPECT_LT (blocks.mean, 0.5) << test.name;
        EXPECT_LT (blocks.largest, 14.0) << test.name;
        // Outside the plot nothing differs.
        EXPECT_EQ (compareBlocks (painted, reference, { 0, 0, test.width, plot.getY() - 3 }, 2).largest, 0.0)
            << test.name;

        spectrumwaveformtest::saveScreenshot (painted, juce::String ("curves-") + test.name);
        spectrumwaveformtest::saveScreenshot (reference, juce::String ("curves-") + test.name + "-path-reference");
    }
}

// A picture at twice the scale has four pixels for each one of the plain picture, so a quarter of
// its ink must match. Curves whose stroke width did not follow the scale would fail this.
TEST (SpectrumPicture, DoubleScalePicturesHoldTheSameInk)
{
    FFTComponent view;
    view.setSize (340, 250);
    setChannels (view, { 0, 3, 4 });
    feedTones (view, 48000);
    const auto normal = paintAt (view);
    const auto doubled = paintAt (view, 2.0f);
    // The view holds its picture in device pixels, 2 x 340, rather than enlarging a plain one.
    EXPECT_EQ (view.getPicture().getWidth(), 680);
    EXPECT_NEAR (ink (doubled, doubled.getBounds()) / 4.0, ink (normal, normal.getBounds()),
                 0.03 * ink (normal, normal.getBounds()));
    // Shrunk back, the picture must also have its ink in the same places. The limit is looser than
    // in the reference test because the resampling blurs it.
    EXPECT_LT (compareBlocks (normal, doubled.rescaled (340, 250, juce::Graphics::mediumResamplingQuality),
                              { 50, 38, 240, 182 }, 8)
                   .mean,
               2.0);
}

TEST (SpectrumPicture, CachesFollowThemeSizeFloorChannelsAndLevels)
{
    // A view with warm caches must paint what a new view paints for the same state.
    const auto fresh = [] (int width, int height, std::initializer_list<int> channels, int floorId)
    {
        auto view = std::make_unique<FFTComponent>();
        view->setSize (width, height);
        setChannels (*view, channels);
        view->getRangeBox().setSelectedId (floorId, juce::sendNotificationSync);
        // Each view gets the same 48000 pairs from its start, so the levels are equal and the
        // comparisons below can ask for no differing pixel at all.
        feedTones (*view, 48000);
        return view;
    };
    auto warm = fresh (340, 250, { 0, 3 }, 5);
    // The first paint fills the caches and the second draws with them in place, so the changes
    // below meet a view that has something to reuse.
    paintAt (*warm);
    paintAt (*warm);

    // The mid curve's colour, which the layers' hash leaves out.
    const auto savedAccent = ThemeColours::accentPrimary;
    // Theme colours are shared by all views, so the new view made in the comparison sees the same
    // colour. The saved value has to return afterwards, or later checks and tests would draw with
    // the changed one.
    ThemeColours::accentPrimary = juce::Colour (0xff20c0a0);
    EXPECT_EQ (differingPixels (paintAt (*warm), paintAt (*fresh (340, 250, { 0, 3 }, 5))), 0);
    // Going back is checked as well: a picture kept from the changed colour would show here.
    ThemeColours::accentPrimary = savedAccent;
    EXPECT_EQ (differingPixels (paintAt (*warm), paintAt (*fresh (340, 250, { 0, 3 }, 5))), 0);

    // A colour in the layers' hash.
    const auto savedShade = ThemeColours::analysisShade;
    ThemeColours::analysisShade = juce::Colour (0xff302010);
    EXPECT_EQ (differingPixels (paintAt (*warm), paintAt (*fresh (340, 250, { 0, 3 }, 5))), 0);
    ThemeColours::analysisShade = savedShade;

    // From here the changes add up: the new size stays while the channels change, and both stay
    // while the floor changes. The new view in each comparison is built with everything reached so
    // far.
    warm->setSize (500, 300);
    EXPECT_EQ (differingPixels (paintAt (*warm), paintAt (*fresh (500, 300, { 0, 3 }, 5))), 0);
    setChannels (*warm, { 1 });
    EXPECT_EQ (differingPixels (paintAt (*warm), paintAt (*fresh (500, 300, { 1 }, 5))), 0);
    warm->getRangeBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (differingPixels (paintAt (*warm), paintAt (*fresh (500, 300, { 1 }, 2))), 0);

    // New levels redraw the curves: the picture follows the reference as they move.
    const auto before = paintAt (*warm);
    // Each round pushes one hop, which completes one analysis frame, and paints at once, so the
    // picture is brought up to date 40 times in small steps. The tone climbs from 300 to 1860 Hz
    // and moves the peak along the plot.
    for (int i = 0; i < 40; ++i)
    {
        for (int k = 0; k < warm->getHopSize(); ++k)
            warm->pushSample (0.3f * sine (300 + 40 * i, 48000, k), 0.0f);
        paintAt (*warm);
    }
    const auto moved = paintAt (*warm);
    // Makes sure the curve really moved. Without this the comparison with the reference could pass
    // on a picture that stood still.
    EXPECT_GT (differingPixels (before, moved), 1000);
    // Made after the last paint, so its layers and levels are those of the moved picture.
    const auto reference = referencePaint (*warm);
    EXPECT_LT (compareBlocks (moved, reference, { 48, 40, 404, 232 }, 8).mean, 0.5);
}

// One view goes through all sizes and keeps its caches, and after each step it must equal views
// that were built at that size and have never painted.
TEST (SpectrumPicture, PicturesAfterResizesEqualAFreshViewsAtBothScales)
{
    // Widths that step both ways (the layers drawn again where they changed), then a new height and a keep-out.
    struct Step
    {
        int width, height;
        juce::Rectangle<int> keepOut;
    };
    const Step steps[] = { { 1200, 600, {} },
                           { 1201, 600, {} },
                           { 1200, 600, {} },
                           { 1187, 600, {} },
                           { 1263, 600, {} },
                           { 1263, 610, {} },
                           { 900, 610, {} },
                           { 905, 610, { 40, 560, 120, 50 } },
                           { 903, 610, { 40, 560, 120, 50 } } };
    // One hop of samples, so exactly one new frame. The constant on the right keeps the two inputs
    // different.
    const auto pushTone = [] (FFTComponent& view, int tone)
    {
        for (int k = 0; k < view.getHopSize(); ++k)
            view.pushSample (0.3f * sine (tone, 48000, k), 0.1f);
    };
    for (const float scale : { 1.0f, 2.0f })
    {
        // Lives through all steps of one scale; a view made inside the inner loop would have
        // nothing kept to go wrong.
        FFTComponent warm;
        setChannels (warm, { 0, 1, 2, 3, 4 });
        feedTones (warm, 48000);
        // Every tone pushed so far. Levels are smoothed from frame to frame, so a new view has to
        // replay the whole list in order to arrive at the same levels.
        std::vector<int> tones;
        for (const auto& step : steps)
        {
            warm.setSize (step.width, step.height);
            warm.setLabelKeepOut (step.keepOut);
            const auto painted = paintAt (warm, scale);

            FFTComponent fresh;
            fresh.setSize (step.width, step.height);
            fresh.setLabelKeepOut (step.keepOut);
            setChannels (fresh, { 0, 1, 2, 3, 4 });
            feedTones (fresh, 48000);
            for (const auto tone : tones)
                pushTone (fresh, tone);
            // This also paints the fresh view for the first time, which the layer checks below
            // need.
            EXPECT_EQ (differingPixels (painted, paintAt (fresh, scale)), 0)
                << step.width << " x " << step.height << " at " << scale;
            // Comparing the layers on their own tells whether a difference comes from them or from
            // the curves.
            EXPECT_EQ (differingPixels (warm.getBackgroundLayer(), fresh.getBackgroundLayer()), 0) << step.width;
            EXPECT_EQ (differingPixels (warm.getOverlayLayer(), fresh.getOverlayLayer()), 0) << step.width;
            // The overlay is a smaller picture with a place of its own, so equal pixels alone do
            // not show that it is drawn in the same spot.
            EXPECT_EQ (warm.getOverlayPosition(), fresh.getOverlayPosition()) << step.width;

            // New levels on the same layers redraw the changed rows only, and the overlay over them: the framework's
            // fills through the rows' clip may round a level differently.
            tones.push_back (700 + step.width);
            // The warm view has already painted at this size, so only its levels change before the
            // next paint. A further new view is used for comparison since the fresh one has
            // painted too and would no longer draw everything from the start.
            pushTone (warm, tones.back());
            FFTComponent latest;
            latest.setSize (step.width, step.height);
            latest.setLabelKeepOut (step.keepOut);
            setChannels (latest, { 0, 1, 2, 3, 4 });
            feedTones (latest, 48000);
            for (const auto tone : tones)
                pushTone (latest, tone);
            EXPECT_LE (largestChannelDifference (paintAt (warm, scale), paintAt (latest, scale)), 1)
                << step.width << " x " << step.height << " at " << scale << ", new levels";
        }
    }
}

namespace
{
/** The background layer as the framework draws it without clips or copied rows: tint, the two gradient fills of
    the rounded plot, the grid through the plot's outline and the scale labels. */
juce::Image frameworkBackground (const FFTComponent& view, float scale)
{
    // Starts clear rather than on the backdrop, because the view's layer is compared by itself,
    // with its alpha. The transform lets all that follows use view units at every scale.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) view.getWidth() * scale),
                       juce::roundToInt ((float) view.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    const auto m = view.computeLayoutMetrics();
    const juce::Rectangle<float> plot ((float) m.plotLeft, (float) m.plotTop,
                                       (float) (view.getWidth() - m.plotLeft - m.plotRight),
                                       (float) (view.getHeight() - m.plotTop - m.plotBottom));
    const float left = plot.getX(), top = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const float bottom = top + ph, cx = left + pw / 2.0f;
    const auto base = ThemeColours::analysisShade, stereo = FFTComponent::curveColour (0);
    g.setColour (base.withAlpha (0.08f));
    g.fillRect (0, 0, view.getWidth(), view.getHeight());
    juce::ColourGradient fill (base.withAlpha (0.34f), cx, top, base.withAlpha (0.08f), cx, bottom, false);
    fill.addColour (0.42, stereo.withAlpha (0.08f));
    fill.addColour (1.0, base.withAlpha (0.18f));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (plot, m.cornerRadius);
    // The second fill fades out at 36 percent of the height. Below that its end colour is fully
    // clear, so it changes only the upper part of the plot.
    g.setGradientFill (juce::ColourGradient (FFTComponent::curveColour (4).withAlpha (0.07f), cx, top,
                                             stereo.withAlpha (0.0f), cx, top + 0.36f * ph, false));
    g.fillRoundedRectangle (plot, m.cornerRadius);
    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (plot, m.cornerRadius);
        g.reduceClipRegion (clip);
        for (auto f : { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 5000.0f, 10000.0f, 20000.0f })
        {
            // The axis spans three decades from 20 Hz to 20 kHz, hence the division by 3: 200 Hz
            // lies a third of the way across. The last line starts on the right edge, where the
            // clip takes it away.
            const float x = left + pw * std::log10 (f / 20.0f) / 3.0f;
            const bool major = f == 20.0f || f == 100.0f || f == 1000.0f || f == 10000.0f || f == 20000.0f;
            g.setColour (ThemeColours::graphGrid.withAlpha (major ? 0.32f : 0.16f));
            // Rounding happens in view units, so a line is one unit wide and starts on a whole
            // unit; at scale 2 it fills two whole pixel columns.
            g.fillRect ((float) juce::roundToInt (x), top, 1.0f, ph);
        }
        // Steps of 20 are exact in a float, so the count reaches a floor such as -100 without
        // drifting past it.
        for (float d = 0.0f; d >= view.getMinDb(); d -= 20.0f)
        {
            const float y = top + ph - ph * (d - view.getMinDb()) / (0.0f - view.getMinDb());
            g.setColour (std::abs (d) < 0.001f ? ThemeColours::fixed888888.withAlpha ((juce::uint8) 0x61)
                                               : ThemeColours::graphGrid.withAlpha ((juce::uint8) 0x3d));
            g.fillRect (left, (float) juce::roundToInt (y), pw, 1.0f);
        }
    }
    g.setColour (ThemeColours::primaryText.withAlpha ((juce::uint8) 0x99));
    g.setFont (makeFont (m.axisFontHeight, true));
    // Drawn after the clip has ended, since the labels stand outside the plot. Their texts and
    // places come from the view, so this picture tests how they are drawn, not where.
    AxisLabels::draw (g, view.frequencyLabels());
    AxisLabels::draw (g, view.levelLabels());
    return image;
}
} // namespace

TEST (SpectrumPicture, BackgroundLayersEqualTheFrameworksDrawingAfterEachResize)
{
    // Small and large steps in width, then a step in height alone, then widths again, all on one
    // view, so each layer may build on the one before it.
    const std::pair<int, int> sizes[] = { { 340, 250 },  { 1200, 600 }, { 1201, 600 }, { 1180, 600 },
                                          { 1180, 420 }, { 700, 420 },  { 703, 420 } };
    for (const int scale : { 1, 2 })
    {
        FFTComponent view;
        setChannels (view, { 0, 3 });
        feedTones (view, 12000);
        for (const auto& [width, height] : sizes)
        {
            view.setSize (width, height);
            paintAt (view, (float) scale);
            // The framework's gradient fills through a clip may round one column of the plot differently.
            const auto expected = frameworkBackground (view, (float) scale);
            EXPECT_LE (largestChannelDifference (view.getBackgroundLayer(), expected), 2)
                << width << " x " << height << " at " << scale;
            // One pixel column of the layer holds scale x height pixels: 1200 for a height of 600
            // at scale 2. More differing pixels than that cannot come from a single column.
            EXPECT_LE (differingPixels (view.getBackgroundLayer(), expected), scale * height)
                << width << " x " << height << " at " << scale;
        }
    }
}

// The colour and the width change together before the next paint. A layer that redrew only what
// the new width moved would keep the old colour in the rest.
TEST (SpectrumPicture, ANewWidthAfterAColourTheLayersLeaveOutDrawsAllOfThem)
{
    FFTComponent warm;
    warm.setSize (1200, 600);
    setChannels (warm, { 0, 4 });
    feedTones (warm, 12000);
    paintAt (warm, 2.0f);
    const auto saved = ThemeColours::neonMagenta;
    ThemeColours::neonMagenta = juce::Colour (0xff30e0a0);
    warm.setSize (1201, 600);
    const auto painted = paintAt (warm, 2.0f);
    FFTComponent fresh;
    fresh.setSize (1201, 600);
    setChannels (fresh, { 0, 4 });
    feedTones (fresh, 12000);
    EXPECT_EQ (differingPixels (painted, paintAt (fresh, 2.0f)), 0);
    // Restored only after the fresh view has painted, so both pictures were drawn with the changed
    // colour.
    ThemeColours::neonMagenta = saved;
}

TEST (SpectrumPicture, BackgroundLayersAtScalesOffWholePixelsEqualTheFrameworksDrawing)
{
    // Views and plots whose pixels are not whole at the scale take the framework's fills as they are; the last
    // lands on whole pixels again.
    struct Case
    {
        int width, height;
        float scale;
    };
    // 250 x 1.25 is 312.5, 1201 x 1.5 is 1801.5 and 703 x 1.75 is 1230.25, so the first three end
    // within a pixel. The last gives 1050 x 630.
    const Case cases[] = { { 340, 250, 1.25f }, { 1201, 600, 1.5f }, { 703, 421, 1.75f }, { 700, 420, 1.5f } };
    for (const auto& test : cases)
    {
        FFTComponent view;
        setChannels (view, { 0, 4 });
        feedTones (view, 12000);
        view.setSize (test.width, test.height);
        paintAt (view, test.scale);
        const auto expected = frameworkBackground (view, test.scale);
        EXPECT_LE (largestChannelDifference (view.getBackgroundLayer(), expected), 2)
            << test.width << " x " << test.height << " at " << test.scale;
        // A little more than one pixel column: a height of 600 allows 1200 pixels, while a column
        // at 1.5 has 900.
        EXPECT_LE (differingPixels (view.getBackgroundLayer(), expected), 2 * test.height)
            << test.width << " x " << test.height << " at " << test.scale;
    }
}

// A paint within a clip (as a window repaints a changed area) draws there what a whole paint draws, and nothing
// outside it, at 1x, 2x and a scale off whole pixels.
TEST (SpectrumPicture, APaintWithinAClipDrawsTheWholePaintsPixelsThere)
{
    FFTComponent view;
    view.setSize (340, 250);
    setChannels (view, { 0, 3, 4 });
    feedTones (view, 48000);
    for (const float scale : { 1.0f, 2.0f, 1.5f })
    {
        // The whole paint comes first and fills the caches for this scale, so the clipped paints
        // work with a picture that is already there.
        const auto whole = paintAt (view, scale);
        // An area inside the view, one that reaches past its right and lower edges, and a strip
        // along the top.
        for (const auto clip : { juce::Rectangle<int> (40, 30, 90, 60), juce::Rectangle<int> (300, 200, 80, 80),
                                 juce::Rectangle<int> (0, 0, 340, 12) })
        {
            const auto untouched = widgettest::backdropImage (whole.getWidth(), whole.getHeight());
            auto clipped = widgettest::backdropImage (whole.getWidth(), whole.getHeight());
            {
                juce::Graphics g (clipped);
                // The scale is set before the clip, so the clip is given in view units, as a
                // window would give it.
                g.addTransform (juce::AffineTransform::scale (scale));
                g.reduceClipRegion (clip);
                view.paint (g);
            }
            // The clip in image pixels, cut to the view and rounded outwards: 40, 30, 90 x 60
            // becomes 60, 45, 135 x 90 at 1.5.
            const auto pixels =
                (clip.getIntersection (view.getLocalBounds()).toFloat() * scale).getSmallestIntegerContainer();
            for (int y = 0; y < whole.getHeight(); y += 3)
                for (int x = 0; x < whole.getWidth(); x += 3)
                {
                    // Pixels within one of the clip's border are left unjudged, as an edge between
                    // pixels covers them only in part. Every third pixel each way is enough for
                    // the rest.
                    const auto inside = pixels.reduced (1).contains (x, y),
                               outside = ! pixels.expanded (1).contains (x, y);
                    if (outside)
                        ASSERT_EQ (clipped.getPixelAt (x, y).getARGB(), untouched.getPixelAt (x, y).getARGB())
                            << scale << " " << x << "," << y;
                    else if (inside)
                        ASSERT_EQ (clipped.getPixelAt (x, y).getARGB(), whole.getPixelAt (x, y).getARGB())
                            << scale << " " << x << "," << y;
                }
        }
    }
}
