/*
 * Paints the same shapes twice over identical starting pictures, once through juce::Graphics and
 * once through FramePixels, and demands that no byte differs between the two. The fill tests share
 * three helpers: one makes the background, one draws the framework's whole-picture gradient, and
 * one reduces a pair of pictures to their worst byte difference. The tests of the lower-level byte
 * and colour functions skip pictures and compare buffers with a formula or with JUCE's own pixel
 * blend, worked out one element at a time. Random input comes from generators with fixed seeds, so
 * a failing round can be run again.
 */
#include "ui/backgrounds/FramePixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Makes the picture that both sides of a comparison start from. Its colour and, in ARGB, its alpha
// change across the picture, so a fill that mishandles what lies beneath it shows up in the
// difference, which a flat background could hide. The software image type keeps the pixels in
// plain memory, drawn by JUCE's software renderer.
juce::Image startingPicture (juce::Image::PixelFormat format, int width, int height)
{
    // The true clears the image first. The gradient is translucent towards its far corner, so over
    // uncleared memory two calls could give different pictures.
    juce::Image image (format, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff203040), 0.0f, 0.0f, juce::Colour (0x80c0a0e0),
                                             (float) width, (float) height, false));
    g.fillAll();
    return image;
}

/** The starting picture with the gradient filled over all of it by the framework. */
juce::Image frameworkGradientOverAll (juce::Image::PixelFormat format, int width, int height,
                                      const juce::AffineTransform& transform, const juce::ColourGradient& gradient)
{
    auto image = startingPicture (format, width, height);
    juce::Graphics g (image);
    // The transform must be in place before the gradient is set, since the gradient's points are
    // given in untransformed units and have to scale with the drawing.
    g.addTransform (transform);
    g.setGradientFill (gradient);
    g.fillAll();
    return image;
}

/** The largest channel difference between two pictures of the same size. */
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    // Stays 0 only if every compared byte is equal, which is what the callers test for.
    int worst = 0;
    // Both pictures need the same format as well as the same size: the loop below takes the byte
    // count of a pixel from the first picture alone and uses it for both.
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    // Walks width times pixel stride bytes in each row, so padding at the end of a row is left out
    // of the comparison.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int i = 0; i < a.getWidth() * da.pixelStride; ++i)
            worst = juce::jmax (worst, std::abs ((int) da.getLinePointer (y)[i] - (int) db.getLinePointer (y)[i]));
    return worst;
}

// One radial gradient and the shape it fills, in units of a 150 by 110 picture before scaling.
struct RadialCase
{
    // The ellipse is centred on cx, cy, while the gradient's centre is moved from there by rx, ry.
    // With both at zero the two centres coincide. The radius serves the ellipse and the gradient
    // alike.
    float scale, cx, cy, rx, ry, radius;
    juce::uint32 inner, outer;
    // When false, the path is the 150 by 110 rectangle, which covers the whole picture at any
    // scale.
    bool ellipse;
};

// The rows mix whole and fractional centres, opaque and translucent colours, and centres off the
// picture. In the fifth, a centre at x = -20 with radius 140 reaches only to x = 120, so the right
// of the picture lies past the gradient's end.
const RadialCase radialCases[] = {
    { 1.0f, 60.0f, 40.0f, 10.0f, 10.0f, 50.0f, 0x80ff40a0, 0x00ff40a0, true },
    { 2.0f, 60.0f, 40.0f, 10.0f, 10.0f, 50.0f, 0x80ff40a0, 0x00ff40a0, true },
    { 1.5f, 33.3f, 71.7f, 2.0f, 2.0f, 80.25f, 0x4010c0ff, 0x00000000, true },
    { 2.0f, 101.4f, 12.6f, 35.0f, 35.0f, 37.0f, 0xff602080, 0x20102030, true },
    { 1.0f, -20.0f, 50.0f, 0.0f, 0.0f, 140.0f, 0x1affffff, 0x00ffffff, true },
    { 2.0f, 75.0f, 55.0f, 0.0f, 0.0f, 3.7f, 0xc0ff0000, 0x000000ff, true },
    { 1.0f, 70.0f, 50.0f, 0.0f, 0.0f, 45.5f, 0x30e0e0e0, 0x00e0e0e0, false },
    { 2.0f, 10.25f, 90.75f, 0.0f, 0.0f, 120.0f, 0x66123456, 0x00123456, false },
};
} // namespace

