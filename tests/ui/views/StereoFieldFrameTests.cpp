// A stereo-field frame shows the backdrop, the dots cut by the plot shape and the overlay over them, and nothing
// of the dots of a frame before.
#include "ui/pixels/DotSprites.h"
#include "ui/views/StereoFieldFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Width and height are in pixels and shared by the layers and the dot sprites, so one grid serves
// positions, coverages and picture.
struct FrameCase
{
    const char* name;
    int width, height;
    float diameter;
};

/** A diamond touching the middle of each side. */
juce::Path diamondOver (float w, float h)
{
    juce::Path shape;
    shape.startNewSubPath (w * 0.5f, 0.0f);
    shape.lineTo (w, h * 0.5f);
    shape.lineTo (w * 0.5f, h);
    shape.lineTo (0.0f, h * 0.5f);
    shape.closeSubPath();
    return shape;
}

// The image starts cleared, so half-transparent colours keep their alpha. The gradient runs from
// top to bottom, which lets content taken from a wrong row show up as a difference.
juce::Image filled (int width, int height, juce::Colour top, juce::Colour bottom)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float) height, false));
    g.fillAll();
    return image;
}

// The worst difference of a single channel, alpha included, over the bounds of a; 0 means
// identical pixels. The callers pass images of equal size. Channel values widen to int when
// subtracted, so a negative difference doesn't wrap.
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return largest;
}
} // namespace

