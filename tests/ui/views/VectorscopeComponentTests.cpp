#include "ui/views/VectorscopeComponent.h"
#include "support/RepaintedAreas.h"

#include "PreparedProcessor.h"
#include "ReferencePicture.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemePersistence.h"
#include "ui/views/StereoFieldHolder.h"
#include "ui/views/StereoFieldImages.h"
#include "ui/views/StereoViewTestSupport.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
int countStored (const VectorscopeComponent& scope)
{
    int n = 0;
    for (const auto& p : scope.getPoints())
        if (p.x != 0.0f || p.y != 0.0f)
            ++n;
    return n;
}

// One colour under the view, as its host's image and as the window paints it.
struct PlainBackdrop : ViewBackdrop
{
    static constexpr juce::uint32 colour = 0xff203040;
    Under imageUnder (const juce::Component& view, int scale) const override
    {
        if (image.getWidth() != view.getWidth() * scale)
        {
            image = juce::Image (juce::Image::RGB, view.getWidth() * scale, view.getHeight() * scale, false);
            image.clear (image.getBounds(), juce::Colour (colour));
        }
        return { image, 1 };
    }
    void paintUnder (juce::Graphics& g, const juce::Component&) const override { g.fillAll (juce::Colour (colour)); }
    mutable juce::Image image;
};
} // namespace

TEST (Vectorscope, DecimationStoresEverySecondPair)
{
    VectorscopeComponent scope;
    scope.setActive (true);
    scope.pushSample (0.5f, 0.5f);
    EXPECT_EQ (countStored (scope), 0);
    scope.pushSample (0.5f, 0.5f);
    EXPECT_EQ (countStored (scope), 1);
    EXPECT_EQ (scope.getWriteIndex(), 1);

    VectorscopeComponent full;
    full.setActive (true);
    for (int i = 0; i < 4096; ++i)
        full.pushSample (0.25f, -0.125f);
    EXPECT_EQ (countStored (full), 2048);
    EXPECT_EQ (full.getWriteIndex(), 0);
}

TEST (Vectorscope, ChunksStoreWhatSinglePairsStore)
{
    // Ordinary, out of range, below the normal range, not finite; chunks of many lengths, odd ones included.
    juce::Random random (5);
    std::vector<StereoSample> pairs;
    const float odd[] = { 1.0e-40f, -1.0e-42f, 3.0f, -7.0f, std::numeric_limits<float>::infinity(), 0.0f, -0.0f };
    for (int i = 0; i < 6000; ++i)
    {
        const auto pick = [&] {
            return random.nextInt (9) == 0 ? odd[random.nextInt ((int) std::size (odd))]
                                           : random.nextFloat() * 2.0f - 1.0f;
        };
        pairs.push_back ({ pick(), pick() });
    }
    VectorscopeComponent single, chunks;
    single.setActive (true);
    chunks.setActive (true);
    const int lengths[] = { 1, 2, 3, 64, 63, 1000, 7, 0, 2048, 5 };
    size_t next = 0;
    for (int round = 0; next < pairs.size(); ++round)
    {
        const auto count = std::min ((size_t) lengths[round % (int) std::size (lengths)], pairs.size() - next);
        for (size_t i = next; i < next + count; ++i)
            single.pushSample (pairs[i].left, pairs[i].right);
        chunks.pushSamples (pairs.data() + next, (int) count);
        next += count;
        ASSERT_EQ (chunks.getWriteIndex(), single.getWriteIndex());
        ASSERT_EQ (std::memcmp (chunks.getPoints().data(), single.getPoints().data(), sizeof (single.getPoints())), 0)
            << round;
    }
    chunks.setActive (false);
    chunks.pushSamples (pairs.data(), 10);
    EXPECT_EQ (chunks.getWriteIndex(), 0);
}

TEST (Vectorscope, InactivePushesAreIgnoredAndActivationRules)
{
    VectorscopeComponent scope;
    scope.pushSample (0.5f, 0.5f); // inactive: no store, no decimation step
    scope.setActive (true);
    EXPECT_TRUE (scope.isTimerRunning());
    scope.pushSample (0.5f, 0.5f);
    EXPECT_EQ (countStored (scope), 0);
    scope.pushSample (0.5f, 0.5f);
    EXPECT_EQ (countStored (scope), 1);

    scope.setActive (true); // twice: keeps the points
    EXPECT_EQ (countStored (scope), 1);
    scope.setActive (false);
    EXPECT_FALSE (scope.isTimerRunning());
    scope.setActive (true);
    EXPECT_EQ (countStored (scope), 0);
    EXPECT_EQ (scope.getWriteIndex(), 0);
}

