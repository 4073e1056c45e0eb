/*
 * Turns each block's pipeline time and peaks into figures that other threads can read, and lets
 * those be zeroed while audio runs. recordLoad keeps the load figures and a circular history under
 * loadHistoryLock; recordBlock counts blocks and silence and latches the first dropout. A clear
 * that finds the lock busy leaves a pending flag, which the next recordLoad to get the lock
 * carries out before adding its own entry.
 */
#include "core/ProcessingFigures.h"

#include <numeric>

namespace
{
constexpr double highLoadPercent = 90.0;
constexpr float silentOutputPeak = 0.0001f;
constexpr float dropoutInputPeakThreshold = 0.01f;
} // namespace

void ProcessingFigures::recordLoad (double pipelineMs, double blockMs) noexcept
{
    // Written as a negation so that a NaN duration is turned away along with zero and negative
    // ones.
    if (! (blockMs > 0.0))
        return;

    const auto load = pipelineMs / blockMs * 100.0;
    lastLoadPercent.store (load);
    lastPipelineMs.store (pipelineMs);
    if (load > peakLoadPercent.load())
        peakLoadPercent.store (load);
    currentLoadPercent.store (load);
    highLoad.store (load >= highLoadPercent);

    // The optimisation panel holds the lock only briefly; rather than wait, this block's entry is skipped.
    const std::unique_lock lock (loadHistoryLock, std::try_to_lock);
    if (! lock.owns_lock())
        return;

    if (loadHistoryClearPending.exchange (false))
        clearHistoryLocked();

    const auto index = loadHistoryIndex.load();
    loadHistory[(size_t) index] = load;
    // The sum is divided by all 100 slots, filled or not: ten blocks at 50 percent after a clear
    // read as 5.
    averageLoadPercent.store (std::accumulate (loadHistory.begin(), loadHistory.end(), 0.0) / (double) loadHistorySize);
    loadHistoryIndex.store ((index + 1) % loadHistorySize);
}

void ProcessingFigures::recordBlock (float inputPeak, float outputPeak) noexcept
{
    blocksProcessed.fetch_add (1);
    lastCallbackMs.store ((juce::int64) juce::Time::getMillisecondCounter());
    lastOutputPeak.store (outputPeak);
    lastInputPeak.store (inputPeak);

    // A NaN peak fails the comparison and so counts as sound, not silence.
    if (! (outputPeak < silentOutputPeak))
    {
        consecutiveSilentBlocks.store (0);
        return;
    }

    const auto previous = consecutiveSilentBlocks.fetch_add (1);
    totalSilentBlocks.fetch_add (1);
    if (previous == 0 && inputPeak > dropoutInputPeakThreshold && ! dropoutLatched.load())
    {
        dropoutLatched.store (true);
        dropoutInputPeak.store (inputPeak);
        dropoutOutputPeak.store (outputPeak);
        dropoutBlockIndex.store (blocksProcessed.load());
    }
}

void ProcessingFigures::zeroLoadFigures() noexcept
{
    for (auto* figure :
         { &lastLoadPercent, &averageLoadPercent, &peakLoadPercent, &currentLoadPercent, &lastPipelineMs })
        figure->store (0.0);
    highLoad.store (false);
}

void ProcessingFigures::clearHistoryLocked() noexcept
{
    loadHistory.fill (0.0);
    loadHistoryIndex.store (0);
}

void ProcessingFigures::clearLoadFigures() noexcept
{
    zeroLoadFigures();

    const std::unique_lock lock (loadHistoryLock, std::try_to_lock);
    if (! lock.owns_lock())
    {
        loadHistoryClearPending.store (true);
        return;
    }
    clearHistoryLocked();
}

void ProcessingFigures::resetLoadStatistics()
{
    zeroLoadFigures();

    const std::lock_guard lock (loadHistoryLock);
    // Dropped under the lock, so the next measured block does not wipe the history a second time.
    loadHistoryClearPending.store (false);
    clearHistoryLocked();
}

void ProcessingFigures::resetGlitchRecord() noexcept
{
    // consecutiveSilentBlocks is left running, so a silence still going on does not latch again as
    // a new dropout.
    dropoutLatched.store (false);
    dropoutInputPeak.store (0.0f);
    dropoutOutputPeak.store (0.0f);
    dropoutBlockIndex.store (0);
    totalSilentBlocks.store (0);
}

std::array<double, ProcessingFigures::loadHistorySize> ProcessingFigures::getLoadHistory() const
{
    const std::lock_guard lock (loadHistoryLock);
    return loadHistory;
}