// Each size goes through one sequence on the same frame: layers alone, two dot layers, a scaled
// draw, then no dots. The picture taken before the first dots is the measure for the corner and
// for the return to an empty plot at the end, so it has to stay first.
TEST (StereoFieldFrame, ShowsTheDotsInsideTheShapeUnderTheOverlayAndForgetsGoneDots)
{
    const FrameCase cases[] = { { "square", 120, 120, 3.0f },
                                { "wide", 200, 60, 2.0f },
                                { "large2x", 400, 400, 3.7f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto w = (float) c.width, h = (float) c.height;
        const auto backdrop = filled (c.width, c.height, juce::Colour (0xc0203040), juce::Colour (0x80304020));
        const auto overlay = filled (c.width, c.height, juce::Colour (0x00000000), juce::Colour (0x60101010));
        StereoFieldFrame frame;
        frame.setLayers (backdrop, overlay, diamondOver (w, h), {});
        ASSERT_TRUE (frame.hasLayers());
        // A plain copy of a juce::Image shares its pixels and would change along with the frame,
        // hence createCopy.
        const auto clean = frame.getImage().createCopy();

        // Without dots: the backdrop under the overlay.
        auto layered = backdrop.createCopy();
        // The temporary Graphics is gone at the end of the statement, before the pixels are read.
        // One step of difference is left for rounding in the 8-bit blend.
        juce::Graphics (layered).drawImageAt (overlay, 0, 0);
        EXPECT_LE (largestDifference (clean, layered), 1);

        // A dot at the centre, one in a corner (outside the diamond); a second layer over the first at the centre.
        pixels::DotSprites dots, second;
        // The second dot is shifted by 0.6 of a diameter so that both cover the tested pixel. At
        // width 120 and diameter 3 the first spans x 58.5 to 61.5 and the second 60.3 to 63.3, so
        // pixel 60 gets some of each.
        const juce::Point<float> centres[] = { { w * 0.5f, h * 0.5f }, { 3.0f, 3.0f } },
                                 offCentre { w * 0.5f + 0.6f * c.diameter, h * 0.5f };
        const auto colour = juce::Colour (0xe0f0e0a0), secondColour = juce::Colour (0xff2040ff);
        dots.setDots (c.width, c.height, c.diameter, centres, 2);
        second.setDots (c.width, c.height, c.diameter, &offCentre, 1);
        frame.show ({ { dots, colour }, { second, secondColour } });
        const auto& image = frame.getImage();

        const auto cx = juce::roundToInt (centres[0].x - 0.5f), cy = juce::roundToInt (centres[0].y - 0.5f);
        // Lit pixels are listed by index, row times width plus column (60 * 120 + 60 = 7260 in the
        // square case), with the coverages in a second list at the same position. A pixel that is
        // not listed has coverage 0.
        const auto coverageAt = [index = cy * c.width + cx] (const pixels::DotSprites& layer)
        {
            const auto& lit = layer.getLit();
            const auto at = std::find (lit.begin(), lit.end(), index);
            return at == lit.end() ? 0 : (int) layer.getLitCoverages()[(size_t) (at - lit.begin())];
        };
        // Without coverage from both dots the blend below would not test the order of the layers.
        ASSERT_GT (coverageAt (dots), 0);
        ASSERT_GT (coverageAt (second), 0);
        // Rebuilds the pixel in painting order: backdrop, first dots, second dots, overlay.
        // Coverage 255 means the dot's full colour; less scales its alpha down.
        const auto expected =
            backdrop.getPixelAt (cx, cy)
                .overlaidWith (colour.withMultipliedAlpha ((float) coverageAt (dots) / 255.0f))
                .overlaidWith (secondColour.withMultipliedAlpha ((float) coverageAt (second) / 255.0f))
                .overlaidWith (overlay.getPixelAt (cx, cy));
        const auto shown = image.getPixelAt (cx, cy);
        // Several blends in a row each round to 8 bits, so three steps are allowed.
        EXPECT_NEAR (shown.getRed(), expected.getRed(), 3);
        EXPECT_NEAR (shown.getGreen(), expected.getGreen(), 3);
        EXPECT_NEAR (shown.getBlue(), expected.getBlue(), 3);
        // Makes sure the dots are clearly visible, which a frame that ignored them would fail.
        EXPECT_GT (largestDifference (image, clean), 40);
        // The corner dot at (3, 3) reaches at most to 4.85 with the largest diameter, so these 7 x
        // 7 pixels hold it whole. They must equal the clean picture exactly.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ (image.getPixelAt (x, y), clean.getPixelAt (x, y)) << x << "," << y;

        // Drawn over bounds of half the size at twice the scale: the same pixels.
        juce::Image target (juce::Image::ARGB, c.width, c.height, true);
        {
            juce::Graphics g (target);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            // The widths and heights are all even, so half of them at scale 2 meets the pixel grid
            // again: 200 x 60 is drawn into 100 x 30 units.
            frame.draw (g, { c.width / 2, c.height / 2 });
        }
        EXPECT_EQ (largestDifference (target, image), 0);

        dots.setDots (c.width, c.height, c.diameter, nullptr, 0);
        // The second layer is left out and the first is empty. A difference of exactly 0 requires
        // the old dots' pixels to return to the layers' own values, without a rounding trace.
        frame.show ({ { dots, colour } });
        EXPECT_EQ (largestDifference (frame.getImage(), clean), 0);
    }
}

// What a frame tells the view's changes holds every pixel it changed, at the frame's scale, and a frame that
// changes nothing tells nothing.
TEST (StereoFieldFrame, TellsTheViewEveryPixelItChanged)
{
    const auto backdrop = filled (240, 160, juce::Colour (0xc0203040), juce::Colour (0x80304020));
    const auto overlay = filled (240, 160, juce::Colour (0x00000000), juce::Colour (0x60101010));
    StereoFieldFrame frame;
    frame.setLayers (backdrop, overlay, diamondOver (240.0f, 160.0f), {});
    juce::Random random (4);
    pixels::DotSprites dots;
    std::vector<juce::Point<float>> centres;
    // Replaces the dots with new random ones and shows them. The last dots stay in the captured
    // sprites, so the loop below can show the very same ones again.
    const auto frameOf = [&] (int count)
    {
        centres.resize ((size_t) count);
        for (auto& c : centres)
            c = { 60.0f + random.nextFloat() * 120.0f, 40.0f + random.nextFloat() * 80.0f };
        dots.setDots (240, 160, 2.5f, centres.data(), count);
        frame.show ({ { dots, juce::Colour (0xe0f0e0a0) } });
    };
    // An earlier frame gives the first case old dots to remove as well as new ones to draw.
    frameOf (40);
    const struct
    {
        const char* name;
        float scale;
        ChangedAreas::Policy policy;
    } cases[] = { { "in bands", 1.0f, { 8, 96, 16 } },
                  { "at 2x", 2.0f, { 4, 96, 8 } },
                  { "one box", 1.0f, { 1 << 20, 1, 0 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = frame.getImage().createCopy();
        frameOf (40);
        ChangedAreas changes (c.policy);
        // The changes are kept in view units, so at 2x the 240 x 160 frame has bounds of 120 x 80.
        changes.setBounds ({ 0, 0, juce::roundToInt (240 / c.scale), juce::roundToInt (160 / c.scale) });
        frame.addWrites (changes, c.scale);
        const auto& areas = changes.getPending();
        ASSERT_FALSE (areas.empty());
        // Areas are scaled back to frame pixels: at 2x an area at (10, 5) of size 3 x 2 holds
        // columns 20 to 25 and rows 10 to 13. The check goes one way: a changed pixel outside the
        // areas fails, an area larger than needed passes.
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 240; ++x)
                if (frame.getImage().getPixelAt (x, y) != before.getPixelAt (x, y))
                    ASSERT_TRUE (std::any_of (areas.begin(), areas.end(),
                                              [&] (auto a)
                                              { return (a.toFloat() * c.scale).contains ((float) x, (float) y); }))
                        << x << "," << y;

        // The same dots again: nothing written.
        frame.show ({ { dots, juce::Colour (0xe0f0e0a0) } });
        // A fresh collector, since the first one still holds the areas of the frame before.
        ChangedAreas none (c.policy);
        none.setBounds ({ 0, 0, 240, 160 });
        frame.addWrites (none, c.scale);
        EXPECT_TRUE (none.isEmpty());
    }
}

// Laid over an opaque image where the last frame wrote, the frame shows as laid over it whole; rows of the RGB image
// padded or not.
TEST (StereoFieldFrame, LaysTheWrittenPixelsOverAsAWholeLayOverDoes)
{
    // RGB takes three bytes a pixel: 240 pixels make 720 bytes, a multiple of four, while 241 make
    // 723 and need one byte of padding in rows aligned to four.
    for (const int width : { 240, 241 })
    {
        SCOPED_TRACE (width);
        const auto backdrop = filled (width, 160, juce::Colour (0xc0203040), juce::Colour (0x80304020));
        const auto overlay = filled (width, 160, juce::Colour (0x00000000), juce::Colour (0x60101010));
        const auto under = filled (width, 160, juce::Colour (0xff102030), juce::Colour (0xff405060));
        StereoFieldFrame frame;
        frame.setLayers (backdrop, overlay, diamondOver ((float) width, 160.0f), {});
        juce::Random random (5);
        pixels::DotSprites dots;
        std::vector<juce::Point<float>> centres (60);
        const auto frameOf = [&]
        {
            // This range reaches past the diamond's sides, so some dots are cut or fall outside
            // altogether.
            for (auto& c : centres)
                c = { 40.0f + random.nextFloat() * 160.0f, 30.0f + random.nextFloat() * 100.0f };
            dots.setDots (width, 160, 2.5f, centres.data(), (int) centres.size());
            frame.show ({ { dots, juce::Colour (0xe0f0e0a0) } });
        };
        // Neither image is cleared, so the first lay over each has to be a whole one that fills
        // all its pixels.
        juce::Image laid (juce::Image::RGB, width, 160, false), whole (juce::Image::RGB, width, 160, false);
        frameOf();
        // The order matters: laid must already hold the first frame completely, since the later
        // partial lay renews just what the second frame wrote. Pixels of the first frame's dots
        // count as written when they are removed; if they didn't, they would stay in laid and
        // differ from whole.
        frame.layOver (laid, under, true);
        frameOf();
        frame.layOver (laid, under, false);
        frame.layOver (whole, under, true);
        EXPECT_EQ (largestDifference (laid, whole), 0);
    }
}
