// The spectrum's curves drawn into its picture against a reference drawn the old way (JUCE path fills and
// strokes over the cached layers), the picture's caches, and the curve rasteriser's coverage.
#include "SpectrogramTestSupport.h"
#include "SpectrumWaveformTestSupport.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/views/FFTComponent.h"
#include "ui/views/SliceRasteriser.h"

using namespace spectrogramtest;

namespace
{
void feedTones (FFTComponent& view, int pairs, float rightGain = 0.6f)
{
    view.setSampleRate (48000);
    for (int i = 0; i < pairs; ++i)
    {
        const float l = sine (1000, 48000, i, 0.5) + sine (5000, 48000, i, 0.1) + sine (180, 48000, i, 0.05);
        view.pushSample (l, rightGain * l);
    }
}

void setChannels (FFTComponent& view, std::initializer_list<int> channels)
{
    for (int c = 0; c < FFTComponent::numChannels; ++c)
        view.getChannelButton (c).setToggleState (false, juce::dontSendNotification);
    for (auto c : channels)
        view.getChannelButton (c).setToggleState (true, juce::dontSendNotification);
}

juce::Image paintAt (FFTComponent& view, float scale = 1.0f)
{
    auto image = widgettest::backdropImage (juce::roundToInt ((float) view.getWidth() * scale),
                                            juce::roundToInt ((float) view.getHeight() * scale));
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    view.paint (g);
    return image;
}

/** The curves as the view drew them before: per channel a gradient path fill and three path strokes, over
    its background layer and under its overlay layer (both taken from the view after a paint). */
juce::Image referencePaint (FFTComponent& view)
{
    auto image = widgettest::backdropImage (view.getWidth(), view.getHeight());
    juce::Graphics g (image);
    g.drawImageAt (view.getBackgroundLayer(), 0, 0);

    const auto m = view.computeLayoutMetrics();
    const juce::Rectangle<float> plot ((float) m.plotLeft, (float) m.plotTop,
                                       (float) (view.getWidth() - m.plotLeft - m.plotRight),
                                       (float) (view.getHeight() - m.plotTop - m.plotBottom));
    const float left = plot.getX(), top = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const float bottom = top + ph, right = left + pw, cx = left + pw / 2.0f, minDb = view.getMinDb();
    int onCount = 0;
    for (int c = 0; c < FFTComponent::numChannels; ++c)
        onCount += view.getChannelButton (c).getToggleState() ? 1 : 0;
    const float a = onCount > 1 ? 0.72f : 1.0f;
    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (plot, m.cornerRadius);
        g.reduceClipRegion (clip);
        for (int c = 0; c < FFTComponent::numChannels; ++c)
        {
            const auto& level = view.getLevels (c);
            const int n = std::min ((int) level.size(), view.getHalfSize());
            if (! view.getChannelButton (c).getToggleState() || n <= 1)
                continue;
            const int points = juce::jlimit (2, n, juce::roundToInt (pw) + 1);
            juce::Path line, area;
            for (int i = 0; i < points; ++i)
            {
                const int lo = (int) ((juce::int64) i * n / points);
                const int hi = (int) ((juce::int64) (i + 1) * n / points);
                const int end = std::max (lo + 1, std::min (hi, n));
                const float v = *std::max_element (level.begin() + lo, level.begin() + end);
                const float x = left + pw * (float) i / (float) (points - 1);
                const float y = juce::jlimit (top, bottom, top + ph - ph * (v - minDb) / (0.0f - minDb));
                if (i == 0)
                {
                    line.startNewSubPath (x, y);
                    area.startNewSubPath (x, bottom);
                }
                else
                {
                    line.lineTo (x, y);
                }
                area.lineTo (x, y);
            }
            area.lineTo (right, bottom);
            area.closeSubPath();

            const auto colour = FFTComponent::curveColour (c);
            juce::ColourGradient fill (colour.withAlpha (0.34f * a), cx, top, colour.withAlpha ((juce::uint8) 5), cx,
                                       bottom, false);
            fill.addColour (0.38, colour.withAlpha (0.20f * a));
            fill.addColour (0.78, colour.withAlpha (0.07f * a));
            g.setGradientFill (fill);
            g.fillPath (area);
            const auto stroke = [&] (float width)
            { return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };
            g.setColour (ThemeColours::analysisShade.withAlpha ((juce::uint8) 0x6b));
            g.strokePath (line, stroke (2.4f), juce::AffineTransform::translation (0.0f, 0.9f));
            const bool isStereo = c == 0;
            g.setColour (colour.withAlpha (isStereo ? 0.18f : 0.14f));
            g.strokePath (line, stroke (isStereo ? 2.1f : 1.7f));
            g.setColour (colour.withAlpha (isStereo ? 0.88f : 0.74f));
            g.strokePath (line, stroke (isStereo ? 0.85f : 0.72f));
        }
    }
    g.drawImageAt (view.getOverlayLayer(), 0, 0);
    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
            largest = std::max ({ largest, std::abs ((int) p.getAlpha() - (int) q.getAlpha()),
                                  std::abs ((int) p.getRed() - (int) q.getRed()),
                                  std::abs ((int) p.getGreen() - (int) q.getGreen()),
                                  std::abs ((int) p.getBlue() - (int) q.getBlue()) });
        }
    return largest;
}
} // namespace