// Fills each case twice in both formats, first through the case's path and then over the whole
// picture without a path, so both forms of fillGradient are held to the renderer.
TEST (FramePixels, RadialFillsMatchTheRendererByteForByte)
{
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto& c : radialCases)
        {
            // The picture grows with the scale, so the shapes keep their place in it: at 1.5 it is
            // 225 by 165 pixels.
            const int width = juce::roundToInt (150.0f * c.scale), height = juce::roundToInt (110.0f * c.scale);
            // A radial gradient's radius is the distance between its two points. Both carry the
            // same rx, ry shift, so that distance stays exactly c.radius.
            const juce::ColourGradient gradient (juce::Colour (c.inner), c.cx + c.rx, c.cy + c.ry,
                                                 juce::Colour (c.outer), c.cx + c.rx + c.radius, c.cy + c.ry, true);
            juce::Path path;
            if (c.ellipse)
                path.addEllipse (c.cx - c.radius, c.cy - c.radius, 2.0f * c.radius, 2.0f * c.radius);
            else
                path.addRectangle (0.0f, 0.0f, 150.0f, 110.0f);

            auto expected = startingPicture (format, width, height);
            {
                // The Graphics lives only inside this block, so drawing has finished before the
                // picture is compared.
                juce::Graphics g (expected);
                g.addTransform (juce::AffineTransform::scale (c.scale));
                g.setGradientFill (gradient);
                g.fillPath (path);
            }

            auto actual = startingPicture (format, width, height);
            // At scale 1 a default transform is passed, which equals the scaling by 1 given to the
            // renderer, so both sides draw with the identity.
            const auto transform = c.scale == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale (c.scale);
            // A false return means the fill was refused, so the test stops here instead of
            // comparing a picture that was never filled.
            ASSERT_TRUE (FramePixels::fillGradient (actual, transform, path, gradient));
            EXPECT_EQ (largestDifference (expected, actual), 0)
                << "scale " << c.scale << " centre " << c.cx << ", " << c.cy << " radius " << c.radius;

            // Without a path the fill also reaches pixels beyond the radius, which take the outer
            // colour. The fourth case's outer colour still has alpha 0x20, so a mistake out there
            // would be visible.
            auto expectedAll = frameworkGradientOverAll (format, width, height, transform, gradient);
            auto actualAll = startingPicture (format, width, height);
            ASSERT_TRUE (FramePixels::fillGradient (actualAll, transform, gradient));
            EXPECT_EQ (largestDifference (expectedAll, actualAll), 0) << "whole image at scale " << c.scale;
        }
}

