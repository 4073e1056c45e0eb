#pragma once

#include "dsp/AnalysisRings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The correlation and balance meters shown beside every stereo-field view. */
namespace SharedMetering
{
/** One smoothing step: large differences move with the fast time constant, tiny ones with the slow one,
    sizes in between with a linear blend; differences below 1e-4 snap to the target. */
float smoothTowards (float current, float target, double elapsedMs, float fastMs, float slowMs,
                     float fullSpeedDifference);

/** Vertical phase-correlation meter over the last 512 pairs. */
class PolarityLineDisplay : public juce::Component
{
public:
    static constexpr int windowSize = 512;

    PolarityLineDisplay();

    void pushSample (float left, float right) noexcept;
    /** pushSample for each pair in turn. */
    void pushSamples (const StereoSample* pairs, int count) noexcept;
    /** Moves the marker towards the target once new pairs arrived; repaints when it moved. */
    void update();
    void paint (juce::Graphics& g) override;

    float getDisplayedCorrelation() const noexcept { return displayedCorrelation; }
    /** The value the marker moves towards, from the current window. */
    float computeTarget() const noexcept;
    double getSumLR() const noexcept { return sumLR; }
    double getSumLL() const noexcept { return sumLL; }
    double getSumRR() const noexcept { return sumRR; }
    double getLastUpdateMs() const noexcept { return lastUpdateMs; }
    /** The marker's centre y for the current size. */
    float markerY() const noexcept;
    /** The boxes of the scale texts "+1", "0" and "-1": beside their ticks, kept inside the display. */
    std::array<juce::Rectangle<int>, 3> scaleLabelBounds() const noexcept;
    /** The pixels the marker covers where it is now, with a margin. */
    juce::Rectangle<int> markerArea() const noexcept;

    /** Tests: replaces the high-resolution millisecond clock. */
    std::function<double()> clock;

private:
    std::array<float, windowSize> productLR {}, productLL {}, productRR {};
    int writeIndex = 0;
    double sumLR = 0.0, sumLL = 0.0, sumRR = 0.0;
    float displayedCorrelation = 0.0f;
    double lastUpdateMs = 0.0;
    bool hasNewSamples = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolarityLineDisplay)
};

/** Horizontal left/right balance meter over the last 256 pairs; positive means right is louder. */
class StereoBalanceDisplay : public juce::Component
{
public:
    static constexpr int windowSize = 256;

    StereoBalanceDisplay();

    void pushSample (float left, float right) noexcept;
    /** pushSample for each pair in turn. */
    void pushSamples (const StereoSample* pairs, int count) noexcept;
    /** Moves the marker towards the target once new pairs arrived; repaints when it moved. */
    void update();
    void paint (juce::Graphics& g) override;

    float getDisplayedBalance() const noexcept { return displayedBalance; }
    float computeTarget() const noexcept;
    double getSumLL() const noexcept { return sumLL; }
    double getSumRR() const noexcept { return sumRR; }
    double getLastUpdateMs() const noexcept { return lastUpdateMs; }
    /** The pixels the marker covers where it is now (shown or not), with a margin. */
    juce::Rectangle<int> markerArea() const noexcept;

    std::function<double()> clock;

private:
    /** Where the marker's centre is across the display. */
    float markerX() const noexcept;

    std::array<float, windowSize> energyL {}, energyR {};
    int writeIndex = 0;
    double sumLL = 0.0, sumRR = 0.0;
    float displayedBalance = 0.0f;
    double lastUpdateMs = 0.0;
    bool hasNewSamples = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoBalanceDisplay)
};
} // namespace SharedMetering
