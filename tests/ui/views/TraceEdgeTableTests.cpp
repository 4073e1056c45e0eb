// The trace edge table against the framework's own fill: areas under traces and stroked traces, clipped to a
// rounded plot, at several scales, must give the same pixels byte for byte.
#include "ui/foundation/FrameBlitTestSupport.h"
#include "ui/views/TraceEdgeTable.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace
{
// Gives the fills varied pixels to blend over: a gradient from half transparent to opaque, inside
// a border of 3 pixels that stays fully transparent. It has to be ARGB, since the table fill below
// writes through a PixelARGB filler.
juce::Image traceBackground (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x80203040), 0.0f, 0.0f, juce::Colour (0xff405060),
                                             (float) w, (float) h, false));
    g.fillRect (image.getBounds().reduced (3));
    return image;
}

/** What the framework draws: the path filled in a colour through the rounded clip, under the scale. */
juce::Image traceFrameworkFill (const juce::Image& background, float scale, const juce::Path& clip,
                                const juce::Path& path, juce::Colour colour)
{
    // An Image is a handle to shared pixels, so without createCopy the fill would also change the
    // background that the other fill starts from.
    auto image = background.createCopy();
    juce::Graphics g (image);
    // The scale has to come before the clip: the clip path is in unscaled units and is placed by
    // the transform in force when it is set.
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (clip);
    g.setColour (colour);
    g.fillPath (path);
    return image;
}

/** The same through the trace edge table and the framework's solid colour filler. */
juce::Image traceTableFill (const juce::Image& background, float scale, const juce::Path& clip, const juce::Path& path,
                            juce::Colour colour,
                            TraceEdgeTable::RowOrder order = TraceEdgeTable::RowOrder::nearlyOrdered)
{
    auto image = background.createCopy();
    const auto toPixels = juce::AffineTransform::scale (scale);
    TraceEdgeTable clipTable, clipPath, shape;
    // The clip starts as the whole image and is then cut by the rounded path, so a shape clipped
    // to it cannot reach pixels outside the bitmap.
    clipTable.setRectangle (image.getBounds());
    clipPath.setPath (clipTable.getMaximumBounds(), clip, toPixels);
    clipTable.clipTo (clipPath);
    if (clipTable.isEmpty())
        return image;
    // The box is rounded outwards to whole pixels, so a path that covers only a fraction of a
    // pixel at the clip's edge still goes on to be filled.
    if (! path.getBoundsTransformed (toPixels).getSmallestIntegerContainer().intersects (clipTable.getMaximumBounds()))
        return image;
    shape.setPath (clipTable.getMaximumBounds(), path, toPixels, order);
    // The bounds given to setPath are only a rectangle; this step brings in the rounded corners
    // with their partly covered pixels.
    shape.clipTo (clipTable);
    if (shape.isEmpty())
        return image;
    // Blending reads the pixel below before it writes, hence readWrite.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // The false argument makes the filler blend over the pixels there instead of replacing them,
    // as the framework does with a translucent colour.
    juce::RenderingHelpers::EdgeTableFillers::SolidColour<juce::PixelARGB, false> filler (data, colour.getPixelARGB());
    shape.iterate (filler);
    return image;
}

/** A trace of `points` values across the plot, as the waveform draws one. */
std::vector<juce::Point<float>> randomTrace (juce::Random& random, juce::Rectangle<float> plot, int points, float swing)
{
    std::vector<juce::Point<float>> result;
    // The trace is a random walk from mid-height. Each step moves at most half of `swing` up or
    // down.
    float y = plot.getCentreY();
    // Dividing by the number of points leaves the last one a step short of the right edge: 2
    // points over a width of 190 lie 95 apart, at x 15 and 110 for a plot that starts at 15.
    const float dx = plot.getWidth() / (float) points;
    for (int j = 0; j < points; ++j)
    {
        // The walk may leave the plot by 10 units at the top and bottom, so the clip has something
        // to cut there.
        y = juce::jlimit (plot.getY() - 10.0f, plot.getBottom() + 10.0f, y + (random.nextFloat() - 0.5f) * swing);
        result.push_back ({ plot.getX() + (float) j * dx, y });
    }
    return result;
}
} // namespace