TEST (SpectrumPicture, CurvesMatchThePathDrawnReference)
{
    struct Case
    {
        const char* name;
        int width, height;
        std::vector<int> channels;
        float floorChoice;
    };
    const Case cases[] = { { "five-1200x600", 1200, 600, { 0, 1, 2, 3, 4 }, 4.0f },
                           { "two-340x250", 340, 250, { 1, 3 }, 4.0f },
                           { "one-900x560-floor-60", 900, 560, { 2 }, 2.0f } };
    for (const auto& test : cases)
    {
        FFTComponent view;
        view.setSize (test.width, test.height);
        setChannels (view, {});
        for (auto c : test.channels)
            view.getChannelButton (c).setToggleState (true, juce::dontSendNotification);
        view.getRangeBox().setSelectedId ((int) test.floorChoice + 1, juce::sendNotificationSync);
        feedTones (view, 48000);

        const auto painted = paintAt (view);
        const auto reference = referencePaint (view);
        const auto m = view.computeLayoutMetrics();
        const juce::Rectangle<int> plot (m.plotLeft, m.plotTop, test.width - m.plotLeft - m.plotRight,
                                         test.height - m.plotTop - m.plotBottom);
        const auto area = plot.expanded (2);

        // Against the layers alone, the curves add (nearly) the same ink.
        auto layersOnly = widgettest::backdropImage (test.width, test.height);
        {
            juce::Graphics g (layersOnly);
            g.drawImageAt (view.getBackgroundLayer(), 0, 0);
            g.drawImageAt (view.getOverlayLayer(), 0, 0);
        }
        const double base = ink (layersOnly, area);
        const double drawnInk = ink (painted, area) - base, referenceInk = ink (reference, area) - base;
        ASSERT_GT (referenceInk, 0.0) << test.name;
        EXPECT_NEAR (drawnInk / referenceInk, 1.0, 0.03) << test.name;

        const auto blocks = compareBlocks (painted, reference, area, 8);
        EXPECT_LT (blocks.mean, 0.5) << test.name;
        EXPECT_LT (blocks.largest, 14.0) << test.name;
        // Outside the plot nothing differs.
        EXPECT_EQ (compareBlocks (painted, reference, { 0, 0, test.width, plot.getY() - 3 }, 2).largest, 0.0)
            << test.name;

        spectrumwaveformtest::saveScreenshot (painted, juce::String ("curves-") + test.name);
        spectrumwaveformtest::saveScreenshot (reference, juce::String ("curves-") + test.name + "-path-reference");
    }
}

TEST (SpectrumPicture, DoubleScalePicturesHoldTheSameInk)
{
    FFTComponent view;
    view.setSize (340, 250);
    setChannels (view, { 0, 3, 4 });
    feedTones (view, 48000);
    const auto normal = paintAt (view);
    const auto doubled = paintAt (view, 2.0f);
    EXPECT_EQ (view.getPicture().getWidth(), 680);
    EXPECT_NEAR (ink (doubled, doubled.getBounds()) / 4.0, ink (normal, normal.getBounds()),
                 0.03 * ink (normal, normal.getBounds()));
    EXPECT_LT (compareBlocks (normal, doubled.rescaled (340, 250, juce::Graphics::mediumResamplingQuality),
                              { 50, 38, 240, 182 }, 8)
                   .mean,
               2.0);
}

