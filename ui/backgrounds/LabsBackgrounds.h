#pragma once

#include "ui/backgrounds/BackgroundStyleBase.h"
#include "ui/backgrounds/ClassicBackgrounds.h"

#include "dsp/AnalysisRings.h"
#include "dsp/MagnitudeFft.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

struct VisualizationResults;

/*
    The Labs ("B") styles of indices 12-21: the classic pictures in fixed greys and violet on black.
    Only the hexagon and grain styles read the theme (two accent highlights) and audio data.
*/

ORVALENT_DECLARE_PLAIN_BACKGROUND (DiamondFieldBackgroundLabs)
ORVALENT_DECLARE_PLAIN_BACKGROUND (ScanlinesBackgroundLabs)
ORVALENT_DECLARE_PLAIN_BACKGROUND (StarburstRaysBackgroundLabs)
ORVALENT_DECLARE_TRANSLUCENT_BACKGROUND (AuroraBandsBackgroundLabs)
ORVALENT_DECLARE_PLAIN_BACKGROUND (DotMatrixBackgroundLabs)
ORVALENT_DECLARE_PLAIN_BACKGROUND (ConcentricRingsBackgroundLabs)
ORVALENT_DECLARE_PLAIN_BACKGROUND (DiagonalStripesBackgroundLabs)
ORVALENT_DECLARE_TRANSLUCENT_BACKGROUND (BokehBlurBackgroundLabs)

/** Index 18: hexagons with a third focus and a cell glow that follows the processor's metering. */
class HexagonalGridBackgroundLabs : public BackgroundStyleBase
{
public:
    explicit HexagonalGridBackgroundLabs (bool startPaused) : BackgroundStyleBase (startPaused) {}
    void paintFrame (juce::Graphics& g) override;
    void resized() override { repaint(); }
    float changesPerMinute (float width, float height, float scale) const override;

    /** Takes a step of the metering smoothing, then renders a new frame at once when the glow it drives has moved
        since the frame shown, else as the cells' motion needs. */
    void timerCallback() override;

    /** Takes one step of the metering smoothing from the first metering record, when it is published. */
    void updateFromMetering();

    /** Set by the container; not owned. */
    const VisualizationResults* analysisResults = nullptr;

    float getEnergy() const noexcept { return energy; }
    float getGlowAmount() const noexcept { return glowAmount; }
    float getReductionNorm() const noexcept { return reductionNorm; }
    float getSmoothedLevel() const noexcept { return smoothedLevel; }
    float getSmoothedReduction() const noexcept { return smoothedReduction; }

private:
    float energy = 0.0f;
    float glowAmount = 0.0f;
    float reductionNorm = 0.0f;
    float smoothedLevel = -100.0f;
    float smoothedReduction = 0.0f;
    float drawnEnergy = 0.0f, drawnGlowAmount = 0.0f, drawnReductionNorm = 0.0f; // of the frame shown
};

/** Index 21: a mirrored spectrum of rounded cells fed from reader slot 1 of the processor's sample ring. */
class NoiseGrainBackgroundLabs : public BackgroundStyleBase
{
public:
    static constexpr int fftOrder = 10;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2;
    static constexpr int maxBands = 64;
    static constexpr int readerSlot = 1;
    static constexpr int maxPairsPerTick = 512;

    explicit NoiseGrainBackgroundLabs (bool startPaused);
    void paintFrame (juce::Graphics& g) override;
    void resized() override { repaint(); }
    void timerCallback() override;

    /** Drains up to 512 pairs from the ring; every 1024 mono samples run one transform. */
    void analyseAudio();
    /** Maps the smoothed spectrum to count logarithmic bands (120 Hz - 12 kHz) in bandTargets. */
    void computeBandLevels (int count);

    /** Set by the container; not owned. */
    StereoSampleRing* sampleRing = nullptr;
    /** Scale of the accent highlights. */
    float intensity = 1.0f;

    int getTimerIntervalMs() const noexcept { return timerIntervalMs; }
    bool getHasSpectrum() const noexcept { return hasSpectrum; }
    const std::array<float, numBins>& getSmoothedDb() const noexcept { return smoothedDb; }
    const std::array<float, maxBands>& getBandTargets() const noexcept { return bandTargets; }
    const std::array<float, maxBands>& getBandLevels() const noexcept { return bandLevels; }

    /** The colour a cell is drawn in to show colour under the wash and the dim over the picture (they are drawn
        first, under the cells). */
    static juce::Colour colourUnderTheWash (juce::Colour colour) noexcept;

    /** Number of columns the spectrum has at a width. */
    static int columnsForWidth (float width) noexcept { return 1 + (int) (width / 32.0f); }
    /** The band a column shows (columns beyond the last band repeat it). */
    static int bandForColumn (int column, int bands) noexcept { return juce::jmin (column, bands - 1); }

private:
    /** True when the step of the levels the next paint takes changes a cell. */
    bool levelsWouldMove();

    /** The glows' drift (some 135 levels a minute at their peaks) and the unlit outlines' alpha (40), in steps of
        two levels. */
    static constexpr float slowStepsPerMinute = 90.0f;
    static constexpr juce::uint8 washFromAlpha = 15, washToAlpha = 8;
    /** The glows with every cell's outline over them. */
    static constexpr int outlinedSlot = BackgroundLayerCache::firstFreeSlot + 1;
    juce::Path cellOutline, upperOutlines, lowerOutlines; // a cell's outline as a shape; a column's outlines
    std::array<float, maxBands> bandTargets {};
    std::array<float, maxBands> bandLevels {};
    MagnitudeFft fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, true };
    std::array<float, 2 * fftSize> fftData {};
    std::array<float, numBins> smoothedDb {};
    std::array<float, fftSize> fifo {};
    std::array<StereoSample, maxPairsPerTick> pairs {};
    int fifoIndex = 0;
    bool hasSpectrum = false;
    int timerIntervalMs = 100;
};
