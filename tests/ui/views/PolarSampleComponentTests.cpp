#include "ui/foundation/FrameBlitTestSupport.h"
#include "ui/views/PolarSampleComponent.h"

#include "PreparedProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/views/StereoFieldImages.h"
#include "ui/views/StereoViewTestSupport.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
constexpr float piF = juce::MathConstants<float>::pi;

/** A view inside a visible parent, so its tick runs. */
struct ShownView
{
    juce::Component parent;
    PolarSampleComponent view;

    explicit ShownView (int w = 400, int h = 300)
    {
        parent.setSize (w, h);
        parent.addAndMakeVisible (view);
        parent.setVisible (true);
        view.setBounds (0, 0, w, h);
    }
};
} // namespace

TEST (PolarSample, TwoPushesStoreOneRecordStraightUp)
{
    ShownView shown;
    auto& view = shown.view;
    view.pushSample (0.5f, 0.5f, -1.0f);
    EXPECT_EQ (view.getSampleCounter(), 0);
    view.pushSample (0.5f, 0.5f, -1.0f);
    EXPECT_EQ (view.getSampleCounter(), 1);
    const auto record = view.getRecords()[0];
    EXPECT_EQ (record.x, 0.5f);
    EXPECT_EQ (record.y, 0.5f);
    EXPECT_EQ (record.z, -1.0f);

    view.timerCallback();
    const auto r = view.radiusFor();
    const auto& p = view.getScreenPoints()[0];
    EXPECT_NEAR (p.x, 200.0f, 1e-3f);
    EXPECT_NEAR (p.radius, 0.70711f * r, 1e-3f);
    EXPECT_NEAR (255.0f - p.y, 0.70711f * r, 1e-3f);
    EXPECT_FALSE (p.reflected);
    EXPECT_EQ (p.age, 1);
}

TEST (PolarSample, AViewHiddenWithItsPanelDoesNotProject)
{
    ShownView shown;
    auto& view = shown.view;
    view.pushSample (0.5f, 0.5f, -1.0f);
    view.pushSample (0.5f, 0.5f, -1.0f);
    shown.parent.setVisible (false); // the view itself stays visible
    view.timerCallback();
    EXPECT_TRUE (view.getScreenPoints().empty());

    shown.parent.setVisible (true);
    view.timerCallback();
    EXPECT_FALSE (view.getScreenPoints().empty());
}

struct DirectionCase
{
    float x, y, theta;
    bool reflected;
};

class PolarSampleDirections : public ::testing::TestWithParam<DirectionCase>
{
};

TEST_P (PolarSampleDirections, ProjectionAngle)
{
    const auto c = GetParam();
    const auto p = PolarSampleComponent::projectRecord (c.x, c.y, 0.0f, 0.0f, 100.0f);
    const auto d = std::sqrt (c.x * c.x + c.y * c.y) * 100.0f;
    EXPECT_NEAR (p.x, std::cos (c.theta) * d, 1e-3f);
    EXPECT_NEAR (p.y, -std::sin (c.theta) * d, 1e-3f);
    EXPECT_EQ (p.reflected, c.reflected);
}

INSTANTIATE_TEST_SUITE_P (Cases, PolarSampleDirections,
                          ::testing::Values (DirectionCase { 0.5f, 0.5f, piF / 2.0f, false },
                                             DirectionCase { 0.5f, -0.5f, piF, false },
                                             DirectionCase { -0.5f, -0.5f, piF / 2.0f, true },
                                             DirectionCase { 0.5f, 0.0f, 3.0f * piF / 4.0f, false },
                                             DirectionCase { 0.0f, 0.5f, piF / 4.0f, false }));

TEST (PolarSample, LevelAboveOneIsDrawnAtTheRim)
{
    const auto p = PolarSampleComponent::projectRecord (0.9f, 0.9f, 0.0f, 0.0f, 100.0f);
    EXPECT_NEAR (p.distance, 100.0f, 1e-4f);
}

