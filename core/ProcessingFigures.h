#pragma once

#include "core/ProcessingHealthMonitor.h"

#include <array>
#include <atomic>
#include <mutex>

/**
    The block processing's load, activity and health figures: what the optimisation panel and the
    bottom bar read of the audio thread's work.

    Threads: the audio thread writes every figure (recordBlock for every block, recordLoad and the
    health monitor while load measurement, nav4_button, is on); any other thread reads them and may
    reset them. Each figure is an atomic of its own, so a reader may see figures of two blocks side
    by side. The load history is guarded by a short lock that the audio thread only ever tries.
*/
struct ProcessingFigures
{
    static constexpr int loadHistorySize = 100;
    /** Longer than this without a block, audio counts as stalled (the optimisation panel, the meters). */
    static constexpr juce::uint32 stallAfterMs = 500;

    // Load statistics, written while load measurement is on.
    std::atomic<double> lastLoadPercent { 0.0 }, peakLoadPercent { 0.0 }, averageLoadPercent { 0.0 };
    std::atomic<double> lastPipelineMs { 0.0 }, currentLoadPercent { 0.0 };
    std::atomic<bool> highLoad { false };

    // Activity, written for every block; audioStalled belongs to the optimisation panel.
    std::atomic<juce::int64> blocksProcessed { 0 }, lastCallbackMs { 0 };
    std::atomic<float> lastOutputPeak { 0.0f }, lastInputPeak { 0.0f };
    std::atomic<juce::int64> consecutiveSilentBlocks { 0 }, totalSilentBlocks { 0 };
    std::atomic<bool> audioStalled { false };

    // The glitch record: set once, at the first silent block after loud input, until reset.
    std::atomic<bool> dropoutLatched { false };
    std::atomic<float> dropoutInputPeak { 0.0f }, dropoutOutputPeak { 0.0f };
    std::atomic<juce::int64> dropoutBlockIndex { 0 };

    ProcessingHealthMonitor health;

    /** One measured block: its pipeline time against its duration. Audio thread. */
    void recordLoad (double pipelineMs, double blockMs) noexcept;

    /** Counts a block, stamps its time and peaks and watches for silence. Audio thread. */
    void recordBlock (float inputPeak, float outputPeak) noexcept;

    /** Zeroes the load figures and history without waiting: a busy history lock leaves the clearing of the
        history to the next measured block. Any thread, the audio thread included. */
    void clearLoadFigures() noexcept;

    /** Zeroes the load figures and history (the optimisation panel's reset); not the audio thread. */
    void resetLoadStatistics();

    /** Clears the glitch record and the total silent block count; any thread. */
    void resetGlitchRecord() noexcept;

    /** The last loadHistorySize load figures and the slot the next one goes to; not the audio thread. */
    std::array<double, loadHistorySize> getLoadHistory() const;
    int getLoadHistoryIndex() const noexcept { return loadHistoryIndex.load(); }

private:
    void zeroLoadFigures() noexcept;
    void clearHistoryLocked() noexcept;

    std::array<double, loadHistorySize> loadHistory {};
    std::atomic<int> loadHistoryIndex { 0 };
    std::atomic<bool> loadHistoryClearPending { false };
    mutable std::mutex loadHistoryLock;
};