TEST (Vectorscope, OutOfRangePairsAreClampedToTheRightCorner)
{
    VectorscopeComponent scope;
    scope.setActive (true);
    scope.pushSample (2.0f, -3.0f);
    scope.pushSample (2.0f, -3.0f);
    const auto p = scope.getPoints()[0];
    EXPECT_EQ (p.x, 1.0f);
    EXPECT_EQ (p.y, -1.0f);
    const auto pos = scope.project (p);
    // Right corner: (cx + r, cy) with r = 99, within the 0.7071 rounding.
    EXPECT_NEAR (pos.x, 100.0f + 99.0f, 0.01f);
    EXPECT_NEAR (pos.y, 100.0f, 1e-4f);
}

TEST (Vectorscope, DotDiameterFollowsTheSize)
{
    VectorscopeComponent scope;
    const std::pair<int, float> cases[] = { { 200, 200.0f / 145.0f }, { 100, 1.15f }, { 400, 1.85f } };
    for (const auto& [size, dot] : cases)
    {
        scope.setSize (size, size);
        EXPECT_FLOAT_EQ (scope.dotDiameter(), dot) << size;
    }
    EXPECT_NEAR (200.0f / 145.0f, 1.38f, 0.005f);
}

TEST (Vectorscope, ImagesRenderOnlyOnNewSizeScaleOrColourKey)
{
    widgettest::DefaultThemeAfterTest restore;
    VectorscopeComponent scope;
    scope.setSize (200, 200);
    juce::Image target (juce::Image::ARGB, 400, 400, true);
    {
        juce::Graphics g (target);
        scope.paint (g);
        scope.paint (g);
    }
    EXPECT_EQ (scope.getImageRenderCount(), 1);
    scope.setSize (200, 200);
    {
        juce::Graphics g (target);
        scope.paint (g);
    }
    EXPECT_EQ (scope.getImageRenderCount(), 1);

    // A context with a scale transform reports twice the pixels.
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        scope.paint (g);
    }
    EXPECT_EQ (scope.getImageRenderCount(), 2);
    EXPECT_EQ (scope.getBackdropImage().getWidth(), 400);

    const auto saved = ThemeColours::analysisTrace;
    ThemeColours::analysisTrace = juce::Colour (0xff10e020);
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        scope.paint (g);
    }
    ThemeColours::analysisTrace = saved;
    EXPECT_EQ (scope.getImageRenderCount(), 3);

    scope.setSize (0, 0);
    {
        juce::Graphics g (target);
        scope.paint (g);
    }
    EXPECT_EQ (scope.getImageRenderCount(), 3);
}

TEST (Vectorscope, FrameIsComposedAgainOnlyWhenThePairsOrImagesChange)
{
    widgettest::DefaultThemeAfterTest restore;
    VectorscopeComponent scope;
    scope.setSize (200, 200);
    scope.setActive (true);
    for (int i = 0; i < 64; ++i)
        scope.pushSample (0.3f, -0.2f);
    const auto paint = [&scope]
    {
        juce::Image target (juce::Image::ARGB, 200, 200, true);
        juce::Graphics g (target);
        scope.paint (g);
        return target;
    };
    const auto first = paint();
    const auto again = paint();
    EXPECT_EQ (scope.getComposeCount(), 1);
    EXPECT_EQ (testsupport::differingPixels (first, again), 0);

    // A new pair is shown by the next paint; a paint after it draws the same again.
    scope.pushSample (-0.7f, 0.1f);
    scope.pushSample (-0.7f, 0.1f);
    const auto moved = paint();
    EXPECT_EQ (scope.getComposeCount(), 2);
    const auto at = scope.project ({ -0.7f, 0.1f });
    EXPECT_GT (stereoviewtest::brightestNear (moved, juce::roundToInt (at.x), juce::roundToInt (at.y), 1),
               stereoviewtest::brightestNear (first, juce::roundToInt (at.x), juce::roundToInt (at.y), 1));
    EXPECT_EQ (testsupport::differingPixels (moved, paint()), 0);
    EXPECT_EQ (scope.getComposeCount(), 2);

    // New images (another size) and a reset compose again.
    scope.setSize (180, 180);
    paint();
    EXPECT_EQ (scope.getComposeCount(), 3);
    scope.setActive (false);
    paint();
    EXPECT_EQ (scope.getComposeCount(), 4);
}