TEST (FramePixels, RadialFillsOfManyGradientsMatchTheRendererByteForByte)
{
    // Random centres, radii and stops: the entries of long lines come eight at a time, some from the double
    // arithmetic near a rounding half, and those of gradients with thousands of entries all from it.
    juce::Random random (23);
    // The choices below cycle with different periods. Scale repeats every three rounds and format
    // every two, so any six rounds in a row cover all their pairings.
    for (int round = 0; round < 40; ++round)
    {
        const float scale = round % 3 == 0 ? 1.0f : (round % 3 == 1 ? 2.0f : 1.5f);
        const auto format = round % 2 == 0 ? juce::Image::RGB : juce::Image::ARGB;
        const int width = juce::roundToInt (150.0f * scale), height = juce::roundToInt (110.0f * scale);
        // Centres range from -20 to 170 across and -20 to 130 down, which puts some of them
        // outside the 150 by 110 picture.
        const float cx = random.nextFloat() * 190.0f - 20.0f, cy = random.nextFloat() * 150.0f - 20.0f;
        // Every fifth round takes a radius of 2000 to 2500 units, far larger than the picture; the
        // others take 2 to 162.
        const float radius =
            round % 5 == 4 ? 2000.0f + random.nextFloat() * 500.0f : 2.0f + random.nextFloat() * 160.0f;
        juce::ColourGradient gradient (juce::Colour ((juce::uint32) random.nextInt()), cx, cy,
                                       juce::Colour ((juce::uint32) random.nextInt()), cx + radius, cy, true);
        // Every fourth round adds 24 stops at 1/26, 2/26 and so on to 24/26, strictly between the
        // two end colours. In the other rounds the count is zero and the loop does not run.
        for (int stop = 0, stops = round % 4 == 0 ? 24 : 0; stop < stops; ++stop)
            gradient.addColour ((double) (stop + 1) / (double) (stops + 2),
                                juce::Colour ((juce::uint32) random.nextInt()));

        auto expected =
            frameworkGradientOverAll (format, width, height, juce::AffineTransform::scale (scale), gradient);
        auto actual = startingPicture (format, width, height);
        const auto transform = scale == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale (scale);
        ASSERT_TRUE (FramePixels::fillGradient (actual, transform, gradient));
        EXPECT_EQ (largestDifference (expected, actual), 0)
            << "round " << round << " scale " << scale << " centre " << cx << ", " << cy << " radius " << radius;
    }
}

TEST (FramePixels, LargeTranslucentRadialFillsMatchTheRendererByteForByte)
{
    // Frame-sized glows and orbs of low alpha, whose long lines take the float distances: centres on and off
    // the picture, radii from a few pixels (over the whole picture, where the doubles keep them) to past it.
    juce::Random random (71);
    for (int round = 0; round < 24; ++round)
    {
        const float scale = round % 3 == 0 ? 1.0f : (round % 3 == 1 ? 2.0f : 1.5f);
        const auto format = round % 2 == 0 ? juce::Image::RGB : juce::Image::ARGB;
        const int width = juce::roundToInt (480.0f * scale), height = juce::roundToInt (390.0f * scale);
        // Centres fall between -40 and 520 across and -40 and 430 down, on a picture of 480 by 390
        // units.
        const float cx = random.nextFloat() * 560.0f - 40.0f, cy = random.nextFloat() * 470.0f - 40.0f;
        // Rounds 5, 11, 17 and 23 get the small radii of 1 to 7 units. Each of these is odd and
        // leaves 2 when divided by 3, so small radii are tried only in ARGB at scale 1.5, as 1.5
        // to 10.5 pixels.
        const float radius = round % 6 == 5 ? 1.0f + random.nextFloat() * 6.0f : 20.0f + random.nextFloat() * 400.0f;
        // The random colour's own alpha is replaced by one between 0.05 and 0.55, so the glow is
        // never opaque and the background always counts in the result.
        const auto colour =
            juce::Colour ((juce::uint32) random.nextInt()).withAlpha (0.05f + 0.5f * random.nextFloat());
        // The glow fades to the same colour at alpha 0; the cast picks the 8-bit overload of
        // withAlpha over the float one. Every fourth round moves the end point down as well,
        // making the gradient's radius about 1.41 times the ellipse's, so the ellipse cuts the
        // glow off before it has faded out.
        const juce::ColourGradient gradient (colour, cx, cy, colour.withAlpha ((juce::uint8) 0), cx + radius,
                                             cy + (round % 4 == 0 ? radius : 0.0f), true);
        juce::Path ellipse;
        ellipse.addEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);

        const auto transform = scale == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale (scale);
        for (const bool whole : { false, true })
        {
            // Both pictures are made afresh for each pass, because a translucent fill over the
            // previous pass's result would blend twice.
            auto expected = startingPicture (format, width, height);
            {
                juce::Graphics g (expected);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.setGradientFill (gradient);
                if (whole)
                    g.fillAll();
                else
                    g.fillPath (ellipse);
            }
            auto actual = startingPicture (format, width, height);
            // Picks the overload that matches what the renderer drew above: without a path for the
            // whole picture, with the ellipse otherwise.
            ASSERT_TRUE (whole ? FramePixels::fillGradient (actual, transform, gradient)
                               : FramePixels::fillGradient (actual, transform, ellipse, gradient));
            EXPECT_EQ (largestDifference (expected, actual), 0)
                << "round " << round << " scale " << scale << " radius " << radius << (whole ? " whole" : "");
        }
    }
}

