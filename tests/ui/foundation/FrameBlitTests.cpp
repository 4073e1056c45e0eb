/*
 * Runs a table of image draws and demands identical bytes from FrameBlit and from the JUCE
 * Graphics call each one replaces. Each case builds a random frame and background, then paints
 * three copies of the background: with JUCE as the reference, with FrameBlit's drawing function,
 * and with its bare blit. The drawing function must match the reference in each case, while the
 * blit may decline, and then must leave the background as it was. The three passes share one setup
 * of scale, origin, clip, layer and opacity, so the draw itself is what differs. Frames and
 * backgrounds come from fixed seeds, which makes failures repeatable.
 */
#include "ui/foundation/FrameBlit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
// Selects the pair of calls to compare and how transformFor places the frame for the bare blit.
enum class Call
{
    at,
    stretched,
    section,
    transformed
};

// The kinds of clip region paintCase can set up, from none, through rectangles with and without a
// hole, to a curved path whose edge covers pixels partly.
enum class Clip
{
    none,
    rectangle,
    rectangleList,
    excluded,
    path
};

// One row of the table. The defaults describe a plain opaque draw on an ARGB target, so a row
// names just what it changes. The initialisers must keep the order of these fields.
struct BlitCase
{
    const char* name;
    Call call;
    float scale;
    // For Call::transformed the position is in target pixels instead, and transformFor divides it
    // by the scale.
    juce::Rectangle<float> area; // logical; for Call::at only the (whole) position counts
    juce::Image::PixelFormat target = juce::Image::ARGB;
    juce::Image::PixelFormat frameFormat = juce::Image::ARGB;
    Clip clip = Clip::none;
    // Draws inside a transparency layer, so the frame first lands on the layer's own image and
    // reaches the target when the layer ends.
    bool layer = false;
    float opacity = 1.0f;
    // Moves the context in logical units before the clip is set, so clip and frame shift together.
    // An origin of 7, -5 at scale 2 is 14, -10 in target pixels.
    juce::Point<int> origin {};
    juce::Graphics::ResamplingQuality quality = juce::Graphics::mediumResamplingQuality;
    bool blits = true; // whether FrameBlit::blit takes it: the frame lands unscaled on whole pixels
};

// Logical size; makeTarget multiplies it by the scale, giving 96 by 72 pixels at 1.5.
constexpr int targetWidth = 64, targetHeight = 48;

// Gives 0 to below - 1, so callers pass a + 1 to allow the alpha itself. below must be at least 1.
juce::uint8 byteAt (juce::Random& random, int below) { return (juce::uint8) random.nextInt (below); }

// Runs of transparent, opaque, translucent and odd (no alpha, some colour) pixels of random lengths.
juce::Image makeFrame (juce::Image::PixelFormat format, int width, int height, juce::int64 seed)
{
    // A software image keeps its pixels in plain memory in a known layout, which the casts below
    // and the byte comparisons depend on.
    juce::Image frame (format, width, height, true, juce::SoftwareImageType());
    juce::Random random (seed);
    const juce::Image::BitmapData data (frame, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        // Starting at zero makes the first pixel of each row choose a kind. The count is tested
        // before it is lowered, so a run lasts one pixel longer than left: a value of 1 gives two
        // pixels, and runs span 2 to 10 unless the row ends or the same kind is picked again.
        int kind = 0, left = 0;
        for (int x = 0; x < width; ++x)
        {
            if (left-- <= 0)
            {
                kind = random.nextInt (4);
                left = 1 + random.nextInt (9);
            }
            auto* p = data.getPixelPointer (x, y);
            if (format == juce::Image::RGB)
            {
                // RGB pixels store no alpha, so the kinds of run do not apply and each pixel gets
                // a random colour.
                reinterpret_cast<juce::PixelRGB*> (p)->setARGB (255, byteAt (random, 256), byteAt (random, 256),
                                                                byteAt (random, 256));
                continue;
            }
            auto& pixel = *reinterpret_cast<juce::PixelARGB*> (p);
            if (kind == 0)
                pixel.setARGB (0, 0, 0, 0);
            else if (kind == 1)
                pixel.setARGB (255, byteAt (random, 256), byteAt (random, 256), byteAt (random, 256));
            else if (kind == 2)
            {
                // Colours stay at or below the alpha, as premultiplied pixels require. The last
                // kind breaks that on purpose, with colour at zero alpha, which blending would
                // still add to the target.
                const auto a = (int) byteAt (random, 256);
                pixel.setARGB ((juce::uint8) a, byteAt (random, a + 1), byteAt (random, a + 1), byteAt (random, a + 1));
            }
            else
                pixel.setARGB (0, byteAt (random, 256), byteAt (random, 256), byteAt (random, 256));
        }
    }
    return frame;
}