// The tick repaints the scope only after new pairs (or a reset ring): all of it before its first paint, then only
// where pixels changed (opaque over a backdrop's image: boxes of them; translucent: the box around them); a paint
// through those areas alone, after one tick or two, shows what a paint of all of it shows.
TEST (Vectorscope, TickRepaintsOnlyWherePixelsChanged)
{
    widgettest::DefaultThemeAfterTest restore;
    const struct
    {
        int scale;
        bool bound;
    } cases[] = { { 1, false }, { 2, false }, { 1, true }, { 2, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + (c.bound ? "x bound" : "x unbound"));
        const auto scale = c.scale;
        VectorscopeComponent scope;
        PlainBackdrop backdrop;
        scope.setSize (240, 240);
        scope.setVisible (true);
        if (c.bound)
            scope.setViewBackdrop (&backdrop);
        auto* recorded = new testsupport::RepaintRecorder (scope);
        scope.setCachedComponentImage (recorded); // owned by the scope
        // The window clears what it repaints and paints what lies under a translucent view there first.
        const auto paint = [&scope, scale] (juce::Image& target, const juce::RectangleList<int>& areas)
        {
            juce::Graphics g (target);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            g.reduceClipRegion (areas);
            g.fillAll (juce::Colour (PlainBackdrop::colour));
            scope.paint (g);
        };
        juce::Random random (9);
        const auto push = [&] (int pairs)
        {
            for (int i = 0; i < pairs; ++i)
                scope.pushSample (random.nextFloat() * 1.6f - 0.8f, random.nextFloat() * 1.6f - 0.8f);
        };
        juce::Image shown (juce::Image::ARGB, 240 * scale, 240 * scale, true);
        recorded->asked.clear();
        scope.setActive (true);
        push (600);
        scope.timerCallback();
        ASSERT_EQ (recorded->asked.size(), 1u);
        EXPECT_EQ (recorded->asked[0], scope.getLocalBounds());
        paint (shown, juce::RectangleList<int> (scope.getLocalBounds()));
        scope.updateOpaqueness();
        EXPECT_EQ (scope.isOpaque(), c.bound);
        paint (shown, juce::RectangleList<int> (scope.getLocalBounds()));
        recorded->asked.clear();
        scope.timerCallback();
        EXPECT_TRUE (recorded->asked.empty());

        for (const int ticks : { 1, 2 })
        {
            SCOPED_TRACE (ticks);
            for (int tick = 0; tick < ticks; ++tick)
            {
                push (60);
                scope.timerCallback();
            }
            const auto asked = recorded->asked.size();
            scope.timerCallback();
            EXPECT_EQ (recorded->asked.size(), asked);
            EXPECT_TRUE (c.bound || asked == (size_t) ticks);
            juce::RectangleList<int> areas;
            for (const auto& area : recorded->asked)
            {
                EXPECT_TRUE (scope.getLocalBounds().contains (area)) << area.toString();
                areas.add (area);
            }
            recorded->asked.clear();
            int pixels = 0;
            for (const auto& area : areas)
                pixels += area.getWidth() * area.getHeight();
            EXPECT_GT (pixels, 0);
            EXPECT_LT (pixels, c.bound ? 240 * 240 / 3 : 240 * 240);

            paint (shown, areas);
            juce::Image whole (juce::Image::ARGB, 240 * scale, 240 * scale, true);
            paint (whole, juce::RectangleList<int> (scope.getLocalBounds()));
            EXPECT_EQ (testsupport::differingPixels (shown, whole), 0);
        }
        scope.setActive (false);
    }
}

