#include "BackgroundTestSupport.h"
#include "dsp/VisualizationEngine.h"

#include "dsp/AnalysisRings.h"
#include "dsp/VisualizationResults.h"
#include "ui/backgrounds/LabsBackgrounds.h"
#include "ui/foundation/ThemeColours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
constexpr int frameSize = 1024;
constexpr int numBins = 512;

/** One 1024-sample block of a sine of the given amplitude and frequency at 44.1 kHz, starting at phase 0. */
std::vector<float> sineBlock (double frequency, double amplitude)
{
    std::vector<float> block (frameSize);
    for (int n = 0; n < frameSize; ++n)
        block[(size_t) n] =
            (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * n / 44100.0));
    return block;
}

/** One block holding a sine at the centre of each bin from first to last, each with its own phase. */
std::vector<float> tonesOnBins (int first, int last, double amplitude)
{
    std::vector<float> block (frameSize, 0.0f);
    for (int k = first; k <= last; ++k)
        for (int n = 0; n < frameSize; ++n)
            block[(size_t) n] +=
                (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * k * n / frameSize + 2.0 * k));
    return block;
}

/** Bin levels in dB of one block by a direct DFT with the normalised Hann window (sum 1024), clamped to [-100, 0]. */
std::vector<double> directDftDb (const std::vector<float>& block)
{
    std::vector<double> window (frameSize);
    double sum = 0.0;
    for (int k = 0; k < frameSize; ++k)
        sum +=
            (window[(size_t) k] = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * k / (frameSize - 1)));
    for (auto& w : window)
        w *= frameSize / sum;

    std::vector<double> db (numBins);
    for (int k = 0; k < numBins; ++k)
    {
        std::complex<double> x {};
        for (int n = 0; n < frameSize; ++n)
            x += (double) block[(size_t) n] * window[(size_t) n] *
                 std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * k * n / frameSize);
        const double m = std::abs (x) / 512.0;
        db[(size_t) k] = m <= 1e-12 ? -100.0 : juce::jlimit (-100.0, 0.0, 20.0 * std::log10 (m));
    }
    return db;
}

/** One transform's step of the display smoothing: up by 0.4, down by 0.15 of the difference. */
void smoothTowards (std::vector<double>& smoothed, const std::vector<double>& db)
{
    for (size_t k = 0; k < smoothed.size(); ++k)
        smoothed[k] += (db[k] - smoothed[k]) * (db[k] > smoothed[k] ? 0.4 : 0.15);
}

bool anyCheckedBinAbove (const std::vector<double>& smoothed, double threshold)
{
    for (size_t k = 3; k < smoothed.size(); k += 8)
        if (smoothed[k] > threshold)
            return true;
    return false;
}

void pushBlock (StereoSampleRing& ring, const std::vector<float>& block)
{
    for (const float s : block)
        ring.push ({ s, s });
}

/** Two ticks drain one block (512 pairs each), so every block runs exactly one transform. */
void feedBlockAndTick (NoiseGrainBackgroundLabs& style, StereoSampleRing& ring, const std::vector<float>& block)
{
    pushBlock (ring, block);
    style.timerCallback();
    style.timerCallback();
}
} // namespace

TEST (NoiseGrainBackgroundLabs, SineSpectrumMatchesADirectTransform)
{
    bgtest::ScopedCounter counter (0);
    StereoSampleRing ring { 5 };
    NoiseGrainBackgroundLabs style (false);
    style.sampleRing = &ring;
    EXPECT_EQ (style.getTimerIntervalMs(), 100);

    const auto block = sineBlock (1000.0, 1.0);
    const auto db = directDftDb (block);
    std::vector<double> expected (numBins, 0.0);

    // One tick with half a block: no transform yet, every band 0.01, and the quiet period.
    pushBlock (ring, block);
    style.timerCallback();
    EXPECT_FALSE (style.getHasSpectrum());
    EXPECT_EQ (style.getTimerIntervalMs(), 500);
    style.computeBandLevels (64);
    for (const float target : style.getBandTargets())
        EXPECT_EQ (target, 0.01f);

    style.timerCallback();
    ASSERT_TRUE (style.getHasSpectrum());
    smoothTowards (expected, db);
    EXPECT_EQ (ring.getNumAvailable (NoiseGrainBackgroundLabs::readerSlot), 0);

    for (int transforms = 1; transforms <= 40; ++transforms)
    {
        if (transforms > 1)
        {
            feedBlockAndTick (style, ring, block);
            smoothTowards (expected, db);
        }

        for (int k = 0; k < numBins; ++k)
        {
            const double tolerance = db[(size_t) k] > -60.0 ? 0.02 : 0.5;
            ASSERT_NEAR (style.getSmoothedDb()[(size_t) k], expected[(size_t) k], tolerance)
                << "bin " << k << " after " << transforms << " transforms";
        }
        EXPECT_EQ (style.getTimerIntervalMs(), anyCheckedBinAbove (expected, -35.0) ? 100 : 500)
            << "after " << transforms << " transforms";
        if (transforms == 4)
            EXPECT_EQ (style.getTimerIntervalMs(), 100);
    }

    // 1 kHz lies at bin 23.2: the bins around it read about 0 dB.
    const auto& smoothed = style.getSmoothedDb();
    EXPECT_GT (juce::jmax (smoothed[22], smoothed[23], smoothed[24]), -1.5f);
    EXPECT_LT (smoothed[100], -60.0f);
}

