/*
 * Drains the polar feed ring in batches and turns the samples into a decaying peak, a block RMS
 * and a mid value, published in results->polar. processPass does the measuring, and runPass turns
 * its count into the wait before the next pass: none after a batch, a rest when nothing was taken.
 * Peaks and square sums live in members, so a measurement can span several batches.
 */
#include "dsp/PolarProcessingThread.h"

#include <cmath>

namespace NEVOVisualization
{
PolarProcessingThread::PolarProcessingThread() : AnalysisWorkerThread ("PolarProcessing") {}

// The worker has to end here, while the overrides and members its passes use still exist.
PolarProcessingThread::~PolarProcessingThread() { stop(); }

void PolarProcessingThread::start (PolarFeedRing* newRing, VisualizationResults* newResults, double rate)
{
    // A running worker reads ring and results without a lock, so only the atomic rate is taken
    // then; the other arguments are ignored.
    if (isThreadRunning())
    {
        sampleRate.store (rate, std::memory_order_relaxed);
        return;
    }

    prepareToRun (newRing, newResults, rate);
    startThread();
}

void PolarProcessingThread::prepareToRun (PolarFeedRing* newRing, VisualizationResults* newResults,
                                          double rate) noexcept
{
    ring = newRing;
    results = newResults;
    sampleRate.store (rate, std::memory_order_relaxed);
    running.store (true, std::memory_order_release);
    clearMeasurement();
}

void PolarProcessingThread::clearMeasurement() noexcept
{
    peakLeft = peakRight = 0.0f;
    sumSquaresLeft = sumSquaresRight = 0.0;
    sampleCount = 0;
}

int PolarProcessingThread::runPass (std::int64_t nowTicks) { return processPass (nowTicks) > 0 ? 0 : restUntilWoken; }

bool PolarProcessingThread::hasWork() const noexcept { return ring != nullptr && ring->getNumWaiting() > 0; }

// Skips just what was waiting when markBacklog last ran; entries pushed since then are kept, and
// peaks and sums start from zero.
void PolarProcessingThread::restartForNewConsumer()
{
    clearPublishedFlag();
    if (ring != nullptr)
        ring->skipTo ((std::uint64_t) backlogEnd.load());
    clearMeasurement();
}

void PolarProcessingThread::markBacklog() noexcept
{
    backlogEnd.store (ring != nullptr ? (std::int64_t) ring->getWriteIndex() : 0);
}

void PolarProcessingThread::clearPublishedFlag() noexcept
{
    if (results != nullptr)
        results->polar.updated.store (false, std::memory_order_release);
}

int PolarProcessingThread::processPass (std::int64_t nowTicks) noexcept
{
    if (ring == nullptr || results == nullptr)
        return 0;

    // The index is handed back inside read, before the copies are processed.
    const auto taken = ring->read (batch.data(), maxBatch);
    if (taken == 0)
        return 0;

    const juce::ScopedNoDenormals noDenormals;
    auto& polar = results->polar;
    auto mid = polar.load (PolarResults::mid);
    auto lastLeft = polar.load (PolarResults::lastLeft);
    auto lastRight = polar.load (PolarResults::lastRight);

    for (int i = 0; i < taken; ++i)
    {
        const auto left = finiteOrSilence (batch[(std::size_t) i].left);
        const auto right = finiteOrSilence (batch[(std::size_t) i].right);

        ++sampleCount;
        // The decay is per sample, not per pass: a peak of 1.0 is down to about 0.37 after 1000
        // silent samples, however they were batched.
        peakLeft = std::max (peakLeft * peakHoldDecayPerSample, std::abs (left));
        peakRight = std::max (peakRight * peakHoldDecayPerSample, std::abs (right));
        sumSquaresLeft += (double) left * left;
        sumSquaresRight += (double) right * right;

        if (std::abs (left) > silenceThreshold || std::abs (right) > silenceThreshold)
        {
            if (std::sqrt (left * left + right * right) > silenceThreshold)
            {
                mid = left * 0.5f + right * 0.5f;
                lastLeft = left;
                lastRight = right;
            }
        }
        else
        {
            mid = lastLeft = lastRight = 0.0f;
        }
    }

    polar.store (PolarResults::peakLeft, peakLeft);
    polar.store (PolarResults::peakRight, peakRight);
    polar.store (PolarResults::mid, mid);
    polar.store (PolarResults::lastLeft, lastLeft);
    polar.store (PolarResults::lastRight, lastRight);

    // Tested once per batch, so a block may overshoot: 1023 samples plus a batch of 256 make 1279,
    // and the division uses that real count. Until a block is full the record keeps the previous
    // RMS.
    if (sampleCount >= rmsSampleCount)
    {
        const auto rmsLeft = (float) std::sqrt (sumSquaresLeft / sampleCount);
        const auto rmsRight = (float) std::sqrt (sumSquaresRight / sampleCount);
        polar.store (PolarResults::rmsLeft, rmsLeft);
        polar.store (PolarResults::rmsRight, rmsRight);
        // Both sides must be above the threshold: 0.2 on the left with a silent right gives 0, not
        // 0.1.
        polar.store (PolarResults::rmsMid, (rmsLeft > silenceThreshold && rmsRight > silenceThreshold)
                                               ? rmsLeft * 0.5f + rmsRight * 0.5f
                                               : 0.0f);
        sumSquaresLeft = sumSquaresRight = 0.0;
        sampleCount = 0;
    }

    polar.markPublished (nowTicks);
    return taken;
}
} // namespace NEVOVisualization