TEST (FramePixels, LinearFillsMatchTheRendererByteForByte)
{
    struct LinearCase
    {
        float scale, x1, y1, x2, y2;
        int shape; // 0 a quad, 1 an integer rectangle, 2 the whole image
    };
    // The gradient lines run at a slant, straight down (x1 equal to x2), straight across (y1 equal
    // to y2) and backwards from the bottom right corner, each paired with one of the three shapes.
    const LinearCase cases[] = {
        { 1.0f, 10.0f, 20.0f, 130.0f, 70.0f, 0 }, { 2.0f, 10.0f, 20.0f, 130.0f, 70.0f, 0 },
        { 1.5f, 140.0f, 5.5f, 3.25f, 99.0f, 0 },  { 2.0f, 75.0f, 0.0f, 75.0f, 33.0f, 1 },
        { 1.0f, 75.0f, 10.3f, 75.0f, 60.7f, 1 },  { 2.0f, 0.0f, 50.0f, 150.0f, 50.0f, 2 },
        { 1.0f, 150.0f, 110.0f, 0.0f, 0.0f, 2 },  { 2.0f, 20.0f, 95.0f, 120.0f, 10.0f, 1 },
    };
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto& c : cases)
        {
            const int width = juce::roundToInt (150.0f * c.scale), height = juce::roundToInt (110.0f * c.scale);
            juce::ColourGradient gradient (juce::Colour (0x20ff40a0), c.x1, c.y1, juce::Colour (0x30a0ff40), c.x2, c.y2,
                                           false);
            gradient.addColour (0.5, juce::Colour (0x0c4080ff));
            // addColour puts a stop after those already at its position, so the gradient ends with
            // two stops at 1.0: the end colour given above, then this one.
            gradient.addColour (1.0, juce::Colour (0x06ff40a0));
            // Slanted sides at fractional positions leave many edge pixels only partly covered, so
            // coverage is tested together with the gradient.
            juce::Path quad;
            quad.startNewSubPath (12.5f, 8.0f);
            quad.lineTo (131.0f, 19.3f);
            quad.lineTo (127.0f, 101.0f);
            quad.lineTo (14.0f, 90.2f);
            quad.closeSubPath();
            // The cases with this shape use scales 1 and 2, where its edges fall on whole pixels:
            // at 2 it starts at 6, 14 and measures 240 by 82.
            const juce::Rectangle<int> area (3, 7, 120, 41);
            const auto transform = c.scale == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale (c.scale);

            auto expected = startingPicture (format, width, height);
            {
                juce::Graphics g (expected);
                g.addTransform (transform);
                g.setGradientFill (gradient);
                if (c.shape == 0)
                    g.fillPath (quad);
                else if (c.shape == 1)
                    g.fillRect (area);
                else
                    g.fillAll();
            }

            auto actual = startingPicture (format, width, height);
            ASSERT_TRUE (c.shape == 0   ? FramePixels::fillGradient (actual, transform, quad, gradient)
                         : c.shape == 1 ? FramePixels::fillGradient (actual, transform, area, gradient)
                                        : FramePixels::fillGradient (actual, transform, gradient));
            EXPECT_EQ (largestDifference (expected, actual), 0)
                << "scale " << c.scale << " from " << c.x1 << ", " << c.y1 << " shape " << c.shape;
        }
}

