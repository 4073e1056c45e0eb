/*
 * Checks a stereo view that turns left and right samples into polar records and paints them in a
 * half disc, and the holder that shows it with a title and two further displays. Samples enter
 * through pushSample, which stores one record for two accepted calls. Painting turns the records
 * into envelopes, rays and zoom paths and also lowers the envelopes, so the number of paints is
 * part of a test's state. The tests call paint and timerCallback directly instead of waiting for a
 * message loop. The locale and the theme colours are shared between tests, so a test that changes
 * them has to put them back.
 */
#include "ui/views/PolarLevelComponent.h"

#include "PreparedProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/views/StereoFieldImages.h"
#include "ui/views/StereoViewTestSupport.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Paints through the view's own paint method, with no window needed. Each call moves the view's
// state on by one frame, so callers must count their calls.
void paintOnce (PolarLevelComponent& view)
{
    // A view that was never sized is 0 by 0, and an image needs at least one pixel each way.
    juce::Image image (juce::Image::ARGB, std::max (1, view.getWidth()), std::max (1, view.getHeight()), true);
    juce::Graphics g (image);
    view.paint (g);
}
} // namespace

// One pair of samples with the record it must give. The magnitude is sqrt ((left² + right²) / 2):
// 0.5 and 0 give sqrt (0.125) = 0.35355.
struct LevelCase
{
    // The angle is in radians from -pi / 2 to pi / 2, with 0 for equal channels.
    float left, right, magnitude, angle;
    // One bin covers a degree, counted from -90 degrees: -pi / 4 is -45 degrees and falls in bin
    // 45. The top end, +90 degrees, would be 180 and is held at 179.
    int bin;
};

class PolarLevelRecords : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P (PolarLevelRecords, TwoPushesStoreOneRecord)
{
    const auto c = GetParam();
    PolarLevelComponent view;
    view.pushSample (c.left, c.right);
    // The first push of a pair only moves the decimation counter, so the slot must still be empty
    // here.
    EXPECT_FALSE (view.getRecords()[0].valid);
    view.pushSample (c.left, c.right);
    const auto& record = view.getRecords()[0];
    EXPECT_TRUE (record.valid);
    EXPECT_NEAR (record.magnitude, c.magnitude, 1e-5f);
    EXPECT_NEAR (record.angle, c.angle, 1e-6f);
    EXPECT_EQ (record.bin, c.bin);
}

// Two negative samples give the same angle as two positive ones, but opposite signs reach the ends
// of the half disc. The sign also decides the side of a single channel: left alone lies at -pi / 4
// when positive and at +pi / 4 when negative.
INSTANTIATE_TEST_SUITE_P (Cases, PolarLevelRecords,
                          ::testing::Values (LevelCase { 0.5f, 0.0f, 0.35355f, -pi / 4.0f, 45 },
                                             LevelCase { -0.5f, -0.5f, 0.5f, 0.0f, 90 },
                                             LevelCase { -0.5f, 0.5f, 0.5f, pi / 2.0f, 179 },
                                             LevelCase { 0.5f, -0.5f, 0.5f, -pi / 2.0f, 0 },
                                             LevelCase { -0.5f, 0.0f, 0.35355f, pi / 4.0f, 135 }));

TEST (PolarLevel, GroupsSplitAtAQuarterTurn)
{
    // The limit itself belongs to the centre group; only angles beyond 45 degrees, such as the 60
    // degrees below, go to a side.
    EXPECT_EQ (PolarLevelComponent::groupOf (-pi / 4.0f), PolarLevelComponent::centreGroup);
    EXPECT_EQ (PolarLevelComponent::groupOf (-pi / 3.0f), PolarLevelComponent::leftGroup);
    EXPECT_EQ (PolarLevelComponent::groupOf (pi / 3.0f), PolarLevelComponent::rightGroup);
}

