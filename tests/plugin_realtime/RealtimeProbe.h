#pragma once

#include <array>
#include <cstddef>

/**
    Counts what a thread does between beginCounting and endCounting: heap allocations and frees, mutex
    acquisitions and waits (condition variables, semaphores, sleeps), each with the call stack it came from.

    The allocator is counted by interposing malloc and its relatives in this test program; operator new
    reaches them through the C++ runtime. Under a sanitizer, whose allocator must not be replaced, the
    sanitizer's allocation hooks count instead. Mutexes and waits are counted by interposing the POSIX
    calls. Only the thread that called beginCounting is counted, and counting itself allocates nothing.
*/
namespace realtimeprobe
{
constexpr size_t maxEvents = 64;
constexpr size_t maxFrames = 16;
constexpr size_t maxDistinctMutexes = 64;

struct Event
{
    enum class Kind
    {
        allocation,
        free,
        mutex,
        wait
    };

    Kind kind = Kind::allocation;
    size_t bytes = 0;            // allocations
    const void* mutex = nullptr; // mutex acquisitions
    std::array<void*, maxFrames> frames {};
    int numFrames = 0;
};

struct Counts
{
    int allocations = 0;
    int frees = 0;
    int mutexAcquisitions = 0;
    int waits = 0;

    /** The first events, in order (at most maxEvents are kept). */
    std::array<Event, maxEvents> events {};
    size_t numEvents = 0;

    /** The distinct mutexes acquired, in first-use order (at most maxDistinctMutexes are kept). */
    std::array<const void*, maxDistinctMutexes> mutexes {};
    size_t numMutexes = 0;

    bool tookMutex (const void* mutex) const
    {
        for (size_t i = 0; i < numMutexes; ++i)
            if (mutexes[i] == mutex)
                return true;
        return false;
    }

    /** True when every event was kept, so that none escapes a check that looks at the events. */
    bool keptEveryEvent() const { return (size_t) (allocations + frees + mutexAcquisitions + waits) == numEvents; }
};

/** Starts counting on the calling thread, from zero. */
void beginCounting() noexcept;

/** Stops counting on the calling thread and returns what was counted. */
const Counts& endCounting() noexcept;
} // namespace realtimeprobe
