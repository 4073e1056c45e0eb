#pragma once

#include "dsp/AnalysisRings.h"
#include "dsp/FiniteSamples.h"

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
    Base of the analysis hub's worker threads: a loop of passes while running is set and the
    framework's exit flag is clear. Each pass says how long to wait before the next one; the wait
    is the thread's own event, so stopping wakes it at once and no thread is ever killed.

    Threads: requestStop and stop from the owner's thread; runPass on the worker (or directly from
    a caller that drives the passes itself while the worker is not running).
*/
class AnalysisWorkerThread : public juce::Thread
{
public:
    using juce::Thread::Thread;

    /** Clears running and wakes the worker without waiting for it. */
    void requestStop() noexcept
    {
        running.store (false, std::memory_order_release);
        signalThreadShouldExit();
        notify();
    }

    /** Clears running, wakes the worker and waits until it has left its pass. */
    void stop()
    {
        requestStop();
        stopThread (-1);
    }

protected:
    /** One pass at the given high-resolution tick count; returns the milliseconds to wait after it. */
    virtual int runPass (std::int64_t nowTicks) = 0;

    void run() override
    {
        while (! threadShouldExit() && running.load (std::memory_order_acquire))
        {
            const auto waitMs = runPass (juce::Time::getHighResolutionTicks());
            if (waitMs > 0)
                wait (waitMs);
        }
    }

    std::atomic<bool> running { false };
};

/**
    Takes up to maxEntries frames waiting for the reader slot, in chunks, and hands each to consume
    in ring order. Stops early when nothing is waiting any more or an entry is still torn after its
    retry; that entry stays at the slot's read index for the next pass. Returns the frames taken.
*/
template <typename Frame, int ringCapacity, int maxReaderSlots, typename Consume>
int drainRing (SequencedRing<Frame, ringCapacity, maxReaderSlots>& ring, int readerSlot, int maxEntries,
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

        for (int i = 0; i < got; ++i)
            consume (chunk[(std::size_t) i]);

        taken += got;
        if (got < wanted)
            break;
    }

    return taken;
}
} // namespace NEVOVisualization