TEST (PolarLevel, NaNDoesNotCountAndInfinityIsInvalid)
{
    PolarLevelComponent view;
    // A NaN in one channel drops the whole push, so it cannot shift which later push is stored.
    view.pushSample (std::numeric_limits<float>::quiet_NaN(), 0.5f);
    EXPECT_EQ (view.getDecimationCounter(), 0);
    view.pushSample (0.5f, 0.5f);
    EXPECT_EQ (view.getDecimationCounter(), 1);
    // Infinity is counted like an ordinary sample: as the second push it wraps the counter to 0
    // and writes the slot. The record keeps the raw input but is marked invalid with magnitude 0,
    // so no infinite length is left in it.
    view.pushSample (std::numeric_limits<float>::infinity(), 0.5f);
    EXPECT_EQ (view.getDecimationCounter(), 0);
    EXPECT_FALSE (view.getRecords()[0].valid);
    EXPECT_TRUE (std::isinf (view.getRecords()[0].left));
    EXPECT_EQ (view.getRecords()[0].magnitude, 0.0f);
}

TEST (PolarLevel, EnvelopeFallsBelowThresholdAfter688Paints)
{
    PolarLevelComponent view;
    view.setSize (200, 100);
    // Sets the envelope directly. With no records to raise it again, only the decay of 1 % per
    // paint acts on it.
    view.getEnvelopeForTest (PolarLevelComponent::centreGroup)[90] = 1.0f;
    int paints = 0;
    // The limit of 2000 paints ends the loop even if the envelope stops falling.
    while (view.getEnvelope (PolarLevelComponent::centreGroup)[90] >= 0.001f && paints < 2000)
    {
        paintOnce (view);
        ++paints;
    }
    EXPECT_EQ (paints, 688); // 0.99^687 >= 0.001 > 0.99^688
}

TEST (PolarLevel, RadiusAndEmptyHeights)
{
    PolarLevelComponent view;
    view.setSize (200, 100);
    // The radius is the smaller of 0.85 h - 10 and 0.45 w. Here that is min (75, 90) = 75, and at
    // 20 by 100 the width decides: min (75, 9) = 9.
    EXPECT_FLOAT_EQ (view.radiusFor(), 75.0f);
    view.setSize (20, 100);
    EXPECT_FLOAT_EQ (view.radiusFor(), 9.0f);
    view.setSize (200, 10);
    // 0.85 * 10 - 10 = -1.5: a view this low has no room for the disc, and paint must return
    // before it counts a frame.
    EXPECT_LT (view.radiusFor(), 0.0f);
    paintOnce (view);
    EXPECT_EQ (view.getPaintedFrames(), 0);
}

TEST (PolarLevel, OneFullRecordInTheCentreBin)
{
    PolarLevelComponent view;
    view.setSize (400, 200);
    // This push has magnitude 0.707, so the 1.0 checked below proves that the second push of the
    // two is the one stored.
    view.pushSample (std::sqrt (2.0f) * 0.5f, std::sqrt (2.0f) * 0.5f); // decimated
    view.pushSample (1.0f, 1.0f);
    ASSERT_EQ (view.getRecords()[0].bin, 90);
    EXPECT_NEAR (view.getRecords()[0].magnitude, 1.0f, 1e-6f);
    paintOnce (view);

    // Zoom: f = 0.8 -> bucket 6 of group... bin 90 is at the zoom centre.
    int nonEmpty = 0;
    for (auto& group : view.getZoomPaths())
        for (auto& path : group)
            nonEmpty += path.isEmpty() ? 0 : 1;
    // A single record may fill only one path over all groups and buckets.
    EXPECT_EQ (nonEmpty, 1);
    EXPECT_FALSE (view.getZoomPaths()[0][6].isEmpty());
    EXPECT_NEAR (PolarLevelComponent::zoomAlphaFraction (6), 0.10406f, 1e-5f);
    // The ray: bucket 7 (U = 1), straight up, length min(0.99, 1) · R.
    ASSERT_FALSE (view.getRayPaths()[0][7].isEmpty());
    // At 400 by 200 the radius is min (160, 180) = 160, so the ray is 158.4 high.
    const auto r = view.radiusFor();
    const auto rayBounds = view.getRayPaths()[0][7].getBounds();
    EXPECT_NEAR (rayBounds.getHeight(), 0.99f * r, 1e-3f);
    EXPECT_NEAR (view.getEnvelope (PolarLevelComponent::centreGroup)[90], 0.99f, 1e-6f);
}