TEST (PolarSample, SparksAreCappedAndLiveFiftyTicks)
{
    PolarSampleComponent::seedSparkRandom (42);
    ShownView shown;
    auto& view = shown.view;
    for (int i = 0; i < 40; ++i)
        view.pushSample (0.9f, 0.8f, -1.0f); // 20 fresh loud records
    view.timerCallback();
    EXPECT_EQ (view.getParticles().size(), 9u); // ages 1 to 9 only

    for (int tick = 0; tick < 30; ++tick)
    {
        for (int i = 0; i < 40; ++i)
            view.pushSample (0.9f, 0.8f, -1.0f);
        view.timerCallback();
        EXPECT_LE (view.getParticles().size(), 100u);
    }
    EXPECT_EQ (view.getParticles().size(), 100u);

    // A spark is removed on its 51st tick: 1 - 50 · 0.02 stays just above 0 in single precision.
    PolarSampleComponent::seedSparkRandom (42);
    ShownView single;
    single.view.pushSample (0.9f, 0.8f, -1.0f);
    single.view.pushSample (0.9f, 0.8f, -1.0f);
    single.view.timerCallback(); // spawns one spark (tick 0)
    ASSERT_EQ (single.view.getParticles().size(), 1u);
    for (int i = 0; i < 20; ++i)
        single.view.pushSample (0.0f, 0.0f, -1.0f); // age the loud record beyond 9
    for (int tick = 1; tick <= 51; ++tick)
    {
        single.view.timerCallback();
        EXPECT_EQ (single.view.getParticles().size(), tick < 51 ? 1u : 0u) << tick;
    }
}

TEST (PolarSample, ActivationClearsRecordsButKeepsSparks)
{
    ShownView shown;
    auto& view = shown.view;
    view.pushSample (0.9f, 0.9f, -1.0f);
    view.pushSample (0.9f, 0.9f, -1.0f); // stored while inactive
    EXPECT_EQ (view.getSampleCounter(), 1);
    view.timerCallback();
    const auto sparks = view.getParticles().size();
    view.setActive (true);
    EXPECT_EQ (view.getSampleCounter(), 0);
    view.pushSample (0.2f, 0.2f, -1.0f);
    view.pushSample (0.2f, 0.2f, -1.0f);
    view.setActive (true);
    EXPECT_EQ (view.getSampleCounter(), 1);
    view.setActive (false);
    view.setActive (true);
    EXPECT_EQ (view.getSampleCounter(), 0);
    EXPECT_EQ (view.getParticles().size(), sparks);
}

TEST (PolarSample, ButtonLayoutAndGeometry)
{
    PolarSampleComponent view;
    view.setSize (200, 200);
    EXPECT_EQ (view.getPartyButton().getBounds(), juce::Rectangle<int> (163, 5, 32, 16));
    EXPECT_EQ (view.getPerspectiveButton().getBounds(), juce::Rectangle<int> (163, 23, 32, 16));

    view.setSize (400, 300);
    EXPECT_FLOAT_EQ (view.baselineYFor(), 255.0f);
    EXPECT_FLOAT_EQ (view.radiusFor(), 180.0f);
    EXPECT_FLOAT_EQ (view.dotDiameter(), 1.75f);
}

TEST (PolarSample, LinkBucketsAndAlpha)
{
    // Link distance at R 180 is 144; 72 px is half of it: strength 0.5.
    const auto [thickness, alpha] = PolarSampleComponent::linkBuckets (72.0f, 0.8f * 180.0f, 1.0f);
    EXPECT_EQ (thickness, 2);
    EXPECT_EQ (alpha, 4);
    EXPECT_FLOAT_EQ (PolarSampleComponent::linkThickness (thickness), 0.58125f);
    EXPECT_EQ (PolarSampleComponent::alphaByte (PolarSampleComponent::linkAlphaFraction (alpha)), 39);
    EXPECT_EQ (PolarSampleComponent::linkBuckets (144.0f, 144.0f, 1.0f).first, -1);
}