// Translucent, the view draws its frame only inside the diamond and its rim: a whole paint without pairs is its
// backdrop under its overlay everywhere, also where the diamond's corners meet the edges of the bands it is drawn in.
TEST (Vectorscope, AWholePaintShowsAllOfItsLayers)
{
    for (const auto& size : { juce::Point<int> (100, 100), juce::Point<int> (121, 121), juce::Point<int> (247, 247),
                              juce::Point<int> (380, 380), juce::Point<int> (441, 380) })
        for (const int scale : { 1, 2 })
        {
            SCOPED_TRACE (size.toString() + " at " + juce::String (scale));
            VectorscopeComponent scope;
            scope.setSize (size.x, size.y);
            juce::Image shown (juce::Image::ARGB, size.x * scale, size.y * scale, true), expected = shown.createCopy();
            {
                juce::Graphics g (shown);
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                scope.paint (g);
            }
            {
                juce::Graphics g (expected);
                g.drawImageAt (scope.getBackdropImage(), 0, 0);
                g.drawImageAt (scope.getOverlayImage(), 0, 0);
            }
            int largest = 0;
            for (int y = 0; y < shown.getHeight(); ++y)
                for (int x = 0; x < shown.getWidth(); ++x)
                {
                    const auto a = shown.getPixelAt (x, y), b = expected.getPixelAt (x, y);
                    largest = std::max ({ largest, std::abs (a.getAlpha() - b.getAlpha()),
                                          std::abs (a.getRed() - b.getRed()), std::abs (a.getBlue() - b.getBlue()) });
                }
            EXPECT_LE (largest, 1);
        }
}

TEST (Vectorscope, MonoDotsLieOnTheVerticalAxisBelowTheCentre)
{
    widgettest::DefaultThemeAfterTest restore;
    // Put back by hand: setting the seeds the theme already has does not paint the colours again.
    const auto savedTrace = ThemeColours::analysisTrace;
    ThemeColours::analysisTrace = juce::Colours::white;
    VectorscopeComponent scope;
    scope.setSize (200, 200);
    scope.setActive (true);
    for (int i = 0; i < 64; ++i)
        scope.pushSample (0.6f, 0.6f);
    const auto pos = scope.project ({ 0.6f, 0.6f });
    EXPECT_NEAR (pos.x, 100.0f, 1e-3f);
    EXPECT_GT (pos.y, 100.0f);

    const auto image = widgettest::paintOver (scope);
    EXPECT_GT (stereoviewtest::brightestNear (image, juce::roundToInt (pos.x), juce::roundToInt (pos.y), 1), 300);
    // Nothing bright at the mirrored position above the centre.
    EXPECT_LT (stereoviewtest::brightestNear (image, 100, juce::roundToInt (200.0f - pos.y), 1), 200);
    ThemeColours::analysisTrace = savedTrace;
}

TEST (Vectorscope, HolderLayoutAndTitle)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makeProcessor();
    SharedVectorscopeContainer holder (*processor);
    holder.setSize (600, 400);
    // s = min(552, 328) = 328; block 376 x 400 centred at x 112.
    EXPECT_EQ (holder.getScope().getBounds(), juce::Rectangle<int> (112, 28, 328, 328));
    EXPECT_EQ (holder.getPolarityDisplay().getBounds(), juce::Rectangle<int> (448, 28, 40, 328));
    EXPECT_EQ (holder.getBalanceDisplay().getBounds(), juce::Rectangle<int> (112, 364, 328, 36));
    EXPECT_EQ (holder.getTitleLabel().getText(), "Lissajous");
    EXPECT_TRUE (holder.isTimerRunning());
    holder.setVisible (true);
    holder.setVisible (false);
    EXPECT_FALSE (holder.isTimerRunning());
}