TEST (SpectrumPicture, CachesFollowThemeSizeFloorChannelsAndLevels)
{
    // A view with warm caches must paint what a new view paints for the same state.
    const auto fresh = [] (int width, int height, std::initializer_list<int> channels, int floorId)
    {
        auto view = std::make_unique<FFTComponent>();
        view->setSize (width, height);
        setChannels (*view, channels);
        view->getRangeBox().setSelectedId (floorId, juce::sendNotificationSync);
        feedTones (*view, 48000);
        return view;
    };
    auto warm = fresh (340, 250, { 0, 3 }, 5);
    paintAt (*warm);
    paintAt (*warm);

    // The mid curve's colour, which the layers' hash leaves out.
    const auto savedAccent = ThemeColours::accentPrimary;
    ThemeColours::accentPrimary = juce::Colour (0xff20c0a0);
    EXPECT_EQ (differingPixels (paintAt (*warm), paintAt (*fresh (340, 250, { 0, 3 }, 5))), 0);
    ThemeColours::accentPrimary = savedAccent;
    EXPECT_EQ (differingPixels (paintAt (*warm), paintAt (*fresh (340, 250, { 0, 3 }, 5))), 0);

    // A colour in the layers' hash.
    const auto savedShade = ThemeColours::analysisShade;
    ThemeColours::analysisShade = juce::Colour (0xff302010);
    EXPECT_EQ (differingPixels (paintAt (*warm), paintAt (*fresh (340, 250, { 0, 3 }, 5))), 0);
    ThemeColours::analysisShade = savedShade;

    warm->setSize (500, 300);
    EXPECT_EQ (differingPixels (paintAt (*warm), paintAt (*fresh (500, 300, { 0, 3 }, 5))), 0);
    setChannels (*warm, { 1 });
    EXPECT_EQ (differingPixels (paintAt (*warm), paintAt (*fresh (500, 300, { 1 }, 5))), 0);
    warm->getRangeBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (differingPixels (paintAt (*warm), paintAt (*fresh (500, 300, { 1 }, 2))), 0);

    // New levels redraw the curves: the picture follows the reference as they move.
    const auto before = paintAt (*warm);
    for (int i = 0; i < 40; ++i)
    {
        for (int k = 0; k < warm->getHopSize(); ++k)
            warm->pushSample (0.3f * sine (300 + 40 * i, 48000, k), 0.0f);
        paintAt (*warm);
    }
    const auto moved = paintAt (*warm);
    EXPECT_GT (differingPixels (before, moved), 1000);
    const auto reference = referencePaint (*warm);
    EXPECT_LT (compareBlocks (moved, reference, { 48, 40, 404, 232 }, 8).mean, 0.5);
}

TEST (SliceRasteriserCurves, AreaCoverageIsExactForStraightEdges)
{
    // An area under a line from (10, 20.25) to (30, 30.25) down to the base at 40.5: every column's coverage
    // is its trapezoid, and the base row is half covered.
    juce::Image image (juce::Image::ARGB, 50, 50, true, juce::SoftwareImageType());
    const auto background = image.createCopy();
    SliceRasteriser rasteriser;
    rasteriser.setClip (image.getBounds());
    rasteriser.setAreaGradient (0,
                                juce::ColourGradient (juce::Colours::white, 0, 0, juce::Colours::white, 0, 50, false));
    const juce::Point<float> points[] = { { 10.0f, 20.25f }, { 30.0f, 30.25f } };
    SliceRasteriser::Curve curve;
    curve.points = points;
    curve.numPoints = 2;
    curve.hasArea = true;
    curve.baseY = 40.5f;
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData back (background, juce::Image::BitmapData::readOnly);
        rasteriser.drawCurves (data, back, &curve, 1);
    }
    for (int x = 0; x < 50; ++x)
    {
        double covered = 0;
        for (int y = 0; y < 50; ++y)
            covered += image.getPixelAt (x, y).getAlpha() / 255.0;
        const double expected = x < 10 || x >= 30 ? 0.0 : 40.5 - (20.25 + 0.5 * (x + 0.5 - 10.0));
        EXPECT_NEAR (covered, expected, 0.02) << x;
    }
    EXPECT_NEAR (image.getPixelAt (20, 40).getAlpha(), 128, 2);
    EXPECT_EQ (image.getPixelAt (20, 41).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 30).getAlpha(), 255);

    // No curves: the drawn rows go back to the background.
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData back (background, juce::Image::BitmapData::readOnly);
        rasteriser.drawCurves (data, back, nullptr, 0);
    }
    EXPECT_EQ (differingPixels (image, background), 0);
}