namespace
{
int countPathsWithContent (const PolarSampleComponent::PartyLayers& layers, bool links)
{
    int n = 0;
    if (links)
    {
        for (auto& g : layers.links)
            for (auto& a : g)
                for (auto& p : a)
                    n += p.isEmpty() ? 0 : 1;
    }
    else
    {
        for (auto& g : layers.glows)
            for (auto& p : g)
                n += p.isEmpty() ? 0 : 1;
    }
    return n;
}
} // namespace

TEST (PolarSample, OldCandidatesNeitherLinkNorGlow)
{
    ShownView shown (400, 300);
    auto& view = shown.view;
    auto& points = view.getScreenPointsForTest();
    // Candidate i (old) before a fresh neighbour j 72 px away.
    points = { { 100.0f, 100.0f, 100.0f, false, 91 }, { 172.0f, 100.0f, 100.0f, false, 95 } };
    view.buildPartyLayers ({ 0.0f, 0.0f, 400.0f, 300.0f });
    EXPECT_EQ (countPathsWithContent (view.getPartyLayers(), true), 0);
    EXPECT_EQ (countPathsWithContent (view.getPartyLayers(), false), 0);

    // A recent candidate does not link to an old one later in the ring (its order wraps at the write position).
    points[0].age = 1;
    view.buildPartyLayers ({ 0.0f, 0.0f, 400.0f, 300.0f });
    EXPECT_EQ (countPathsWithContent (view.getPartyLayers(), true), 0);
    EXPECT_EQ (countPathsWithContent (view.getPartyLayers(), false), 1);

    points[1].age = 90;
    view.buildPartyLayers ({ 0.0f, 0.0f, 400.0f, 300.0f });
    EXPECT_EQ (countPathsWithContent (view.getPartyLayers(), true), 1);
    // fade = 1 - 1/120: alpha bucket trunc(0.25 · fade · 16) = 3, thickness bucket 2.
    EXPECT_FALSE (view.getPartyLayers().links[0][3][2].isEmpty());
    EXPECT_EQ (countPathsWithContent (view.getPartyLayers(), false), 1);
}

TEST (PolarSample, LinksStayAmongRecentDotsWhereverTheRingWraps)
{
    // 91 candidates of age 0 to 90 can make at most 91 * 90 / 2 links, whatever order the ring holds them in.
    constexpr int mostLinks = 91 * 90 / 2;
    for (const int pushed : { 2048, 2048 + 700, 2048 + 1500, 3 * 2048 - 45 })
    {
        SCOPED_TRACE (pushed);
        ShownView shown (400, 300);
        auto& view = shown.view;
        view.getPartyButton().setToggleState (true, juce::sendNotificationSync);
        juce::Random random (pushed);
        for (int i = 0; i < pushed; ++i)
            view.pushSample ((random.nextFloat() * 2.0f - 1.0f) * 0.5f, (random.nextFloat() * 2.0f - 1.0f) * 0.5f,
                             -1.0f);
        view.timerCallback();
        view.buildPartyLayers (view.getLocalBounds().toFloat());
        EXPECT_GT (view.getLinkSegmentCount(), 100);
        EXPECT_LE (view.getLinkSegmentCount(), mostLinks);
    }
}

TEST (PolarSample, ImagesRenderOncePerSizeScaleAndKey)
{
    widgettest::DefaultThemeAfterTest restore;
    ShownView shown (400, 300);
    auto& view = shown.view;
    juce::Image target (juce::Image::ARGB, 800, 600, true);
    for (int i = 0; i < 3; ++i)
    {
        juce::Graphics g (target);
        view.paint (g);
    }
    EXPECT_EQ (view.getImageRenderCount(), 1);
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        view.paint (g);
    }
    EXPECT_EQ (view.getImageRenderCount(), 2);
    view.refreshTheme();
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        view.paint (g);
    }
    EXPECT_EQ (view.getImageRenderCount(), 3);
}

