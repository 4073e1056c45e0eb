#include "ui/SlideTestSupport.h"
#include "ui/backgrounds/FrostedGlassCard.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** Three box passes without intermediate rounding, edge values repeated: the reference for one line. */
std::vector<double> referenceBlur (std::vector<double> line, int radius)
{
    const auto n = (int) line.size();
    for (int pass = 0; pass < 3; ++pass)
    {
        std::vector<double> out ((size_t) n);
        for (int x = 0; x < n; ++x)
        {
            double sum = 0.0;
            for (int k = -radius; k <= radius; ++k)
                sum += line[(size_t) juce::jlimit (0, n - 1, x + k)];
            out[(size_t) x] = sum / (2 * radius + 1);
        }
        line = out;
    }
    return line;
}

/** Paints a solid colour, and records the alpha it was painted with. */
struct Solid : juce::Component
{
    explicit Solid (juce::Colour c) : colour (c) {}
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};

/** A source whose paint tries a second capture, as a nested glass would. */
struct NestingSource : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::white);
        sawCaptureRunning = FrostedGlassCard::isCaptureRunning();
        auto area = getLocalBounds();
        inner.captureBackdrop (this, area);
    }
    FrostedGlassCard inner;
    bool sawCaptureRunning = false;
};
} // namespace

TEST (FrostedGlassCard, ThreeBoxPassesMatchTheDirectSumOnEveryChannel)
{
    // A 2-D image blurs as rows then columns; check each row of a horizontal-only pattern and the
    // columns of a vertical-only one against the reference.
    constexpr int w = 40, h = 9, radius = 3;
    juce::Image rows (juce::Image::ARGB, w, h, true);
    juce::Random random (7);
    std::vector<double> pattern;
    for (int x = 0; x < w; ++x)
        pattern.push_back ((double) random.nextInt (256));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto v = (juce::uint8) pattern[(size_t) x];
            rows.setPixelAt (x, y, juce::Colour (v, (juce::uint8) (255 - v), v, (juce::uint8) 255));
        }

    FrostedGlassCard::blurInPlace (rows, radius);
    const auto expected = referenceBlur (pattern, radius);
    for (int y : { 0, 4, 8 })
        for (int x = 0; x < w; ++x)
        {
            const auto pixel = rows.getPixelAt (x, y);
            EXPECT_NEAR (pixel.getRed(), expected[(size_t) x], 1.6) << x << ", " << y;
            EXPECT_NEAR (pixel.getGreen(), 255.0 - expected[(size_t) x], 1.6) << x << ", " << y;
            EXPECT_EQ (pixel.getAlpha(), 255);
        }

    juce::Image columns (juce::Image::ARGB, h, w, true);
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < h; ++x)
            columns.setPixelAt (x, y, juce::Colour::greyLevel ((float) pattern[(size_t) y] / 255.0f));
    FrostedGlassCard::blurInPlace (columns, radius);
    for (int y = 0; y < w; ++y)
        EXPECT_NEAR (columns.getPixelAt (4, y).getRed(), expected[(size_t) y], 1.6) << y;
}

TEST (FrostedGlassCard, ABlurKeepsAUniformImageAndRadiusZeroDoesNothing)
{
    juce::Image image (juce::Image::ARGB, 30, 20, true);
    image.clear (image.getBounds(), juce::Colour (0x80204060));
    const auto before = image.getPixelAt (5, 5);
    FrostedGlassCard::blurInPlace (image, 42); // a radius wider than the image repeats the edges
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), before.getARGB());
    EXPECT_EQ (image.getPixelAt (29, 19).getARGB(), before.getARGB());

    image.setPixelAt (3, 3, juce::Colours::white);
    const auto marked = image.getPixelAt (3, 3).getARGB();
    FrostedGlassCard::blurInPlace (image, 0);
    EXPECT_EQ (image.getPixelAt (3, 3).getARGB(), marked);
}