TEST (SliceRasteriserCurves, AreasAboveTheirBaseAndLaterAreasOverEarlierStrokes)
{
    // Area 0 hangs from the base at 10 down to a line at 30.5; area 1 rises from the bottom to 20, over
    // area 0's stroke, which it must cover as a separate fill does.
    juce::Image image (juce::Image::ARGB, 40, 50, true, juce::SoftwareImageType());
    const auto background = image.createCopy();
    SliceRasteriser rasteriser;
    rasteriser.setClip (image.getBounds());
    rasteriser.setAreaGradient (0, juce::ColourGradient (juce::Colours::red, 0, 0, juce::Colours::red, 0, 50, false));
    const auto blue = juce::Colours::blue.withAlpha (0.5f);
    rasteriser.setAreaGradient (1, juce::ColourGradient (blue, 0, 0, blue, 0, 50, false));
    const juce::Point<float> hanging[] = { { 0.0f, 30.5f }, { 40.0f, 30.5f } };
    const juce::Point<float> rising[] = { { 0.0f, 20.0f }, { 40.0f, 20.0f } };
    SliceRasteriser::Curve curves[2];
    curves[0].points = hanging;
    curves[0].numPoints = 2;
    curves[0].hasArea = true;
    curves[0].baseY = 10.0f;
    curves[0].strokes[0] = { 1.0f, 0.0f, juce::Colours::white };
    curves[0].numStrokes = 1;
    curves[1].points = rising;
    curves[1].numPoints = 2;
    curves[1].hasArea = true;
    curves[1].baseY = 50.0f;
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData back (background, juce::Image::BitmapData::readOnly);
        rasteriser.drawCurves (data, back, curves, 2);
    }
    const auto blueOver = [&blue] (juce::Colour under) { return under.overlaidWith (blue); };
    EXPECT_TRUE (widgettest::pixelNear (image, 20, 15, juce::Colours::red));
    EXPECT_TRUE (widgettest::pixelNear (image, 20, 9, juce::Colours::transparentBlack));
    EXPECT_TRUE (widgettest::pixelNear (image, 20, 25, blueOver (juce::Colours::red)));
    EXPECT_TRUE (widgettest::pixelNear (image, 20, 30, blueOver (juce::Colours::white), 3));
    EXPECT_TRUE (widgettest::pixelNear (image, 20, 40, blue));
    EXPECT_TRUE (widgettest::pixelNear (image, 20, 19, juce::Colours::red));
}

namespace
{
juce::Image noiseImage (int width, int height, int seed)
{
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    juce::Random random (seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (
                x, y,
                juce::Colour ((juce::uint32) random.nextInt()).withAlpha ((juce::uint8) (128 + random.nextInt (128))));
    return image;
}

void drawInto (SliceRasteriser& rasteriser, juce::Image& image, const juce::Image& background,
               const SliceRasteriser::Curve* curves, int numCurves)
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData back (background, juce::Image::BitmapData::readOnly);
    rasteriser.drawCurves (data, back, curves, numCurves);
}
} // namespace

