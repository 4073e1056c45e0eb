/*
 * Tests the hero scene from theme seeds to pixels. Seeds and a gain become a Style, the Style
 * recolours an art into a wave layer, and the Renderer composes that layer with the background.
 * Synthetic arts keep the colour checks predictable, while the component tests use the preset
 * arts. WaveLayerCache and ThemeManager are singletons that live across tests, so renders are
 * counted by difference and some tests choose accents of their own. Worker results arrive on the
 * message thread, so asynchronous tests must pump the message loop before they check.
 */
#include "PictureTestSupport.h"
#include "platform/MessageLoop.h"
#include "TestSupport.h"

#include "ui/backgrounds/HeroBackground.h"
#include "ui/foundation/ThemeRemap.h"
#include "ui/foundation/ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using themetest::hex;

/** A small two-hue art: its left half dark violet, its right half light magenta, both opaque. */
struct SyntheticArt
{
    // Encodes the picture as PNG bytes, because a WaveArt carries encoded data that loadRawArt
    // turns back into an image. With the default width of 96, columns 0 to 47 take the left colour
    // and 48 to 95 the right.
    explicit SyntheticArt (int width = 96, int height = 24, juce::Colour left = juce::Colour (0xff3a1a9a),
                           juce::Colour right = juce::Colour (0xffe040f0))
        : png (picturetest::pngBytes (picturetest::makeImage (
              juce::Image::ARGB, width, height, [=] (int x, int) { return x < width / 2 ? left : right; })))
    {
    }

    // Keeps the placement's geometry and swaps in this object's bytes. The result points into png
    // without owning it, so the SyntheticArt must outlive the art, the styles that copy it and
    // renders still running on a worker.
    HeroBackground::WaveArt art (HeroBackground::WaveArt placement = HeroBackground::waveArtPreset (1)) const
    {
        placement.data = png.getData();
        placement.dataSize = (int) png.getSize();
        return placement;
    }

    juce::MemoryBlock png;
};

ThemeSeeds tealSeeds()
{
    ThemeSeeds seeds;
    seeds.accentPrimary = juce::Colour (0xff20c0a0);
    seeds.accentSecondary = juce::Colour (0xff2060e0);
    return seeds;
}

/** A scene without glows or mark: only the background and the art. */
HeroBackground::Style plainStyle (const HeroBackground::WaveArt& art, bool mirrored)
{
    auto style = HeroBackground::defaultStyle();
    style.art = art;
    style.mirrored = mirrored;
    style.glowStrength = 0.0f;
    style.logoAlpha = 0.0f;
    style.sceneBackground = juce::Colours::black;
    return style;
}

// Paints the given wave directly, so neither the cache nor the recolouring takes part. The default
// size is about a tenth of the 3508 x 2481 canvas, so 10 canvas units make roughly one pixel.
juce::Image scene (const HeroBackground::Style& style, const juce::Image& wave, int width = 351, int height = 248)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    HeroBackground::Renderer::paintHero (g, { 0.0f, 0.0f, (float) width, (float) height }, style, wave);
    return image;
}

bool isReddish (juce::Colour c) { return c.getRed() > 150 && c.getBlue() < 100; }
bool isBluish (juce::Colour c) { return c.getBlue() > 150 && c.getRed() < 100; }

/** Holds the cache's workers before each render until released (or asked to stop). */
struct RenderGate
{
    // The hook runs on the cache's workers and captures this, so the gate has to outlive the
    // renders that enter it. Tests wait for arrivals to know that a render is really held, not
    // just queued.
    RenderGate()
    {
        HeroBackground::WaveLayerCache::getInstance().setBeforeRenderHook (
            [this]
            {
                ++arrivals;
                released.wait (20000);
            });
    }
    ~RenderGate()
    {
        // Signalling first frees a worker that is still waiting when a failed ASSERT leaves the
        // test early; the hook is then removed so later tests render without it.
        released.signal();
        HeroBackground::WaveLayerCache::getInstance().setBeforeRenderHook (nullptr);
    }