TEST (FrostedGlassCard, SaturationScalesAsTheHsbSaturationDoes)
{
    const juce::Colour colours[] = { juce::Colour (0xffff0000), juce::Colour (0xff3080c0), juce::Colour (0xff808080),
                                     juce::Colour (0xffc0a010) };
    for (auto factor : { 0.55f, 0.0f, 1.0f })
        for (auto colour : colours)
        {
            juce::Image image (juce::Image::ARGB, 1, 1, true);
            image.setPixelAt (0, 0, colour);
            FrostedGlassCard::scaleSaturation (image, factor);
            const auto expected = colour.withSaturation (colour.getSaturation() * factor);
            EXPECT_TRUE (widgettest::near (image.getPixelAt (0, 0), expected, 1))
                << widgettest::hex (colour) << " x " << factor;
        }
}

TEST (FrostedGlassCard, TheGrainTileHoldsTheSeededGreysAtAlpha40)
{
    const auto& tile = FrostedGlassCard::getNoiseTile();
    ASSERT_EQ (tile.getWidth(), 64);
    ASSERT_EQ (tile.getHeight(), 64);
    juce::Random random (42);
    for (int i = 0; i < 70; ++i)
    {
        const auto v = random.nextInt (256);
        const auto pixel = tile.getPixelAt (i % 64, i / 64);
        EXPECT_EQ (pixel.getAlpha(), 40) << i;
        EXPECT_NEAR (pixel.getRed(), v, 4) << i; // premultiplied storage rounds
    }
}

TEST (FrostedGlassCard, CaptureClipsTheAreaScalesItAndHidesTheOwnerMeanwhile)
{
    slidetest::StripedParent parent;
    parent.setSize (200, 100);
    Solid owner (juce::Colours::red);
    parent.addAndMakeVisible (owner);
    owner.setBounds (0, 0, 200, 100); // covers everything: only its transparency shows the stripes

    FrostedGlassCard card;
    card.setAlphaTarget (&owner);
    card.setBlurRadius (20); // 5 px at the quarter size: wider than a stripe pair
    auto area = juce::Rectangle<int> (120, -20, 200, 80);
    card.captureBackdrop (&parent, area);

    EXPECT_EQ (area, juce::Rectangle<int> (120, 0, 80, 60)) << "the clipped area is written back";
    ASSERT_TRUE (card.hasBackdrop());
    EXPECT_EQ (card.getBackdrop().getWidth(), 20);
    EXPECT_EQ (card.getBackdrop().getHeight(), 15);
    EXPECT_EQ (owner.getAlpha(), 1.0f);
    for (int x = 0; x < 20; ++x)
    {
        const auto pixel = card.getBackdrop().getPixelAt (x, 7);
        // Blue (red 32) and yellow (red 240) stripes blurred into each other, about 136 (more near the
        // repeated edge); a painted owner would push red toward 255.
        EXPECT_GT (pixel.getRed(), 80) << x;
        EXPECT_LT (pixel.getRed(), 200) << x;
    }

    // Wholly outside: the backdrop stays, an empty rectangle comes back.
    const auto kept = card.getBackdrop();
    auto outside = juce::Rectangle<int> (300, 0, 50, 50);
    card.captureBackdrop (&parent, outside);
    EXPECT_TRUE (outside.isEmpty());
    EXPECT_TRUE (card.hasBackdrop());
    EXPECT_EQ (card.getBackdrop().getPixelData(), kept.getPixelData());

    auto empty = juce::Rectangle<int> (0, 0, 0, 10);
    card.captureBackdrop (nullptr, empty);
    EXPECT_TRUE (card.hasBackdrop());
}

TEST (FrostedGlassCard, OneCaptureAtATimeInTheProcess)
{
    NestingSource source;
    source.setSize (64, 64);
    FrostedGlassCard outer;
    auto area = source.getLocalBounds();
    EXPECT_FALSE (FrostedGlassCard::isCaptureRunning());
    outer.captureBackdrop (&source, area);

    EXPECT_TRUE (source.sawCaptureRunning);
    EXPECT_TRUE (outer.hasBackdrop());
    EXPECT_FALSE (source.inner.hasBackdrop()) << "the nested capture is ignored";
    EXPECT_FALSE (FrostedGlassCard::isCaptureRunning());
}