TEST (NoiseGrainBackgroundLabs, SilenceFallsQuietAndClearsTheTargets)
{
    bgtest::ScopedCounter counter (0);
    StereoSampleRing ring { 5 };
    NoiseGrainBackgroundLabs style (false);
    style.sampleRing = &ring;

    feedBlockAndTick (style, ring, sineBlock (1000.0, 1.0));
    const std::vector<float> silence (frameSize, 0.0f);
    for (int k = 0; k < 12; ++k)
        feedBlockAndTick (style, ring, silence);

    for (int k = 3; k < numBins; k += 8)
        EXPECT_LE (style.getSmoothedDb()[(size_t) k], -35.0f) << k;
    EXPECT_EQ (style.getTimerIntervalMs(), 500);
    EXPECT_EQ (style.getTimerInterval(), 500);

    // A pause and resume restarts the base's 100 ms timer; the next quiet tick puts 500 ms back.
    style.pauseAnimation();
    style.resumeAnimation();
    EXPECT_EQ (style.getTimerInterval(), 500) << "a running timer is kept";
    style.stopTimer();
    style.resumeAnimation();
    EXPECT_EQ (style.getTimerInterval(), 100);
    style.timerCallback();
    EXPECT_EQ (style.getTimerInterval(), 500);
    style.computeBandLevels (64);
    for (const float target : style.getBandTargets())
        EXPECT_EQ (target, 0.0f);

    // A loud broadband block brings the 100 ms period back.
    std::vector<float> noise (frameSize);
    juce::Random random (7);
    for (auto& s : noise)
        s = random.nextFloat() * 2.0f - 1.0f;
    for (int k = 0; k < 6; ++k) // white noise reads about -27 dB per bin; the smoothing climbs by 0.4 a step
        feedBlockAndTick (style, ring, noise);
    EXPECT_EQ (style.getTimerIntervalMs(), 100);
}

TEST (NoiseGrainBackgroundLabs, WithoutRingOrWhilePausedNothingIsDrained)
{
    StereoSampleRing ring { 5 };
    pushBlock (ring, sineBlock (1000.0, 1.0));

    NoiseGrainBackgroundLabs unfed (false);
    unfed.timerCallback();
    EXPECT_FALSE (unfed.getHasSpectrum());

    NoiseGrainBackgroundLabs paused (true);
    paused.sampleRing = &ring;
    paused.timerCallback();
    EXPECT_EQ (ring.getNumAvailable (NoiseGrainBackgroundLabs::readerSlot), frameSize);

    // Only slot 1 is drained; other slots keep their data.
    NoiseGrainBackgroundLabs fed (false);
    fed.sampleRing = &ring;
    fed.timerCallback();
    EXPECT_EQ (ring.getNumAvailable (1), frameSize - 512);
    EXPECT_EQ (ring.getNumAvailable (2), frameSize);
}

TEST (NoiseGrainBackgroundLabs, BeforeTheFirstTransformNoCellIsLit)
{
    NoiseGrainBackgroundLabs style (true);
    const auto fills = bgtest::record (style, 320, 240);
    for (const auto& fill : fills)
        EXPECT_NE (fill.colour().withAlpha ((juce::uint8) 255),
                   ThemeColours::accentOrchid.withAlpha ((juce::uint8) 255));
    for (const float level : style.getBandLevels())
        EXPECT_LE (level, 0.01f);
}