TEST (FramePixels, TallGradientShapesMatchTheRendererByteForByte)
{
    // Shapes over more rows than one table's worth, filled row by row from their lines: within the picture, past
    // each of its sides, crossing themselves, with either winding rule.
    struct TallCase
    {
        // The outline's left side is at x0 and starts at y0, its right side is at x1 and starts at
        // y1, and both run down by the thickness.
        float x0, y0, x1, y1, thickness;
    };
    // The third case starts above and left of the picture, and the fourth runs past its right and
    // bottom, reaching x = 160 and y = 142.5. The last has x0 greater than x1, which reverses the
    // direction of its outline.
    const TallCase cases[] = {
        { 0.0f, 12.3f, 18.75f, 15.1f, 80.0f },   { 18.75f, 15.1f, 37.5f, 9.6f, 95.5f },
        { -6.0f, -20.4f, 40.0f, -3.0f, 70.0f },  { 120.0f, 40.0f, 160.0f, 52.5f, 90.0f },
        { 60.0f, 0.35f, 61.0f, 107.0f, 75.25f }, { 100.7f, 30.2f, 20.1f, 70.8f, 66.6f },
    };
    // Two formats, three scales, two gradient kinds, two winding rules and six shapes make 144
    // comparisons.
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const float scale : { 1.0f, 1.5f, 2.0f })
            for (const bool radial : { false, true })
                for (const bool nonZero : { true, false })
                    for (const auto& c : cases)
                    {
                        const int width = juce::roundToInt (150.0f * scale), height = juce::roundToInt (110.0f * scale);
                        // The same two points serve both kinds. When radial, the first is the
                        // centre and their distance the radius: in the first case they lie 18.75
                        // across and 40 down from each other, a radius of about 44.
                        juce::ColourGradient gradient (juce::Colour (0x1cff40a0), c.x0, c.y0, juce::Colour (0x40a0ff40),
                                                       c.x1, c.y0 + c.thickness / 2.0f, radial);
                        gradient.addColour (0.5, juce::Colour (0x304080ff));
                        gradient.addColour (1.0, juce::Colour (0x0aff40a0));
                        juce::Path quad;
                        quad.setUsingNonZeroWinding (nonZero);
                        quad.startNewSubPath (c.x0, c.y0);
                        quad.lineTo (c.x1, c.y1);
                        quad.lineTo (c.x1, c.y1 + c.thickness);
                        quad.lineTo (c.x0, c.y0 + c.thickness);
                        quad.closeSubPath();
                        // A triangle added to the quad gives some rows more than two crossings. In
                        // the first case it lies inside and runs the opposite way round, leaving a
                        // hole under either rule. In the fifth the quad is one unit wide, from 60
                        // to 61, and the triangle's corners at x = 63, 58.5 and 57 make the
                        // outlines cross.
                        quad.startNewSubPath (c.x0 + 3.0f, c.y0 + 0.3f * c.thickness);
                        quad.lineTo (c.x1 - 2.5f, c.y1 + 0.7f * c.thickness);
                        quad.lineTo (c.x1 - 4.0f, c.y1 + 0.2f * c.thickness);
                        quad.closeSubPath();
                        const auto transform =
                            scale == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale (scale);

                        auto expected = startingPicture (format, width, height);
                        {
                            juce::Graphics g (expected);
                            g.addTransform (transform);
                            g.setGradientFill (gradient);
                            g.fillPath (quad);
                        }
                        auto actual = startingPicture (format, width, height);
                        ASSERT_TRUE (FramePixels::fillGradient (actual, transform, quad, gradient));
                        EXPECT_EQ (largestDifference (expected, actual), 0)
                            << "scale " << scale << " radial " << radial << " non-zero " << nonZero << " from " << c.x0
                            << ", " << c.y0;
                    }
}