TEST (PolarLevel, ActivationRules)
{
    PolarLevelComponent view;
    EXPECT_TRUE (view.isActive());
    // The view is active from the start, so this call changes nothing and must not start the timer
    // of a view that is not shown.
    view.setActive (true);
    EXPECT_FALSE (view.isTimerRunning());
    view.pushSample (0.5f, 0.5f);
    view.pushSample (0.5f, 0.5f);
    // Deactivating clears the stored records, and pushes are ignored until the view is active
    // again.
    view.setActive (false);
    EXPECT_FALSE (view.getRecords()[0].valid);
    view.pushSample (0.5f, 0.5f);
    view.pushSample (0.5f, 0.5f);
    EXPECT_FALSE (view.getRecords()[0].valid);
    // A real change from inactive to active starts the timer, even though this view was never
    // shown.
    view.setActive (true);
    EXPECT_TRUE (view.isTimerRunning());
}

TEST (PolarLevel, HolderLayoutAndScreenshots)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makeProcessor();
    juce::Random random (11);
    const char* names[] = { "mono", "left-only", "noise" };
    for (int kind = 0; kind < 3; ++kind)
    {
        SharedPolarLevelContainer holder (*processor);
        holder.setSize (600, 400);
        EXPECT_EQ (holder.getView().getBounds(), juce::Rectangle<int> (0, 54, 552, 276));
        EXPECT_EQ (holder.getTitleLabel().getText(), "Polar Level");
        double now = 1000.0;
        // Replaces real time with a counter: each reading by the polarity display adds 33, while
        // the balance display reads the same value without moving it. The screenshots then do not
        // depend on how fast the test runs.
        holder.getPolarityDisplay().clock = [&now] { return now += 33.0; };
        holder.getBalanceDisplay().clock = [&now] { return now; };
        for (int i = 0; i < 4096; ++i)
        {
            const auto [l, r] = stereoviewtest::testPair (kind, i, random);
            holder.getView().pushSample (l, r);
            holder.getPolarityDisplay().pushSample (l, r);
            holder.getBalanceDisplay().pushSample (l, r);
            // Ticks after every 512 pairs, which makes 8 ticks over the 4096.
            if (i % 512 == 511)
                holder.timerCallback();
        }
        const auto image = widgettest::paintOver (holder, juce::Colour (0xff101018));
        stereoviewtest::saveScreenshot (image, juce::String ("polar-level-") + names[kind]);
    }
}

TEST (PolarLevel, HolderTitleFollowsTheLanguage)
{
    auto& locale = LocaleManager::getInstance();
    locale.loadEmbeddedLanguage ("en");
    auto processor = testsupport::makeProcessor();
    SharedPolarLevelContainer holder (*processor);
    holder.setVisible (true);
    EXPECT_EQ (holder.getTitleLabel().getText(), "Polar Level");

    for (const auto* code : { "ru", "jp", "pt", "de", "es", "fr" })
    {
        locale.loadEmbeddedLanguage (code);
        // The title is not changed by loading a language; the holder's next tick fetches the new
        // text.
        holder.timerCallback();
        EXPECT_EQ (holder.getTitleLabel().getText(), locale.translate ("polar_level_title")) << code;
        // Without this check a translation missing and replaced by the English text would pass the
        // comparison above.
        EXPECT_NE (holder.getTitleLabel().getText(), "Polar Level") << code;
    }
    // The locale manager is a single shared instance, so a language left loaded here would reach
    // later tests.
    locale.loadEmbeddedLanguage ("en");
    holder.timerCallback();
    EXPECT_EQ (holder.getTitleLabel().getText(), "Polar Level");
}