TEST (StereoFieldHolder, TitleAndBalanceGoOnlyWhereTheViewNeedsTheirRoom)
{
    // The title row takes 28 pixels, the balance row 44, the polarity column 48 of the width; the view is square
    // (factor 1) or twice as wide as high (factor 2).
    struct Case
    {
        int width, height, factor, titleWidth;
        bool title, balance;
        int side;
    };
    for (const auto& c : {
             Case { 400, 132, 1, 80, true, true, 60 },  // both fit over a 60-pixel view
             Case { 400, 131, 1, 80, false, true, 87 }, // the title goes first
             Case { 400, 104, 1, 80, false, true, 60 },
             Case { 400, 103, 1, 80, true, false, 75 },  // the balance meter goes, and the title comes back
             Case { 400, 87, 1, 80, false, false, 87 },  // both go
             Case { 150, 100, 2, 80, false, true, 51 },  // the width keeps the view at 51: the balance meter stays
             Case { 100, 120, 1, 80, false, true, 52 },  // the title gives the view 4 pixels, the balance none
             Case { 400, 300, 1, 500, false, true, 256 } // a title wider than the holder
         })
    {
        const auto l = StereoFieldHolderLayout::compute (c.width, c.height, c.factor, c.titleWidth);
        const auto name = juce::String (c.width) + "x" + juce::String (c.height) + " factor " + juce::String (c.factor);
        EXPECT_EQ (l.showTitle, c.title) << name;
        EXPECT_EQ (l.showBalance, c.balance) << name;
        EXPECT_EQ (l.s, c.side) << name;
        EXPECT_EQ (l.view.getHeight(), c.side) << name;
        // Shown or not, both keep a box: the title over the view, the balance meter under a view.
        EXPECT_FALSE (l.title.isEmpty()) << name;
        EXPECT_EQ (l.balance.getHeight(), 36) << name;
        EXPECT_GT (l.balance.getWidth(), 0) << name;
    }
    // Left out, the balance meter keeps the box it has with the title over a 31-pixel view.
    EXPECT_EQ (StereoFieldHolderLayout::compute (400, 103, 1, 80).balance, juce::Rectangle<int> (160, 67, 31, 36));
}

TEST (StereoDotColour, MovesJustFarEnoughAwayFromTheBackdrop)
{
    struct Case
    {
        juce::uint32 colour, backdrop;
        float ratio;
        bool lighter;
    };
    const Case cases[] = {
        { 0x805b15b6, 0xff0a0a0a, 7.0f, true },   // the dark default's trace, half transparent
        { 0xff003f48, 0xff14192c, 7.0f, true },   // a dark teal that brightening alone cannot lift far enough
        { 0xffc315ff, 0xfff2f0f5, 12.0f, false }, // a bright accent on a light backdrop
        { 0xff000000, 0xff101010, 4.5f, true },   // black has no hue: it turns grey
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (widgettest::hex (juce::Colour (c.colour)) + " on " + widgettest::hex (juce::Colour (c.backdrop)));
        const auto colour = juce::Colour (c.colour), backdrop = juce::Colour (c.backdrop);
        const auto moved = StereoFieldImages::withContrast (colour, backdrop, c.ratio);
        const auto reached = StereoFieldImages::contrastRatio (moved, backdrop);
        EXPECT_GE (reached, c.ratio);
        EXPECT_LT (reached, c.ratio * 1.03f) << "went further than needed";
        EXPECT_EQ (moved.getAlpha(), colour.getAlpha());
        EXPECT_EQ (StereoFieldImages::relativeLuminance (moved) > StereoFieldImages::relativeLuminance (colour),
                   c.lighter);
        if (colour.getSaturation() > 0.5f)
        {
            EXPECT_NEAR (moved.getHue(), colour.getHue(), 0.02f);
        }
        EXPECT_NEAR (reached, stereoviewtest::contrastRatio (moved, backdrop), 0.01);
    }

    // Enough already: unchanged. Out of reach: as far as it goes.
    EXPECT_EQ (StereoFieldImages::withContrast (juce::Colour (0xffffffff), juce::Colour (0xff000000), 7.0f),
               juce::Colour (0xffffffff));
    EXPECT_EQ (StereoFieldImages::withContrast (juce::Colour (0xff808080), juce::Colour (0xff707070), 7.0f),
               juce::Colour (0xffffffff));
    EXPECT_EQ (StereoFieldImages::withContrast (juce::Colour (0xff808080), juce::Colour (0xffa0a0a0), 21.0f),
               juce::Colour (0xff000000));
}

TEST (StereoDotColour, DotsStandOutOnEveryBuiltInTheme)
{
    widgettest::DefaultThemeAfterTest restore;
    for (int i = 0; i < Theme::numBuiltInThemes; ++i)
    {
        Theme::ThemeManager::getInstance().setSeeds (Theme::getBuiltInThemeSeeds (i));
        SCOPED_TRACE (i);
        const auto backdrop = StereoFieldImages::plotBackdrop();
        for (auto trace : { ThemeColours::analysisTrace, ThemeColours::analysisTraceAlt })
            EXPECT_GE (StereoFieldImages::contrastRatio (StereoFieldImages::dotColour (trace), backdrop), 7.0f);
    }
}