juce::Image makeTarget (juce::Image::PixelFormat format, float scale)
{
    const auto width = juce::roundToInt ((float) targetWidth * scale);
    const auto height = juce::roundToInt ((float) targetHeight * scale);
    juce::Image target (format, width, height, true, juce::SoftwareImageType());
    juce::Random random (77);
    const juce::Image::BitmapData data (target, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // An RGB target has no alpha to store, so its pixels are made opaque; an ARGB one gets
            // the full range of alphas.
            const auto a = format == juce::Image::ARGB ? (int) byteAt (random, 256) : 255;
            data.setPixelColour (
                x, y,
                juce::Colour (byteAt (random, a + 1), byteAt (random, a + 1), byteAt (random, a + 1), (juce::uint8) a));
        }
    return target;
}

juce::Image copyOf (const juce::Image& image)
{
    // The new image is left uncleared because each row is overwritten below. Assigning an Image
    // would share its pixels, and the passes would then draw over each other's background.
    juce::Image copy (image.getFormat(), image.getWidth(), image.getHeight(), false, juce::SoftwareImageType());
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (image.getWidth() * from.pixelStride));
    // Copies the pixel bytes of a row and leaves out any padding, so the two images may have
    // different line strides.
    return copy;
}

// Returns an empty string when the images are equal, otherwise the position and both colours of
// the first mismatch, which the failing check then prints. Both images must have the same size and
// format.
juce::String firstDifference (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (std::memcmp (da.getPixelPointer (x, y), db.getPixelPointer (x, y), (size_t) da.pixelStride) != 0)
                return "at " + juce::String (x) + "," + juce::String (y) + ": " +
                       da.getPixelColour (x, y).toDisplayString (true) + " against " +
                       db.getPixelColour (x, y).toDisplayString (true);
    return {};
}

juce::Image frameFor (const BlitCase& c)
{
    // The frame gets one pixel for each target pixel it should cover, so a 40 by 30 area at scale
    // 2 needs 80 by 60. The seed comes from the size, here 80060, so cases of equal size and
    // format use the same frame.
    const auto width = juce::roundToInt (c.area.getWidth() * c.scale);
    const auto height = juce::roundToInt (c.area.getHeight() * c.scale);
    return makeFrame (c.frameFormat, width, height, (juce::int64) width * 1000 + height);
}

// The part of the frame a section call draws, one to one on the target: from a little beyond the frame's left
// edge, its middle rows, to a quarter of the area.
juce::Rectangle<int> sectionOf (const BlitCase& c, const juce::Image& frame)
{
    // The scale is cut to an integer, so section cases need a whole one. A 40 by 30 area at scale
    // 2 gives (-2, 15, 40, 30): it starts 2 pixels left of the frame, and its 40 by 30 pixels fill
    // the 20 by 15 units drawn.
    const auto scale = (int) c.scale;
    return { -scale, frame.getHeight() / 4, (int) c.area.getWidth() / 2 * scale, (int) c.area.getHeight() / 2 * scale };
}

// Gives the transform that places the frame as the case's Graphics call would, in the context's
// logical units. The blit pass uses it for each kind of call, the other two passes for
// Call::transformed alone.
juce::AffineTransform transformFor (const BlitCase& c, const juce::Image& frame)
{
    if (c.call == Call::at)
        return juce::AffineTransform::translation ((float) (int) c.area.getX(), (float) (int) c.area.getY());
    // Scaling after the translation halves the offset too. At scale 2 a position of 7, -3 becomes
    // 3.5, -1.5 units, and the context's scale brings it back to pixel 7, -3.
    if (c.call == Call::transformed) // the area's position in the target's pixels
        return juce::AffineTransform::translation (c.area.getX(), c.area.getY()).scaled (1.0f / c.scale);
    if (c.call == Call::stretched)
        return juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
            .getTransformToFit (frame.getBounds().toFloat(), c.area);
    // The transform starts from the section's own corner, not the frame's, because blit receives
    // the section as its source rectangle. For a 40 pixel wide section over 20 units the factor is
    // 0.5, which the context's scale of 2 cancels.
    const auto s = sectionOf (c, frame);
    const auto dw = (int) c.area.getWidth() / 2, dh = (int) c.area.getHeight() / 2;
    return juce::AffineTransform::scale ((float) dw / (float) s.getWidth(), (float) dh / (float) s.getHeight())
        .translated ((float) (int) c.area.getX(), (float) (int) c.area.getY());
}