TEST (PolarSample, HolderLayoutAndThreeDParameter)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makeProcessor();
    {
        SharedPolarSampleContainer holder (*processor);
        holder.setSize (600, 400);
        EXPECT_EQ (holder.getView().getBounds(), juce::Rectangle<int> (0, 54, 552, 276));
        EXPECT_EQ (holder.getPolarityDisplay().getBounds(), juce::Rectangle<int> (560, 54, 40, 276));
        EXPECT_EQ (holder.getBalanceDisplay().getBounds(), juce::Rectangle<int> (0, 338, 552, 36));
        EXPECT_EQ (holder.getTitleLabel().getText(), "Polar Sample");
        EXPECT_EQ (holder.getView().getViewMode(), 0);
    }
    auto* parameter = processor->getMainParameters().getParameter ("polar_sample_3d");
    ASSERT_NE (parameter, nullptr);
    parameter->setValueNotifyingHost (1.0f);
    SharedPolarSampleContainer holder (*processor);
    EXPECT_EQ (holder.getView().getViewMode(), 1);
    EXPECT_TRUE (holder.getView().getPerspectiveButton().getToggleState());
}

TEST (PolarSample, HalfDiscRimIsDrawn)
{
    widgettest::DefaultThemeAfterTest restore;
    ThemeColours::analysisGrid = juce::Colours::white;
    ShownView shown (400, 300);
    const auto image = widgettest::paintOver (shown.view);
    // Rim top at (200, 255 - 180); outside the disc above it stays dark.
    EXPECT_GT (stereoviewtest::brightestNear (image, 200, 75, 1), 300);
    EXPECT_LT (stereoviewtest::brightestNear (image, 200, 60, 1), 30);
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
}

namespace
{
/** The party view painted over an opaque ground at a scale, offset and clipped as a host's repaint may be. */
juce::Image paintPartyView (PolarSampleComponent& view, float scale, juce::Point<int> origin,
                            std::optional<juce::Rectangle<int>> clip)
{
    juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) (view.getWidth() + origin.x) * scale) + 3,
                       (int) std::ceil ((float) (view.getHeight() + origin.y) * scale) + 3, true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff182028));
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setOrigin (origin);
    if (clip.has_value())
        g.reduceClipRegion (*clip);
    view.paint (g);
    return image;
}

} // namespace

TEST (PolarSample, PartyLinksFilledStraightIntoThePixelsMatchTheFrameworkByteForByte)
{
    struct Case
    {
        int width, height;
        float spread, scale;
        juce::Point<int> origin;
        std::optional<juce::Rectangle<int>> clip;
    };
    const Case cases[] = {
        { 400, 300, 0.56f, 1.0f, {}, std::nullopt },
        { 400, 300, 0.56f, 2.0f, {}, std::nullopt },
        { 600, 400, 0.9f, 1.0f, { 7, 3 }, std::nullopt },
        { 600, 400, 1.4f, 2.0f, { 3, 11 }, std::nullopt },
        { 300, 220, 0.7f, 1.5f, {}, std::nullopt },
        { 400, 300, 0.56f, 1.25f, { 5, 5 }, std::nullopt },
        { 400, 300, 0.6f, 1.0f, {}, juce::Rectangle<int> (40, 30, 250, 200) },
        { 400, 300, 0.6f, 2.0f, { 2, 2 }, juce::Rectangle<int> (-10, 100, 500, 90) },
    };
    int seed = 40;
    for (const auto& c : cases)
    {
        ShownView shown (c.width, c.height);
        auto& view = shown.view;
        view.getPartyButton().setToggleState (true, juce::sendNotificationSync);
        juce::Random random (++seed);
        for (int i = 0; i < 4096; ++i)
            view.pushSample ((random.nextFloat() * 2.0f - 1.0f) * c.spread,
                             (random.nextFloat() * 2.0f - 1.0f) * c.spread, -1.0f);
        view.timerCallback();
        view.buildPartyLayers (view.getLocalBounds().toFloat());
        ASSERT_GT (view.getLinkSegmentCount(), 100);

        PolarSampleComponent::directLinkFill = false;
        const auto expected = paintPartyView (view, c.scale, c.origin, c.clip);
        PolarSampleComponent::directLinkFill = true;
        const auto direct = paintPartyView (view, c.scale, c.origin, c.clip);
        EXPECT_EQ (frameblittest::differingBytes (direct, expected), 0)
            << c.width << " x " << c.height << " at " << c.scale << ", spread " << c.spread;
        view.stopTimer();
    }
}

