// FrameBlit's limited draws at any fill opacity: each case here is drawn both ways, by it and by the framework with the
// area as a clip, onto the same picture, and the two results must be the same to the bit.
#include "ui/foundation/FrameBlitCache.h"
#include "ui/foundation/FrameBlitTestSupport.h"
#include "ReferencePicture.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

namespace
{
using frameblittest::differingPixels;

/** Premultiplied pixels of every opacity, with a clear row, clear ends of rows and opaque ones. */
juce::Image makeSource (int width, int height)
{
    // The image starts cleared, so the pixels skipped below stay fully transparent.
    juce::Image image (juce::Image::ARGB, width, height, true);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // A fixed seed repeats the same picture on each run, so a failing case can be reproduced.
    juce::Random random (1234);
    for (int y = 0; y < height; ++y)
    {
        if (y == 3)
            continue; // a clear row
        // The clear margins change from row to row, so row spans differ too. Row 4 of a 37 pixel
        // wide image skips 4 pixels on the left and 1 on the right, leaving columns 4 to 35.
        const auto clearLeft = y % 5, clearRight = y % 3;
        for (int x = clearLeft; x < width - clearRight; ++x)
        {
            // Rows 0, 7, 14 and so on are opaque between their margins; the others get a random
            // alpha for each pixel.
            const auto alpha = (juce::uint8) (y % 7 == 0 ? 255 : random.nextInt (256));
            // A premultiplied channel may not exceed its alpha, so the draw is from 0 to alpha
            // inclusive.
            const auto channel = [&] { return (juce::uint8) random.nextInt ((int) alpha + 1); };
            reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))
                ->setARGB (alpha, channel(), channel(), channel());
        }
    }
    return image;
}

/** A picture under the draw: a gradient of every colour, partly transparent. */
juce::Image makeTarget (juce::Image::PixelFormat format, int width, int height)
{
    juce::Image image (format, width, height, true);
    juce::Graphics g (image);
    // Alpha runs from 0xc0 through an opaque middle to 0x60, so an ARGB target tests blending onto
    // both translucent and opaque pixels.
    juce::ColourGradient gradient (juce::Colour (0xc02060ff), 0.0f, 0.0f, juce::Colour (0x60ff8020), (float) width,
                                   (float) height, false);
    gradient.addColour (0.5, juce::Colour (0xff30d040));
    g.setGradientFill (gradient);
    g.fillAll();
    return image;
}

// One draw to compare. Scale multiplies both the target size and the context, while the transform
// places the image inside that scaled context.
struct Case
{
    const char* name;
    int scale;
    juce::AffineTransform transform; // the image's transform in the scaled context
    // The opacity of the context's fill, which image draws are multiplied by: 255 is full, 0x80
    // about half.
    juce::uint8 alpha;
    std::vector<juce::Rectangle<int>> clip;   // in the scaled context; none: the whole picture
    std::optional<juce::Rectangle<int>> area; // in image pixels
    // Cuts a fixed hole out of the clip, leaving a region that is not one rectangle.
    bool excludeMiddle = false;
};

/** Sets up the context of a case: scale and clip. */
void prepare (juce::Graphics& g, const Case& c)
{
    // The scale goes in before the clip, so clip rectangles are given in logical units and double
    // in size on the target at scale 2.
    g.addTransform (juce::AffineTransform::scale ((float) c.scale));
    if (! c.clip.empty())
    {
        // The rectangles are joined in one list because successive reductions would intersect. The
        // case with apart rectangles would then end with an empty clip, as those at x 2 and x 20
        // do not meet. A case with no rectangles skips this, since an empty list would clip
        // everything away.
        juce::RectangleList<int> list;
        for (const auto& r : c.clip)
            list.add (r);
        g.reduceClipRegion (list);
    }
    if (c.excludeMiddle)
        g.excludeClipRegion ({ 12, 8, 20, 14 });
    // The image supplies its own colours, so the black does not show and just the alpha counts.
    g.setColour (juce::Colours::black.withAlpha (c.alpha));
}