// Prepares the context and calls draw inside it. Each pass goes through here, so a difference in
// pixels can't come from the setup.
void paintCase (const BlitCase& c, juce::Image& target, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Graphics g (target);
    // Scale, then origin, then clip: the clip shapes below are read in the space the first two
    // have set up, and another order would move them on the target.
    g.addTransform (juce::AffineTransform::scale (c.scale));
    g.setOrigin (c.origin);
    if (c.clip == Clip::rectangle)
        g.reduceClipRegion (juce::Rectangle<int> (4, 3, 37, 29));
    else if (c.clip == Clip::rectangleList || c.clip == Clip::excluded)
    {
        juce::RectangleList<int> list;
        list.add (2, 1, 21, 13);
        list.add (30, 5, 25, 33);
        list.add (7, 22, 11, 20);
        g.reduceClipRegion (list);
        // The hole lies inside the second rectangle, so the clip is left with an inner gap and not
        // just a trimmed edge.
        if (c.clip == Clip::excluded)
            g.excludeClipRegion ({ 34, 9, 6, 7 });
    }
    else if (c.clip == Clip::path)
    {
        juce::Path ellipse;
        ellipse.addEllipse (3.0f, 2.0f, 50.0f, 36.0f);
        g.reduceClipRegion (ellipse);
    }
    g.setImageResamplingQuality (c.quality);
    if (c.layer)
        g.beginTransparencyLayer (0.6f);
    // Opacity is set after the layer begins, so it applies to the frame while the layer's 0.6
    // applies to the finished layer.
    g.setOpacity (c.opacity);
    draw (g);
    // The layer's content is merged into the target here, so this must come after the draw and
    // before the context goes away.
    if (c.layer)
        g.endTransparencyLayer();
}

using F = juce::Image::PixelFormat;