TEST (PolarSample, PartyLinksOfFramesLikeTheLastMatchTheFrameworkByteForByte)
{
    // Frames of the same points fill the links from the calls kept from the frame before; a frame with other
    // points, offset, scale or clip builds them again. Each must give what the framework draws.
    struct Frame
    {
        float scale;
        juce::Point<int> origin;
        std::optional<juce::Rectangle<int>> clip;
        bool freshPoints;
    };
    const Frame frames[] = {
        { 1.0f, {}, std::nullopt, false },
        { 1.0f, {}, std::nullopt, false },
        { 1.0f, {}, std::nullopt, false },
        { 1.0f, {}, std::nullopt, false },
        { 1.0f, {}, std::nullopt, true },
        { 1.0f, {}, std::nullopt, false },
        { 1.0f, {}, std::nullopt, false },
        { 2.0f, {}, std::nullopt, false },
        { 2.0f, {}, std::nullopt, false },
        { 2.0f, {}, std::nullopt, false },
        { 2.0f, { 3, 5 }, std::nullopt, false },
        { 2.0f, { 3, 5 }, std::nullopt, false },
        { 2.0f, { 3, 5 }, std::nullopt, false },
        { 2.0f, { 3, 5 }, juce::Rectangle<int> (40, 30, 250, 200), false },
        { 2.0f, { 3, 5 }, juce::Rectangle<int> (40, 30, 250, 200), false },
        { 2.0f, { 3, 5 }, juce::Rectangle<int> (40, 30, 250, 200), false },
        { 1.25f, {}, std::nullopt, true },
        { 1.25f, {}, std::nullopt, false },
        { 1.25f, {}, std::nullopt, false },
        { 1.25f, {}, std::nullopt, true },
        // The picture's right edge through the links.
        { 1.0f, { -150, -20 }, std::nullopt, false },
        { 1.0f, { -150, -20 }, std::nullopt, false },
        { 2.0f, { -151, -20 }, std::nullopt, false },
        { 2.0f, { -151, -20 }, std::nullopt, false },
    };
    ShownView shown (400, 300);
    auto& view = shown.view;
    view.getPartyButton().setToggleState (true, juce::sendNotificationSync);
    juce::Random random (77);
    const auto push = [&] (int pairs)
    {
        for (int i = 0; i < pairs; ++i)
            view.pushSample ((random.nextFloat() * 2.0f - 1.0f) * 0.6f, (random.nextFloat() * 2.0f - 1.0f) * 0.6f,
                             -1.0f);
    };
    push (4096);
    view.timerCallback();
    int index = 0, replays = 0;
    for (const auto& frame : frames)
    {
        if (frame.freshPoints)
        {
            // A whole ring of new pairs: the newest stay at the ring's end, where they link among themselves.
            push (4096);
            view.timerCallback();
        }
        // The framework's picture of this frame first, so that the direct paints run one after another.
        PolarSampleComponent::directLinkFill = false;
        const auto expected = paintPartyView (view, frame.scale, frame.origin, frame.clip);
        PolarSampleComponent::directLinkFill = true;
        const auto before = view.getLinkReplayCount();
        for (int repeat = 0; repeat < 3; ++repeat)
        {
            const auto direct = paintPartyView (view, frame.scale, frame.origin, frame.clip);
            EXPECT_EQ (frameblittest::differingBytes (direct, expected), 0)
                << "frame " << index << ", paint " << repeat;
        }
        // After the framework's paint a direct paint keeps the calls when its frame is like the last direct one,
        // and the paints after it replay them; a frame unlike the last builds the tables, then keeps, then replays.
        const auto changed = index == 0 || frame.freshPoints || frame.scale != frames[index - 1].scale ||
                             frame.origin != frames[index - 1].origin || frame.clip != frames[index - 1].clip;
        EXPECT_EQ (view.getLinkReplayCount() - before, changed ? 1 : 2) << "frame " << index;
        replays += view.getLinkReplayCount() - before;
        ++index;
    }
    EXPECT_GT (replays, (int) std::size (frames));
    view.stopTimer();
}