    std::atomic<int> arrivals { 0 };
    // Manual reset: one signal stays set, so the renders that follow the held one pass straight
    // through.
    juce::WaitableEvent released { true };
};
} // namespace

TEST (HeroBackground, StyleFromTheDefaultSeedsAtTheHeroGain)
{
    const auto style = HeroBackground::styleFromSeeds (ThemeSeeds(), true, 1.15f);
    EXPECT_EQ (hex (style.sceneBackground), hex (0xff060010u));
    EXPECT_EQ (hex (style.darkTarget), hex (0xff511ce3u));
    EXPECT_EQ (hex (style.lightTarget), hex (0xffd116eau));
    EXPECT_EQ (hex (style.glowColour), hex (0xff650074u));
    EXPECT_EQ (style.lightAmount, 0.0f);
    EXPECT_FLOAT_EQ (style.brightnessGain, 1.15f);
    EXPECT_TRUE (style.mirrored);
    EXPECT_TRUE (style.isThemed()) << "themed by the gain alone";
    EXPECT_EQ (style.art.data, HeroBackground::waveArtPreset (1).data);

    EXPECT_FALSE (HeroBackground::styleFromSeeds (ThemeSeeds(), true, 1.0f).isThemed());
    EXPECT_FALSE (HeroBackground::defaultStyle().isThemed());
}

TEST (HeroBackground, LightSeedUsesTheBackgroundSeedAtGainOneAndLiftsTheArt)
{
    ThemeSeeds seeds;
    seeds.backgroundBase = juce::Colour (0xfff2f0f6);
    // The requested gain of 1.15 gives way to 1 for a light background seed, and lightAmount rises
    // above 0.9 instead.
    const auto style = HeroBackground::styleFromSeeds (seeds, true, 1.15f);

    EXPECT_EQ (hex (style.sceneBackground), hex (0xfff2f0f6u));
    EXPECT_FLOAT_EQ (style.brightnessGain, 1.0f);
    EXPECT_GT (style.lightAmount, 0.9f);
    EXPECT_TRUE (style.isThemed());

    // The lift brings the dark half of an art toward the light scene background.
    const SyntheticArt synthetic;
    auto themed = style;
    themed.art = synthetic.art();
    const auto raw = HeroBackground::loadRawArt (themed.art);
    const auto layer = HeroBackground::renderThemedWave (themed);
    ASSERT_TRUE (layer.isValid());
    // Column 10 lies in the dark left half. Its colour 0xff3a1a9a has brightness 154 / 255, about
    // 0.60, so the lifted pixel must exceed about 0.80.
    EXPECT_GT (layer.getPixelAt (10, 10).getBrightness(), raw.getPixelAt (10, 10).getBrightness() + 0.2f);
    EXPECT_EQ (layer.getPixelAt (10, 10).getAlpha(), 255);
}

TEST (HeroBackground, StyleEqualityAndThemedTest)
{
    auto a = HeroBackground::styleFromSeeds (tealSeeds(), true, 1.15f);
    auto b = a;
    // Gains are compared with a tolerance: 1.15005 still equals 1.15, while 1.15105 below does
    // not.
    b.brightnessGain += 0.00005f;
    b.glowStrength = 0.3f; // not part of the key
    EXPECT_TRUE (a == b);
    b.brightnessGain += 0.001f;
    EXPECT_FALSE (a == b);
    b = a;
    b.art = HeroBackground::waveArtPreset (3);
    EXPECT_FALSE (a == b);
    b = a;
    b.seeds.pastelAmount = 0.2f;
    EXPECT_FALSE (a == b);
}

