/*
 * Reduces the stereo frames waiting in one ring slot to a single decibel point and appends it to a
 * history. processPass drains the ring, keeps running maxima and converts them once at the end;
 * runPass turns its frame count into the wait before the next pass. markBacklog notes the ring's
 * write position and restartForNewConsumer later skips the reader to it, so the mark has to come
 * first.
 */
#include "dsp/WaveformProcessingThread.h"

#include <cmath>

namespace NEVOVisualization
{
namespace
{
/** 20 log10 of a magnitude above 0, else the floor; the batch starts at the floor. */
float magnitudeDb (float magnitude) noexcept
{
    return magnitude > 0.0f ? 20.0f * std::log10 (magnitude) : WaveformProcessingThread::floorDb;
}
float meanMagnitude (float left, float right) noexcept
{
    // Halving each side before adding keeps two very large finite samples from overflowing to
    // infinity.
    return std::abs (finiteOrSilence (left)) * 0.5f + std::abs (finiteOrSilence (right)) * 0.5f;
}
} // namespace

WaveformProcessingThread::WaveformProcessingThread (int threadMode, VisualizationResults* results)
    : AnalysisWorkerThread ("WaveformProcessing"), mode (threadMode),
      history (results != nullptr ? &results->waveform[(threadMode == 0 || threadMode == 3) ? 0u : 1u] : nullptr)
{
}

// Stops the worker here, while the members and overrides its passes use still exist; a base
// destructor would run too late.
WaveformProcessingThread::~WaveformProcessingThread() { stop(); }

void WaveformProcessingThread::start (double rate)
{
    if (isThreadRunning())
    {
        sampleRate.store (rate, std::memory_order_relaxed);
        return;
    }

    prepareToRun (rate);
    startThread();
}

void WaveformProcessingThread::prepareToRun (double rate) noexcept
{
    sampleRate.store (rate, std::memory_order_relaxed);
    running.store (true, std::memory_order_release);
}

void WaveformProcessingThread::run()
{
    // The ring has to be set before start. One set after this check found none is read only once
    // start is called again.
    if (getRing() != nullptr)
        AnalysisWorkerThread::run();
}

int WaveformProcessingThread::runPass (std::int64_t nowTicks)
{
    return processPass (nowTicks).entriesTaken > 0 ? passIntervalMs : restUntilWoken;
}

bool WaveformProcessingThread::hasWork() const noexcept
{
    // Loaded once, so the null test and the read concern the same ring even if setRing swaps it in
    // between.
    const auto* ring = getRing();
    return ring != nullptr && ring->getNumAvailable (mode) > 0;
}

void WaveformProcessingThread::restartForNewConsumer()
{
    clearPublishedFlag();
    // Skips to the mark, not to the newest frame, so frames pushed since markBacklog are still
    // measured.
    if (auto* ring = getRing())
        ring->skipTo (mode, (int) backlogEnd.load());
}

void WaveformProcessingThread::markBacklog() noexcept
{
    if (const auto* ring = getRing())
        backlogEnd.store (ring->getWriteIndex());
}

void WaveformProcessingThread::clearPublishedFlag() noexcept
{
    if (history != nullptr)
        history->updated.store (false, std::memory_order_release);
}

WaveformProcessingThread::Pass WaveformProcessingThread::processPass (std::int64_t nowTicks) noexcept
{
    Pass pass;
    auto* ring = getRing();
    if (ring == nullptr)
        return pass;

    // Every dB value here grows with its magnitude, so the point is the dB of the largest one.
    // A mean gain outside (0, 1) reads 0 dB, above every gain inside it. Values that are not
    // finite count as silence and unity gain.
    auto largestInput = 0.0f, largestOutput = 0.0f, largestGain = 0.0f;
    auto gainOutsideUnitRange = false;

    pass.entriesTaken =
        drainRing (*ring, mode, maxBatch,
                   [&] (const WaveformFrame& frame)
                   {
                       largestInput = std::max (largestInput, meanMagnitude (frame.inputLeft, frame.inputRight));
                       largestOutput = std::max (largestOutput, meanMagnitude (frame.outputLeft, frame.outputRight));

                       const auto g = (frame.gainLeft + frame.gainRight) * 0.5f;
                       // NaN fails both comparisons and so counts as unity. Gains 0.4 and 0.6
                       // average 0.5, about -6 dB, but one frame at 1.0 in the same pass makes the
                       // point 0 dB.
                       if (g > 0.0f && g < 1.0f)
                           largestGain = std::max (largestGain, g);
                       else
                           gainOutsideUnitRange = true;
                   });

    if (pass.entriesTaken == 0)
        return pass;

    // Lifts very quiet levels to the floor: 0.000001 would be -120 dB and becomes -100.
    pass.inputDb = std::max (floorDb, magnitudeDb (largestInput));
    pass.outputDb = std::max (floorDb, magnitudeDb (largestOutput));
    pass.gainDb = gainOutsideUnitRange ? 0.0f : std::max (floorDb, magnitudeDb (largestGain));

    if (history != nullptr)
    {
        history->appendPoint (pass.inputDb, pass.outputDb, pass.gainDb, nowTicks);
        pass.published = true;
    }

    return pass;
}
} // namespace NEVOVisualization