TEST (PolarSample, FreshPartyFramesMatchTheFrameworkByteForByte)
{
    // Frames with a frame of fresh pairs each (the ring's write position moving on), painted at each scale, offset
    // and clip, against the framework's fill of the same links; the last frames are the densest: every pair of the
    // 90 dots of ages 1 to 90 linked.
    struct Paint
    {
        float scale;
        juce::Point<int> origin;
        std::optional<juce::Rectangle<int>> clip;
    };
    const Paint paints[] = {
        { 1.0f, {}, std::nullopt },
        { 1.5f, { 3, 1 }, std::nullopt },
        { 2.0f, {}, std::nullopt },
        { 2.0f, { -151, -20 }, std::nullopt },
        { 1.0f, { 2, 5 }, juce::Rectangle<int> (60, 40, 300, 220) },
        { 2.0f, {}, juce::Rectangle<int> (150, 120, 200, 150) },
        { 1.5f, {}, juce::Rectangle<int> (-10, 200, 620, 90) },
    };
    ShownView shown (600, 400);
    auto& view = shown.view;
    view.getPartyButton().setToggleState (true, juce::sendNotificationSync);
    juce::Random random (91);
    const auto push = [&] (int pairs, float centre, float spread)
    {
        for (int i = 0; i < pairs; ++i)
            view.pushSample (centre + (random.nextFloat() * 2.0f - 1.0f) * spread,
                             centre + (random.nextFloat() * 2.0f - 1.0f) * spread, -1.0f);
    };
    push (4096, 0.0f, 0.56f);
    int densest = 0;
    for (int frame = 0; frame < 9; ++frame)
    {
        const auto dense = frame >= 6;
        push (dense ? 800 + frame : 800 + 37 * frame, dense ? 0.3f : 0.0f, dense ? 0.12f : 0.56f);
        view.timerCallback();
        view.buildPartyLayers (view.getLocalBounds().toFloat());
        ASSERT_GT (view.getLinkSegmentCount(), 1000);
        densest = std::max (densest, view.getLinkSegmentCount());
        for (const auto& paint : paints)
        {
            PolarSampleComponent::directLinkFill = false;
            const auto expected = paintPartyView (view, paint.scale, paint.origin, paint.clip);
            PolarSampleComponent::directLinkFill = true;
            const auto direct = paintPartyView (view, paint.scale, paint.origin, paint.clip);
            EXPECT_EQ (frameblittest::differingBytes (direct, expected), 0)
                << "frame " << frame << " at " << paint.scale << ", origin " << paint.origin.toString();
        }
    }
    EXPECT_EQ (densest, 90 * 89 / 2);
    view.stopTimer();
}

namespace
{
/** The filler calls a table hands out, one entry a call. */
struct FillCalls
{
    std::vector<std::array<int, 4>> calls;
    int y = 0;
    void setEdgeTableYPos (int row) { y = row; }
    void handleEdgeTablePixel (int x, int level) { calls.push_back ({ y, x, 1, level }); }
    void handleEdgeTablePixelFull (int x) { calls.push_back ({ y, x, 1, 256 }); }
    void handleEdgeTableLine (int x, int width, int level) { calls.push_back ({ y, x, width, -level }); }
    void handleEdgeTableLineFull (int x, int width) { calls.push_back ({ y, x, width, -256 }); }
};
} // namespace