// Rows marked as not blitting land between pixels or use a scale that is not whole: 3.25 units at
// scale 2 is pixel 6.5, while 10.01 at scale 1 counts as whole. A frame wholly outside the target,
// or one with zero opacity, still counts as taken though it changes nothing.
const BlitCase cases[] = {
    { .name = "at1x", .call = Call::at, .scale = 1.0f, .area = { 5, 7, 40, 30 } },
    { .name = "at1xPartlyLeftAndBelow", .call = Call::at, .scale = 1.0f, .area = { -9, 30, 40, 30 } },
    { .name = "at1xPartlyRightAndAbove", .call = Call::at, .scale = 1.0f, .area = { 50, -12, 40, 30 } },
    { .name = "at1xOutside", .call = Call::at, .scale = 1.0f, .area = { 70, 3, 40, 30 } },
    { .name = "at1xOddWidth", .call = Call::at, .scale = 1.0f, .area = { 1, 2, 37, 23 } },
    { .name = "stretched2x", .call = Call::stretched, .scale = 2.0f, .area = { 3, 4, 40, 30 } },
    { .name = "stretched2xPartlyOutside", .call = Call::stretched, .scale = 2.0f, .area = { -5, -3, 61, 40 } },
    { .name = "stretched2xWholeTarget", .call = Call::stretched, .scale = 2.0f, .area = { 0, 0, 64, 48 } },
    { .name = "stretched1xFractional",
      .call = Call::stretched,
      .scale = 1.0f,
      .area = { 10.5f, 3.25f, 40, 30 },
      .blits = false },
    { .name = "stretched1xNearlyWhole", .call = Call::stretched, .scale = 1.0f, .area = { 10.01f, 3.0f, 40, 30 } },
    // The framework rounds the offset at low quality, which a blit cannot see: it declines.
    { .name = "stretched1xFractionalLowQuality",
      .call = Call::stretched,
      .scale = 1.0f,
      .area = { 10.5f, 3.25f, 40, 30 },
      .quality = juce::Graphics::lowResamplingQuality,
      .blits = false },
    { .name = "stretched2xHalfPixel",
      .call = Call::stretched,
      .scale = 2.0f,
      .area = { 3.25f, 4, 40, 30 },
      .blits = false },
    { .name = "stretched1_5x", .call = Call::stretched, .scale = 1.5f, .area = { 3, 4, 41, 31 }, .blits = false },
    { .name = "clipRectangle1x", .call = Call::at, .scale = 1.0f, .area = { 2, 1, 50, 40 }, .clip = Clip::rectangle },
    { .name = "clipRectangle2x",
      .call = Call::stretched,
      .scale = 2.0f,
      .area = { 2, 1, 50, 40 },
      .clip = Clip::rectangle },
    { .name = "clipRectangleList1x",
      .call = Call::at,
      .scale = 1.0f,
      .area = { 2, 1, 50, 40 },
      .clip = Clip::rectangleList },
    { .name = "clipRectangleList2x",
      .call = Call::stretched,
      .scale = 2.0f,
      .area = { 2, 1, 50, 40 },
      .clip = Clip::rectangleList },
    { .name = "clipExcluded2x",
      .call = Call::stretched,
      .scale = 2.0f,
      .area = { 2, 1, 50, 40 },
      .clip = Clip::excluded },
    { .name = "clipPath1x", .call = Call::at, .scale = 1.0f, .area = { 2, 1, 50, 40 }, .clip = Clip::path },
    { .name = "clipPath2x", .call = Call::stretched, .scale = 2.0f, .area = { 2, 1, 50, 40 }, .clip = Clip::path },
    { .name = "origin1x",
      .call = Call::at,
      .scale = 1.0f,
      .area = { -3, 2, 50, 40 },
      .clip = Clip::rectangleList,
      .origin = { 7, 5 } },
    { .name = "origin2x",
      .call = Call::stretched,
      .scale = 2.0f,
      .area = { -3, 2, 50, 40 },
      .clip = Clip::excluded,
      .origin = { 7, -5 } },
    { .name = "rgbTarget1x", .call = Call::at, .scale = 1.0f, .area = { 5, 7, 41, 30 }, .target = F::RGB },
    { .name = "rgbTarget2x",
      .call = Call::stretched,
      .scale = 2.0f,
      .area = { -1, 2, 50, 40 },
      .target = F::RGB,
      .clip = Clip::rectangleList },
    { .name = "rgbFrameOnArgb",
      .call = Call::at,
      .scale = 1.0f,
      .area = { 5, 7, 40, 30 },
      .frameFormat = F::RGB,
      .clip = Clip::excluded },
    { .name = "rgbFrameOnRgb2x",
      .call = Call::stretched,
      .scale = 2.0f,
      .area = { -5, 7, 40, 30 },
      .target = F::RGB,
      .frameFormat = F::RGB,
      .clip = Clip::rectangleList },
    { .name = "layer1x",
      .call = Call::at,
      .scale = 1.0f,
      .area = { 5, 7, 40, 30 },
      .clip = Clip::rectangleList,
      .layer = true },
    { .name = "layer2x",
      .call = Call::stretched,
      .scale = 2.0f,
      .area = { -4, 3, 50, 40 },
      .clip = Clip::rectangle,
      .layer = true },
    { .name = "layerOnRgb2x",
      .call = Call::stretched,
      .scale = 2.0f,
      .area = { 3, 3, 50, 40 },
      .target = F::RGB,
      .clip = Clip::excluded,
      .layer = true },
    { .name = "opacityHalf", .call = Call::at, .scale = 1.0f, .area = { 5, 7, 40, 30 }, .opacity = 0.5f },
    { .name = "opacityHalfOnRgb2x",
      .call = Call::stretched,
      .scale = 2.0f,
      .area = { 5, 7, 40, 30 },
      .target = F::RGB,
      .clip = Clip::excluded,
      .opacity = 0.5f },
    { .name = "opacityHalfRgbFrame",
      .call = Call::at,
      .scale = 1.0f,
      .area = { 5, 7, 40, 30 },
      .frameFormat = F::RGB,
      .opacity = 0.5f },
    { .name = "opacityNearlyOne2x",
      .call = Call::stretched,
      .scale = 2.0f,
      .area = { 5, 7, 40, 30 },
      .opacity = 0.995f },
    { .name = "opacityZero", .call = Call::at, .scale = 1.0f, .area = { 5, 7, 40, 30 }, .opacity = 0.0f },
    { .name = "transformed2x",
      .call = Call::transformed,
      .scale = 2.0f,
      .area = { 7, -3, 40, 30 },
      .clip = Clip::rectangleList },
    { .name = "transformed2xOddPixel",
      .call = Call::transformed,
      .scale = 2.0f,
      .area = { 13, 5, 40, 30 },
      .target = F::RGB },
    { .name = "transformed2xHalfPixel",
      .call = Call::transformed,
      .scale = 2.0f,
      .area = { 13.5f, 5, 40, 30 },
      .blits = false },
    { .name = "section2x", .call = Call::section, .scale = 2.0f, .area = { 6, 5, 40, 30 } },
    { .name = "section2xClipped",
      .call = Call::section,
      .scale = 2.0f,
      .area = { -6, 5, 40, 30 },
      .clip = Clip::rectangleList },
    { .name = "section1xOnRgb", .call = Call::section, .scale = 1.0f, .area = { 6, 5, 40, 30 }, .target = F::RGB },
};
} // namespace

