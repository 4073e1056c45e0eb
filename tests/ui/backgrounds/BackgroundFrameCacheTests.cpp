/*
 * Checks when a background style or its layer cache may reuse what it rendered before and when it
 * must render again. The first tests paint styles into software images and count the renders, or
 * compare the cached picture with direct drawing. The later ones drive BackgroundLayerCache by
 * hand, with small drawing callbacks whose calls and pixels show which way a layer took. Time
 * comes from the injected counter and ticks are called directly, so no message loop is needed. The
 * theme manager is shared by all tests of the process, hence the seeds are set at the start of a
 * test that depends on them.
 */
#include "BackgroundTestSupport.h"

#include "ui/backgrounds/BackgroundStyleBase.h"
#include "ui/backgrounds/ClassicBackgrounds.h"
#include "ui/backgrounds/LabsBackgrounds.h"
#include "ui/foundation/ThemeManager.h"

#include <gtest/gtest.h>

namespace
{
/** A style that counts how often its frame is drawn. */
class CountingStyle : public BackgroundStyleBase
{
public:
    using BackgroundStyleBase::BackgroundStyleBase;
    // Counts renders, not paints: a paint served from the kept frame leaves it unchanged.
    int frames = 0;

protected:
    void paintFrame (juce::Graphics& g) override
    {
        ++frames;
        g.fillAll (juce::Colours::darkred);
    }
};

// Goes through the public paint(), and so through the frame cache. The image grows with the scale
// while the component keeps its size: 80 x 60 at scale 2 paints into 160 x 120 pixels, as on a
// high-density display.
void paintInto (juce::Component& style, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) style.getWidth() * scale),
                       juce::roundToInt ((float) style.getHeight() * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    style.paint (g);
}
} // namespace

TEST (BackgroundFrameCache, RepaintsBetweenTicksReuseTheFrame)
{
    // Time stands still at 0 until advance() is called, so two paints in a row see the same
    // moment.
    bgtest::ScopedCounter counter (0);
    auto& manager = Theme::ThemeManager::getInstance();
    manager.setSeeds (ThemeSeeds());

    CountingStyle style (false);
    style.setSize (80, 60);
    paintInto (style);
    paintInto (style);
    EXPECT_EQ (style.frames, 1);

    // The counter moves before the tick, so the tick sees a new time. The two paints after it must
    // share one render.
    counter.advance (100);
    style.timerCallback();
    paintInto (style);
    paintInto (style);
    EXPECT_EQ (style.frames, 2) << "a tick renders anew";

    // One pixel of width is enough to make the kept frame unusable.
    style.setSize (81, 60);
    paintInto (style);
    EXPECT_EQ (style.frames, 3) << "a resize renders anew";

    // The component stays 81 x 60; only the transform differs from the paint before.
    paintInto (style, 2.0f);
    EXPECT_EQ (style.frames, 4) << "another pixel scale renders anew";

    // Painted at scale 2 again, so the theme is the only thing that changed since the last render.
    ThemeSeeds seeds;
    seeds.accentPrimary = juce::Colour (0xff10d0d0);
    manager.setSeeds (seeds);
    paintInto (style, 2.0f);
    EXPECT_EQ (style.frames, 5) << "a theme change renders anew";
    manager.setSeeds (ThemeSeeds());

    style.invalidateFrame();
    paintInto (style);
    EXPECT_EQ (style.frames, 6); // seeds and scale back to the start, and invalidated: one render
}

namespace
{
// Draws one style object twice, directly through paintFrame() and through the cache with paint(),
// and returns the largest difference in red, green or blue at any pixel. Style must have a public
// paintFrame(). The style is not ticked in between, so both drawings show the same moment.
template <typename Style>
int largestChannelDifferenceOfCachedPaint()
{
    Style style (true);
    style.setSize (200, 150);

    // An opaque white ground lets a translucent frame be compared as it looks once blended.
    const auto onWhite = []
    {
        juce::Image image (juce::Image::ARGB, 200, 150, true, juce::SoftwareImageType());
        juce::Graphics (image).fillAll (juce::Colours::white);
        return image;
    };
    // Two calls rather than a copy: copies of a juce::Image share their pixels, and both drawings
    // would land in the same picture.
    auto direct = onWhite(), cached = onWhite();
    {
        // The scope ends the Graphics object before the pixels are read.
        juce::Graphics g (direct);
        style.paintFrame (g);
    }
    {
        juce::Graphics g (cached);
        style.paint (g);
    }

    int largest = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
        {
            const auto a = direct.getPixelAt (x, y), b = cached.getPixelAt (x, y);
            // Levels of 200 and 197 in one channel count as 3; the channels are not summed. Alpha
            // needs no check on the opaque ground.
            largest = juce::jmax (largest, std::abs ((int) a.getRed() - (int) b.getRed()),
                                  std::abs ((int) a.getGreen() - (int) b.getGreen()),
                                  std::abs ((int) a.getBlue() - (int) b.getBlue()));
        }
    return largest;
}
} // namespace

