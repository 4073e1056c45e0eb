/*
 * Paints the 22 procedural styles at a fixed phase, at scale 1 and 2, and compares each result
 * with a stored reference picture. Before the final tick, the styles that react to sound are fed
 * made-up metering values or a test tone, so their pictures do not depend on real audio. Clock,
 * theme and input are all fixed, which is what makes the pictures comparable between runs.
 */
#include "BackgroundTestSupport.h"
#include "dsp/VisualizationEngine.h"
#include "ReferencePicture.h"

#include "dsp/AnalysisRings.h"
#include "dsp/VisualizationResults.h"
#include "ui/backgrounds/BackgroundStyleBase.h"
#include "ui/backgrounds/LabsBackgrounds.h"
#include "ui/foundation/ThemeManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bgreference
{
constexpr int width = 320, height = 260;
constexpr juce::uint32 phaseMs = 438'000; // 7.3 minutes

// Indexed by style and used in the name of the reference picture, so a changed or moved entry
// makes the test look for another picture.
const char* const names[] = { "orbs",       "diamonds",    "scanlines",   "starburst", "aurora",   "matrix",
                              "rings",      "hexagons",    "stripes",     "bokeh",     "grain",    "orbs-b",
                              "diamonds-b", "scanlines-b", "starburst-b", "aurora-b",  "matrix-b", "rings-b",
                              "hexagons-b", "stripes-b",   "bokeh-b",     "grain-b" };

/** A style at 7.3 minutes, painted through its frame cache at a display scale; the Labs hexagons see a loud,
    limited signal and the Labs spectrum a 1 kHz tone. */
juce::Image paintAt (int index, float scale)
{
    bgtest::ScopedCounter counter (1'000'000);
    auto style = createBackgroundStyle (index, false);
    style->setSize (width, height);

    VisualizationResults results;
    // The values are stored first and the record marked as published last.
    auto& record = results.metering[1];
    record.store (MeteringResults::inputRmsLeft, -9.0f);
    record.store (MeteringResults::inputRmsRight, -9.0f);
    record.store (MeteringResults::reductionPeakLeft, 6.0f);
    record.store (MeteringResults::reductionPeakRight, 6.0f);
    record.markPublished (1);
    if (auto* hexagons = dynamic_cast<HexagonalGridBackgroundLabs*> (style.get()))
    {
        hexagons->analysisResults = &results;
        for (int k = 0; k < 100; ++k)
            hexagons->updateFromMetering();
    }

    StereoSampleRing ring { 5 };
    auto* timer = dynamic_cast<platform::MessageTimer*> (style.get());
    if (auto* spectrum = dynamic_cast<NoiseGrainBackgroundLabs*> (style.get()))
    {
        spectrum->sampleRing = &ring;
        // The step of 0.142476 radians per sample is 2 * pi * 1000 / 44100, 1 kHz at a rate of
        // 44.1 kHz. The position runs on across the 8 blocks, so the 4096 samples form one
        // unbroken sine. The style is ticked after each block while the clock stands still.
        for (int position = 0, block = 0; block < 8; ++block)
        {
            for (int n = 0; n < 512; ++n, ++position)
                ring.push (
                    { 0.5f * std::sin (0.142476f * (float) position), 0.5f * std::sin (0.142476f * (float) position) });
            timer->timerCallback();
        }
    }

    // Set to a fixed value rather than moved along, and followed by one more tick, so every style
    // ends at the same phase whatever it was fed before.
    counter.set (1'000'000 + phaseMs);
    timer->timerCallback();

    juce::Image image (juce::Image::ARGB, juce::roundToInt (width * scale), juce::roundToInt (height * scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    style->paint (g);
    return image;
}
} // namespace bgreference

TEST (BackgroundReferencePictures, EveryProceduralStyleAtOneAndTwiceTheScale)
{
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    for (int index = 0; index <= 21; ++index)
        for (const float scale : { 1.0f, 2.0f })
        {
            // The scale is cut to a whole number for the name, giving "-x1" and "-x2"; a scale of
            // 1.5 would share the name of 1.
            const auto name =
                juce::String ("background-") + bgreference::names[index] + "-x" + juce::String ((int) scale);
            // An empty string means a match; any other text is shown in the failure message.
            EXPECT_EQ (testsupport::compareWithReferencePicture (bgreference::paintAt (index, scale), name), "")
                << name;
        }
}