TEST (LinkOutlineFill, HandsOutTheCallsOfTheFrameworksClippedTable)
{
    // Outlines of thin links (crossing, overlapping, shallow, steep, reaching past the clip, of no length), under
    // transforms and clips of a half disc cut by a rectangle, or of a rectangle alone.
    juce::Random random (17);
    for (int trial = 0; trial < 40; ++trial)
    {
        const auto scale = trial % 3 == 0 ? 1.0f : (trial % 3 == 1 ? 1.5f : 2.0f);
        const auto transform =
            juce::AffineTransform::scale (scale).translated ((float) (trial % 5) * 1.25f, (float) (trial % 7) - 3.0f);
        std::vector<LinkOutlineFill::Outline> outlines;
        juce::Path path;
        const auto count = 1 + random.nextInt (trial < 20 ? 60 : 400);
        const juce::Point<float> hub (100.0f + random.nextFloat() * 200.0f, 80.0f + random.nextFloat() * 120.0f);
        for (int i = 0; i < count; ++i)
        {
            const auto a = random.nextInt (3) == 0 ? hub
                                                   : juce::Point<float> (-20.0f + random.nextFloat() * 440.0f,
                                                                         -20.0f + random.nextFloat() * 320.0f);
            const auto b = random.nextInt (8) == 0 ? a
                                                   : juce::Point<float> (-20.0f + random.nextFloat() * 440.0f,
                                                                         a.y + (random.nextFloat() - 0.5f) * 160.0f);
            const auto half = (0.3f + random.nextFloat() * 0.9f) * 0.5f;
            const auto d = b - a;
            const auto length = d.getDistanceFromOrigin();
            const auto nx = length > 0.0f ? -d.y / length * half : 0.0f;
            const auto ny = length > 0.0f ? d.x / length * half : half;
            const LinkOutlineFill::Outline outline { { a.x + nx, b.x + nx, b.x - nx, a.x - nx },
                                                     { a.y + ny, b.y + ny, b.y - ny, a.y - ny } };
            outlines.push_back (outline);
            path.startNewSubPath (outline.x[0], outline.y[0]);
            for (int k = 1; k < 4; ++k)
                path.lineTo (outline.x[k], outline.y[k]);
            path.closeSubPath();
        }

        const juce::Rectangle<int> area (random.nextInt (60), random.nextInt (60), 300 + random.nextInt (500),
                                         200 + random.nextInt (400));
        TraceEdgeTable clip;
        clip.setRectangle (area);
        juce::EdgeTable expectedClip (area);
        if (trial % 4 != 3)
        {
            const auto disc =
                StereoFieldImages::halfDisc (200.0f + (float) (trial % 9), 250.0f, 170.0f + (float) (trial % 11));
            TraceEdgeTable discTable;
            discTable.setPath (clip.getMaximumBounds(), disc, transform);
            clip.clipTo (discTable);
            expectedClip.clipToEdgeTable (juce::EdgeTable (expectedClip.getMaximumBounds(), disc, transform));
        }

        FillCalls expected, actual;
        const auto clipBounds = expectedClip.getMaximumBounds();
        if (path.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (clipBounds))
        {
            juce::EdgeTable table (clipBounds, path, transform);
            table.clipToEdgeTable (expectedClip);
            table.iterate (expected);
        }
        LinkOutlineFill fill;
        if (fill.setOutlines (outlines.data(), outlines.size(), transform, clip))
            fill.iterate (actual);
        ASSERT_EQ (actual.calls.size(), expected.calls.size()) << "trial " << trial;
        EXPECT_TRUE (actual.calls == expected.calls) << "trial " << trial;
    }
}

