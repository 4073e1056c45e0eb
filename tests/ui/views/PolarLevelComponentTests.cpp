#include "ui/views/PolarLevelComponent.h"

#include "PreparedProcessor.h"
#include "ui/foundation/FrameBlit.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/views/StereoViewTestSupport.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

void paintOnce (PolarLevelComponent& view)
{
    juce::Image image (juce::Image::ARGB, std::max (1, view.getWidth()), std::max (1, view.getHeight()), true);
    juce::Graphics g (image);
    view.paint (g);
}
} // namespace

struct LevelCase
{
    float left, right, magnitude, angle;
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
    EXPECT_FALSE (view.getRecords()[0].valid);
    view.pushSample (c.left, c.right);
    const auto& record = view.getRecords()[0];
    EXPECT_TRUE (record.valid);
    EXPECT_NEAR (record.magnitude, c.magnitude, 1e-5f);
    EXPECT_NEAR (record.angle, c.angle, 1e-6f);
    EXPECT_EQ (record.bin, c.bin);
}

INSTANTIATE_TEST_SUITE_P (Cases, PolarLevelRecords,
                          ::testing::Values (LevelCase { 0.5f, 0.0f, 0.35355f, -pi / 4.0f, 45 },
                                             LevelCase { -0.5f, -0.5f, 0.5f, 0.0f, 90 },
                                             LevelCase { -0.5f, 0.5f, 0.5f, pi / 2.0f, 179 },
                                             LevelCase { 0.5f, -0.5f, 0.5f, -pi / 2.0f, 0 },
                                             LevelCase { -0.5f, 0.0f, 0.35355f, pi / 4.0f, 135 }));

TEST (PolarLevel, GroupsSplitAtAQuarterTurn)
{
    EXPECT_EQ (PolarLevelComponent::groupOf (-pi / 4.0f), PolarLevelComponent::centreGroup);
    EXPECT_EQ (PolarLevelComponent::groupOf (-pi / 3.0f), PolarLevelComponent::leftGroup);
    EXPECT_EQ (PolarLevelComponent::groupOf (pi / 3.0f), PolarLevelComponent::rightGroup);
}

TEST (PolarLevel, NaNDoesNotCountAndInfinityIsInvalid)
{
    PolarLevelComponent view;
    view.pushSample (std::numeric_limits<float>::quiet_NaN(), 0.5f);
    EXPECT_EQ (view.getDecimationCounter(), 0);
    view.pushSample (0.5f, 0.5f);
    EXPECT_EQ (view.getDecimationCounter(), 1);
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
    view.getEnvelopeForTest (PolarLevelComponent::centreGroup)[90] = 1.0f;
    int paints = 0;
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
    EXPECT_FLOAT_EQ (view.radiusFor(), 75.0f);
    view.setSize (20, 100);
    EXPECT_FLOAT_EQ (view.radiusFor(), 9.0f);
    view.setSize (200, 10);
    EXPECT_LT (view.radiusFor(), 0.0f);
    paintOnce (view);
    EXPECT_EQ (view.getPaintedFrames(), 0);
}

TEST (PolarLevel, OneFullRecordInTheCentreBin)
{
    PolarLevelComponent view;
    view.setSize (400, 200);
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
    EXPECT_EQ (nonEmpty, 1);
    EXPECT_FALSE (view.getZoomPaths()[0][6].isEmpty());
    EXPECT_NEAR (PolarLevelComponent::zoomAlphaFraction (6), 0.10406f, 1e-5f);
    // The ray: bucket 7 (U = 1), straight up, length min(0.99, 1) · R.
    ASSERT_FALSE (view.getRayPaths()[0][7].isEmpty());
    const auto r = view.radiusFor();
    const auto rayBounds = view.getRayPaths()[0][7].getBounds();
    EXPECT_NEAR (rayBounds.getHeight(), 0.99f * r, 1e-3f);
    EXPECT_NEAR (view.getEnvelope (PolarLevelComponent::centreGroup)[90], 0.99f, 1e-6f);
}