TEST (HeroBackground, TwoRequestsWhileALayerBuildsCostOneExtraRenderAndEachCallbackRunsOnceOnTheMessageThread)
{
    const SyntheticArt synthetic;
    auto& cache = HeroBackground::WaveLayerCache::getInstance();
    const auto styleFor = [&] (juce::Colour accent)
    {
        auto seeds = tealSeeds();
        seeds.accentPrimary = accent;
        auto style = HeroBackground::styleFromSeeds (seeds, true, 1.15f);
        style.art = synthetic.art();
        return style;
    };
    const auto first = styleFor (juce::Colour (0xff20c0a0));
    const auto second = styleFor (juce::Colour (0xffe0a020));
    const auto third = styleFor (juce::Colour (0xff40ff40));

    int calls[3] {};
    bool allOnMessageThread = true;
    const auto callback = [&] (int which)
    {
        return [&, which]
        {
            ++calls[which];
            allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        };
    };

    const auto rendersBefore = cache.getNumWorkerRenders();
    {
        RenderGate gate;
        cache.buildThemedWaveAsync (first, callback (0));
        // Waiting for the arrival proves that the first render has begun. Without it, the later
        // requests could come before a worker took the first, and the number of renders would not
        // be fixed.
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return gate.arrivals.load() == 1; }));
        cache.buildThemedWaveAsync (second, callback (1));
        // The third request supersedes the second while the worker is held: the second is never
        // rendered, yet its callback still runs.
        cache.buildThemedWaveAsync (third, callback (2));
        EXPECT_TRUE (cache.isBuilding (first.art));
        gate.released.signal();
        // The wait stays inside the gate's scope because the follow-up render also passes through
        // the hook, which uses the gate.
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return calls[0] + calls[1] + calls[2] == 3; }));
    }
    ASSERT_TRUE (picturetest::waitForImageWorkers());

    EXPECT_EQ (cache.getNumWorkerRenders() - rendersBefore, 2) << "the first request, then the newest one";
    EXPECT_EQ (calls[0], 1);
    EXPECT_EQ (calls[1], 1);
    EXPECT_EQ (calls[2], 1);
    EXPECT_TRUE (allOnMessageThread);
    EXPECT_FALSE (cache.isBuilding (first.art));
    EXPECT_TRUE (cache.findCached (third).isValid());
    EXPECT_FALSE (cache.findCached (first).isValid()) << "one layer per art: the last rendered";

    // A request for the cached style answers at once, on the caller's thread.
    int immediate = 0;
    // No message loop runs between the call and the check, so the callback must have run before
    // the call returned.
    cache.buildThemedWaveAsync (third, [&immediate] { ++immediate; });
    EXPECT_EQ (immediate, 1);
}

TEST (HeroBackground, ThemedLayerMovesTheArtsTwoHuesTowardTheTargets)
{
    const SyntheticArt synthetic;
    auto style = HeroBackground::styleFromSeeds (tealSeeds(), true, 1.0f);
    style.art = synthetic.art();
    const auto layer = HeroBackground::renderThemedWave (style);
    ASSERT_TRUE (layer.isValid());

    // Dark half toward the derived secondary accent's hue, light half toward the primary's.
    const auto raw = HeroBackground::loadRawArt (style.art);
    const auto analysis = HeroBackground::WaveLayerCache::getInstance().analysisFor (style.art, raw);
    const auto pastel = Theme::applyPastel (style.seeds);
    const auto darkTarget = Theme::deriveRoleColour (pastel, Theme::accentSecondaryAnchor, analysis.dark.colour);
    const auto lightTarget = Theme::deriveRoleColour (pastel, Theme::accentPrimaryAnchor, analysis.light.colour);

    // Each half sits on its own cluster's hue, 0.11 from the other one: the Gaussian of width 0.08
    // gives the other cluster's shift the weight exp (-78.125 d^2) / (1 + exp (-78.125 d^2)).
    const auto wrap = [] (float h) { return h > 0.5f ? h - 1.0f : (h < -0.5f ? h + 1.0f : h); };
    // Shifts take the shorter way round the hue circle: from 0.82 to 0.05 the difference -0.77
    // becomes +0.23.
    const auto darkShift = wrap (darkTarget.getHue() - analysis.dark.hue);
    const auto lightShift = wrap (lightTarget.getHue() - analysis.light.hue);
    const auto d = picturetest::hueDistance (analysis.dark.hue, analysis.light.hue);
    // With d about 0.11, exp (-78.125 x 0.0121) is about 0.39 and other about 0.28, so each half
    // moves by 72% of its own shift and 28% of the other's.
    const auto other = std::exp (-78.125f * d * d) / (1.0f + std::exp (-78.125f * d * d));
    const auto expectedDark = analysis.dark.hue + (1.0f - other) * darkShift + other * lightShift;
    const auto expectedLight = analysis.light.hue + other * darkShift + (1.0f - other) * lightShift;

    EXPECT_NEAR (d, 0.11f, 0.01f);
    // The weighted sum can leave the range 0 to 1, and subtracting its floor brings it back: -0.1
    // becomes 0.9.
    EXPECT_LT (picturetest::hueDistance (layer.getPixelAt (5, 5).getHue(), expectedDark - std::floor (expectedDark)),
               0.01f);
    EXPECT_LT (picturetest::hueDistance (layer.getPixelAt (90, 5).getHue(), expectedLight - std::floor (expectedLight)),
               0.01f);
    EXPECT_EQ (layer.getPixelAt (90, 5).getAlpha(), 255);
}