TEST (PolarSample, PartyLinksAreBuiltAgainWhenTheFrameBeforeDiffered)
{
    // Two alternating sets of points: no frame is like the one before, so none replays, and each matches the
    // framework.
    ShownView shown (400, 300);
    auto& view = shown.view;
    view.getPartyButton().setToggleState (true, juce::sendNotificationSync);
    juce::Random random (78);
    for (int i = 0; i < 4096; ++i)
        view.pushSample ((random.nextFloat() * 2.0f - 1.0f) * 0.6f, (random.nextFloat() * 2.0f - 1.0f) * 0.6f, -1.0f);
    view.timerCallback();
    const auto first = view.getScreenPoints();
    view.pushSample (0.3f, 0.2f, -1.0f);
    view.pushSample (0.3f, 0.2f, -1.0f);
    view.timerCallback();
    const auto second = view.getScreenPoints();
    ASSERT_NE (first.size(), 0u);

    for (int frame = 0; frame < 6; ++frame)
    {
        view.getScreenPointsForTest() = frame % 2 == 0 ? first : second;
        PolarSampleComponent::directLinkFill = false;
        const auto expected = paintPartyView (view, 1.0f, {}, std::nullopt);
        PolarSampleComponent::directLinkFill = true;
        const auto direct = paintPartyView (view, 1.0f, {}, std::nullopt);
        EXPECT_EQ (frameblittest::differingBytes (direct, expected), 0) << "frame " << frame;
    }
    // Only direct paints one after another: each differs from the one before.
    for (int frame = 0; frame < 6; ++frame)
    {
        view.getScreenPointsForTest() = frame % 2 == 0 ? first : second;
        PolarSampleComponent::directLinkFill = false;
        const auto expected = paintPartyView (view, 1.0f, {}, std::nullopt);
        PolarSampleComponent::directLinkFill = true;
        view.getScreenPointsForTest() = frame % 2 == 0 ? second : first;
        paintPartyView (view, 1.0f, {}, std::nullopt);
        view.getScreenPointsForTest() = frame % 2 == 0 ? first : second;
        const auto direct = paintPartyView (view, 1.0f, {}, std::nullopt);
        EXPECT_EQ (frameblittest::differingBytes (direct, expected), 0) << "alternating frame " << frame;
    }
    EXPECT_EQ (view.getLinkReplayCount(), 0);
    view.stopTimer();
}

TEST (PolarSample, TickRunsOnlyWhileShownOrActive)
{
    // Made and not shown: no tick.
    PolarSampleComponent alone;
    EXPECT_FALSE (alone.isTimerRunning());

    // Shown in a visible parent: the tick runs as it did from the start.
    juce::Component parent;
    parent.setSize (400, 300);
    parent.setVisible (true);
    PolarSampleComponent view;
    EXPECT_FALSE (view.isTimerRunning());
    parent.addAndMakeVisible (view);
    view.setBounds (0, 0, 400, 300);
    EXPECT_TRUE (view.isTimerRunning());
    EXPECT_EQ (view.getTimerInterval(), 16);

    // Hidden with its parent and inactive: the next tick finds it hidden, projects nothing and sleeps.
    view.pushSample (0.5f, 0.5f, -1.0f);
    view.pushSample (0.5f, 0.5f, -1.0f);
    parent.setVisible (false);
    view.timerCallback();
    EXPECT_TRUE (view.getScreenPoints().empty());
    EXPECT_FALSE (view.isTimerRunning());

    // Shown and painted again: it wakes and projects as before.
    parent.setVisible (true);
    {
        juce::Image image (juce::Image::ARGB, 400, 300, true);
        juce::Graphics g (image);
        view.paint (g);
    }
    EXPECT_TRUE (view.isTimerRunning());
    view.timerCallback();
    EXPECT_FALSE (view.getScreenPoints().empty());

    // Active and hidden, the tick keeps running; made inactive, it stops and painting does not wake it.
    view.setActive (true);
    parent.setVisible (false);
    view.timerCallback();
    EXPECT_TRUE (view.isTimerRunning());
    view.setActive (false);
    EXPECT_FALSE (view.isTimerRunning());
    parent.setVisible (true);
    view.setVisible (false);
    view.setVisible (true);
    {
        juce::Image image (juce::Image::ARGB, 400, 300, true);
        juce::Graphics g (image);
        view.paint (g);
    }
    EXPECT_FALSE (view.isTimerRunning());
}
