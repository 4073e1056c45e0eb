#pragma once

#include "dsp/AnalysisWorkerThread.h"
#include "dsp/PolarFeedRing.h"
#include "dsp/VisualizationResults.h"

namespace NEVOVisualization
{
/**
    "PolarProcessing": peak hold, RMS and mid value of the stereo signal in the hub's PolarFeedRing,
    published into VisualizationResults::polar. It takes at most maxBatch entries per pass and
    starts the next pass at once while there is anything to take; idle, it rests until woken.

    Threads: start, prepareToRun and stop on the owner's thread while no pass runs elsewhere;
    processPass on the worker, or directly by a caller while the worker is not running.
*/
class PolarProcessingThread final : public AnalysisWorkerThread
{
public:
    static constexpr int maxBatch = 256;
    static constexpr int rmsSampleCount = 1024;
    static constexpr float peakHoldDecayPerSample = 0.999f;
    static constexpr float silenceThreshold = 1.0e-4f;

    PolarProcessingThread();
    ~PolarProcessingThread() override;

    /** Takes the ring, the results and the rate, clears the measurement and starts the worker. */
    void start (PolarFeedRing* ring, VisualizationResults* results, double sampleRate);

    /** What start does short of starting the worker; for callers that drive the passes. */
    void prepareToRun (PolarFeedRing* ring, VisualizationResults* results, double sampleRate) noexcept;

    /** Entries taken by one pass: 0 when the pass found nothing (or no ring or results). */
    int processPass (std::int64_t nowTicks) noexcept;

    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    void markBacklog() noexcept override;

private:
    int runPass (std::int64_t nowTicks) override;
    bool hasWork() const noexcept override;
    void restartForNewConsumer() override;
    void clearPublishedFlag() noexcept override;
    void clearMeasurement() noexcept;

    PolarFeedRing* ring = nullptr;
    VisualizationResults* results = nullptr;
    std::atomic<double> sampleRate { 48000.0 };

    float peakLeft = 0.0f, peakRight = 0.0f;
    double sumSquaresLeft = 0.0, sumSquaresRight = 0.0; // double, so full-scale garbage cannot overflow them
    int sampleCount = 0;
    std::array<PolarFeedRing::Sample, (std::size_t) maxBatch> batch {};
};
} // namespace NEVOVisualization
