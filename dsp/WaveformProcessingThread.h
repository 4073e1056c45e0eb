#pragma once

#include "dsp/AnalysisWorkerThread.h"
#include "dsp/VisualizationResults.h"

namespace NEVOVisualization
{
/**
    "WaveformProcessing": drains one WaveformRing reader slot and appends one point per pass to a
    WaveformHistory: the largest input level, output level and gain (in dB) among the frames the
    pass took. A pass takes at most maxBatch frames, several times what 16 ms of 192 kHz audio
    leaves, then the worker waits passIntervalMs; a pass that took nothing rests until woken.

    The mode is both the reader slot (1 to 4; anything else reads slot 0) and the history: modes 0
    and 3 write history 0, any other mode history 1. A worker that finds no ring when it starts
    ends at once.

    Threads: start, prepareToRun and stop on the owner's thread; setRing from any thread;
    processPass on the worker, or directly by a caller while the worker is not running.
*/
class WaveformProcessingThread final : public AnalysisWorkerThread
{
public:
    static constexpr int maxBatch = 16384;
    static constexpr int passIntervalMs = 16;
    static constexpr float floorDb = -100.0f;

    /** What one pass did; the levels are those of the point it appended. */
    struct Pass
    {
        int entriesTaken = 0;
        bool published = false;
        float inputDb = floorDb, outputDb = floorDb, gainDb = floorDb;
    };

    WaveformProcessingThread (int mode, VisualizationResults* results);
    ~WaveformProcessingThread() override;

    int getMode() const noexcept { return mode; }

    /** Puts in a new ring and returns the one it replaces. */
    WaveformRing* setRing (WaveformRing* ring) noexcept
    {
        return waveformRing.exchange (ring, std::memory_order_acq_rel);
    }
    WaveformRing* getRing() const noexcept { return waveformRing.load (std::memory_order_acquire); }

    /** Stores the rate (the histories do not depend on it) and starts the worker unless it runs. */
    void start (double rate);

    /** What start does short of starting the worker; for callers that drive the passes. */
    void prepareToRun (double rate) noexcept;

    void markBacklog() noexcept override;

    Pass processPass (std::int64_t nowTicks) noexcept;

    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

private:
    int runPass (std::int64_t nowTicks) override;
    bool hasWork() const noexcept override;
    void restartForNewConsumer() override;
    void clearPublishedFlag() noexcept override;
    void run() override;

    const int mode;
    WaveformHistory* const history;
    std::atomic<WaveformRing*> waveformRing { nullptr };
    std::atomic<double> sampleRate { 48000.0 };
};
} // namespace NEVOVisualization
