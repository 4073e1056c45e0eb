#pragma once

#include "dsp/LoudnessMeterCore.h"
#include "platform/WakeSignal.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

/**
    The full loudness set of one stereo stream (momentary, short-term, integrated, loudness range,
    true peak), measured off the audio thread. The audio thread only copies samples into a lock-free
    FIFO; a worker thread measures every complete 512-frame chunk waiting there, then waits 2 ms.
    While less than a chunk waits and no reset is asked, the worker sleeps until the push that
    completes a chunk, a reset, a prepare or a stop wakes it.

    Threads: pushSamples on the audio thread (the FIFO's only writer); prepare and stop on the
    processor's prepare/release calls with audio stopped; reset from any thread (a request the
    worker carries out before its next chunk); the getters from any thread.
*/
class LoudnessAnalyzer
{
public:
    static constexpr int fifoCapacity = 96000; // floats, interleaved left/right
    static constexpr int chunkFrames = 512;
    static constexpr int passIntervalMs = 2;

    /** The published values, in order; each loudness figure is published twice. */
    enum Result
    {
        momentaryFirst,
        momentarySecond,
        shortTermFirst,
        shortTermSecond,
        integratedFirst,
        integratedSecond,
        rangeFirst,
        rangeSecond,
        truePeakFirst,
        truePeakSecond,
        numResults
    };

    static constexpr float defaultLoudness = -60.0f;
    static constexpr float defaultRange = 0.0f;
    static constexpr float defaultTruePeak = -100.0f;

    /** What one measured chunk yields, as it is published (-100 for a loudness with no value). */
    struct ChunkFigures
    {
        float momentary, shortTerm, integrated, range;
        std::optional<float> truePeak;
    };

    LoudnessAnalyzer();
    ~LoudnessAnalyzer();

    /** Sets the rate, keeps the measurement's history, empties the FIFO, publishes the defaults and starts the worker.
     */
    void prepare (double newSampleRate, int newBlockSize);

    /** Copies the frames into the FIFO, or drops the whole call when they do not fit. Mono: pass left twice. */
    void pushSamples (const float* left, const float* right, int numFrames) noexcept;

    /**
        Restarts the measurement: the defaults are published at once, and before its next chunk the
        worker discards what the FIFO holds and starts all figures afresh, integrated loudness,
        range and true-peak history included.
    */
    void reset() noexcept;

    /** Ends the worker and releases the meter; the published values stay. */
    void stop();

    float getResult (Result which) const noexcept { return results[(size_t) which].load(); }

    /** The published values, written by the worker only (tests may preset them). */
    std::array<std::atomic<float>, numResults> results;
    float getMomentaryLoudness() const noexcept { return getResult (momentaryFirst); }
    float getShortTermLoudness() const noexcept { return getResult (shortTermFirst); }
    float getIntegratedLoudness() const noexcept { return getResult (integratedFirst); }
    float getLoudnessRange() const noexcept { return getResult (rangeFirst); }
    float getTruePeak() const noexcept { return getResult (truePeakFirst); }

    double getSampleRate() const noexcept { return sampleRate; }
    bool isWorkerRunning() const noexcept { return workerRunning.load(); }

    /** Frames waiting in the FIFO. */
    int getNumPendingFrames() const noexcept { return fifo.getNumReady() / 2; }

    /** Frames measured since the last prepare or applied reset. */
    std::int64_t getNumMeasuredFrames() const noexcept { return measuredFrames.load(); }

    /** Passes the worker has run since construction. */
    std::int64_t getNumPasses() const noexcept { return passes.load(); }

    /** True from a reset until the worker has carried it out. */
    bool isResetPending() const noexcept { return resetRequested.load(); }

    /** True while the worker sleeps for want of a chunk. */
    bool isResting() const noexcept { return resting.load(); }

    /** Sleeps the worker has left because something woke it (a push, reset, prepare or stop). */
    std::int64_t getNumWakeUps() const noexcept { return wakeUps.load(); }

    /** One chunk of the worker's pass: the meter step, then the chunk's true peak. */
    static ChunkFigures measureChunk (LoudnessMeterState& state, const double* left, const double* right,
                                      int frames) noexcept;

private:
    void threadLoop();
    void restUntilWoken() noexcept;
    bool hasWork() const noexcept;
    void wakeIfResting() noexcept;
    void processPending() noexcept;
    void applyResetRequest() noexcept;
    void publishDefaults() noexcept;
    void publish (const ChunkFigures& figures) noexcept;

    std::unique_ptr<LoudnessMeterState> meterState;
    bool initialised = false;

    std::thread worker;
    std::atomic<bool> stopRequested { false };
    std::atomic<bool> resetRequested { false };
    std::atomic<bool> workerRunning { false };
    std::atomic<bool> waitingForWork { false };
    std::atomic<bool> resting { false };
    std::atomic<std::int64_t> wakeUps { 0 };
    WakeSignal wakeSignal;

    juce::AbstractFifo fifo { fifoCapacity };
    std::vector<float> fifoBuffer;
    std::vector<double> chunkLeft, chunkRight;

    std::atomic<std::int64_t> measuredFrames { 0 };
    std::atomic<std::int64_t> passes { 0 };

    double sampleRate = 48000.0;
    int blockSize = 0;

    JUCE_DECLARE_NON_COPYABLE (LoudnessAnalyzer)
};