/** What the framework draws for the case: the area as a clip to where its pixels land. */
void drawByFramework (juce::Graphics& g, const juce::Image& source, const Case& c)
{
    if (c.area.has_value())
    {
        // The area is given in image pixels, but the clip is in the context's units, so it goes
        // through the image's transform first. In the case "twice the scale, an area", (4, 2, 20,
        // 14) becomes (5, 3, 10, 7), which the context doubles to 20 by 14 target pixels at 10, 6.
        const auto landed = c.area->toFloat().transformedBy (c.transform);
        g.reduceClipRegion (landed.getSmallestIntegerContainer());
    }
    g.drawImageTransformed (source, c.transform);
}
} // namespace

TEST (FrameBlit, DrawsTheFrameworksPixelsOnATableOfCases)
{
    const auto source = makeSource (37, 23);
    const auto spans = FrameBlit::findRowSpans (source);
    const auto at = [] (float x, float y) { return juce::AffineTransform::translation (x, y); };
    // Takes an offset in target pixels for use at scale 2. Halving both the image and its offset
    // cancels the context's scale, so image pixels land one to one: with an offset of 7 the left
    // edge sits at 3.5 units, which is target pixel 7.
    const auto device = [] (float x, float y) { return juce::AffineTransform::translation (x, y).scaled (0.5f); };

    // The 37 by 23 source meets a picture of 48 by 36 logical units, so some offsets push it over
    // an edge. Areas may also overrun the image: the one at (30, 20) overlaps it in just 7 by 3
    // pixels. The offset 5.05, 4.02 is not whole but near enough that the blit must still accept
    // it.
    const std::vector<Case> cases {
        { "whole pixels", 1, at (5, 4), 255, {}, std::nullopt },
        { "partly outside the picture", 1, at (-6, 30), 255, {}, std::nullopt },
        { "past the right edge", 1, at (40, -3), 255, {}, std::nullopt },
        { "translucent fill", 1, at (3, 2), 0xe6, {}, std::nullopt },
        { "half the fill", 1, at (3, 2), 0x80, {}, std::nullopt },
        { "just under full", 1, at (3, 2), 0xfe, {}, std::nullopt },
        { "almost clear fill", 1, at (3, 2), 1, {}, std::nullopt },
        { "one clip rectangle", 1, at (2, 2), 255, { { 6, 5, 20, 9 } }, std::nullopt },
        { "touching clip rectangles",
          1,
          at (2, 2),
          0xe6,
          { { 4, 4, 10, 6 }, { 14, 4, 9, 6 }, { 4, 10, 19, 5 } },
          std::nullopt },
        { "apart clip rectangles",
          1,
          at (2, 2),
          0xb0,
          { { 2, 2, 5, 30 }, { 20, 2, 5, 30 }, { 2, 2, 40, 3 } },
          std::nullopt },
        { "a clip with a hole", 1, at (1, 1), 0xe6, {}, std::nullopt, true },
        { "an area of the image", 1, at (4, 3), 255, {}, juce::Rectangle<int> (5, 2, 17, 11) },
        { "an area through a clip", 1, at (4, 3), 0xe6, { { 6, 5, 20, 9 } }, juce::Rectangle<int> (3, 0, 30, 30) },
        { "an area past the image", 1, at (4, 3), 255, {}, juce::Rectangle<int> (30, 20, 40, 40) },
        { "a rounding translation", 1, at (5.05f, 4.02f), 255, {}, std::nullopt },
        { "twice the scale", 2, device (7, 5), 255, {}, std::nullopt },
        { "twice the scale, clipped", 2, device (4, 2), 0xe6, { { 3, 2, 9, 8 }, { 12, 2, 4, 12 } }, std::nullopt },
        { "twice the scale, an area", 2, device (6, 4), 255, {}, juce::Rectangle<int> (4, 2, 20, 14) },
        { "twice the scale, a hole", 2, device (0, 0), 0xc0, {}, std::nullopt, true },
    };

    // Each case runs on a target with alpha and on an opaque one, with the row spans and without
    // them, since passing spans must not change a pixel.
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto& c : cases)
            for (const auto withSpans : { false, true })
            {
                SCOPED_TRACE (juce::String (c.name) + (format == juce::Image::RGB ? ", opaque picture" : "") +
                              (withSpans ? ", with spans" : ""));
                const auto w = 48 * c.scale, h = 36 * c.scale;
                auto expected = makeTarget (format, w, h);
                // createCopy duplicates the pixels. A plain Image copy would share them, and both
                // draws would then land on one picture.
                auto actual = expected.createCopy();
                {
                    juce::Graphics g (expected);
                    prepare (g, c);
                    drawByFramework (g, source, c);
                }
                {
                    juce::Graphics g (actual);
                    prepare (g, c);
                    // A case in this table must be taken, not declined. The check matters most
                    // where little or nothing is drawn, because there the pixel comparison alone
                    // might pass.
                    ASSERT_TRUE (
                        FrameBlit::blitTransformed (g, source, c.transform, c.area, withSpans ? &spans : nullptr));
                }
                EXPECT_EQ (differingPixels (expected, actual), 0);
            }
}