TEST (PolarLevel, HolderTicksOnlyWhileVisible)
{
    auto processor = testsupport::makeProcessor();
    SharedPolarLevelContainer holder (*processor);
    EXPECT_FALSE (holder.isVisible());
    EXPECT_FALSE (holder.isTimerRunning());
    holder.setVisible (true);
    EXPECT_TRUE (holder.isTimerRunning());
    holder.setVisible (false);
    EXPECT_FALSE (holder.isTimerRunning());

    juce::Component parent;
    // The holder goes by its own visibility: this parent was never made visible, yet the holder's
    // timer runs.
    parent.addAndMakeVisible (holder);
    EXPECT_TRUE (holder.isTimerRunning());
    parent.removeChildComponent (&holder);
    holder.setVisible (false);
    EXPECT_FALSE (holder.isTimerRunning());

    SharedPolarLevelContainer hidden (*processor);
    parent.addChildComponent (hidden);
    EXPECT_FALSE (hidden.isTimerRunning());
}

// Nothing else repaints the view: it ticks from the first time it is shown (or painted while shown, as under a
// parent shown after it), whether or not it was ever made inactive, and rests once it is; hidden, a tick asks for
// nothing.
TEST (PolarLevel, TicksOnceShownUntilMadeInactive)
{
    juce::Component parent;
    parent.setSize (300, 200);
    PolarLevelComponent view;
    parent.addChildComponent (view);
    view.setVisible (true);
    view.setBounds (parent.getLocalBounds());
    EXPECT_FALSE (view.isTimerRunning()); // the parent is hidden

    parent.setVisible (true); // tells the parent only
    EXPECT_FALSE (view.isTimerRunning());
    // Showing the parent sends no notice to the child, so the first paint is where the view finds
    // out that it is shown and starts its timer.
    paintOnce (view);
    EXPECT_TRUE (view.isTimerRunning());

    parent.setVisible (false);
    view.timerCallback();
    EXPECT_TRUE (view.getRepaintAreas().empty());
    parent.setVisible (true);
    view.timerCallback();
    EXPECT_FALSE (view.getRepaintAreas().empty());

    view.setActive (false);
    // A paint starts the timer only for an active view; otherwise the next paint would undo
    // setActive (false).
    paintOnce (view);
    EXPECT_FALSE (view.isTimerRunning());
    view.setActive (true);
    EXPECT_TRUE (view.isTimerRunning());
    view.stopTimer();

    juce::Component shown;
    shown.setVisible (true);
    PolarLevelComponent added;
    shown.addAndMakeVisible (added);
    EXPECT_TRUE (added.isTimerRunning());
    added.stopTimer();
}

// A tick repaints the half disc with its rim, whose outlines move with every paint, and not the view's corners.
TEST (PolarLevel, TickRepaintsTheHalfDiscAndItsRim)
{
    // In the first case the width limits the radius: min (160, 135) = 135 about (150, 170), so the
    // area starts at x = 150 - 135 - 4 = 11 and y = 170 - 135 - 4 = 31. In the second the height
    // does: min (177, 270) = 177. The area ends 4 below the centre line, hence the height of
    // radius + 8.
    const struct
    {
        int width, height;
        juce::Rectangle<int> expected; // centre (w / 2, 0.85 h), radius min (0.85 h - 10, 0.45 w), grown by 4
    } cases[] = { { 300, 200, { 11, 31, 278, 143 } }, { 600, 220, { 119, 6, 362, 185 } } };
    for (const auto& c : cases)
    {
        juce::Component parent;
        parent.setVisible (true);
        PolarLevelComponent view;
        parent.addAndMakeVisible (view);
        view.setSize (c.width, c.height);
        view.timerCallback();
        // Comparing the whole list also requires that the tick asks for exactly one area.
        EXPECT_EQ (view.getRepaintAreas(), std::vector<juce::Rectangle<int>> { c.expected }) << c.width;
        view.stopTimer();
    }
}