// Splits a solid fill into its two steps, building an edge table and then filling from it, and
// compares the result with the renderer's single fillPath call.
TEST (FramePixels, SolidFillsOfKeptEdgeTablesMatchTheRendererByteForByte)
{
    juce::Path hexagon;
    for (int k = 0; k < 6; ++k)
    {
        // The corners stand at -30, 30, 90 and on to 270 degrees, which gives upright left and
        // right sides about 35.07 units from the centre, at fractional x positions.
        const float angle = (float) (60 * k - 30) * juce::MathConstants<float>::pi / 180.0f;
        const auto point = juce::Point<float> (71.3f + 40.5f * std::cos (angle), 52.6f + 40.5f * std::sin (angle));
        k == 0 ? hexagon.startNewSubPath (point) : hexagon.lineTo (point);
    }
    hexagon.closeSubPath();
    juce::Path wide;
    // Reaches from x = -10 to 190, past both sides of the picture. Its top at 30.25 and bottom at
    // 63.75 leave the first and last rows three quarters covered at scale 1.
    wide.addRectangle (-10.0f, 30.25f, 200.0f, 33.5f);

    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const float scale : { 1.0f, 2.0f, 1.5f })
            for (const juce::uint32 colour : { 0x20ff40a0u, 0x9a10c0ffu, 0xff336699u, 0x03ffffffu })
                for (const bool outline : { false, true })
                    for (const auto* shape : { &hexagon, &wide })
                    {
                        const int width = juce::roundToInt (150.0f * scale), height = juce::roundToInt (110.0f * scale);
                        const auto transform =
                            scale == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale (scale);
                        juce::Path path = *shape;
                        if (outline)
                        {
                            path.clear();
                            // The stroke is made from the original shape, as path is the
                            // destination. It is one unit wide before the transform, so two pixels
                            // wide at scale 2, and the scale is passed on as the accuracy for
                            // flattening curves.
                            juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
                                .createStrokedPath (path, *shape, {}, scale);
                        }

                        auto expected = startingPicture (format, width, height);
                        {
                            juce::Graphics g (expected);
                            g.addTransform (transform);
                            g.setColour (juce::Colour (colour));
                            g.fillPath (path);
                        }

                        auto actual = startingPicture (format, width, height);
                        // The table is built with the transform already applied, which is why
                        // fillSolid below takes none.
                        const auto table = FramePixels::edgeTableOf (actual, transform, path);
                        // The table is optional and is dereferenced on the next line, so an empty
                        // one has to end the test here.
                        ASSERT_TRUE (table.has_value());
                        ASSERT_TRUE (FramePixels::fillSolid (actual, *table, juce::Colour (colour)));
                        EXPECT_EQ (largestDifference (expected, actual), 0)
                            << "scale " << scale << " colour " << juce::String::toHexString ((int) colour);
                    }
}

TEST (FramePixels, ComposeAndDimMatchTheirBytewiseFormulas)
{
    juce::Random random (7);
    // 389 is prime, so whatever block size a loop works in, some bytes are left over at the end
    // and get tested too.
    std::vector<juce::uint8> out (389), source (389), alphas (389);
    for (int round = 0; round < 50; ++round)
    {
        for (size_t i = 0; i < out.size(); ++i)
        {
            // Alpha and source are drawn independently, so sums above 255 do occur and the clamp
            // is tested.
            alphas[i] = (juce::uint8) random.nextInt (256);
            source[i] = (juce::uint8) random.nextInt (256);
            out[i] = (juce::uint8) random.nextInt (256);
        }
        // Both functions work in place, so each gets its own copy and out keeps the original bytes
        // for the formulas below.
        auto composed = out;
        FramePixels::composeBytes (composed.data(), source.data(), alphas.data(), composed.size());
        auto dimmed = out;
        FramePixels::dimBytes (dimmed.data(), dimmed.size(), true, 3);
        for (size_t i = 0; i < out.size(); ++i)
        {
            // With source 200, out 200 and alpha 0 the sum is 400, which must stop at 255. With
            // alpha 255 the old byte is multiplied by 1 and shifted away to 0, leaving just the
            // source.
            EXPECT_EQ (composed[i], juce::jmin (255u, source[i] + ((out[i] * (256u - alphas[i])) >> 8)));
            // Every byte is scaled by 192/256, and the byte at index 3 of each four gains 64. A
            // byte of 255 there becomes 191 + 64 = 255, so full alpha stays full.
            EXPECT_EQ (dimmed[i], ((out[i] * 192u) >> 8) + (i % 4 == 3 ? 64u : 0u));
        }
    }
}

