/*
 * Checks that CurveGradientFill::fill leaves the same bytes in an image as JUCE's own gradient
 * fillPath. The first test builds a closed path, paints a background that varies in colour and
 * alpha, fills the path once each way into two images and compares them row by row. The second
 * draws a graph panel's curves with CurveGradientFill::enabled off and then on. That switch is
 * shared state, so the test sets it back to true after each drawing.
 */
#include "FilterGraphTestSupport.h"
#include "ui/graphs/CurveGradientFill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Builds a closed area from the plot's bottom left corner, along a curve, to its bottom right
// corner. Shapes 0 and 1 have 97 points. Shape 2 has 2000, which over the test's plot width of 341
// is about six to a unit, so many short edges fall within one pixel column.
juce::Path curveFillShape (int shape, juce::Rectangle<float> plot)
{
    juce::Path fill;
    fill.startNewSubPath (plot.getX(), plot.getBottom());
    const int points = shape == 2 ? 2000 : 97;
    for (int i = 0; i < points; ++i)
    {
        const auto t = (float) i / (float) (points - 1);
        const auto x = plot.getX() + t * plot.getWidth();
        float level = 0.5f;
        if (shape == 0)
            level = 0.5f + 0.3f * std::sin (t * 9.0f);
        else if (shape == 1)
            level = t < 0.5f ? 0.1f : 0.93f; // a step, and a part above the plot
        else
            level = 0.4f + 0.25f * std::cos (t * 31.0f) + 0.05f * std::sin (t * 211.0f);
        // The factor and the offset let a high level leave the plot: 0.93 on a height of 163.5
        // gives 182.5 - 7.3, about 175.2 above the bottom and so 11.7 above the top.
        fill.lineTo (x, plot.getBottom() - level * plot.getHeight() * 1.2f + 7.3f);
    }
    fill.lineTo (plot.getRight(), plot.getBottom());
    fill.closeSubPath();
    return fill;
}

void paintUnderCurveFill (juce::Graphics& g, int width, int height)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff203040), 0.0f, 0.0f, juce::Colour (0x80f0c020),
                                             (float) width, (float) height, false));
    g.fillAll();
}

bool sameCurveFillBytes (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    // Rows are compared one at a time and only over their pixels, since a row may end in padding
    // bytes. The second image must have the size and format of the first.
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}
} // namespace

TEST (CurveGradientFill, MatchesTheFrameworksFillByteForByte)
{
    const juce::Rectangle<float> plot (30.5f, 12.25f, 341.0f, 163.5f);
    juce::Path clip;
    clip.addRoundedRectangle (plot, 6.0f);
    const juce::Colour colours[] = { juce::Colour (0xff3fa9f5).withAlpha ((juce::uint8) 0x80),
                                     juce::Colour (0xfff5673f).withAlpha ((juce::uint8) 0x80) };

    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto scale : { 1.0f, 2.0f, 1.5f })
            for (int shape = 0; shape < 3; ++shape)
                for (const auto clipped : { false, true })
                    for (const auto& colour : colours)
                    {
                        const int width = juce::roundToInt (400 * scale), height = juce::roundToInt (200 * scale);
                        juce::Image expected (format, width, height, true), actual (format, width, height, true);
                        const auto path = curveFillShape (shape, plot);
                        const juce::ColourGradient gradient (colour, 0.0f, plot.getY(),
                                                             colour.withAlpha ((juce::uint8) 3), 0.0f, plot.getBottom(),
                                                             false);
                        const auto draw = [&] (juce::Image& image, bool direct)
                        {
                            juce::Graphics g (image);
                            // The background comes before the transform and the clip, so its width
                            // and height are in pixels and it covers the whole image.
                            paintUnderCurveFill (g, width, height);
                            g.addTransform (juce::AffineTransform::scale (scale));
                            if (clipped)
                                g.reduceClipRegion (clip);
                            // The result of fill goes to ASSERT_TRUE, so a false ends the test
                            // before the images are compared.
                            if (direct)
                                return CurveGradientFill::fill (g, path, gradient);
                            g.setGradientFill (gradient);
                            g.fillPath (path);
                            return true;
                        };
                        ASSERT_TRUE (draw (expected, false));
                        ASSERT_TRUE (draw (actual, true));
                        EXPECT_TRUE (sameCurveFillBytes (expected, actual))
                            << "format " << (int) format << " scale " << scale << " shape " << shape << " clipped "
                            << clipped;
                    }
}

// Adds nothing to its base: googletest doesn't allow TEST and TEST_F in one suite, and the plain
// test above already uses the name CurveGradientFill.
class CurveGradientFillPanel : public filtergraphtest::FilterGraphTest
{
};

TEST_F (CurveGradientFillPanel, CurvesDrawTheSameBytesWithTheDirectFillAsWithoutIt)
{
    auto& p = makePanel();
    lockRange (-12.0f, 6.0f);
    std::vector<float> frequencies, left, right;
    for (int i = 0; i < 300; ++i)
    {
        const auto hz = 20.0f * std::pow (1000.0f, (float) i / 299.0f);
        frequencies.push_back (hz);
        left.push_back (-6.0f + 4.0f * std::sin (std::log (hz)));
        right.push_back (-3.0f + 3.0f * std::cos (std::log (hz)));
    }
    p.setTargetCorrectionCurve (frequencies, left, right);

    for (const auto scale : { 1, 2 })
    {
        const auto draw = [&] (bool direct)
        {
            CurveGradientFill::enabled = direct;
            juce::Image image (juce::Image::ARGB, p.getWidth() * scale, p.getHeight() * scale, true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            p.drawCurves (g, p.getGrid().getPlotArea());
            CurveGradientFill::enabled = true;
            return image;
        };
        const auto expected = draw (false), actual = draw (true);
        EXPECT_TRUE (sameCurveFillBytes (expected, actual)) << "scale " << scale;
    }
}