TEST (NoiseGrainBackgroundLabs, WideWindowRepeatsTheLastBand)
{
    EXPECT_EQ (NoiseGrainBackgroundLabs::columnsForWidth (2100.0f), 66);
    EXPECT_EQ (NoiseGrainBackgroundLabs::columnsForWidth (20.0f), 1);
    EXPECT_EQ (NoiseGrainBackgroundLabs::bandForColumn (63, 64), 63);
    EXPECT_EQ (NoiseGrainBackgroundLabs::bandForColumn (64, 64), 63);
    EXPECT_EQ (NoiseGrainBackgroundLabs::bandForColumn (65, 64), 63);

    // Tones on every bin of band 63 (bins 259 .. 278, 11.16 - 12 kHz) make it the loudest band; columns 63, 64
    // and 65 light alike.
    bgtest::ScopedCounter counter (0);
    StereoSampleRing ring { 5 };
    NoiseGrainBackgroundLabs style (false);
    style.sampleRing = &ring;
    for (int k = 0; k < 10; ++k)
        feedBlockAndTick (style, ring, tonesOnBins (259, 278, 0.04));

    constexpr int width = 2100, height = 200;
    std::vector<bgtest::RecordedFill> fills;
    for (int k = 0; k < 20; ++k) // the displayed levels follow the targets paint by paint
        fills = bgtest::record (style, width, height);
    EXPECT_NEAR (style.getBandTargets()[63], 0.8f, 1e-4f);

    const auto orchid = NoiseGrainBackgroundLabs::colourUnderTheWash (ThemeColours::accentOrchid).withAlpha (1.0f);
    std::map<int, int> litCellsByColumn;
    float rightmost = 0.0f;
    for (const auto& fill : fills)
    {
        if (fill.kind != bgtest::RecordedFill::path)
            continue;
        const auto bounds = fill.shape.getBounds();
        rightmost = juce::jmax (rightmost, bounds.getRight());
        if (fill.colour().withAlpha ((juce::uint8) 255) == orchid && bounds.getBottom() <= height / 2.0f)
            ++litCellsByColumn[(int) std::lround (bounds.getX() / 32.0f)];
    }

    EXPECT_NEAR (rightmost, 32.0f * 65.0f + 28.0f + 0.5f, 1.0f); // 66 columns, the last one's outline included
    ASSERT_GT (litCellsByColumn[63], 0);
    EXPECT_EQ (litCellsByColumn[64], litCellsByColumn[63]);
    EXPECT_EQ (litCellsByColumn[65], litCellsByColumn[63]);
    EXPECT_LT (litCellsByColumn[10], litCellsByColumn[63]);
}

TEST (NoiseGrainBackgroundLabs, IntoPixelsALitCellShowsTheGlowsAroundItAndNoOutline)
{
    // A lit cell is drawn over the kept layer of every cell's outline: beside it only the glows show, and
    // everywhere away from the lit cells the picture is the one without sound.
    bgtest::ScopedCounter counter (0);
    constexpr int width = 320, height = 240;
    const int cells = 1 + (height / 2) / 13;
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto paintAt = [scale] (NoiseGrainBackgroundLabs& style)
        {
            style.setSize (width, height);
            juce::Image image (juce::Image::ARGB, (int) scale * width, (int) scale * height, true,
                               juce::SoftwareImageType());
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            style.paint (g);
            return image;
        };
        StereoSampleRing ring { 5 };
        NoiseGrainBackgroundLabs lit (false), dark (false);
        lit.sampleRing = &ring;
        for (int k = 0; k < 4; ++k)
            feedBlockAndTick (lit, ring, sineBlock (1000.0, 0.5));
        juce::Image litPicture;
        for (int k = 0; k < 20; ++k) // the displayed levels follow the targets paint by paint
        {
            lit.invalidateFrame();
            litPicture = paintAt (lit);
        }
        const auto darkPicture = paintAt (dark);

        // Each lit cell's box out to a pixel past its outline, and the left of the cell's middle.
        juce::RectangleList<int> boxes;
        std::vector<juce::Point<int>> besides;
        const int n = NoiseGrainBackgroundLabs::columnsForWidth ((float) width);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < (int) ((float) cells * lit.getBandLevels()[(size_t) i]); ++j)
                for (const auto& cell : { juce::Rectangle<int> (32 * i, height / 2 - 13 * (j + 1), 28, 10),
                                          juce::Rectangle<int> (32 * (n - 1 - i), height / 2 + 13 * j, 28, 10) })
                {
                    boxes.add (cell.expanded (1));
                    if (cell.getX() > 0 && i % 4 != 0) // not at the edge, nor in the palette's near black
                        besides.push_back ({ cell.getX(), cell.getCentreY() });
                }
        ASSERT_GT (besides.size(), 4u) << scale;

        const auto channelsApart = [] (juce::Colour a, juce::Colour b)
        {
            return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                               std::abs ((int) a.getGreen() - (int) b.getGreen()),
                               std::abs ((int) a.getBlue() - (int) b.getBlue()));
        };
        int differingAway = 0;
        for (int y = 0; y < litPicture.getHeight(); ++y)
            for (int x = 0; x < litPicture.getWidth(); ++x)
                if (! boxes.containsPoint (juce::Point<int> ((int) ((float) x / scale), (int) ((float) y / scale))) &&
                    litPicture.getPixelAt (x, y) != darkPicture.getPixelAt (x, y))
                    ++differingAway;
        EXPECT_EQ (differingAway, 0) << scale;

        for (const auto& beside : besides)
        {
            // Device pixels: the one left of the cell (on its outline) and one further left, in the gap.
            const int x = (int) ((float) beside.x * scale) - 1, y = (int) ((float) beside.y * scale);
            const auto gap = darkPicture.getPixelAt (x - (int) scale, y);
            EXPECT_GE (channelsApart (darkPicture.getPixelAt (x, y), gap), 3) << scale << " " << beside.toString();
            EXPECT_LE (channelsApart (litPicture.getPixelAt (x, y), gap), 1) << scale << " " << beside.toString();
        }
    }
}