TEST (FramePixels, ComposedColoursMatchEachPixelsBlend)
{
    juce::Random random (11);
    for (const int stride : { 3, 4 })
        for (const size_t pixels :
             { (size_t) 1, (size_t) 3, (size_t) 4, (size_t) 17, (size_t) 64, (size_t) 131, (size_t) 333 })
        {
            std::vector<juce::uint32> colours (pixels);
            for (auto& c : colours)
            {
                // Premultiplied: no channel above the alpha.
                const auto alpha = (juce::uint8) random.nextInt (256);
                // getPixelARGB does the premultiplying, which the blend relies on: it adds the
                // source channels as they are.
                c = juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                  (juce::uint8) random.nextInt (256), alpha)
                        .getPixelARGB()
                        .getNativeARGB();
            }
            // Four spare bytes follow the last pixel. They take part in the comparison at the end,
            // so a write past the requested pixels fails the test.
            std::vector<juce::uint8> out (pixels * (size_t) stride + 4);
            for (auto& b : out)
                b = (juce::uint8) random.nextInt (256);

            auto expected = out;
            for (size_t i = 0; i < pixels; ++i)
            {
                // Unpacks alpha from the top byte, then red, green and blue. setARGB stores the
                // values unchanged, so the colour is not premultiplied a second time.
                juce::PixelARGB source;
                source.setARGB ((juce::uint8) (colours[i] >> 24), (juce::uint8) (colours[i] >> 16),
                                (juce::uint8) (colours[i] >> 8), (juce::uint8) colours[i]);
                if (stride == 3)
                    reinterpret_cast<juce::PixelRGB*> (expected.data() + 3 * i)->blend (source);
                else
                    reinterpret_cast<juce::PixelARGB*> (expected.data() + 4 * i)->blend (source);
            }

            FramePixels::composeColours (out.data(), colours.data(), pixels, stride);
            EXPECT_EQ (out, expected) << "stride " << stride << ", " << pixels << " pixels";
        }
}

TEST (FramePixels, ConstantBlendsMatchEachPixelsBlend)
{
    juce::Random random (13);
    for (const int stride : { 3, 4 })
        for (const juce::uint32 argb : { 0x20ff40a0u, 0x9a10c0ffu, 0x03ffffffu, 0xfe102030u })
            for (const size_t pixels : { (size_t) 1, (size_t) 5, (size_t) 6, (size_t) 7, (size_t) 11, (size_t) 16,
                                         (size_t) 21, (size_t) 33, (size_t) 37, (size_t) 100, (size_t) 293 })
            {
                // The colour is premultiplied once here and the same value goes to both sides: for
                // 0x20ff40a0 the red of 0xff becomes 0x20.
                const auto colour = juce::Colour (argb).getPixelARGB();
                // The pixel counts give lengths on either side of round byte counts: at stride 3,
                // 5 pixels take 15 bytes and 6 take 18.
                std::vector<juce::uint8> out (pixels * (size_t) stride);
                for (auto& b : out)
                    b = (juce::uint8) random.nextInt (256);

                auto expected = out;
                for (size_t i = 0; i < pixels; ++i)
                    if (stride == 3)
                        reinterpret_cast<juce::PixelRGB*> (expected.data() + 3 * i)->blend (colour);
                    else
                        reinterpret_cast<juce::PixelARGB*> (expected.data() + 4 * i)->blend (colour);

                FramePixels::blendConstant (out.data(), pixels, stride, colour);
                EXPECT_EQ (out, expected) << "stride " << stride << ", " << pixels << " pixels";
            }
}