TEST (HeroBackground, LargestPathOfTheMarkDocumentIsTheMark)
{
    const juce::String svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
        <path d="M 0 0 L 10 0 L 10 10 Z"/>
        <g><g><path id="big" d="M 20 20 L 80 20 L 80 70 L 20 70 Z"/></g></g>
        <path d="M 0 90 L 100 90 L 100 92 L 0 92 Z"/>
        <rect width="100" height="100"/>
    </svg>)";
    // The nested path has the largest box, 60 x 50 = 3000 against 10 x 10 = 100 and 100 x 2 = 200,
    // although the strip is wider. The rect covers more but is not a path element, so it does not
    // count.
    const auto path = HeroBackground::Renderer::findLargestSvgPath (svg);
    EXPECT_EQ (path.getBounds(), juce::Rectangle<float> (20.0f, 20.0f, 60.0f, 50.0f));

    EXPECT_TRUE (HeroBackground::Renderer::findLargestSvgPath ("<svg/>").isEmpty());
    EXPECT_TRUE (HeroBackground::Renderer::findLargestSvgPath ("not xml").isEmpty());

    // The embedded mark: its ring of radius 26 about (28, 28), not the smaller details.
    const auto mark = HeroBackground::Renderer::getLogoMarkPath().getBounds();
    EXPECT_NEAR (mark.getX(), 2.0f, 0.1f);
    EXPECT_NEAR (mark.getWidth(), 52.0f, 0.1f);
    EXPECT_NEAR (mark.getHeight(), 52.0f, 0.1f);
    // Equal addresses show that the path is kept and returned by reference, not parsed again per
    // call.
    EXPECT_EQ (&HeroBackground::Renderer::getLogoMarkPath(), &HeroBackground::Renderer::getLogoMarkPath());
}

