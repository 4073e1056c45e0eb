/*
 * Tests the frosted glass card by reading pixels back from its noise tile, its captured backdrop
 * and its painted output. The capture tests paint a source component into the card's backdrop and
 * check the size, the colours, the clipped area written back and the flag that is set while a
 * capture runs. The painting tests switch the tint, base fill, border, highlight and grain on or
 * off, then compare chosen points with colours computed by hand. Card settings carry over from one
 * step to the next within a test, so the order of the setter calls matters.
 */
#include "ui/SlideTestSupport.h"
#include "ui/backgrounds/FrostedGlassCard.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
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
    // The fill comes first so the outer capture has something to keep. The nested call names this
    // same component as its source, so if it were not refused it would paint this component again
    // and recurse without end.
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

TEST (FrostedGlassCard, TheGrainTileHoldsTheSeededGreysAtAlpha40)
{
    // The tile must come out identical on each run, so the test replays the same generator with
    // seed 42 and takes one draw per pixel, row by row. An extra draw or a column-first fill would
    // shift the greys after it.
    const auto& tile = FrostedGlassCard::getNoiseTile();
    ASSERT_EQ (tile.getWidth(), 64);
    ASSERT_EQ (tile.getHeight(), 64);
    juce::Random random (42);
    const juce::Image::BitmapData data (tile, juce::Image::BitmapData::readOnly);
    for (int i = 0; i < 64 * 64; ++i)
    {
        const auto v = random.nextInt (256);
        // PixelARGB holds premultiplied channels, so the expected value goes through the same
        // conversion. A grey of 255 at alpha 40 is stored as 40, not 255.
        const auto expected = juce::PixelARGB (
            juce::Colour ((juce::uint8) v, (juce::uint8) v, (juce::uint8) v, (juce::uint8) 40).getPixelARGB());
        // The index runs along rows: 65 becomes column 1 of row 1. The cast relies on the tile
        // being an ARGB image.
        const auto* pixel = reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (i % 64, i / 64));
        ASSERT_EQ (pixel->getNativeARGB(), expected.getNativeARGB()) << i;
    }
}