TEST (FrostedGlassCard, EffectsOffLeaveTintAndBaseWithoutGrainOrHighlight)
{
    FrostedGlassCard card;
    card.setSize (120, 80);
    card.setBorderEnabled (false);
    card.setEffectsEnabled (false);
    auto plain = widgettest::paintOver (card, juce::Colours::white);
    // Base 0xff0a0a0a without a backdrop, then the default tint 0x66000000.
    const auto base = juce::Colour (0xff0a0a0a).overlaidWith (juce::Colour (0x66000000));
    EXPECT_TRUE (widgettest::pixelNear (plain, 60, 40, base, 1));
    EXPECT_TRUE (widgettest::pixelNear (plain, 30, 20, base, 1));
    EXPECT_TRUE (widgettest::pixelNear (plain, 0, 0, juce::Colours::white, 1)) << "the rounded corner is clipped";

    card.setEffectsEnabled (true);
    auto effects = widgettest::paintOver (card, juce::Colours::white);
    EXPECT_NE (effects.getPixelAt (60, 40).getARGB(), plain.getPixelAt (60, 40).getARGB())
        << "the highlight and grain show with effects on";

    card.setFallbackFillEnabled (false);
    card.setHighlightEnabled (false);
    auto bare = widgettest::paintOver (card, juce::Colours::white);
    EXPECT_TRUE (widgettest::pixelNear (bare, 60, 40, juce::Colours::white, 1)) << "no base: nothing is drawn";
}

TEST (FrostedGlassCard, TheScaledUpGlassMatchesTheBackdropUnderItsTintAndClipsItsCorners)
{
    Solid source (juce::Colour (0xff4080c0));
    source.setSize (200, 120);
    FrostedGlassCard card;
    card.setSize (200, 120);
    card.setSaturation (1.0f);
    card.setBorderEnabled (false);
    card.setHighlightEnabled (false);
    card.setNoiseOpacity (0.0f);
    card.setTintColour (juce::Colour (0x66000000));
    auto area = source.getLocalBounds();
    card.captureBackdrop (&source, area);
    ASSERT_TRUE (card.hasBackdrop());

    const auto expected = juce::Colour (0xff4080c0).overlaidWith (juce::Colour (0x66000000));
    for (float scale : { 1.0f, 2.0f })
    {
        juce::Image image (juce::Image::ARGB, (int) (200 * scale), (int) (120 * scale), true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            card.paintEntireComponent (g, true);
        }
        for (auto [x, y] : { std::pair { 100, 60 }, std::pair { 3, 60 }, std::pair { 100, 118 } })
            EXPECT_TRUE (widgettest::pixelNear (image, (int) (x * scale), (int) (y * scale), expected, 2))
                << x << ", " << y << " at " << scale;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "outside the rounded corner, at " << scale;
        EXPECT_EQ (image.getPixelAt (image.getWidth() - 1, image.getHeight() - 1).getAlpha(), 0);
    }

    // The grain moves a pixel by at most a few levels; the highlight brightens the centre toward the accent.
    card.setNoiseOpacity (0.04f);
    auto grained = widgettest::paintOver (card, juce::Colours::black);
    for (int x = 40; x < 60; ++x)
        EXPECT_TRUE (widgettest::pixelNear (grained, x, 60, expected, 3)) << x;
    card.setHighlightEnabled (true);
    auto lit = widgettest::paintOver (card, juce::Colours::black);
    const auto centre = lit.getPixelAt (100, 60);
    const auto glow = expected.overlaidWith (juce::Colour (0x30aa14f0));
    EXPECT_TRUE (widgettest::near (centre, glow, 4)) << widgettest::hex (centre) << " vs " << widgettest::hex (glow);
}
