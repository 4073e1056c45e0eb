#pragma once

#include "dsp/AnalysisRings.h"
#include "dsp/MeteringProcessingThread.h"
#include "dsp/PolarFeedRing.h"
#include "dsp/PolarProcessingThread.h"
#include "dsp/VisualizationResults.h"
#include "dsp/WaveformProcessingThread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

/**
    The processor's analysis hub. Five worker threads turn the processor's rings into display
    values in one VisualizationResults block: the polar thread reads the hub's own PolarFeedRing,
    two metering threads read MeteringRing slots 6 and 7, two waveform threads WaveformRing slots
    3 and 4. The first prepare starts them; later prepares only pass a new sample rate on to the
    metering threads; release (also run by the destructor) stops them.

    The threads pass only while a consumer of their results is registered (registerConsumer names
    which: the polar thread's, the metering threads', the waveform threads') and while their ring
    holds something; otherwise they rest until the audio thread's push (wakeWorkersWithWork), a
    registration, a restart, a prepare or the release wakes them. A consumer that registers while none was
    registered sees, from the threads' next pass on, values of audio pushed after it registered,
    measured from the start state; when the last consumer leaves, the updated flags are cleared.

    Built with Workers::drivenByCaller, prepare sets the threads up without starting them, and the
    caller runs their passes itself (tests and benchmarks).

    Threads: construction, the ring setters, prepare, release and destruction on the thread that
    prepares and destroys the processor; pushPolarSample and wakeWorkersWithWork on the audio
    thread; registerConsumer and the consumer's destruction on any thread but the audio thread;
    isEnabled, getResults and the counters from any thread.
*/
class VisualizationEngine
{
public:
    /** Which threads' results a consumer reads; a set of bits. */
    enum Reads : unsigned
    {
        polarResults = 1u,
        meteringResults = 2u,
        waveformResults = 4u,
        allResults = 7u
    };

    /** A registered reader of the results; leaves when destroyed. Must not outlive the engine. */
    class Consumer
    {
    public:
        Consumer() = default;
        Consumer (Consumer&& other) noexcept
            : engine (std::exchange (other.engine, nullptr)), reads (std::exchange (other.reads, 0u))
        {
        }
        Consumer& operator= (Consumer&& other) noexcept
        {
            if (this != &other)
            {
                leave();
                engine = std::exchange (other.engine, nullptr);
                reads = std::exchange (other.reads, 0u);
            }
            return *this;
        }
        ~Consumer() { leave(); }

        bool isRegistered() const noexcept { return engine != nullptr; }
        /** The Reads bits it registered for; 0 when not registered. */
        unsigned getReads() const noexcept { return reads; }
        void leave() noexcept;

    private:
        friend class VisualizationEngine;
        Consumer (VisualizationEngine& e, unsigned r) noexcept : engine (&e), reads (r) {}
        VisualizationEngine* engine = nullptr;
        unsigned reads = 0;
    };

    enum class Workers
    {
        threaded,
        drivenByCaller
    };

    static constexpr int meteringSlots[2] { 6, 7 };
    static constexpr int waveformSlots[2] { 3, 4 };
    static constexpr double initialSampleRate = 48000.0;

    explicit VisualizationEngine (Workers workers = Workers::threaded);
    ~VisualizationEngine();

    VisualizationEngine (const VisualizationEngine&) = delete;
    VisualizationEngine& operator= (const VisualizationEngine&) = delete;

    /** Not owned; must outlive the engine. Handed on to the metering threads where they exist. */
    void setMeteringRing (MeteringRing* ring) noexcept;

    /** Not owned; must outlive the engine. Exchanged into the waveform threads where they exist. */
    void setWaveformRing (WaveformRing* ring) noexcept;

    /**
        The first call resets the polar feed and the published flags and starts the five threads.
        Later calls store the new rate and hand it to the metering threads, which size their
        windows for it at their next pass; nothing else changes. Returns true.
    */
    bool prepare (double sampleRate);

    /** Stops the threads and clears the feed and the published flags; nothing when not prepared. */
    void release();

    bool isEnabled() const noexcept { return enabled.load (std::memory_order_acquire); }
    bool isPrepared() const noexcept { return prepared.load (std::memory_order_acquire); }

