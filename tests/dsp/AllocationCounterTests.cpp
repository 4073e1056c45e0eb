/*
 * Checks the per-thread allocation counter before other tests rely on its zeros. The first test
 * opens a fresh scope around each kind of allocation and expects an exact count, so a missed or
 * doubled allocation shows. The second lets another thread allocate while two nested scopes are
 * open on this one.
 */
#include "AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Allocations the optimiser cannot prove unused, so it cannot remove them.
void* volatile escaped = nullptr;
} // namespace

// The counter must see every way our audio code could reach the heap, or its zeros prove nothing.
TEST (AllocationCounter, SeesNewMallocAndJuceBuffers)
{
    if (! testsupport::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer builds keep their own allocator";

    {
        testsupport::ScopedAllocationCounter counter;
        auto object = std::make_unique<int> (1);
        escaped = object.get();
        EXPECT_EQ (counter.getCount(), 1);
    }
    {
        testsupport::ScopedAllocationCounter counter;
        std::vector<double> v;
        v.resize (100);
        escaped = v.data();
        EXPECT_EQ (counter.getCount(), 1);
    }
    {
        testsupport::ScopedAllocationCounter counter;
        juce::AudioBuffer<float> buffer (2, 64);
        // Growing from 64 to 4096 samples needs a second block after the constructor's own, hence
        // two.
        buffer.setSize (2, 4096, true);
        escaped = buffer.getWritePointer (0);
        EXPECT_EQ (counter.getCount(), 2);
    }
    {
        testsupport::ScopedAllocationCounter counter;
        juce::HeapBlock<char> block (16, true);
        escaped = block.get();
        EXPECT_EQ (counter.getCount(), 1);
    }
}

TEST (AllocationCounter, CountsOnlyItsOwnThread)
{
    if (! testsupport::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer builds keep their own allocator";

    std::promise<void> go;
    auto started = go.get_future();
    std::thread other (
        [&started]
        {
            started.wait();
            auto elsewhere = std::make_unique<int> (2);
            escaped = elsewhere.get();
        });

    // Setting up the promise and the thread can allocate on this thread, so both stand before the
    // counters open.
    testsupport::ScopedAllocationCounter outer;
    {
        testsupport::ScopedAllocationCounter inner;
        // Released here and joined before the check, so the other thread's allocation falls inside
        // both scopes.
        go.set_value();
        other.join();
        EXPECT_EQ (inner.getCount(), 0);
    }
    auto counted = std::make_unique<int> (3);
    escaped = counted.get();
    EXPECT_EQ (outer.getCount(), 1);
}