TEST (FrameBlit, BlendsRowsAsThePixelFormatDoes)
{
    juce::Random random (99);
    // 256 stands for full opacity and is compared with the plain blend; the lower values are
    // compared with the blend that takes an extra alpha. 255 is therefore not the same as full and
    // has its own turn.
    for (const auto extraAlpha : { 256u, 255u, 231u, 128u, 1u })
    {
        // A length of 37 is no multiple of 2, 4 or 8, so a loop that worked in groups would have
        // its leftover pixels checked too.
        std::vector<juce::PixelARGB> source (37), dest (37), expected;
        for (size_t i = 0; i < source.size(); ++i)
        {
            const auto a = (juce::uint8) random.nextInt (256);
            source[i].setARGB (a, (juce::uint8) random.nextInt (a + 1), (juce::uint8) random.nextInt (a + 1),
                               (juce::uint8) random.nextInt (a + 1));
            // The destination channels are drawn without regard to alpha, so the row blend must
            // match the pixel format's arithmetic even where a colour exceeds its alpha.
            dest[i].setARGB ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                             (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256));
        }
        source[5].setARGB (0, 200, 10, 30); // not premultiplied: blended as it is all the same
        // blendRow writes into dest, so the expected result starts from a copy taken beforehand.
        expected = dest;
        for (size_t i = 0; i < source.size(); ++i)
            if (extraAlpha == 256u)
                expected[i].blend (source[i]);
            else
                expected[i].blend (source[i], extraAlpha);
        FrameBlit::blendRow (dest.data(), source.data(), (int) dest.size(), extraAlpha);
        for (size_t i = 0; i < dest.size(); ++i)
            EXPECT_EQ (dest[i].getNativeARGB(), expected[i].getNativeARGB()) << extraAlpha << " at " << i;
    }
}

