/*
 * Paints the filter graph panel and the post-EQ graph host into images, saves them as screenshots
 * and checks chosen pixels against the theme's colours. The two panel tests use the shared fixture
 * and compare what was drawn with the positions the panel's grid and markers report. The
 * vectorscope test needs a real window and a prepared processor: it plays a tone block by block
 * and calls the host's timer itself, so that the picture does not depend on a running timer.
 */
#include "FilterGraphTestSupport.h"
#include "PreparedProcessor.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "dsp/CrossfeedResponse.h"
#include "ui/DesktopTestSupport.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/graphs/PostDSPEQGraphHost.h"
#include "ui/widgets/ButtonTestSupport.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <cmath>

namespace
{
using filtergraphtest::FilterGraphTest;

const juce::String area { "filter-graphs" };

/** The response at a frequency, linear in log frequency between the two points around it. */
float responseAt (const CrossfeedResponse& response, float hz)
{
    const auto& f = response.frequencies;
    // Expects rising frequencies. Starting at 1 keeps f[i - 1] valid; a frequency below the first
    // point is extrapolated from the first two, and one above the last gets the last value.
    for (size_t i = 1; i < f.size(); ++i)
        if (f[i] >= hz)
        {
            // The share of the way in log frequency: for 1000 Hz between 500 and 2000 it is log 2
            // / log 4 = 0.5, where a linear scale would give a third.
            const auto t = (std::log (hz) - std::log (f[i - 1])) / (std::log (f[i]) - std::log (f[i - 1]));
            return response.combined[i - 1] + t * (response.combined[i] - response.combined[i - 1]);
        }
    return response.combined.back();
}

// Sum of the red, green and blue differences, from 0 for equal colours to 765 between black and
// white; alpha is ignored.
float distance (juce::Colour a, juce::Colour b)
{
    return std::abs ((float) a.getRed() - b.getRed()) + std::abs ((float) a.getGreen() - b.getGreen()) +
           std::abs ((float) a.getBlue() - b.getBlue());
}
} // namespace

TEST_F (FilterGraphTest, CrossfeedResponseAtDefaultSettings)
{
    widgettest::DefaultThemeAfterTest restoreTheme;
    auto& p = makePanel();
    const auto response = computeCrossfeedResponse ({});
    // Both channels get the same values, so the right one is hidden to keep its outline from
    // covering the left one.
    p.setChannelsVisible (true, false);
    p.setTargetCorrectionCurve (response.frequencies, response.combined, response.combined);

    const auto image = widgettest::paintOver (p, ThemeColours::background);
    widgettest::saveScreenshotIn (area, image, "crossfeed_combined_400x200");

    // The outline crosses x(1 kHz) at the y of the 1 kHz value: the most opaque curve pixel of that
    // column lies within a pixel of it.
    const auto x = juce::roundToInt (p.getGrid().frequencyToX (1000.0f));
    const auto expectedY = p.getGrid().valueToY (responseAt (response, 1000.0f));
    const auto outline = Theme::ThemeManager::getInstance().getPalette()[18];
    const auto plot = p.getGrid().getPlotArea().toNearestInt();
    int bestY = -1;
    float best = 1.0e9f;
    // Leaves out the plot's first and last row, so that its edges are not candidates for the
    // curve. On equal distances the upper row is kept.
    for (int y = plot.getY() + 1; y < plot.getBottom() - 1; ++y)
        if (const auto d = distance (image.getPixelAt (x, y), outline); d < best)
        {
            best = d;
            bestY = y;
        }
    // Half a pixel is added because a row's centre lies there, while valueToY() gives a continuous
    // position.
    EXPECT_NEAR ((float) bestY + 0.5f, expectedY, 1.5f);
    EXPECT_LT (best, 150.0f) << "the outline colour is there";
    // Measured against the best match, not a fixed colour, so that the check holds for whatever
    // lies behind the curve.
    EXPECT_GT (distance (image.getPixelAt (x, juce::roundToInt (expectedY) - 8), outline), best + 60.0f)
        << "above the curve the plot is clear";
}

