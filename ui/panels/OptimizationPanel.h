#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/widgets/AppDesLookAndFeel.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/RoundedPanelBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

class NEVOLimiterAudioProcessor;
class TargetRegistry;

/** The measures of the optimisation panel's wide layout: a side caption, then two halves, each a row of
    columns with its reset button beside them. */
namespace OptimizationWideLayout
{
inline constexpr int sideCaptionWidth = 120, captionGap = 10, rightMargin = 10, halfGap = 10;
inline constexpr int rowHeight = 14, rowGap = 2, blockHeight = 3 * rowHeight + 2 * rowGap;
inline constexpr int buttonWidth = 70, buttonHeight = 2 * rowHeight + rowGap;
inline constexpr std::array<int, 5> leftColumns { 70, 70, 65, 75, 70 };
inline constexpr std::array<int, 3> rightColumns { 70, 60, 70 };
inline constexpr int leftButtonGap = 10, rightButtonGap = 60;

template <size_t N>
constexpr int total (const std::array<int, N>& widths)
{
    int sum = 0;
    for (auto w : widths)
        sum += w;
    return sum;
}

inline constexpr int leftHalfWidth = total (leftColumns) + leftButtonGap + buttonWidth;
inline constexpr int rightHalfWidth = total (rightColumns) + rightButtonGap + buttonWidth;
/** The narrowest panel whose two equal halves hold their columns and buttons whole. */
inline constexpr int minimumWidth = sideCaptionWidth + captionGap + rightMargin + halfGap +
                                    2 * (leftHalfWidth > rightHalfWidth ? leftHalfWidth : rightHalfWidth);
} // namespace OptimizationWideLayout

/**
    Read-out of the processor's load, latency and health figures with a one-line audio status, refreshed
    by a 100 ms timer whether shown or not, and two buttons that reset the load statistics and the
    health counters. It only reads atomics the audio thread writes; it writes the stall flag. Message
    thread; localeChanged accepts any thread.
*/
class OptimizationPanel : public RoundedPanelBase, public LocaleListener
{
public:
    /** One reading of everything the panel shows. */
    struct Figures
    {
        double cpuLoad = 0.0, peakCpu = 0.0, averageCpu = 0.0, blockMs = 0.0, bufferUtil = 0.0;
        bool overload = false;
        int dropouts = 0, spikes = 0, overruns = 0;
        double sampleRate = 0.0;
        int reportedLatency = 0, currentLatency = 0;
        int limiterLatency = 0, convolutionLatency = 0, postEqLatency = 0, crossfeedLatency = 0;
        juce::uint64 blocksProcessed = 0;
        juce::uint32 lastBlockMs = 0;
        float inputPeak = 0.0f, outputPeak = 0.0f;
        juce::uint64 consecutiveSilent = 0, totalSilent = 0;
        bool glitch = false;
        float glitchInputPeak = 0.0f, glitchOutputPeak = 0.0f;
        juce::uint64 glitchBlock = 0;
    };

    enum Row
    {
        cpuLoadRow = 0,
        peakCpuRow,
        averageCpuRow,
        blockTimeRow,
        bufferRow,
        latencyRow,
        dropoutsRow,
        spikesRow,
        overrunsRow,
        numRows
    };

    static constexpr int timerIntervalMs = 100;
    /** Narrower, the columns would be cut and the buttons overlap: the compact layout takes over. */
    static constexpr int wideLayoutMinimumWidth = OptimizationWideLayout::minimumWidth;

    OptimizationPanel (juce::AudioProcessorValueTreeState& parameters, NEVOLimiterAudioProcessor& processor);
    ~OptimizationPanel() override;

    /** Reads the processor and refreshes every text and colour. */
    void updateStatusText();
    /** The same from the given figures (the stall test still uses the clock and writes the processor). */
    void updateStatusText (const Figures& figures);
    Figures readFigures() const;

    /** The millisecond clock of the stall test (the one the processor stamps blocks with); tests replace it. */
    std::function<juce::uint32()> nowMs;

    /** Status colours kept readable on light themes: darkened and blended 18 % towards the text colour. */
    static juce::Colour readableStatusColour (juce::Colour colour, juce::Colour primaryText);
    juce::Colour readableStatusColour (juce::Colour colour) const;

    void resetGlitch();
    void resetCpu();

    void registerDemoTargets (TargetRegistry& registry);

    bool isWideLayout() const noexcept { return getWidth() >= wideLayoutMinimumWidth; }
    juce::Label& getTitle (int row) noexcept { return titles[(size_t) row]; }
    juce::Label& getValue (int row) noexcept { return values[(size_t) row]; }
    juce::Label& getStatusLine() noexcept { return statusLine; }
    HorizontalButton& getResetGlitchButton() noexcept { return resetGlitchButton; }
    HorizontalButton& getResetCpuButton() noexcept { return resetCpuButton; }
    juce::String getSideCaption() const;
    juce::Timer& getMetricsTimer() noexcept { return metricsTimer; }

    void localeChanged() override;
    void resized() override;
    /** The figures are read only while the panel is visible. */
    void visibilityChanged() override;
    void paintContent (juce::Graphics& g) override;

private:
    struct MetricsUpdateTimer : juce::Timer
    {
        explicit MetricsUpdateTimer (OptimizationPanel& p) : panel (p) {}
        void timerCallback() override { panel.updateStatusText(); }
        OptimizationPanel& panel;
    };

    void addLabel (juce::Label& label, const juce::String& text, bool isValue);
    void applyTitles();
    void setValueText (Row row, const juce::String& text, juce::Colour colour);
    void layoutWide();
    void layoutCompact();

    juce::AudioProcessorValueTreeState& parameters;
    NEVOLimiterAudioProcessor& processor;
    AppDesLookAndFeel lookAndFeel;
    std::array<juce::Label, numRows> titles, values;
    juce::Label statusLine;
    HorizontalButton resetGlitchButton { "Reset" }, resetCpuButton { "Reset" };
    MetricsUpdateTimer metricsTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptimizationPanel)
};