TEST (PolarLevel, ActivationRules)
{
    PolarLevelComponent view;
    EXPECT_TRUE (view.isActive());
    view.setActive (true);
    EXPECT_FALSE (view.isTimerRunning());
    view.pushSample (0.5f, 0.5f);
    view.pushSample (0.5f, 0.5f);
    view.setActive (false);
    EXPECT_FALSE (view.getRecords()[0].valid);
    view.pushSample (0.5f, 0.5f);
    view.pushSample (0.5f, 0.5f);
    EXPECT_FALSE (view.getRecords()[0].valid);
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
        holder.getPolarityDisplay().clock = [&now] { return now += 33.0; };
        holder.getBalanceDisplay().clock = [&now] { return now; };
        for (int i = 0; i < 4096; ++i)
        {
            const auto [l, r] = stereoviewtest::testPair (kind, i, random);
            holder.getView().pushSample (l, r);
            holder.getPolarityDisplay().pushSample (l, r);
            holder.getBalanceDisplay().pushSample (l, r);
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
        holder.timerCallback();
        EXPECT_EQ (holder.getTitleLabel().getText(), locale.translate ("polar_level_title")) << code;
        EXPECT_NE (holder.getTitleLabel().getText(), "Polar Level") << code;
    }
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
    parent.addAndMakeVisible (holder);
    EXPECT_TRUE (holder.isTimerRunning());
    parent.removeChildComponent (&holder);
    holder.setVisible (false);
    EXPECT_FALSE (holder.isTimerRunning());

    SharedPolarLevelContainer hidden (*processor);
    parent.addChildComponent (hidden);
    EXPECT_FALSE (hidden.isTimerRunning());
}

struct DirectFillCase
{
    int width, height;
    float scale;
    int kind; // a stereoviewtest::testPair signal
    juce::Point<int> origin;
    juce::Image::PixelFormat format;
    juce::Rectangle<int> clip; // in the image, empty for none
};

class PolarLevelDirectFill : public ::testing::TestWithParam<DirectFillCase>
{
};

// Two views fed alike paint twice, one with the lines filled directly, one through the framework: every byte
// of the pictures is the same.
TEST_P (PolarLevelDirectFill, MatchesTheFrameworkByteForByte)
{
    const auto c = GetParam();
    const auto paint = [&c] (bool direct)
    {
        PolarLevelComponent view;
        view.setSize (c.width, c.height);
        juce::Random random (29);
        for (int i = 0; i < 1500; ++i)
        {
            const auto [l, r] = stereoviewtest::testPair (c.kind, i, random);
            view.pushSample (l, r);
        }
        const auto iw = (int) std::ceil ((float) (c.width + c.origin.x + 4) * c.scale);
        const auto ih = (int) std::ceil ((float) (c.height + c.origin.y + 4) * c.scale);
        juce::Image image (c.format, iw, ih, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff181c24));
        }
        const juce::ScopedValueSetter<bool> mode (PolarLevelComponent::fillsDirectly, direct);
        for (int frame = 0; frame < 2; ++frame)
        {
            juce::Graphics g (image);
            if (! c.clip.isEmpty())
                g.reduceClipRegion (c.clip);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.setOrigin (c.origin);
            view.paint (g);
        }
        view.stopTimer();
        return image;
    };
    const auto direct = paint (true), framework = paint (false);
    const juce::Image::BitmapData a (direct, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (framework, juce::Image::BitmapData::readOnly);
    int differing = 0;
    for (int y = 0; y < direct.getHeight(); ++y)
        differing += std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (a.pixelStride * a.width)) != 0;
    EXPECT_EQ (differing, 0) << "rows";
}

INSTANTIATE_TEST_SUITE_P (
    Cases, PolarLevelDirectFill,
    ::testing::Values (DirectFillCase { 400, 220, 1.0f, 2, {}, juce::Image::ARGB, {} },
                       DirectFillCase { 400, 220, 2.0f, 2, {}, juce::Image::ARGB, {} },
                       DirectFillCase { 600, 300, 2.0f, 0, {}, juce::Image::ARGB, {} },
                       DirectFillCase { 600, 300, 1.0f, 1, { 7, 3 }, juce::Image::ARGB, {} },
                       DirectFillCase { 552, 276, 1.5f, 2, {}, juce::Image::ARGB, {} },
                       DirectFillCase { 300, 170, 1.25f, 2, { 2, 1 }, juce::Image::ARGB, {} },
                       DirectFillCase { 300, 170, 3.0f, 1, {}, juce::Image::ARGB, {} },
                       DirectFillCase { 131, 77, 1.0f, 2, { 1, 1 }, juce::Image::RGB, {} },
                       DirectFillCase { 400, 220, 2.0f, 2, {}, juce::Image::RGB, {} },
                       DirectFillCase { 400, 220, 1.0f, 2, {}, juce::Image::ARGB, { 150, 40, 120, 90 } },
                       DirectFillCase { 400, 220, 2.0f, 0, { 5, 5 }, juce::Image::ARGB, { 300, 80, 400, 300 } },
                       DirectFillCase { 40, 30, 2.0f, 2, {}, juce::Image::ARGB, {} },
                       DirectFillCase { 600, 300, 2.0f, 2, {}, juce::Image::ARGB, { 560, 200, 90, 420 } },
                       DirectFillCase { 600, 300, 1.0f, 0, { 3, 2 }, juce::Image::ARGB, { 250, 120, 30, 200 } }));

