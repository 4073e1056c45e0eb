#pragma once

#include "dsp/AnalysisRings.h"
#include "dsp/FiniteSamples.h"
#include "platform/WakeSignal.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace NEVOVisualization
{
/**
    Who reads the hub's results. A hub thread passes only while at least one consumer is
    registered; each time the count rises from zero the generation moves on, and the thread starts
    afresh from the newest audio before its next pass.
*/
struct HubConsumers
{
    std::atomic<int> count { 0 };
    std::atomic<std::uint32_t> generation { 0 };
};

/**
    Base of the analysis hub's worker threads: a loop of passes while running is set and the
    framework's exit flag is clear. Each pass says how long to wait before the next one, or that it
    found nothing to do; then the thread rests until wakeIfWaitingForWork (the audio thread, after
    it pushed), wake (registration, prepare) or a stop wakes it. With consumers set and none
    registered, it clears its published flag and rests as well. All waits are on one WakeSignal, so
    no thread is ever polled or killed.

    Threads: requestStop, stop, wake and setConsumers from the owner's thread; wakeIfWaitingForWork
    from the audio thread; runPass on the worker (or directly from a caller that drives the passes
    itself while the worker is not running).
*/
class AnalysisWorkerThread : public juce::Thread
{
public:
    using juce::Thread::Thread;

    /** What runPass returns when it found nothing to do: rest until woken. */
    static constexpr int restUntilWoken = -1;

    /** Clears running and wakes the worker without waiting for it. */
    void requestStop() noexcept
    {
        running.store (false, std::memory_order_release);
        signalThreadShouldExit();
        wakeSignal.post();
    }

    /** Clears running, wakes the worker and waits until it has left its pass. */
    void stop()
    {
        requestStop();
        stopThread (-1);
    }

    /** Ends any wait or rest now. */
    void wake() noexcept { wakeSignal.post(); }

    /**
        Audio thread, after pushing and a sequentially consistent fence: wakes the worker if it rests
        for want of work. At most one post per rest; lock-free and allocation-free.
    */
    void wakeIfWaitingForWork() noexcept
    {
        if (waitingForWork.load (std::memory_order_relaxed) && waitingForWork.exchange (false))
            wakeSignal.post();
    }

    /** Notes where the ring's writer is now: a new first consumer sees only what comes after. */
    virtual void markBacklog() noexcept = 0;

    /** The hub's consumer count this thread follows; null (the default) passes without consumers. */
    void setConsumers (const HubConsumers* hubConsumers) noexcept { consumers = hubConsumers; }

    /** True while the worker rests for want of work or of consumers. */
    bool isResting() const noexcept { return resting.load (std::memory_order_acquire); }

    /** Rests the worker has left because something woke it; counted for tests. */
    std::int64_t getNumWakeUps() const noexcept { return wakeUps.load (std::memory_order_relaxed); }

protected:
    /** One pass at the given high-resolution tick count; returns the milliseconds to wait after it. */
    virtual int runPass (std::int64_t nowTicks) = 0;

    /** Whether a pass would find anything to take now. */
    virtual bool hasWork() const noexcept = 0;

    /**
        A new first consumer: drop the backlog up to the write index markBacklog took, start the
        measurement as start does, clear the flag.
    */
    virtual void restartForNewConsumer() = 0;

    /** The last consumer has left: clear this thread's updated flag. */
    virtual void clearPublishedFlag() noexcept = 0;

    /** Upkeep on every wake, with or without consumers (for example a new rate's window). */
    virtual void keepUp() {}

    void run() override
    {
        while (shouldKeepRunning())
        {
            keepUp();

            if (consumers != nullptr)
            {
                if (consumers->count.load() == 0)
                {
                    clearPublishedFlag();
                    rest();
                    continue;
                }

                const auto generation = consumers->generation.load();
                if (generation != seenGeneration)
                {
                    seenGeneration = generation;
                    restartForNewConsumer();
                }
            }

            const auto waitMs = runPass (juce::Time::getHighResolutionTicks());
            if (waitMs == restUntilWoken)
                restUntilWork();
            else if (waitMs > 0)
                wakeSignal.wait (waitMs);
        }
    }

    bool shouldKeepRunning() const noexcept { return ! threadShouldExit() && running.load (std::memory_order_acquire); }

    std::atomic<bool> running { false };
    std::atomic<std::int64_t> backlogEnd { 0 };

private:
    void rest() noexcept
    {
        resting.store (true, std::memory_order_release);
        if (wakeSignal.wait())
            wakeUps.fetch_add (1, std::memory_order_relaxed);
        resting.store (false, std::memory_order_release);
    }

    void restUntilWork() noexcept
    {
        waitingForWork.store (true);
        std::atomic_thread_fence (std::memory_order_seq_cst);

        if (hasWork() || ! shouldKeepRunning())
        {
            // Found work after all; when the audio thread has already taken the flag, take its post too.
            if (! waitingForWork.exchange (false))
                wakeSignal.wait();
            return;
        }

        rest();
        waitingForWork.store (false);
    }

    WakeSignal wakeSignal;
    std::atomic<bool> waitingForWork { false };
    std::atomic<bool> resting { false };
    std::atomic<std::int64_t> wakeUps { 0 };
    const HubConsumers* consumers = nullptr;
    std::uint32_t seenGeneration = 0;
};

/**
    Takes up to maxEntries frames waiting for the reader slot, in chunks, and hands each chunk to
    consume as (const Frame*, int count) in ring order. Stops early when nothing is waiting any more
    or an entry is still torn after its retry; that entry stays at the slot's read index for the next
    pass. Returns the frames taken.
*/
template <typename Frame, int ringCapacity, int maxReaderSlots, typename Consume>
int drainRingChunks (SequencedRing<Frame, ringCapacity, maxReaderSlots>& ring, int readerSlot, int maxEntries,
                     Consume&& consume) noexcept
{
    constexpr int chunkSize = 64;
    std::array<Frame, chunkSize> chunk;
    int taken = 0;

    while (taken < maxEntries)
    {
        const auto wanted = std::min (chunkSize, maxEntries - taken);
        auto got = 0;

        if (ring.read (readerSlot, chunk.data(), wanted))
            got = wanted;
        else
            while (got < wanted && ring.read (readerSlot, chunk.data() + got, 1))
                ++got;

        if (got > 0)
            consume (static_cast<const Frame*> (chunk.data()), got);

        taken += got;
        if (got < wanted)
            break;
    }

    return taken;
}

/** As drainRingChunks, handing each frame to consume on its own. */
template <typename Frame, int ringCapacity, int maxReaderSlots, typename Consume>
int drainRing (SequencedRing<Frame, ringCapacity, maxReaderSlots>& ring, int readerSlot, int maxEntries,
               Consume&& consume) noexcept
{
    return drainRingChunks (ring, readerSlot, maxEntries,
                            [&consume] (const Frame* frames, int count)
                            {
                                for (int i = 0; i < count; ++i)
                                    consume (frames[i]);
                            });
}
} // namespace NEVOVisualization