TEST (FramePixels, ScaledColoursAndClearCountsMatchTheirFormulas)
{
    juce::Random random (17);
    std::vector<juce::uint32> colours (23), scaled (23);
    for (auto& c : colours)
        c = (juce::uint32) random.nextInt();
    // The factor is in 256ths, so 0 clears every channel and 256 leaves it unchanged. Between them
    // the result is rounded down: 255 at factor 253 gives 64515 >> 8 = 252.
    for (const unsigned factor : { 0u, 1u, 77u, 200u, 253u, 256u })
    {
        FramePixels::scaleColours (scaled.data(), colours.data(), colours.size(), factor);
        for (size_t i = 0; i < colours.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_EQ ((scaled[i] >> shift) & 0xffu, (((colours[i] >> shift) & 0xffu) * factor) >> 8);
    }

    std::vector<juce::uint32> pixels (19, 0u);
    // With no set pixel to stop at, the count is the full length.
    EXPECT_EQ (FramePixels::countClearPixels (pixels.data(), pixels.size()), pixels.size());
    for (const size_t first : { (size_t) 0, (size_t) 3, (size_t) 4, (size_t) 9, (size_t) 18 })
    {
        std::fill (pixels.begin(), pixels.end(), 0u);
        // Just the lowest alpha bit is set and the colour channels stay zero, yet the pixel must
        // not count as clear. Those after it are zero again, so the expected result shows that
        // counting stops at the first set pixel.
        pixels[first] = 0x01000000u;
        EXPECT_EQ (FramePixels::countClearPixels (pixels.data(), pixels.size()), first);
    }
}

TEST (FramePixels, RadialFillsOfFewEntriesAndSteepRingsMatchTheRendererByteForByte)
{
    // Gradients of a handful of entries, and small radii whose entries change by more than one from pixel to
    // pixel, over whole pictures: eight neighbours' colours then come one at a time rather than from eight
    // neighbouring entries. Centres inside, on the edges and off the picture.
    for (const float scale : { 1.0f, 1.5f, 2.0f })
        for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
            for (const float radius : { 0.8f, 1.7f, 2.5f, 4.0f, 9.0f, 23.0f })
                for (const auto& [cx, cy] : { std::pair { 40.3f, 30.6f }, std::pair { 0.0f, 55.5f },
                                              std::pair { 149.7f, -3.2f }, std::pair { -40.0f, 120.0f } })
                {
                    // At scale 1 the smallest radius spans 0.8 of a pixel, at 1.5 already 1.2 and
                    // at 2 it is 1.6.
                    const int width = juce::roundToInt (150.0f * scale), height = juce::roundToInt (110.0f * scale);
                    const juce::ColourGradient gradient (juce::Colour (0xc0ff8040), cx, cy, juce::Colour (0x1020a0ff),
                                                         cx + radius, cy, true);
                    auto expected = frameworkGradientOverAll (format, width, height,
                                                              juce::AffineTransform::scale (scale), gradient);
                    auto actual = startingPicture (format, width, height);
                    const auto transform =
                        scale == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale (scale);
                    // A gradient of a single entry is refused, drawing nothing.
                    if (! FramePixels::fillGradient (actual, transform, gradient))
                    {
                        // A refusal must leave the picture as it was, so it is compared with a new
                        // starting picture and not with the renderer's.
                        EXPECT_EQ (largestDifference (startingPicture (format, width, height), actual), 0);
                        // Refusal is accepted only below a radius of one pixel. Of the
                        // combinations here only 0.8 at scale 1 qualifies, so a refusal of any
                        // other gradient fails.
                        EXPECT_LT (radius * scale, 1.0f) << "scale " << scale << " radius " << radius;
                        continue;
                    }
                    EXPECT_EQ (largestDifference (expected, actual), 0)
                        << "scale " << scale << " centre " << cx << ", " << cy << " radius " << radius;
                }
}