// Runs 5 scales, 4 swings and 4 point counts, 80 rounds in all. Each round compares one filled
// area and four strokes of the same trace, and `cases` counts the strokes only, 320 of them.
TEST (TraceEdgeTable, FillsAsTheFrameworkDoesOnATableOfTracesScalesAndClips)
{
    juce::Random random (7);
    const float scales[] = { 1.0f, 2.0f, 1.5f, 1.25f, 3.0f };
    const float swings[] = { 0.3f, 4.0f, 40.0f, 200.0f };
    const int pointCounts[] = { 2, 7, 150, 401 };
    int cases = 0;
    for (const auto scale : scales)
        for (const auto swing : swings)
            for (const auto count : pointCounts)
            {
                const int w = 220, h = 130;
                // Rounding up keeps the last partial row or column: at scale 1.25 a height of 130
                // becomes 162.5, so the image gets 163 rows.
                const auto background =
                    traceBackground ((int) std::ceil ((float) w * scale), (int) std::ceil ((float) h * scale));
                const juce::Rectangle<float> plot (15.0f, 12.0f, 190.0f, 105.0f);
                juce::Path clip;
                // The radius comes from the same generator as the traces, so adding or removing a
                // draw changes every trace after it.
                clip.addRoundedRectangle (plot, random.nextBool() ? 15.0f : 7.3f);
                const auto points = randomTrace (random, plot, count, swing);

                juce::Path line, area;
                // The area goes from the bottom left corner up to the first point, along the
                // trace, then straight down to the bottom edge and back.
                area.startNewSubPath (plot.getX(), plot.getBottom());
                for (size_t j = 0; j < points.size(); ++j)
                {
                    if (j == 0)
                        line.startNewSubPath (points[j]);
                    else
                        line.lineTo (points[j]);
                    area.lineTo (points[j]);
                }
                // Goes down at the last point's own x, not at the plot's right edge, because the
                // trace ends one step before that edge.
                area.lineTo (points.back().x, plot.getBottom());
                area.closeSubPath();

                const auto colour = juce::Colour (0xb3a040ff);
                auto expected = traceFrameworkFill (background, scale, clip, area, colour);
                EXPECT_EQ (
                    frameblittest::differingBytes (traceTableFill (background, scale, clip, area, colour), expected), 0)
                    << "area, scale " << scale << ", swing " << swing << ", points " << count;

                // At scale 1 the two thinnest strokes are narrower than a pixel, so much of their
                // outline gives only partial coverage.
                for (const auto width : { 0.35f, 0.7f, 1.0f, 2.5f })
                {
                    juce::Path stroke;
                    // The scale is passed as extra accuracy for the outline. Both fills get the
                    // same finished path, so the comparison tests the filling and not the
                    // stroking.
                    juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
                        .createStrokedPath (stroke, line, {}, scale);
                    const auto strokeColour = juce::Colour (0xe6c080ff);
                    expected = traceFrameworkFill (background, scale, clip, stroke, strokeColour);
                    EXPECT_EQ (frameblittest::differingBytes (
                                   traceTableFill (background, scale, clip, stroke, strokeColour), expected),
                               0)
                        << "stroke " << width << ", scale " << scale << ", swing " << swing << ", points " << count;
                    ++cases;
                }
            }
    EXPECT_GT (cases, 0);
}

TEST (TraceEdgeTable, EvenOddPathsAndPathsOutsideTheClip)
{
    const auto background = traceBackground (100, 80);
    juce::Path clip;
    clip.addRoundedRectangle (10.0f, 10.0f, 80.0f, 60.0f, 12.0f);

    // Two overlapping ellipses under even-odd winding leave a hole where they overlap.
    juce::Path rings;
    rings.addEllipse (5.0f, 5.0f, 60.0f, 50.0f);
    rings.addEllipse (30.0f, 20.0f, 60.0f, 55.0f);
    rings.setUsingNonZeroWinding (false);
    const auto colour = juce::Colour (0x9020ff60);
    EXPECT_EQ (frameblittest::differingBytes (traceTableFill (background, 1.0f, clip, rings, colour),
                                              traceFrameworkFill (background, 1.0f, clip, rings, colour)),
               0);
    // The image keeps its 100 by 80 pixels while the paths double in size. The clip then reaches
    // 180 by 140, so here the image's own edge cuts the shape too.
    rings.setUsingNonZeroWinding (true);
    EXPECT_EQ (frameblittest::differingBytes (traceTableFill (background, 2.0f, clip, rings, colour),
                                              traceFrameworkFill (background, 2.0f, clip, rings, colour)),
               0);

    // A path wholly outside the clip changes nothing.
    juce::Path outside;
    // The rectangle spans x 92 to 98, inside the 100-pixel image but past the clip's right edge at
    // 90, so only the clip keeps it out. The result is compared with the untouched background.
    outside.addRectangle (92.0f, 0.0f, 6.0f, 80.0f);
    EXPECT_EQ (frameblittest::differingBytes (traceTableFill (background, 1.0f, clip, outside, colour), background), 0);
}