TEST (BackgroundFrameCache, CachedFrameLooksLikeTheDirectDrawing)
{
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    EXPECT_EQ (largestChannelDifferenceOfCachedPaint<ScanlinesBackground>(), 0); // opaque base: the same bytes
    EXPECT_EQ (largestChannelDifferenceOfCachedPaint<HexagonalGridBackgroundLabs>(), 0);
    EXPECT_LE (largestChannelDifferenceOfCachedPaint<AuroraBandsBackground>(),
               4); // translucent base: 8-bit rounding only
    EXPECT_LE (largestChannelDifferenceOfCachedPaint<BokehBlurBackgroundLabs>(), 4);
}

TEST (BackgroundFrameCache, ScaledPaintCoversThePhysicalPixels)
{
    DiamondFieldBackground style (true);
    style.setSize (60, 40);
    // The image starts clear, and 60 x 40 at scale 2 fills exactly 120 x 80. A frame laid down at
    // its unscaled size would leave the far corner (119, 79) at alpha 0.
    juce::Image image (juce::Image::ARGB, 120, 80, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    style.paint (g);
    EXPECT_EQ (image.getPixelAt (119, 79).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 255);
}

TEST (BackgroundLayerCache, SoftLayerGoesStraightIntoAnEmptyFrameOnlyWhenItIsTheFirstDrawingAndFillsIt)
{
    // A translucent soft layer over 40 x 30 at scale 2, blue in its top left quarter and clear elsewhere; the frame
    // starts red. Straight into the frame its clear pixels replace the red; drawn onto it, the red shows through,
    // or what was drawn before it.
    struct Case
    {
        // Each flag sets up one circumstance: the frame is announced to the cache, a still layer
        // is drawn before, the clip is cut to a quarter, the frame is RGB instead of ARGB.
        // bottomRight is the colour expected where the soft layer is clear.
        const char* what;
        bool named, drawFirst, clip, opaqueFrame;
        juce::Colour bottomRight;
    };
    const auto blue = juce::Colour (0xff102040), red = juce::Colour (0xffff0000), green = juce::Colour (0xff00ff00);
    // The first case meets every condition for writing straight into the frame, and each other
    // case breaks just one. The default juce::Colour() is transparent, which only a replaced pixel
    // can show.
    const Case cases[] = {
        { "first drawing", true, false, false, false, juce::Colour() },
        { "not named", false, false, false, false, red },
        { "after a still layer", true, true, false, false, green },
        { "clipped", true, false, true, false, red },
        { "of another format", true, false, false, true, red },
    };
    for (const auto& c : cases)
    {
        juce::Image frame (c.opaqueFrame ? juce::Image::RGB : juce::Image::ARGB, 80, 60, true,
                           juce::SoftwareImageType());
        // An empty frame would really be clear; red stands in its place so that replacing and
        // blending give different results.
        frame.clear (frame.getBounds(), red);
        BackgroundLayerCache layers;
        layers.setEmptyFrame (c.named ? &frame : nullptr);
        {
            juce::Graphics g (frame);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            // The green covers 20..40 x 15..30 in user units, which is pixels 40..79 x 30..59 and
            // so includes the tested pixel (77, 57).
            if (c.drawFirst)
                layers.drawStatic (g, BackgroundLayerCache::baseSlot, 40, 30,
                                   [green] (juce::Graphics& still)
                                   {
                                       still.setColour (green);
                                       still.fillRect (20, 15, 20, 15);
                                   });
            // The clip is given in user units after the scaling, so it keeps pixels 0..39 x 0..29:
            // (2, 2) is still drawn, (77, 57) is not.
            if (c.clip)
                g.reduceClipRegion (0, 0, 20, 15);
            layers.drawSoft (g, 40, 30, false,
                             [blue] (juce::Graphics& soft)
                             {
                                 soft.setColour (blue);
                                 soft.fillRect (0, 0, 20, 15);
                             });
        }
        // The blue is opaque, so this pixel is the same whether the layer is copied or blended;
        // only the bottom right tells the two apart.
        EXPECT_EQ (frame.getPixelAt (2, 2), blue) << c.what;
        EXPECT_EQ (frame.getPixelAt (77, 57), c.bottomRight) << c.what;
    }
}

TEST (BackgroundLayerCache, KeptSoftLayerIsCopiedIntoAnEmptyFrameAndDrawnOntoAnyOther)
{
    // The soft layer of the first fixture, kept: drawn again from what was kept, it replaces an empty frame's
    // pixels (its clear ones included) and is drawn over a frame not named, whose red shows through.
    const auto blue = juce::Colour (0xff102040), red = juce::Colour (0xffff0000);
    BackgroundLayerCache layers;
    int renders = 0;
    const auto drawInto = [&] (juce::Image& frame, bool named)
    {
        layers.setEmptyFrame (named ? &frame : nullptr);
        juce::Graphics g (frame);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        layers.drawSoftKept (g, 40, 30, false, 1.0f,
                             [&] (juce::Graphics& soft)
                             {
                                 ++renders;
                                 soft.setColour (blue);
                                 soft.fillRect (0, 0, 20, 15);
                             });
        // The frame lives for one round of the loop below, so its address is withdrawn before it
        // goes away.
        layers.setEmptyFrame (nullptr);
    };
    // The first round renders the layer and the other two draw what was kept. Going back to a
    // named frame at the end shows that blending did not alter the kept layer.
    for (const bool named : { true, false, true })
    {
        juce::Image frame (juce::Image::ARGB, 80, 60, true, juce::SoftwareImageType());
        frame.clear (frame.getBounds(), red);
        drawInto (frame, named);
        EXPECT_EQ (frame.getPixelAt (2, 2), blue) << named;
        EXPECT_EQ (frame.getPixelAt (77, 57), named ? juce::Colour() : red) << named;
    }
    EXPECT_EQ (renders, 1);
}

TEST (BackgroundLayerCache, KeptSoftLayerIsRenderedAgainOnlyWhenItsKeyOrSizeChanges)
{
    BackgroundLayerCache layers;
    int renders = 0;
    // Captured by reference, so a later change shows up only if the callback runs again.
    juce::Colour colour (0xff204060);
    // Draws the layer into a new frame of the given width and scale and returns the pixel at (1,
    // 1), which tells which render it came from.
    const auto draw = [&] (float key, int width, float scale)
    {
        juce::Image frame (juce::Image::RGB, juce::roundToInt ((float) width * scale), juce::roundToInt (30.0f * scale),
                           true, juce::SoftwareImageType());
        juce::Graphics g (frame);
        g.addTransform (juce::AffineTransform::scale (scale));
        layers.drawSoftKept (g, width, 30, true, key,
                             [&] (juce::Graphics& soft)
                             {
                                 ++renders;
                                 soft.fillAll (colour);
                             });
        return frame.getPixelAt (1, 1);
    };

    EXPECT_EQ (draw (1.0f, 40, 2.0f), colour);
    colour = juce::Colour (0xff604020); // not seen while the layer is kept
    EXPECT_EQ (draw (1.0f, 40, 2.0f), juce::Colour (0xff204060));
    EXPECT_EQ (renders, 1);

    struct Case
    {
        const char* what;
        float key;
        int width;
        float scale;
    };
    // The order matters, as each case differs from the draw before it in one value: key 1 to 2,
    // then width 40 to 50, then scale 2 to 1.
    const Case cases[] = { { "key", 2.0f, 40, 2.0f }, { "size", 2.0f, 50, 2.0f }, { "scale", 2.0f, 50, 1.0f } };
    for (const auto& c : cases)
    {
        const int before = renders;
        EXPECT_EQ (draw (c.key, c.width, c.scale), colour) << c.what;
        EXPECT_EQ (renders, before + 1) << c.what;
    }
}