// Frame after frame, with fresh pairs, repeats, new sizes, scales and clips between them (the kept tables are
// built again whenever what they come from changes), the direct fill matches the framework byte for byte.
TEST (PolarLevelDirectFill, MatchesTheFrameworkFrameAfterFrame)
{
    struct Step
    {
        int pairs, width, height;
        float scale;
        juce::Rectangle<int> clip;
    };
    const Step steps[] = { { 1500, 400, 220, 1.0f, {} }, { 0, 400, 220, 1.0f, {} },
                           { 300, 400, 220, 1.0f, {} },  { 0, 400, 220, 2.0f, {} },
                           { 0, 300, 170, 2.0f, {} },    { 800, 300, 170, 2.0f, { 40, 30, 300, 200 } },
                           { 0, 300, 170, 2.0f, {} },    { 0, 300, 170, 1.5f, {} },
                           { 2, 300, 170, 1.0f, {} },    { 0, 300, 170, 1.0f, {} } };
    PolarLevelComponent direct, framework;
    juce::Random randomDirect (31), randomFramework (31);
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        const auto& step = steps[i];
        const auto paint = [&step] (PolarLevelComponent& view, juce::Random& random, bool directly)
        {
            view.setSize (step.width, step.height);
            for (int p = 0; p < step.pairs; ++p)
                view.pushSample (random.nextFloat() * 1.6f - 0.8f, random.nextFloat() * 1.2f - 0.6f);
            juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) step.width * step.scale),
                               (int) std::ceil ((float) step.height * step.scale), true);
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff20242c));
            if (! step.clip.isEmpty())
                g.reduceClipRegion (step.clip);
            g.addTransform (juce::AffineTransform::scale (step.scale));
            const juce::ScopedValueSetter<bool> mode (PolarLevelComponent::fillsDirectly, directly);
            view.paint (g);
            return image;
        };
        const auto a = paint (direct, randomDirect, true), b = paint (framework, randomFramework, false);
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            differing +=
                std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (da.pixelStride * da.width)) != 0;
        EXPECT_EQ (differing, 0) << "step " << i;
    }
    direct.stopTimer();
    framework.stopTimer();
}

// The kept scales of each stroke are blended again frame after frame while the lines stand still, and worked out
// afresh when they move: on ARGB and RGB targets, at whole and fractional scales, each frame painted over the last
// matches the framework byte for byte, and so does the framework's own drawing of the backdrop images.
TEST (PolarLevelDirectFill, KeptScalesMatchTheFrameworkOnEachTarget)
{
    struct Target
    {
        juce::Image::PixelFormat format;
        float scale;
        int kind;
    };
    const Target targets[] = { { juce::Image::ARGB, 1.0f, 2 }, { juce::Image::ARGB, 2.0f, 0 },
                               { juce::Image::RGB, 1.0f, 1 },  { juce::Image::RGB, 2.0f, 2 },
                               { juce::Image::ARGB, 1.5f, 1 }, { juce::Image::RGB, 1.25f, 0 } };
    const int freshPairs[] = { 1500, 0, 0, 800, 0, 800, 800, 0 };
    for (const auto& t : targets)
    {
        PolarLevelComponent direct, framework;
        direct.setSize (360, 200);
        framework.setSize (360, 200);
        const auto iw = (int) std::ceil (360.0f * t.scale), ih = (int) std::ceil (200.0f * t.scale);
        juce::Image a (t.format, iw, ih, true), b (t.format, iw, ih, true);
        for (auto* image : { &a, &b })
        {
            juce::Graphics g (*image);
            g.fillAll (juce::Colour (0xff1c2028));
        }
        juce::Random randomDirect (41), randomFramework (41);
        int pair = 0;
        for (size_t frame = 0; frame < std::size (freshPairs); ++frame)
        {
            for (int p = 0; p < freshPairs[frame]; ++p, ++pair)
            {
                const auto [l, r] = stereoviewtest::testPair (t.kind, pair, randomDirect);
                direct.pushSample (l, r);
                const auto [fl, fr] = stereoviewtest::testPair (t.kind, pair, randomFramework);
                framework.pushSample (fl, fr);
            }
            {
                juce::Graphics g (a);
                g.addTransform (juce::AffineTransform::scale (t.scale));
                direct.paint (g);
            }
            {
                const juce::ScopedValueSetter<bool> mode (PolarLevelComponent::fillsDirectly, false);
                const juce::ScopedValueSetter<bool> blits (FrameBlit::enabled, false);
                juce::Graphics g (b);
                g.addTransform (juce::AffineTransform::scale (t.scale));
                framework.paint (g);
            }
            const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
            int differing = 0;
            for (int y = 0; y < ih; ++y)
                differing += std::memcmp (da.getLinePointer (y), db.getLinePointer (y),
                                          (size_t) (da.pixelStride * da.width)) != 0;
            EXPECT_EQ (differing, 0) << "format " << (int) t.format << " scale " << t.scale << " frame " << frame;
        }
        direct.stopTimer();
        framework.stopTimer();
    }
}