TEST (SliceRasteriserCurves, FullyCoveredRowsBlendTheirColourAsPixelBlendDoes)
{
    // Rows an area covers whole take the background blended with the row's colour (what the area leaves over
    // a transparent background) as PixelARGB::blend blends them: widths odd and even, colours faint to opaque.
    struct Case
    {
        int width;
        juce::uint8 alphaTop, alphaBottom;
    };
    for (const auto c : { Case { 37, 0x10, 0x80 }, Case { 64, 0x60, 0x05 }, Case { 5, 0xff, 0x40 },
                          Case { 131, 0xc0, 0xff }, Case { 2, 0x01, 0xfe } })
    {
        const auto background = noiseImage (c.width + 10, 60, c.width);
        const juce::Image clear (juce::Image::ARGB, c.width + 10, 60, true, juce::SoftwareImageType());
        const juce::ColourGradient gradient (juce::Colour (0xff3080f0).withAlpha (c.alphaTop), 0.0f, 8.0f,
                                             juce::Colour (0xffe02060).withAlpha (c.alphaBottom), 0.0f, 52.0f, false);
        const juce::Point<float> line[] = { { 5.0f, 10.0f }, { 5.0f + (float) c.width, 10.0f } };
        SliceRasteriser::Curve curve;
        curve.points = line;
        curve.numPoints = 2;
        curve.hasArea = true;
        curve.baseY = 50.0f;
        const auto drawOver = [&] (const juce::Image& under)
        {
            auto image = under.createCopy();
            SliceRasteriser rasteriser;
            rasteriser.setClip (under.getBounds());
            rasteriser.setAreaGradient (0, gradient);
            drawInto (rasteriser, image, under, &curve, 1);
            return image;
        };
        const auto over = drawOver (background), colours = drawOver (clear);

        const juce::Image::BitmapData drawn (over, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData rowColours (colours, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData back (background, juce::Image::BitmapData::readOnly);
        int differing = 0;
        for (int y = 11; y < 49; ++y)
            for (int x = 0; x < c.width + 10; ++x)
            {
                auto expected = *reinterpret_cast<const juce::PixelARGB*> (back.getPixelPointer (x, y));
                if (x >= 5 && x < 5 + c.width)
                    expected.blend (*reinterpret_cast<const juce::PixelARGB*> (rowColours.getPixelPointer (x, y)));
                differing += reinterpret_cast<const juce::PixelARGB*> (drawn.getPixelPointer (x, y))->getNativeARGB() !=
                                     expected.getNativeARGB()
                                 ? 1
                                 : 0;
            }
        EXPECT_EQ (differing, 0) << c.width;
    }
}

TEST (SliceRasteriserCurves, RedrawingOverTheLastPictureEqualsAFreshDrawing)
{
    // Curves that move from drawing to drawing, over a noisy background: what the rasteriser draws over its
    // last picture must be what a new rasteriser draws over the background, pixel for pixel.
    const auto background = noiseImage (160, 90, 11);
    auto image = background.createCopy();
    SliceRasteriser rasteriser;
    rasteriser.setClip ({ 4, 3, 150, 84 });
    const auto setColours = [] (SliceRasteriser& r)
    {
        for (int c = 0; c < 3; ++c)
            r.setAreaGradient (
                c, juce::ColourGradient (juce::Colour (0xff40a0e0).withRotatedHue (0.3f * (float) c).withAlpha (0.5f),
                                         0.0f, 3.0f, juce::Colours::white.withAlpha ((juce::uint8) 9), 0.0f, 87.0f,
                                         false));
    };
    setColours (rasteriser);
    juce::Random random (5);
    std::vector<juce::Point<float>> points[3];
    for (int frame = 0; frame < 12; ++frame)
    {
        SliceRasteriser::Curve curves[3];
        for (int c = 0; c < 3; ++c)
        {
            points[c].clear();
            float y = 20.0f + 40.0f * random.nextFloat();
            for (float x = 4.0f; x <= 154.0f; x += 2.5f)
            {
                points[c].push_back ({ x, y });
                y = juce::jlimit (5.0f, 85.0f, y + 8.0f * (random.nextFloat() - 0.5f));
            }
            auto& curve = curves[c];
            curve.points = points[c].data();
            curve.numPoints = (int) points[c].size();
            curve.hasArea = frame % 5 != 4 || c != 1;
            curve.baseY = 87.0f;
            curve.strokes[0] = { 1.2f, 0.5f, juce::Colours::black.withAlpha (0.4f) };
            curve.strokes[1] = { 0.8f, 0.0f, juce::Colours::yellow };
            curve.numStrokes = 2;
        }
        const int numCurves = frame % 4 == 3 ? 2 : 3;
        drawInto (rasteriser, image, background, curves, numCurves);

        auto fresh = background.createCopy();
        SliceRasteriser other;
        other.setClip ({ 4, 3, 150, 84 });
        setColours (other);
        drawInto (other, fresh, background, curves, numCurves);
        EXPECT_EQ (differingPixels (image, fresh), 0) << frame;
    }
}

TEST (SliceRasteriserCurves, ABlendDownAColumnIsPixelBlendRowByRow)
{
    // Premultiplied colours of every kind (clear, faint, half, opaque, saturating) over pixels of every kind, in
    // columns of 0 to 13 rows at several strides: the column's blend must equal PixelARGB::blend row by row.
    juce::Random random (7);
    const auto premultiplied = [&] (int alpha)
    {
        const auto channel = [&] { return (juce::uint8) random.nextInt (alpha + 1); };
        return juce::PixelARGB ((juce::uint8) alpha, channel(), channel(), channel());
    };
    const int alphas[] = { 0, 1, 2, 3, 127, 128, 129, 200, 254, 255 };
    for (const int stride : { 1, 3, 17 })
        for (int count = 0; count <= 13; ++count)
            for (int trial = 0; trial < 40; ++trial)
            {
                std::vector<juce::PixelARGB> colours ((size_t) count + 1), pixels ((size_t) (count * stride + 1)),
                    expected;
                for (auto& c : colours)
                    c = premultiplied (alphas[random.nextInt (10)]);
                for (auto& p : pixels)
                    p = premultiplied (alphas[random.nextInt (10)]);
                expected = pixels;
                for (int i = 0; i < count; ++i)
                    expected[(size_t) (i * stride)].blend (colours[(size_t) i]);
                auto* const first = reinterpret_cast<juce::uint8*> (pixels.data());
                auto* const end = SliceRasteriser::blendColumn (first, stride * 4, colours.data(), count);
                EXPECT_EQ (end, first + count * stride * 4);
                for (size_t i = 0; i < pixels.size(); ++i)
                    ASSERT_EQ (pixels[i].getNativeARGB(), expected[i].getNativeARGB())
                        << "stride " << stride << ", rows " << count << ", pixel " << i;
            }
}

TEST (SliceRasteriserCurves, OneColourStrokesMatchThePixelByPixelStrokeExactly)
{
    // A curve's stroke of one colour against the pixel-by-pixel stroke with a gradient of that colour alone,
    // at widths whose extent across a column covers one to seven pixels, over varied pixels, clipped at the
    // image's edges.
    const float thicknesses[] = { 1.2f, 1.7f, 2.4f, 3.4f, 4.8f, 6.0f };
    juce::Random random (2718);
    for (const auto thickness : thicknesses)
    {
        juce::Image fast (juce::Image::ARGB, 90, 60, true, juce::SoftwareImageType());
        for (int y = 0; y < fast.getHeight(); ++y)
            for (int x = 0; x < fast.getWidth(); ++x)
                fast.setPixelAt (x, y,
                                 juce::Colour ((juce::uint8) (x * 3), (juce::uint8) (y * 4), (juce::uint8) (x ^ y),
                                               (juce::uint8) ((x * 5 + y * 9) % 256)));
        const auto background = fast.createCopy();
        auto slow = fast.createCopy();
        const auto colour = juce::Colour (0xc0ff8020);

        std::vector<juce::Point<float>> points;
        float y = 30.0f;
        for (int i = 0; i < 46; ++i)
        {
            points.push_back ({ (float) i * 2.0f - 1.0f, y });
            y = juce::jlimit (-2.0f, 62.0f, y + (random.nextFloat() - 0.5f) * 14.0f);
        }

        SliceRasteriser fastRasteriser, slowRasteriser;
        fastRasteriser.setClip (fast.getBounds());
        slowRasteriser.setClip (fast.getBounds());
        slowRasteriser.setGradient (juce::ColourGradient (colour, 0, 0, colour, 90, 60, false));
        SliceRasteriser::Curve curve;
        curve.points = points.data();
        curve.numPoints = (int) points.size();
        curve.strokes[0] = { thickness, 0.0f, colour };
        curve.numStrokes = 1;
        {
            juce::Image::BitmapData data (fast, juce::Image::BitmapData::readWrite);
            const juce::Image::BitmapData back (background, juce::Image::BitmapData::readOnly);
            fastRasteriser.drawCurves (data, back, &curve, 1);
            juce::Image::BitmapData slowData (slow, juce::Image::BitmapData::readWrite);
            slowRasteriser.drawPolylinePixelByPixel (slowData, points.data(), (int) points.size(), thickness, 255);
        }
        EXPECT_EQ (differingPixels (fast, slow), 0) << thickness;
        EXPECT_GT (differingPixels (fast, background), 200) << thickness;
    }
}

TEST (SpectrumPicture, PicturesAfterResizesEqualAFreshViewsAtBothScales)
{
    // Widths that step both ways (the layers drawn again where they changed), then a new height and a keep-out.
    struct Step
    {
        int width, height;
        juce::Rectangle<int> keepOut;
    };
    const Step steps[] = { { 1200, 600, {} },
                           { 1201, 600, {} },
                           { 1200, 600, {} },
                           { 1187, 600, {} },
                           { 1263, 600, {} },
                           { 1263, 610, {} },
                           { 900, 610, {} },
                           { 905, 610, { 40, 560, 120, 50 } },
                           { 903, 610, { 40, 560, 120, 50 } } };
    const auto pushTone = [] (FFTComponent& view, int tone)
    {
        for (int k = 0; k < view.getHopSize(); ++k)
            view.pushSample (0.3f * sine (tone, 48000, k), 0.1f);
    };
    for (const float scale : { 1.0f, 2.0f })
    {
        FFTComponent warm;
        setChannels (warm, { 0, 1, 2, 3, 4 });
        feedTones (warm, 48000);
        std::vector<int> tones;
        for (const auto& step : steps)
        {
            warm.setSize (step.width, step.height);
            warm.setLabelKeepOut (step.keepOut);
            const auto painted = paintAt (warm, scale);

            FFTComponent fresh;
            fresh.setSize (step.width, step.height);
            fresh.setLabelKeepOut (step.keepOut);
            setChannels (fresh, { 0, 1, 2, 3, 4 });
            feedTones (fresh, 48000);
            for (const auto tone : tones)
                pushTone (fresh, tone);
            EXPECT_EQ (differingPixels (painted, paintAt (fresh, scale)), 0)
                << step.width << " x " << step.height << " at " << scale;
            EXPECT_EQ (differingPixels (warm.getBackgroundLayer(), fresh.getBackgroundLayer()), 0) << step.width;
            EXPECT_EQ (differingPixels (warm.getOverlayLayer(), fresh.getOverlayLayer()), 0) << step.width;

            // New levels on the same layers redraw the changed rows only, and the overlay over them: the framework's
            // fills through the rows' clip may round a level differently.
            tones.push_back (700 + step.width);
            pushTone (warm, tones.back());
            FFTComponent latest;
            latest.setSize (step.width, step.height);
            latest.setLabelKeepOut (step.keepOut);
            setChannels (latest, { 0, 1, 2, 3, 4 });
            feedTones (latest, 48000);
            for (const auto tone : tones)
                pushTone (latest, tone);
            EXPECT_LE (largestChannelDifference (paintAt (warm, scale), paintAt (latest, scale)), 1)
                << step.width << " x " << step.height << " at " << scale << ", new levels";
        }
    }
}

namespace
{
/** The background layer as the framework draws it without clips or copied rows: tint, the two gradient fills of
    the rounded plot, the grid through the plot's outline and the scale labels. */
juce::Image frameworkBackground (const FFTComponent& view, int scale)
{
    juce::Image image (juce::Image::ARGB, view.getWidth() * scale, view.getHeight() * scale, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    const auto m = view.computeLayoutMetrics();
    const juce::Rectangle<float> plot ((float) m.plotLeft, (float) m.plotTop,
                                       (float) (view.getWidth() - m.plotLeft - m.plotRight),
                                       (float) (view.getHeight() - m.plotTop - m.plotBottom));
    const float left = plot.getX(), top = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const float bottom = top + ph, cx = left + pw / 2.0f;
    const auto base = ThemeColours::analysisShade, stereo = FFTComponent::curveColour (0);
    g.setColour (base.withAlpha (0.08f));
    g.fillRect (0, 0, view.getWidth(), view.getHeight());
    juce::ColourGradient fill (base.withAlpha (0.34f), cx, top, base.withAlpha (0.08f), cx, bottom, false);
    fill.addColour (0.42, stereo.withAlpha (0.08f));
    fill.addColour (1.0, base.withAlpha (0.18f));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (plot, m.cornerRadius);
    g.setGradientFill (juce::ColourGradient (FFTComponent::curveColour (4).withAlpha (0.07f), cx, top,
                                             stereo.withAlpha (0.0f), cx, top + 0.36f * ph, false));
    g.fillRoundedRectangle (plot, m.cornerRadius);
    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (plot, m.cornerRadius);
        g.reduceClipRegion (clip);
        for (auto f : { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 5000.0f, 10000.0f, 20000.0f })
        {
            const float x = left + pw * std::log10 (f / 20.0f) / 3.0f;
            const bool major = f == 20.0f || f == 100.0f || f == 1000.0f || f == 10000.0f || f == 20000.0f;
            g.setColour (ThemeColours::graphGrid.withAlpha (major ? 0.32f : 0.16f));
            g.fillRect ((float) juce::roundToInt (x), top, 1.0f, ph);
        }
        for (float d = 0.0f; d >= view.getMinDb(); d -= 20.0f)
        {
            const float y = top + ph - ph * (d - view.getMinDb()) / (0.0f - view.getMinDb());
            g.setColour (std::abs (d) < 0.001f ? ThemeColours::fixed888888.withAlpha ((juce::uint8) 0x61)
                                               : ThemeColours::graphGrid.withAlpha ((juce::uint8) 0x3d));
            g.fillRect (left, (float) juce::roundToInt (y), pw, 1.0f);
        }
    }
    g.setColour (ThemeColours::primaryText.withAlpha ((juce::uint8) 0x99));
    g.setFont (makeFont (m.axisFontHeight, true));
    AxisLabels::draw (g, view.frequencyLabels());
    AxisLabels::draw (g, view.levelLabels());
    return image;
}
} // namespace

TEST (SpectrumPicture, BackgroundLayersEqualTheFrameworksDrawingAfterEachResize)
{
    const std::pair<int, int> sizes[] = { { 340, 250 },  { 1200, 600 }, { 1201, 600 }, { 1180, 600 },
                                          { 1180, 420 }, { 700, 420 },  { 703, 420 } };
    for (const int scale : { 1, 2 })
    {
        FFTComponent view;
        setChannels (view, { 0, 3 });
        feedTones (view, 12000);
        for (const auto& [width, height] : sizes)
        {
            view.setSize (width, height);
            paintAt (view, (float) scale);
            // The framework's gradient fills through a clip may round one column of the plot differently.
            const auto expected = frameworkBackground (view, scale);
            EXPECT_LE (largestChannelDifference (view.getBackgroundLayer(), expected), 2)
                << width << " x " << height << " at " << scale;
            EXPECT_LE (differingPixels (view.getBackgroundLayer(), expected), scale * height)
                << width << " x " << height << " at " << scale;
        }
    }
}

TEST (SpectrumPicture, ANewWidthAfterAColourTheLayersLeaveOutDrawsAllOfThem)
{
    FFTComponent warm;
    warm.setSize (1200, 600);
    setChannels (warm, { 0, 4 });
    feedTones (warm, 12000);
    paintAt (warm, 2.0f);
    const auto saved = ThemeColours::neonMagenta;
    ThemeColours::neonMagenta = juce::Colour (0xff30e0a0);
    warm.setSize (1201, 600);
    const auto painted = paintAt (warm, 2.0f);
    FFTComponent fresh;
    fresh.setSize (1201, 600);
    setChannels (fresh, { 0, 4 });
    feedTones (fresh, 12000);
    EXPECT_EQ (differingPixels (painted, paintAt (fresh, 2.0f)), 0);
    ThemeColours::neonMagenta = saved;
}