TEST (TraceEdgeTable, ScatteredRowsOfManyCrossingShapesFillAsTheFrameworkDoes)
{
    // Thin quads and ellipses all over the plot, crossing and sharing ends, in one path per case.
    juce::Random random (19);
    const float scales[] = { 1.0f, 2.0f, 1.5f, 0.75f };
    const int shapeCounts[] = { 1, 12, 300, 2500 }; // the last with rows of many crossings
    for (const auto scale : scales)
        for (const auto shapes : shapeCounts)
            for (const bool nonZero : { true, false })
            {
                const int w = 240, h = 160;
                const auto background =
                    traceBackground ((int) std::ceil ((float) w * scale), (int) std::ceil ((float) h * scale));
                juce::Path clip;
                // The ellipse reaches down to y 198, below the plot's 160, so the image's bottom
                // edge cuts it as well.
                clip.addEllipse (10.0f, 8.0f, 220.0f, 190.0f);
                juce::Path path;
                juce::Point<float> last (120.0f, 80.0f);
                for (int i = 0; i < shapes; ++i)
                {
                    // About half of the quads start where the previous one ended. Other points
                    // range from -10 to 250 across and -10 to 170 down, so some shapes cross the
                    // image's edges.
                    const auto a = random.nextBool() ? last
                                                     : juce::Point<float> (random.nextFloat() * 260.0f - 10.0f,
                                                                           random.nextFloat() * 180.0f - 10.0f);
                    const juce::Point<float> b (random.nextFloat() * 260.0f - 10.0f,
                                                random.nextFloat() * 180.0f - 10.0f);
                    // Shapes 3, 10, 17 and so on are small ellipses. They leave `last` alone, so
                    // the next quad can still join the quad before the ellipse.
                    if (i % 7 == 3)
                    {
                        path.addEllipse (b.x, b.y, random.nextFloat() * 4.0f + 0.5f, random.nextFloat() * 4.0f + 0.5f);
                        continue;
                    }
                    const auto d = b - a;
                    // The lower limit avoids a division by zero when both ends fall on the same
                    // point.
                    const auto length = std::max (0.001f, d.getDistanceFromOrigin());
                    const auto half = random.nextFloat() * 1.2f + 0.1f;
                    // This is the direction turned by 90 degrees and scaled to half the quad's
                    // width. With d = (3, 4), length 5 and half 1 it gives (-0.8, 0.6).
                    const juce::Point<float> n (-d.y / length * half, d.x / length * half);
                    path.startNewSubPath (a + n);
                    path.lineTo (b + n);
                    path.lineTo (b - n);
                    path.lineTo (a - n);
                    path.closeSubPath();
                    last = b;
                }
                // The rule matters where shapes overlap: even-odd leaves a hole where two of them
                // cross, non-zero fills across crossing quads, which all turn the same way.
                path.setUsingNonZeroWinding (nonZero);
                const auto colour = juce::Colour (0x8c60c0ff);
                EXPECT_EQ (frameblittest::differingBytes (traceTableFill (background, scale, clip, path, colour,
                                                                          TraceEdgeTable::RowOrder::scattered),
                                                          traceFrameworkFill (background, scale, clip, path, colour)),
                           0)
                    << "scale " << scale << ", shapes " << shapes << (nonZero ? "" : ", even-odd");
            }
}

TEST (TraceEdgeTable, OneTableBuiltAgainFromTracesThatGrowShrinkAndChange)
{
    // A table built again makes room in each row for the points it had last time: traces with fewer, a few more
    // and far more points per row than the last one, and other shapes between, must still fill as the framework
    // fills them.
    juce::Random random (19);
    const float scale = 2.0f;
    const int w = 220, h = 130;
    const auto background = traceBackground ((int) std::ceil ((float) w * scale), (int) std::ceil ((float) h * scale));
    const juce::Rectangle<float> plot (15.0f, 12.0f, 190.0f, 105.0f);
    juce::Path clip;
    clip.addRoundedRectangle (plot, 15.0f);
    const auto toPixels = juce::AffineTransform::scale (scale);
    // These tables have to live outside the loop. Declared inside it, each step would start with
    // new ones and reuse would go untested.
    TraceEdgeTable clipTable, clipPath, shape;
    // Both lists are read by step and must stay the same length. Step 6 draws an ellipse instead
    // of a trace, so its count of 2 and swing of 1 are not used.
    const int counts[] = { 150, 150, 151, 40, 400, 401, 2, 300, 300, 60 };
    const float swings[] = { 4.0f, 4.5f, 40.0f, 4.0f, 200.0f, 3.0f, 1.0f, 0.3f, 90.0f, 10.0f };
    for (size_t step = 0; step < std::size (counts); ++step)
    {
        juce::Path area;
        if (step == 6)
        {
            area.addEllipse (plot.reduced (20.0f, 10.0f));
        }
        else
        {
            const auto points = randomTrace (random, plot, counts[step], swings[step]);
            area.startNewSubPath (plot.getX(), plot.getBottom());
            for (const auto& p : points)
                area.lineTo (p);
            area.lineTo (points.back().x, plot.getBottom());
            area.closeSubPath();
        }
        const auto colour = juce::Colour (0xb3a040ff);
        auto image = background.createCopy();
        // The clip has to be reset on every step, because clipTo narrowed this table in the step
        // before.
        clipTable.setRectangle (image.getBounds());
        clipPath.setPath (clipTable.getMaximumBounds(), clip, toPixels);
        clipTable.clipTo (clipPath);
        shape.setPath (clipTable.getMaximumBounds(), area, toPixels);
        shape.clipTo (clipTable);
        {
            // The inner braces end the write access to the bitmap before the image is compared.
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
            juce::RenderingHelpers::EdgeTableFillers::SolidColour<juce::PixelARGB, false> filler (
                data, colour.getPixelARGB());
            shape.iterate (filler);
        }
        // The expected picture is drawn anew by the framework each time, so anything left over
        // from an earlier, larger trace would show as differing bytes.
        EXPECT_EQ (frameblittest::differingBytes (image, traceFrameworkFill (background, scale, clip, area, colour)), 0)
            << "step " << step;
    }
}