// Frame after frame of fresh pairs (every line moves each frame, as while the signal runs, with a still frame now
// and then), painted over the last at whole and fractional scales, through clips and at offsets: each frame
// matches the framework's own drawing byte for byte.
TEST (PolarLevelDirectFill, FreshFramesMatchTheFrameworkFrameAfterFrame)
{
    struct Case
    {
        int width, height;
        float scale;
        juce::Point<int> origin;
        juce::Rectangle<int> clip; // in the image, empty for none
        juce::Image::PixelFormat format;
    };
    const Case cases[] = { { 600, 300, 1.0f, {}, {}, juce::Image::ARGB },
                           { 600, 300, 2.0f, {}, {}, juce::Image::ARGB },
                           { 400, 220, 1.5f, {}, {}, juce::Image::ARGB },
                           { 400, 220, 2.0f, { 3, 5 }, {}, juce::Image::ARGB },
                           { 400, 220, 1.0f, { 7, 2 }, { 60, 30, 250, 150 }, juce::Image::ARGB },
                           { 300, 170, 2.0f, {}, { 100, 0, 300, 330 }, juce::Image::ARGB },
                           { 300, 170, 1.0f, { 1, 1 }, {}, juce::Image::RGB } };
    const int freshPairs[] = { 1024, 800, 800, 800, 0, 800, 800, 0, 0, 800, 800, 800 };
    for (const auto& c : cases)
    {
        PolarLevelComponent direct, framework;
        direct.setSize (c.width, c.height);
        framework.setSize (c.width, c.height);
        const auto iw = (int) std::ceil ((float) (c.width + c.origin.x + 2) * c.scale);
        const auto ih = (int) std::ceil ((float) (c.height + c.origin.y + 2) * c.scale);
        juce::Image a (c.format, iw, ih, true), b (c.format, iw, ih, true);
        for (auto* image : { &a, &b })
        {
            juce::Graphics g (*image);
            g.fillAll (juce::Colour (0xff1a1e26));
        }
        juce::Random random (53);
        for (size_t frame = 0; frame < std::size (freshPairs); ++frame)
        {
            for (int p = 0; p < freshPairs[frame]; ++p)
            {
                const auto l = random.nextFloat() * 2.0f - 1.0f, r = random.nextFloat() * 2.0f - 1.0f;
                direct.pushSample (l, r);
                framework.pushSample (l, r);
            }
            const auto paint = [&c] (PolarLevelComponent& view, juce::Image& image)
            {
                juce::Graphics g (image);
                if (! c.clip.isEmpty())
                    g.reduceClipRegion (c.clip);
                g.addTransform (juce::AffineTransform::scale (c.scale));
                g.setOrigin (c.origin);
                view.paint (g);
            };
            paint (direct, a);
            {
                const juce::ScopedValueSetter<bool> mode (PolarLevelComponent::fillsDirectly, false);
                const juce::ScopedValueSetter<bool> blits (FrameBlit::enabled, false);
                paint (framework, b);
            }
            const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
            int differing = 0;
            for (int y = 0; y < ih; ++y)
                differing += std::memcmp (da.getLinePointer (y), db.getLinePointer (y),
                                          (size_t) (da.pixelStride * da.width)) != 0;
            EXPECT_EQ (differing, 0) << "scale " << c.scale << " width " << c.width << " frame " << frame;
        }
        direct.stopTimer();
        framework.stopTimer();
    }
}