TEST (FrameBlit, DrawsEveryCaseAsTheGraphicsCallItStandsFor)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto frame = frameFor (c);
        const auto background = makeTarget (c.target, c.scale);
        // drawImageAt and the section call take integers, so the position is cut to whole units
        // here exactly as transformFor does it.
        const auto x = (int) c.area.getX(), y = (int) c.area.getY();
        const auto section = sectionOf (c, frame);
        // The destination of a section is half the area in each direction, the same halves
        // sectionOf and transformFor work with; the three must agree or the section would be
        // resampled.
        const auto dw = (int) c.area.getWidth() / 2, dh = (int) c.area.getHeight() / 2;

        // The background itself is never painted on, since it is what a declined blit gets
        // compared with.
        auto reference = copyOf (background);
        paintCase (c, reference,
                   [&] (juce::Graphics& g)
                   {
                       if (c.call == Call::at)
                           g.drawImageAt (frame, x, y);
                       else if (c.call == Call::stretched)
                           g.drawImage (frame, c.area);
                       else if (c.call == Call::transformed)
                           g.drawImageTransformed (frame, transformFor (c, frame));
                       else
                           g.drawImage (frame, x, y, dw, dh, section.getX(), section.getY(), section.getWidth(),
                                        section.getHeight());
                   });

        // This pass also covers the rows the blit declines, so the drawing functions must give the
        // framework's result there as well.
        auto drawn = copyOf (background);
        paintCase (c, drawn,
                   [&] (juce::Graphics& g)
                   {
                       if (c.call == Call::at)
                           FrameBlit::drawAt (g, frame, x, y);
                       else if (c.call == Call::stretched)
                           FrameBlit::draw (g, frame, c.area);
                       else if (c.call == Call::transformed)
                           FrameBlit::drawTransformed (g, frame, transformFor (c, frame));
                       else
                           FrameBlit::drawSection (g, frame, x, y, dw, dh, section.getX(), section.getY(),
                                                   section.getWidth(), section.getHeight());
                   });
        EXPECT_EQ (firstDifference (drawn, reference), juce::String());

        // The blit of the same pixels draws them as the call does, or declines having drawn nothing.
        auto blitted = copyOf (background);
        // Declared outside the lambda, which sets it by reference, so the answer is still there
        // after paintCase has finished with the context.
        bool blits = false;
        paintCase (c, blitted,
                   [&] (juce::Graphics& g)
                   {
                       blits = FrameBlit::blit (g, frame, c.call == Call::section ? section : frame.getBounds(),
                                                transformFor (c, frame));
                   });
        // Checked apart from the pixels, because a blit that declined a case it should take would
        // leave the background intact and pass the comparison below.
        EXPECT_EQ (blits, c.blits);
        EXPECT_EQ (firstDifference (blitted, blits ? reference : background), juce::String());
    }
}