TEST (HeroBackground, MirroredSceneFlipsPresetOnesArtAndKeepsTheOthersOrientation)
{
    // An art with a red left half and a blue right half.
    const auto wave = picturetest::makeImage (
        juce::Image::ARGB, 200, 200,
        [] (int x, int) { return x < 100 ? juce::Colour (0xffff0000) : juce::Colour (0xff0000ff); });
    constexpr int width = 351, height = 248;

    // Preset 1 (fixed placement at the canvas' left edge, ~200 x 200 units there: 20 x 20 pixels).
    {
        const auto art = HeroBackground::waveArtPreset (1);
        const auto plain = scene (plainStyle (art, false), wave);
        const auto mirrored = scene (plainStyle (art, true), wave);
        // (2004.827 + 60) x 248 / 2481 is about 206.4, so row 206 is sampled. Columns 4 and 15
        // fall in the left and right halves of the 20 pixel wide art.
        const int y = juce::roundToInt ((2004.827f + 60.0f) * height / 2481.0f);
        EXPECT_TRUE (isReddish (plain.getPixelAt (4, y)));
        EXPECT_TRUE (isBluish (plain.getPixelAt (15, y)));
        // Mirrored: at the right edge, and the art itself flipped.
        EXPECT_TRUE (isReddish (mirrored.getPixelAt (width - 1 - 4, y)));
        EXPECT_TRUE (isBluish (mirrored.getPixelAt (width - 1 - 15, y)));
        EXPECT_EQ (mirrored.getPixelAt (4, y).getARGB(), 0xff000000u);
    }

    // Presets 2-4 keep the art's orientation at 3508 - x: the same picture as unmirrored.
    for (int preset = 2; preset <= 4; ++preset)
    {
        auto art = HeroBackground::waveArtPreset (preset);
        art.widthFraction = 0.4f;
        art.xOffset = 300.0f; // off-centre, so the position is checked too
        const auto plain = scene (plainStyle (art, false), wave);
        const auto mirrored = scene (plainStyle (art, true), wave);

        int compared = 0, differing = 0;
        for (int y = 0; y < height; y += 3)
            for (int x = 0; x < width; x += 3)
            {
                ++compared;
                const auto a = plain.getPixelAt (x, y), b = mirrored.getPixelAt (x, y);
                if (std::abs (a.getRed() - b.getRed()) > 8 || std::abs (a.getBlue() - b.getBlue()) > 8)
                    ++differing;
            }
        EXPECT_EQ (differing, 0) << "preset " << preset << " of " << compared;

        // Two blank or two equally flipped pictures would also pass the comparison above, so this
        // checks the colours at 10% and 90% of the art's width, columns 44 and 156.
        const int y = height - 8;
        const int left = juce::roundToInt ((300.0f + 0.1f * 0.4f * 3508.0f) * width / 3508.0f);
        const int right = juce::roundToInt ((300.0f + 0.9f * 0.4f * 3508.0f) * width / 3508.0f);
        EXPECT_TRUE (isReddish (mirrored.getPixelAt (left, y))) << preset;
        EXPECT_TRUE (isBluish (mirrored.getPixelAt (right, y))) << preset;
    }
}

TEST (HeroBackground, DefaultLookIsRenderedAtConstructionAndThemedLookArrivesFromTheWorker)
{
    const themetest::DefaultThemeAfterTest restoreTheme;
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    platform::runMessageLoopFor (20);

    SondergapHeroBackground hero (HeroBackground::waveArtPreset (2));
    auto& painter = hero.getPainter();
    EXPECT_TRUE (painter.isWaveLayerReady()) << "the default look (gain 1.15) is made synchronously";
    const auto raw = HeroBackground::loadRawArt (HeroBackground::waveArtPreset (2));
    // Image comparison tests whether both refer to the same pixel data, not whether the pixels
    // match. The layer is thus a separate image, while the EXPECT_EQ checks on it below require
    // the very image that loadRawArt or the cache hands out.
    EXPECT_NE (painter.getWaveLayer(), raw);

    int updates = 0;
    hero.onContentChanged = [&updates] { ++updates; };
    auto picture = picturetest::paintInto (hero, 640, 453);
    EXPECT_TRUE (painter.getSceneCache().isValid());
    EXPECT_EQ (painter.getSceneCache().getWidth(), 640);
    picturetest::writeScreenshot (picture, "hero-24-Sound-Ripples-default");

    // A new theme: the raw art until the worker's layer arrives; then one update.
    Theme::ThemeManager::getInstance().setSeeds (tealSeeds());
    platform::runMessageLoopFor (20);
    EXPECT_FALSE (painter.getSceneCache().isValid());
    // The worker may already have finished within those 20 ms, so the fallback is checked only
    // while the layer is still missing.
    if (! painter.isWaveLayerReady())
    {
        EXPECT_EQ (painter.getWaveLayer(), raw);
    }
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return painter.isWaveLayerReady(); }, 60000));
    ASSERT_TRUE (picturetest::waitForImageWorkers());
    EXPECT_GE (updates, 2) << "the theme change and the arrived layer";
    EXPECT_EQ (painter.getWaveLayer(), HeroBackground::WaveLayerCache::getInstance().findCached (painter.getStyle()));
    picturetest::writeScreenshot (picturetest::paintInto (hero, 640, 453), "hero-24-Sound-Ripples-teal");
}