TEST (NoiseGrainBackgroundLabs, TickTakesANewFrameWhenTheLevelsWouldLightACellElseAtTheDriftsRate)
{
    bgtest::ScopedCounter counter (0);
    StereoSampleRing ring { 5 };
    NoiseGrainBackgroundLabs style (false);
    style.sampleRing = &ring;
    style.setSize (320, 240);

    // No spectrum yet: the levels stay dark and 100 ms of drift is under a step, so the frame stays; a second
    // later the drift has made one.
    counter.advance (100);
    style.timerCallback();
    EXPECT_EQ (style.getDisplayedPhase(), 0.0f);
    counter.advance (1'000);
    style.timerCallback();
    EXPECT_NEAR (style.getDisplayedPhase(), 1'100.0f / 60'000.0f, 1e-6f);

    // A loud tone: its band's target lights cells the levels do not yet, so the next tick takes a frame.
    for (int k = 0; k < 4; ++k)
        feedBlockAndTick (style, ring, sineBlock (1000.0, 0.5));
    counter.advance (100);
    style.timerCallback();
    EXPECT_NEAR (style.getDisplayedPhase(), 1'200.0f / 60'000.0f, 1e-6f);
}

//==============================================================================
namespace
{
void publish (VisualizationResults& results, float level, float reduction)
{
    auto& record = results.metering[1];
    record.store (2, level);
    record.store (3, level);
    record.store (8, reduction);
    record.store (9, reduction);
    record.markPublished (1);
}
} // namespace

TEST (HexagonalGridBackgroundLabs, MeteringTable)
{
    struct Case
    {
        float level, reduction;
        float energy, glow, reductionNorm;
    };
    // After many updates the smoothed values settle on the published ones (from below).
    const Case cases[] = {
        { -40.0f, 0.0f, 0.1f, 0.0f, 0.0f },  { -20.0f, 0.005f, 0.1f, 0.0f, 0.005f / 12.0f },
        { -13.0f, 6.0f, 0.25f, 0.2f, 0.5f }, { -6.0f, 12.0f, 0.4f, 0.3f, 1.0f },
        { 0.0f, 20.0f, 0.4f, 0.3f, 1.0f },   { 0.0f, 0.01f, 0.4f, 0.0f, 0.01f / 12.0f },
    };

    for (const auto& c : cases)
    {
        VisualizationResults results;
        HexagonalGridBackgroundLabs style (true);
        style.analysisResults = &results;
        publish (results, c.level, c.reduction);
        for (int k = 0; k < 300; ++k)
            style.updateFromMetering();

        EXPECT_NEAR (style.getEnergy(), c.energy, 1e-4f) << c.level;
        EXPECT_NEAR (style.getGlowAmount(), c.glow, 1e-4f) << c.reduction;
        EXPECT_NEAR (style.getReductionNorm(), c.reductionNorm, 1e-4f) << c.reduction;
        if (c.level == -20.0f)
            EXPECT_EQ (style.getEnergy(), 0.1f);
        if (c.level == 0.0f)
            EXPECT_EQ (style.getEnergy(), 0.4f);
        if (c.reduction <= 0.01f)
            EXPECT_EQ (style.getGlowAmount(), 0.0f);
    }
}

TEST (HexagonalGridBackgroundLabs, SmoothingRisesFastAndFallsSlowly)
{
    VisualizationResults results;
    HexagonalGridBackgroundLabs style (true);
    style.analysisResults = &results;

    publish (results, -10.0f, 2.0f);
    style.updateFromMetering();
    EXPECT_NEAR (style.getSmoothedLevel(), -100.0f + 0.3f * 90.0f, 1e-4f);
    EXPECT_NEAR (style.getSmoothedReduction(), 0.3f * 2.0f, 1e-5f);
    EXPECT_NEAR (style.getGlowAmount(), 0.1f + 0.2f * 0.6f / 12.0f, 1e-5f); // just over 0.1 once above 0.01

    publish (results, -100.0f, 0.0f);
    style.updateFromMetering();
    EXPECT_NEAR (style.getSmoothedLevel(), -73.0f - 0.08f * 27.0f, 1e-4f);
    EXPECT_NEAR (style.getSmoothedReduction(), 0.6f - 0.08f * 0.6f, 1e-5f);
}

TEST (HexagonalGridBackgroundLabs, FlagClearOrNoResultsChangesNothing)
{
    VisualizationResults results;
    results.metering[1].store (2, 0.0f);
    results.metering[1].store (3, 0.0f);
    results.metering[1].store (8, 12.0f);
    results.metering[1].store (9, 12.0f); // stored but never published: the flag stays clear

    HexagonalGridBackgroundLabs withResults (true), without (true);
    withResults.analysisResults = &results;
    for (auto* style : { &withResults, &without })
    {
        for (int k = 0; k < 5; ++k)
            bgtest::record (*style, 200, 150);
        EXPECT_EQ (style->getEnergy(), 0.0f);
        EXPECT_EQ (style->getGlowAmount(), 0.0f);
        EXPECT_EQ (style->getReductionNorm(), 0.0f);
        EXPECT_EQ (style->getSmoothedLevel(), -100.0f);
        EXPECT_EQ (style->getSmoothedReduction(), 0.0f);
    }

    // The record of slot 6 is the one read: publishing another record changes nothing either.
    results.metering[2].markPublished (1);
    results.metering[0].markPublished (1);
    withResults.updateFromMetering();
    EXPECT_EQ (withResults.getSmoothedLevel(), -100.0f);
}

TEST (HexagonalGridBackgroundLabs, AudioGlowAppearsWithEnergy)
{
    const auto glowFills = [] (HexagonalGridBackgroundLabs& style)
    {
        int count = 0;
        for (const auto& fill : bgtest::record (style, 320, 240))
            if (fill.fill.isGradient() && fill.kind == bgtest::RecordedFill::path)
                ++count;
        return count;
    };

    HexagonalGridBackgroundLabs quiet (true);
    EXPECT_EQ (glowFills (quiet), 0);

    VisualizationResults results;
    publish (results, 0.0f, 12.0f);
    HexagonalGridBackgroundLabs loud (true);
    loud.analysisResults = &results;
    for (int k = 0; k < 100; ++k)
        loud.updateFromMetering();
    EXPECT_GT (glowFills (loud), 0);
}

TEST (HexagonalGridBackgroundLabs, TickTakesANewFrameWhenTheMeteringMovesTheGlowElseAtTheCellsRate)
{
    bgtest::ScopedCounter counter (0);
    VisualizationResults results;
    HexagonalGridBackgroundLabs style (false);
    style.analysisResults = &results;
    style.setSize (320, 240);
    const auto paintFrame = [&style]
    {
        juce::Image image (juce::Image::RGB, 320, 240, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        style.paint (g);
    };

    // Unpublished metering: a tick 100 ms on is less than a step of the cells' wave, so the frame stays.
    counter.advance (100);
    style.timerCallback();
    EXPECT_EQ (style.getDisplayedPhase(), 0.0f);

    // Loud metering moves the glow: the tick takes the clock's phase, and smooths one step.
    publish (results, 0.0f, 12.0f);
    counter.advance (100);
    style.timerCallback();
    EXPECT_NEAR (style.getDisplayedPhase(), 200.0f / 60'000.0f, 1e-6f);
    EXPECT_NEAR (style.getSmoothedLevel(), -100.0f + 0.3f * 100.0f, 1e-4f);
    paintFrame();

    // Once the smoothing has settled and its frame is drawn, ticks wait for the cells again.
    for (int k = 0; k < 300; ++k)
        style.updateFromMetering();
    counter.advance (100);
    style.timerCallback();
    paintFrame();
    const float settled = style.getDisplayedPhase();
    counter.advance (100);
    style.timerCallback();
    EXPECT_EQ (style.getDisplayedPhase(), settled);
}