TEST (FrameBlit, DeclinesWhatWouldNotLandOnWholePixelsAndDrawsTheRestAsTheFrameworkDoes)
{
    const auto source = makeSource (20, 12);
    auto target = makeTarget (juce::Image::ARGB, 40, 30);
    // A deep copy of the untouched target, used to prove that a declined blit left no pixels
    // behind and later as the background for the draws that are accepted.
    const auto before = target.createCopy();
    {
        juce::Graphics g (target);
        EXPECT_FALSE (FrameBlit::blitTransformed (g, source, juce::AffineTransform::translation (2.5f, 1.0f)))
            << "between pixels";
        // A rotation or an enlargement needs resampling, and a null image has nothing to copy, so
        // each must return false.
        EXPECT_FALSE (FrameBlit::blitTransformed (g, source, juce::AffineTransform::rotation (0.3f)));
        EXPECT_FALSE (FrameBlit::blitTransformed (g, source, juce::AffineTransform::scale (2.0f)));
        EXPECT_FALSE (FrameBlit::blitTransformed (g, juce::Image(), {}));
        EXPECT_FALSE (FrameBlit::blit (g, juce::Image(), { 0, 0, 4, 4 }, {}));
        // Switches blitting off for the rest of this block and restores it at the closing brace.
        // It has to follow the checks above, which would otherwise be declined because of the
        // switch and not for their own reasons.
        const juce::ScopedValueSetter<bool> off (FrameBlit::enabled, false);
        EXPECT_FALSE (FrameBlit::blitTransformed (g, source, {}));
        EXPECT_FALSE (FrameBlit::blit (g, source, source.getBounds(), {}));
    }
    EXPECT_EQ (differingPixels (before, target), 0) << "nothing was drawn";
    {
        juce::Graphics g (target);
        // The two scales cancel, 1.5 times 1 / 1.5, so the image would land one to one. It must be
        // declined all the same because the context's own scale is not whole.
        g.addTransform (juce::AffineTransform::scale (1.5f));
        EXPECT_FALSE (FrameBlit::blitTransformed (g, source, juce::AffineTransform::scale (1.0f / 1.5f)))
            << "a display scale that is not whole";
    }
    EXPECT_EQ (differingPixels (before, target), 0) << "nothing was drawn";

    // Through a round clip, an opaque image through a translucent fill, a clear fill: as the framework draws them.
    juce::Path round;
    round.addEllipse (2.0f, 2.0f, 20.0f, 12.0f);
    // Draws one image over a fresh copy of the background, by either route, with the same clip and
    // opacity. The blit route must also report success, including for a fully clear fill.
    const auto draw = [&] (const juce::Image& image, bool roundClip, float alpha, bool byFramework)
    {
        auto result = before.createCopy();
        juce::Graphics g (result);
        if (roundClip)
            g.reduceClipRegion (round);
        g.setColour (juce::Colours::black.withAlpha (alpha));
        if (byFramework)
            g.drawImageTransformed (image, juce::AffineTransform::translation (3.0f, 2.0f));
        else
            EXPECT_TRUE (FrameBlit::blitTransformed (g, image, juce::AffineTransform::translation (3.0f, 2.0f)));
        return result;
    };
    // Conversion to RGB drops the alpha channel, which gives an image that is opaque throughout
    // but has the same size.
    const auto opaque = source.convertedToFormat (juce::Image::RGB);
    for (const auto& [image, roundClip, alpha] :
         { std::tuple { &source, true, 1.0f }, std::tuple { &opaque, false, 0.5f },
           std::tuple { &source, false, 0.0f } })
        EXPECT_EQ (differingPixels (draw (*image, roundClip, alpha, false), draw (*image, roundClip, alpha, true)), 0);
}

