#include "ui/views/PolarSampleComponent.h"

#include "PreparedProcessor.h"
#include "ReferencePicture.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemePersistence.h"
#include "ui/views/StereoFieldImages.h"
#include "ui/views/StereoViewTestSupport.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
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

    /** Pairs spread over the inner half of the field. */
    void pushRandomPairs (juce::Random& random, int count)
    {
        for (int i = 0; i < count; ++i)
            view.pushSample ((random.nextFloat() * 2.0f - 1.0f) * 0.5f, (random.nextFloat() * 2.0f - 1.0f) * 0.5f,
                             -1.0f);
    }

    /** The view painted alone at a display scale. */
    juce::Image paintAt (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) view.getWidth() * scale),
                           juce::roundToInt ((float) view.getHeight() * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        view.paint (g);
        return image;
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
        shown.pushRandomPairs (random, pushed);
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

// Outside party mode the dots are composed into the frame again only for other points, images or colours; the
// frame painted without that is the one painted before.
TEST (PolarSample, FrameIsComposedAgainOnlyForOtherPointsImagesOrColours)
{
    const widgettest::DefaultThemeAfterTest restore;
    ShownView shown (400, 300);
    auto& view = shown.view;
    juce::Random random (9);
    const auto push = [&] { shown.pushRandomPairs (random, 200); };
    const auto paint = [&] (float scale) { return shown.paintAt (scale); };
    push();
    view.timerCallback();
    const auto first = paint (1.0f);
    view.timerCallback();
    const auto still = paint (1.0f);
    EXPECT_EQ (view.getComposeCount(), 1);
    EXPECT_EQ (testsupport::differingPixels (first, still), 0);

    push();
    view.timerCallback();
    const auto moved = paint (1.0f);
    EXPECT_EQ (view.getComposeCount(), 2);
    EXPECT_GT (testsupport::differingPixels (first, moved), 0);

    // Party mode and back with the same points: the frame as it was.
    view.getPartyButton().setToggleState (true, juce::sendNotificationSync);
    paint (1.0f);
    view.getPartyButton().setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (testsupport::differingPixels (paint (1.0f), moved), 0);
    EXPECT_EQ (view.getComposeCount(), 2);

    paint (2.0f);
    EXPECT_EQ (view.getComposeCount(), 3);
    Theme::ThemeManager::getInstance().setSeeds (Theme::getBuiltInThemeSeeds (1));
    view.refreshTheme();
    paint (2.0f);
    EXPECT_EQ (view.getComposeCount(), 4);
    view.stopTimer();
}

// Flat, a tick repaints only where the frame's pixels changed, and nothing without new pairs; a paint through what
// it asked for alone, over what the last one showed, shows what a paint of all of it shows. In party mode all of it.
TEST (PolarSample, TickRepaintsOnlyWherePixelsChanged)
{
    const widgettest::DefaultThemeAfterTest restore;
    for (const int scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        ShownView shown (400, 300);
        auto& view = shown.view;
        juce::Random random (12);
        // The window clears what it repaints and paints what lies under the translucent view there first.
        const auto paint = [&] (juce::Image& target, const juce::RectangleList<int>& areas)
        {
            juce::Graphics g (target);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            g.reduceClipRegion (areas);
            g.fillAll (juce::Colour (0xff203040));
            view.paint (g);
        };
        const juce::RectangleList<int> all (view.getLocalBounds());
        juce::Image screen (juce::Image::ARGB, 400 * scale, 300 * scale, true);
        shown.pushRandomPairs (random, 400);
        view.timerCallback();
        EXPECT_EQ (view.getRepaintAreas(), std::vector<juce::Rectangle<int>> { view.getLocalBounds() });
        paint (screen, all);
        view.timerCallback();
        EXPECT_TRUE (view.getRepaintAreas().empty());

        for (int frame = 0; frame < 3; ++frame)
        {
            shown.pushRandomPairs (random, 40);
            view.timerCallback();
            juce::RectangleList<int> areas;
            for (const auto& area : view.getRepaintAreas())
                areas.add (area);
            ASSERT_FALSE (areas.isEmpty());
            EXPECT_LT (areas.getBounds().getWidth() * areas.getBounds().getHeight(), 400 * 300 * 3 / 4);
            paint (screen, areas);
            juce::Image whole (juce::Image::ARGB, 400 * scale, 300 * scale, true);
            paint (whole, all);
            EXPECT_EQ (testsupport::differingPixels (screen, whole), 0) << frame;
        }

        view.getPartyButton().setToggleState (true, juce::sendNotificationSync);
        view.timerCallback();
        EXPECT_EQ (view.getRepaintAreas(), std::vector<juce::Rectangle<int>> { view.getLocalBounds() });
        view.stopTimer();
    }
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

TEST (PolarSample, PartyLinksAreFilledAgainForOtherPointsEveryThirdTickAndAtOnceForAnotherScaleOrTheme)
{
    const widgettest::DefaultThemeAfterTest restore;
    ShownView shown (400, 300);
    auto& view = shown.view;
    view.getPartyButton().setToggleState (true, juce::sendNotificationSync);
    juce::Random random (5);
    const auto push = [&] { shown.pushRandomPairs (random, 400); };
    const auto paint = [&] (float scale) { return shown.paintAt (scale); };
    push();
    view.timerCallback();
    paint (1.0f);
    EXPECT_EQ (view.getLinkImageFillCount(), 1);

    // The same points: kept, however many ticks pass.
    for (int tick = 0; tick < 5; ++tick)
    {
        view.timerCallback();
        paint (1.0f);
    }
    EXPECT_EQ (view.getLinkImageFillCount(), 1);

    // Other points every tick: filled at once after the still ticks, then on every third.
    for (int tick = 1; tick <= 6; ++tick)
    {
        push();
        view.timerCallback();
        paint (1.0f);
        EXPECT_EQ (view.getLinkImageFillCount(), 1 + (tick + 2) / 3) << tick;
    }

    // Another scale and another theme: at once.
    paint (2.0f);
    EXPECT_EQ (view.getLinkImageFillCount(), 4);
    Theme::ThemeManager::getInstance().setSeeds (Theme::getBuiltInThemeSeeds (1));
    view.refreshTheme();
    paint (2.0f);
    EXPECT_EQ (view.getLinkImageFillCount(), 5);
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