TEST (HeroBackground, DeletedWhileItsLayerBuildsLeavesTheCallbackWithoutAPainter)
{
    const themetest::DefaultThemeAfterTest restoreTheme;
    ThemeSeeds seeds = tealSeeds();
    // A secondary accent of its own keeps a teal layer cached by another test from answering the
    // request; otherwise no render would reach the gate.
    seeds.accentSecondary = juce::Colour (0xff30a0ff);
    Theme::ThemeManager::getInstance().setSeeds (seeds);
    {
        // The gate encloses the hero's scope, so the hero is destroyed while the worker is still
        // held in the hook.
        RenderGate gate;
        {
            SondergapHeroBackground hero (HeroBackground::waveArtPreset (3));
            picturetest::paintInto (hero, 200, 140); // requests the themed layer
            ASSERT_TRUE (testsupport::pumpUntil ([&] { return gate.arrivals.load() == 1; }));
        }
        gate.released.signal();
        ASSERT_TRUE (picturetest::waitForImageWorkers());
    }
    // Gives a completion callback posted to the message thread its chance to run after the painter
    // is gone. There is no value to check: getting through without touching the deleted painter is
    // the result.
    platform::runMessageLoopFor (20);
    SUCCEED();
}

TEST (HeroBackground, ScreenshotsOfTheFourScenesInTheDefaultAndAThemedLook)
{
    const themetest::DefaultThemeAfterTest restoreTheme;
    const char* names[] { "23-Sondergap", "24-Sound-Ripples", "25-Synth-Terrain", "26-Hack-Hearing-Pulse" };

    for (const auto& [look, seeds] : { std::pair<const char*, ThemeSeeds> { "default", ThemeSeeds() },
                                       std::pair<const char*, ThemeSeeds> { "teal", tealSeeds() } })
    {
        Theme::ThemeManager::getInstance().setSeeds (seeds);
        platform::runMessageLoopFor (20);
        for (int preset = 1; preset <= 4; ++preset)
        {
            SondergapHeroBackground hero (HeroBackground::waveArtPreset (preset));
            // For the teal look this paint comes before the layer may be ready, so its picture is
            // discarded; the second paint, after the wait, shows the finished look.
            picturetest::paintInto (hero, 960, 679);
            ASSERT_TRUE (testsupport::pumpUntil ([&] { return hero.getPainter().isWaveLayerReady(); }, 60000));
            picturetest::writeScreenshot (picturetest::paintInto (hero, 960, 679),
                                          juce::String ("hero-") + names[preset - 1] + "-" + look);
        }
    }
    EXPECT_TRUE (picturetest::waitForImageWorkers());
}

TEST (HeroBackground, LiveThemeChangePreparesTheThemedLayerThroughTheWarmUpHook)
{
    const themetest::DefaultThemeAfterTest restoreTheme;
    HeroBackground::installThemeWarmUp(); // as every background container does

    auto seeds = tealSeeds();
    seeds.accentSecondary = juce::Colour (0xff1050c0);
    // No hero is created in this test, so the layer has to reach the cache through the installed
    // hook.
    Theme::ThemeManager::getInstance().applySeedsLive (juce::ValueTree(), seeds);

    // The cache is asked with the style the hook must have used: mirrored, gain 1.15 and the
    // preset 1 art. A different gain or art would make findCached miss until the timeout.
    const auto expected = HeroBackground::styleFromSeeds (seeds, true, 1.15f);
    auto& cache = HeroBackground::WaveLayerCache::getInstance();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return cache.findCached (expected).isValid(); }, 60000));
    EXPECT_TRUE (picturetest::waitForImageWorkers());
    // The hook is global, so it is removed to keep theme changes in later tests from starting
    // renders.
    Theme::setThemeWarmUpHook ({});
}