TEST_F (FilterGraphTest, TestViewWithBandAndMarkers)
{
    widgettest::DefaultThemeAfterTest restoreTheme;
    auto& p = makePanel();
    data.setIndex ("htSubProfile0", 1);
    std::vector<float> frequencies, left, right;
    for (auto hz :
         { 125.0f, 250.0f, 500.0f, 1000.0f, 1500.0f, 2000.0f, 4000.0f, 6000.0f, 8000.0f, 10000.0f, 12500.0f, 16000.0f })
    {
        frequencies.push_back (hz);
        // The left values stay within 15 to 35 and the right ones within 27 to 43, with the right
        // above the left at each of the twelve frequencies, so the band between them has some
        // height everywhere.
        left.push_back (25.0f + 10.0f * std::sin (hz * 0.001f));
        right.push_back (35.0f + 8.0f * std::cos (hz * 0.0007f));
    }
    p.setViewData (FilterGraphPanel::test, { frequencies, left, right, "test" });
    p.selectViewMode (FilterGraphPanel::test);
    // Eleven of the twelve frequencies belong to the set, with one marker for each channel: 11 * 2
    // = 22.
    EXPECT_EQ (p.collectTestMarkers (p.getGrid().getPlotArea()).size(), 22u) << "1500 Hz is not in set 1";

    const auto image = widgettest::paintOver (p, ThemeColours::background);
    widgettest::saveScreenshotIn (area, image, "test_view_band_markers_400x200");
    const auto accent = Theme::ThemeManager::getInstance().getPalette()[10];
    const auto marker = p.collectTestMarkers (p.getGrid().getPlotArea())[0];
    // The circle's ring is drawn in the accent colour, 4 px left of its centre.
    EXPECT_LT (
        distance (image.getPixelAt (juce::roundToInt (marker.centre.x - 4.0f), juce::roundToInt (marker.centre.y)),
                  accent),
        160.0f);
}

TEST (PostDSPEQGraphHostPicture, VectorscopeOfATone)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";
    widgettest::DefaultThemeAfterTest restoreTheme;
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makeProcessor();
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    testsupport::prepare (*processor, rate, block);

    juce::Component window;
    window.setBounds (0, 0, 400, 300);
    window.setOpaque (true);
    // Declared after the processor and the window, so the host is destroyed before both.
    PostDSPEQGraphHost host (processor->getMainParameters(), *processor, PostDSPEQGraphHost::ButtonLayout::innerColumn);
    host.setBounds (0, 0, 400, 300);
    window.addAndMakeVisible (host);
    window.addToDesktop (0);
    window.setVisible (true);
    host.toggleView (PostDSPEQGraphHost::vectorscope);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    // 48000 / 512 = 93.75, cut to 93 blocks, or just under a second of sound.
    for (int b = 0; b < (int) (1.0 * rate / block); ++b)
    {
        for (int i = 0; i < block; ++i)
        {
            // Time counts from the first block, so the tone runs on without a jump at block
            // borders.
            const auto t = (double) (b * block + i) / rate;
            const auto s = (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * t);
            buffer.setSample (0, i, 0.6f * s);
            // The cosine part shifts the right channel's phase against the left, so the scope
            // draws an ellipse; with the sine alone it would be a straight line.
            buffer.setSample (1, i,
                              0.3f * s + 0.2f * (float) std::cos (juce::MathConstants<double>::twoPi * 440.0 * t));
        }
        processor->processBlock (buffer, midi);
        // One timer tick for three blocks, which is 1536 samples or 32 ms of sound.
        if (b % 3 == 2)
        {
            host.timerCallback();
            testsupport::pumpMessages (2);
        }
    }
    host.timerCallback();
    testsupport::pumpMessages (40);

    const auto image = widgettest::paintOver (host, ThemeColours::background);
    widgettest::saveScreenshotIn (area, image, "host_vectorscope_tone_400x300");
    const auto view = host.getViewContainer (PostDSPEQGraphHost::vectorscope).getBounds().reduced (20);
    // The view's inner corner serves as the empty background; more than 200 pixels unlike it mean
    // that the trace was drawn.
    EXPECT_GT (widgettest::countDifferentFrom (image, image.getPixelAt (view.getX(), view.getY()), view), 200);
    window.removeFromDesktop();
}