// The spokes and rays are filled again only when new pairs move them, or at another size or scale; the outlines
// decay with every paint all the same.
TEST (PolarLevel, SpokesAndRaysAreFilledAgainOnlyWhenTheyMove)
{
    PolarLevelComponent view;
    view.setSize (300, 200);
    juce::Random random (9);
    const auto push = [&]
    {
        for (int i = 0; i < 256; ++i)
            view.pushSample (random.nextFloat() * 2.0f - 1.0f, random.nextFloat() * 2.0f - 1.0f);
    };
    // The scale reaches the view only through the transform of the graphics context, as on a
    // display with a higher density.
    const auto paint = [&] (int scale)
    {
        juce::Image image (juce::Image::ARGB, 300 * scale, 200 * scale, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        view.paint (g);
    };
    push();
    paint (1);
    const auto first = view.getLinesFillCount();
    EXPECT_GE (first, 1);
    paint (1);
    paint (1);
    EXPECT_EQ (view.getLinesFillCount(), first);
    // New pairs alone do not fill the image; the next paint does so once, however many pairs came
    // in.
    push();
    paint (1);
    EXPECT_EQ (view.getLinesFillCount(), first + 1);
    paint (2);
    EXPECT_EQ (view.getLinesFillCount(), first + 2);
    view.stopTimer();
}

// The backdrop lies under the spokes and rays in their image: a backdrop rendered anew fills it again,
// so that the picture is the one a view shown in those colours from the start paints.
TEST (PolarLevel, TheLinesImageFollowsANewBackdrop)
{
    // Stands first so that it is destroyed last, after both views, since the test overwrites the
    // shared theme colours.
    const widgettest::DefaultThemeAfterTest restore;
    PolarLevelComponent used, fresh;
    const auto paint = [] (PolarLevelComponent& view)
    {
        juce::Image image (juce::Image::ARGB, 300, 200, true);
        juce::Graphics g (image);
        view.paint (g);
        return image;
    };
    for (auto* view : { &used, &fresh })
    {
        view->setSize (300, 200);
        // The same seed for each view gives both the same records, leaving the backdrop as the
        // only possible difference.
        juce::Random random (4);
        for (int i = 0; i < 256; ++i)
            view->pushSample (random.nextFloat() * 2.0f - 1.0f, random.nextFloat() * 2.0f - 1.0f);
    }
    paint (used);
    paint (used);
    const auto fills = used.getLinesFillCount();
    // The grid and the shade only: the lines keep their colours.
    ThemeColours::analysisGrid = juce::Colour (0xff30c0a0);
    ThemeColours::analysisShade = juce::Colour (0xffc04080);
    const auto shown = paint (used);
    EXPECT_EQ (used.getLinesFillCount(), fills + 1);
    // The outlines decay with each paint, so this view also needs three paints before its picture
    // can be compared with the third one of the other view.
    paint (fresh);
    paint (fresh);
    const auto expected = paint (fresh);
    int differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            differing += shown.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
    used.stopTimer();
    fresh.stopTimer();
}

// The view lays its overlay in parts (the shade into its backdrop, the rim over all): without pairs it shows the
// half disc's backdrop and overlay as they are drawn one over the other, at 1x and 2x.
TEST (PolarLevel, WithoutPairsItShowsTheBackdropUnderTheOverlay)
{
    for (const int scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        PolarLevelComponent view;
        view.setSize (300, 200);
        const auto background = juce::Colour (0xff203040);
        // The copy has pixels of its own; assigning the image would make both names draw into the
        // same pixels.
        juce::Image shown (juce::Image::ARGB, 300 * scale, 200 * scale, true), expected = shown.createCopy();
        {
            juce::Graphics g (shown);
            g.fillAll (background);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            view.paint (g);
        }
        juce::Image backdrop, overlay;
        // These images are already rendered at the display scale, so they are drawn below without
        // a transform.
        StereoFieldImages::renderHalfDiscImages (backdrop, overlay, 300, 200, (float) scale);
        {
            juce::Graphics g (expected);
            g.fillAll (background);
            g.drawImageAt (backdrop, 0, 0);
            g.drawImageAt (overlay, 0, 0);
        }
        int largest = 0;
        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
            {
                const auto a = shown.getPixelAt (x, y), b = expected.getPixelAt (x, y);
                largest = std::max ({ largest, std::abs (a.getRed() - b.getRed()),
                                      std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
            }
        // Laying the parts in another order rounds the 8-bit channels differently, so two steps of
        // difference are allowed. Alpha is left out because both pictures start from an opaque
        // fill.
        EXPECT_LE (largest, 2);
        view.stopTimer();
    }
}