TEST (FrameBlit, APictureWithAnOpaqueMiddleDrawsAsThePictureDoes)
{
    for (const auto scale : { 1, 2 })
    {
        // A rounded card: opaque between its corners, a translucent mark over it.
        juce::Image picture (juce::Image::ARGB, 40 * scale, 30 * scale, true);
        {
            // The card is drawn in logical units through the scale, so its corners are rasterised
            // at the target's resolution instead of being enlarged.
            juce::Graphics g (picture);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            g.setColour (juce::Colour (0xff3060c0));
            g.fillRoundedRectangle (0.0f, 0.0f, 40.0f, 30.0f, 6.0f);
            g.setColour (juce::Colour (0x80ffffff));
            g.fillEllipse (5.0f, 5.0f, 20.0f, 10.0f);
        }
        FrameBlit::OpaqueMiddlePicture kept;
        // The bounds are in picture pixels, so they grow with the scale. 7 and 23 lie 7 units from
        // the two ends of the card's 30 unit height, clear of its 6 unit corners.
        kept.set (picture, 7 * scale, 23 * scale);
        // The second area starts at 8.3, which is 8.3 or 16.6 target pixels at the two scales, so
        // the kept picture must also match when it falls between pixels.
        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            for (const auto area : { juce::Rectangle<float> (8.0f, 6.0f, 40.0f, 30.0f),
                                     juce::Rectangle<float> (8.3f, 6.0f, 40.0f, 30.0f) })
            {
                SCOPED_TRACE (juce::String (scale) + "x " + area.toString() +
                              (format == juce::Image::RGB ? " RGB" : ""));
                // Paints the card on a new background, either as one image by the framework or
                // through the kept picture.
                const auto paint = [&] (bool whole)
                {
                    auto image = makeTarget (format, 60 * scale, 50 * scale);
                    juce::Graphics g (image);
                    g.addTransform (juce::AffineTransform::scale ((float) scale));
                    if (whole)
                        g.drawImage (picture, area);
                    else
                        kept.draw (g, area);
                    return image;
                };
                // The card's right edge is rasterised at 253 of 255: two levels off there, at most.
                EXPECT_EQ (testsupport::compareImages (paint (false), paint (true), { 2, 0.0, 2 }), juce::String());
            }
    }
}

TEST (FrameBlit, RowSpansCoverWholeRows)
{
    // One pixel of row 0 is coloured and rows 1 and 2 are clear, yet each span must run from 0 to
    // 10, end excluded. Spans may thus be wider than the visible pixels, and callers can't take
    // them as tight bounds.
    juce::Image image (juce::Image::ARGB, 10, 3, true);
    image.setPixelAt (2, 0, juce::Colours::red);
    const auto spans = FrameBlit::findRowSpans (image);
    // The size is asserted first because the loop below would pass on an empty result.
    ASSERT_EQ (spans.size(), 3u);
    for (const auto& span : spans)
        EXPECT_EQ (span, juce::Range<int> (0, 10));
    EXPECT_TRUE (FrameBlit::findRowSpans (juce::Image()).empty());
}

TEST (FrameBlit, ACachedImagePaintsAsTheFrameworksBufferedComponent)
{
    for (const auto scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        juce::Label standard, cached;
        // Both labels get identical content. Text colour and component alpha are both translucent,
        // so a mistake in how the kept image is blended would show.
        for (auto* label : { &standard, &cached })
        {
            label->setText ("-12.5 dB", juce::dontSendNotification);
            label->setFont (juce::Font (17.0f));
            label->setColour (juce::Label::textColourId, juce::Colour (0xe0f0e0ff));
            label->setBounds (0, 0, 90, 24);
            label->setAlpha (0.8f);
        }
        // One label gets JUCE's own cached image and the other FrameBlit's. Both must be installed
        // before painting, as paintTwice calls getCachedComponentImage() directly.
        standard.setBufferedToImage (true);
        FrameBlit::bufferToImage (cached);

        const auto paintTwice = [scale] (juce::Label& label)
        {
            auto image = makeTarget (juce::Image::ARGB, 100 * scale, 30 * scale);
            // Both paints go onto the same picture, so it holds the result of filling the cache
            // and of reusing it, and a difference in either one remains visible.
            for (int i = 0; i < 2; ++i) // the second paint draws the kept image
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                // The origin is set after the scale, so at scale 2 it moves the label by 6 by 4
                // target pixels.
                g.setOrigin ({ 3, 2 });
                label.getCachedComponentImage()->paint (g);
            }
            return image;
        };
        EXPECT_EQ (differingPixels (paintTwice (standard), paintTwice (cached)), 0);
    }
}