    /**
        Audio thread: feeds one stereo frame to the polar thread. False when the hub is not
        prepared or enabled (nothing counted), or when the feed is full (counted as dropped).
        Never waits, never allocates.
    */
    bool pushPolarSample (float left, float right) noexcept;

    /** Audio thread: pushPolarSample for count frames at once; returns how many were fed. */
    int pushPolarSamples (const float* left, const float* right, int count) noexcept;

    /**
        Audio thread, once per block after the pushes: wakes each hub thread that rests for want of
        work while a consumer is registered. Lock-free, allocation-free, at most one post per rest.
    */
    void wakeWorkersWithWork() noexcept;

    /**
        Registers a reader of the results named by reads (Reads bits); each thread passes while at
        least one reader of its results is registered.
    */
    [[nodiscard]] Consumer registerConsumer (unsigned reads = allResults) noexcept;

    /** Keeps consumer registered while it is wanted: registers it when it is not yet, lets it leave when not wanted. */
    void keepRegistered (Consumer& consumer, bool wanted, unsigned reads = allResults) noexcept
    {
        if (! wanted)
            consumer.leave();
        else if (! consumer.isRegistered() || consumer.getReads() != reads)
            consumer = registerConsumer (reads);
    }

    /**
        The threads of the named results (Reads bits) start afresh, as for a new first consumer: their
        updated flags are cleared now, and from their next pass on they measure, from the start state, only
        audio pushed after this call. For audio that stopped, so that nothing measured before the stop
        shows once it flows again. Any thread but the audio thread.
    */
    void restartMeasurement (unsigned reads) noexcept;

    /** Registered consumers, whatever they read. */
    int getNumConsumers() const noexcept { return numConsumers.load(); }
    /** Registered readers of the polar (0), metering (1) or waveform (2) threads' results. */
    int getNumReaders (int group) const noexcept { return groups[(std::size_t) group].count.load(); }

    /** True when all five threads rest (for want of work or consumers); false before prepare. */
    bool areAllWorkersResting() const noexcept;

    /** The published results; never null. */
    const VisualizationResults* getResults() const noexcept { return results.get(); }

    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_acquire); }
    std::int64_t getDroppedPolarSamples() const noexcept { return dropped.load (std::memory_order_relaxed); }
    /** The sequence number the next polar push will take. */
    std::int64_t getPolarSequence() const noexcept { return sequence.load (std::memory_order_relaxed); }

    const PolarFeedRing& getPolarFeed() const noexcept { return *polarRing; }
    NEVOVisualization::PolarProcessingThread& getPolarThread() noexcept { return *polarThread; }
    /** Metering thread 0 (slot 6) or 1 (slot 7); null before the first prepare. */
    NEVOVisualization::MeteringProcessingThread* getMeteringThread (int index) noexcept;
    /** Waveform thread 0 (slot 3) or 1 (slot 4); null before the first prepare. */
    NEVOVisualization::WaveformProcessingThread* getWaveformThread (int index) noexcept;

private:
    void forEachThread (const std::function<void (NEVOVisualization::AnalysisWorkerThread&)>& visit) const;
    void leaveConsumer (unsigned reads) noexcept;
    void forEachThreadIn (int group, const std::function<void (NEVOVisualization::AnalysisWorkerThread&)>& visit) const;
    void clearGroupFlags (int group) noexcept;

    static constexpr int numGroups = 3;

    const Workers workers;
    std::atomic<int> numConsumers { 0 };
    std::array<NEVOVisualization::HubConsumers, numGroups> groups;
    std::unique_ptr<PolarFeedRing> polarRing;
    std::unique_ptr<VisualizationResults> results;
    std::unique_ptr<NEVOVisualization::PolarProcessingThread> polarThread;
    std::array<std::unique_ptr<NEVOVisualization::MeteringProcessingThread>, 2> meteringThreads;
    std::array<std::unique_ptr<NEVOVisualization::WaveformProcessingThread>, 2> waveformThreads;
    MeteringRing* meteringRing = nullptr;
    WaveformRing* waveformRing = nullptr;

    std::atomic<bool> enabled { true };
    std::atomic<bool> prepared { false };
    std::atomic<std::int64_t> dropped { 0 };
    std::atomic<double> sampleRate { initialSampleRate };
    std::atomic<std::int64_t> sequence { 0 };
};