TEST (FrostedGlassCard, CaptureClipsTheAreaScalesItAndHidesTheOwnerMeanwhile)
{
    slidetest::StripedParent parent;
    parent.setSize (200, 100);
    Solid owner (juce::Colours::red);
    parent.addAndMakeVisible (owner);
    owner.setBounds (0, 0, 200, 100); // covers everything: only its transparency shows the stripes

    // Declared after the owner, so it is destroyed first and never outlives the component its
    // alpha target points to.
    FrostedGlassCard card;
    card.setAlphaTarget (&owner);
    card.setBlurRadius (20); // 5 px at the quarter size: wider than a stripe pair
    // Overhangs the 200 by 100 parent at the top and on the right. Clipping leaves x from 120 to
    // 200 and y from 0 to 60, which is 80 by 60, and a quarter of that is the 20 by 15 backdrop
    // checked below.
    auto area = juce::Rectangle<int> (120, -20, 200, 80);
    card.captureBackdrop (&parent, area);

    EXPECT_EQ (area, juce::Rectangle<int> (120, 0, 80, 60)) << "the clipped area is written back";
    ASSERT_TRUE (card.hasBackdrop());
    EXPECT_EQ (card.getBackdrop().getWidth(), 20);
    EXPECT_EQ (card.getBackdrop().getHeight(), 15);
    // Hiding the owner is temporary: its full alpha has to be back once the capture returns.
    EXPECT_EQ (owner.getAlpha(), 1.0f);
    for (int x = 0; x < 20; ++x)
    {
        const auto pixel = card.getBackdrop().getPixelAt (x, 7);
        // Blue (green 64) and yellow (green 208, about 218 once desaturated) stripes blurred into each
        // other; a painted red owner would pull green toward 0.
        EXPECT_GT (pixel.getGreen(), 80) << x;
        EXPECT_LT (pixel.getGreen(), 225) << x;
    }

    // Wholly outside: the backdrop stays, an empty rectangle comes back.
    const auto kept = card.getBackdrop();
    // Starts at x 300, past the parent's width of 200, so nothing is left after clipping.
    auto outside = juce::Rectangle<int> (300, 0, 50, 50);
    card.captureBackdrop (&parent, outside);
    EXPECT_TRUE (outside.isEmpty());
    EXPECT_TRUE (card.hasBackdrop());
    // Comparing the pixel data pointers shows that the image was not replaced, even by an equal
    // one. The copy in kept shares the old data and keeps it alive, so a new image could not reuse
    // its address.
    EXPECT_EQ (card.getBackdrop().getPixelData(), kept.getPixelData());

    // Zero width together with a null source: the call must return without touching the source and
    // leave the earlier backdrop in place.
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
    // The flag is read before, during and after the capture, so a flag left set, which would block
    // later captures, is caught as well.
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
    // Tint 0x66 is 40 percent black, so the base grey of 10 drops to about 6. Two separate points
    // with the same colour show that no glow or grain varies across the card.
    EXPECT_TRUE (widgettest::pixelNear (plain, 60, 40, base, 1));
    EXPECT_TRUE (widgettest::pixelNear (plain, 30, 20, base, 1));
    EXPECT_TRUE (widgettest::pixelNear (plain, 0, 0, juce::Colours::white, 1)) << "the rounded corner is clipped";

    card.setEffectsEnabled (true);
    auto effects = widgettest::paintOver (card, juce::Colours::white);
    EXPECT_NE (effects.getPixelAt (60, 40).getARGB(), plain.getPixelAt (60, 40).getARGB())
        << "the highlight and grain show with effects on";

    // The border is still off from the start of the test, so with the fallback and highlight gone
    // too the white must come through unchanged.
    card.setFallbackFillEnabled (false);
    card.setHighlightEnabled (false);
    auto bare = widgettest::paintOver (card, juce::Colours::white);
    EXPECT_TRUE (widgettest::pixelNear (bare, 60, 40, juce::Colours::white, 1)) << "no base: nothing is drawn";

    // No backdrop and no fallback: only the border and the highlight, no tint.
    card.setTintColour (juce::Colours::black);
    card.setBorderEnabled (true);
    card.setHighlightEnabled (true);
    auto lines = widgettest::paintOver (card, juce::Colours::white);
    const auto centre = lines.getPixelAt (60, 40);
    // An opaque black tint would turn the centre black if it were painted. Only the accent at
    // alpha 48 lies over the white, giving roughly 239, 211, 252.
    EXPECT_TRUE (widgettest::near (centre, juce::Colours::white.overlaidWith (juce::Colour (0x30aa14f0)), 2))
        << widgettest::hex (centre);
    EXPECT_NE (lines.getPixelAt (60, 0).getARGB(), juce::Colours::white.getARGB()) << "the border";
}

TEST (FrostedGlassCard, TheScaledUpGlassMatchesTheBackdropUnderItsTintAndClipsItsCorners)
{
    // A single flat colour stays the same when blurred, so with saturation at 1 and the extras off
    // only the tint separates the result from the source: 64, 128, 192 becomes about 38, 77, 115.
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
            // The inner scope ends the Graphics object before the pixels are read.
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            card.paintEntireComponent (g, true);
        }
        // The middle, a point 3 pixels from the left edge and one 2 pixels from the bottom. Near
        // the edges, a backdrop that faded out or did not reach the border would show first.
        for (auto [x, y] : { std::pair { 100, 60 }, std::pair { 3, 60 }, std::pair { 100, 118 } })
            EXPECT_TRUE (widgettest::pixelNear (image, (int) (x * scale), (int) (y * scale), expected, 2))
                << x << ", " << y << " at " << scale;
        // The image starts fully transparent, so zero alpha means nothing was drawn there.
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
    // With these numbers the glow lifts red from about 38 to 63 and blue from 115 to 138, while
    // green falls from 77 to about 66.
    const auto glow = expected.overlaidWith (juce::Colour (0x30aa14f0));
    EXPECT_TRUE (widgettest::near (centre, glow, 4)) << widgettest::hex (centre) << " vs " << widgettest::hex (glow);
}
