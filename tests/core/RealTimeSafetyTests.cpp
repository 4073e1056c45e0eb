// processBlock must neither allocate nor take a blocking lock once prepared. This program replaces
// the global allocator (operator new and malloc) and pthread_mutex_lock with counting versions that
// count on the thread under test only. Sanitizer builds bring their own allocator and lock
// interceptors, so there the replacements are left out and the test is skipped.

#include "AllocationWatch.h"
#include "PreparedProcessor.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVALENT_COUNTING_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ORVALENT_COUNTING_ALLOCATOR 0
#endif
#endif
#ifndef ORVALENT_COUNTING_ALLOCATOR
#define ORVALENT_COUNTING_ALLOCATOR 1
#endif

namespace
{
struct Counts
{
    long allocations = 0;
    long locks = 0;
    long tryLocks = 0;
};

thread_local bool counting = false;
thread_local Counts counts;

std::atomic<bool> watchingSizes { false };
std::atomic<std::size_t> largestWatched { 0 };

void noteAllocation (std::size_t size) noexcept
{
    if (counting)
        ++counts.allocations;

    if (watchingSizes.load (std::memory_order_relaxed))
    {
        auto largest = largestWatched.load (std::memory_order_relaxed);
        while (size > largest && ! largestWatched.compare_exchange_weak (largest, size, std::memory_order_relaxed))
        {
        }
    }
}

/** Counts on this thread while it lives. */
struct ScopedCounting
{
    ScopedCounting() noexcept
    {
        counts = {};
        counting = true;
    }
    ~ScopedCounting() { counting = false; }
};
} // namespace

namespace allocationwatch
{
bool isAvailable() noexcept { return ORVALENT_COUNTING_ALLOCATOR != 0; }

void start() noexcept
{
    largestWatched.store (0);
    watchingSizes.store (true);
}

std::size_t stop() noexcept
{
    watchingSizes.store (false);
    return largestWatched.load();
}
} // namespace allocationwatch

#if ORVALENT_COUNTING_ALLOCATOR
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);

    void* malloc (size_t size)
    {
        noteAllocation (size);
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation (count * size);
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        noteAllocation (size);
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer) { __libc_free (pointer); }

    // glibc's own entry points, exported under a fixed version.
    int realMutexLock (pthread_mutex_t*);
    int realMutexTryLock (pthread_mutex_t*);
    __asm__(".symver realMutexLock,__pthread_mutex_lock@GLIBC_2.2.5");
    __asm__(".symver realMutexTryLock,__pthread_mutex_trylock@GLIBC_2.2.5");

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (counting)
            ++counts.locks;
        return realMutexLock (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        if (counting)
            ++counts.tryLocks;
        return realMutexTryLock (mutex);
    }
}

void* operator new (std::size_t size)
{
    noteAllocation (size);
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation (size);
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }

void* operator new (std::size_t size, std::align_val_t alignment)
{
    noteAllocation (size);
    void* p = nullptr;
    if (posix_memalign (&p, std::max ((std::size_t) alignment, sizeof (void*)), size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return p;
}

void* operator new[] (std::size_t size, std::align_val_t alignment) { return operator new (size, alignment); }

void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
#endif

TEST (RealTimeSafety, TheCountersSeeAllocationsAndLocks)
{
#if ORVALENT_COUNTING_ALLOCATOR
    Counts seen;
    {
        const ScopedCounting scope;
        auto vector = std::make_unique<std::vector<int>> (100);
        std::mutex mutex;
        mutex.lock();
        mutex.unlock();
        seen = counts;
    }
    EXPECT_GE (seen.allocations, 2);
    EXPECT_EQ (seen.locks, 1);
#else
    GTEST_SKIP() << "sanitizer builds keep their own allocator";
#endif
}

TEST (RealTimeSafety, ProcessBlockNeitherAllocatesNorLocksOncePrepared)
{
#if ORVALENT_COUNTING_ALLOCATOR
    struct Case
    {
        int preparedBlock;
        int hostBlock;
    };

    // Host blocks above the prepared size (and above the work buffers) included.
    const Case cases[] = { { 512, 1 },   { 512, 64 }, { 512, 512 },  { 512, 4096 },
                           { 64, 4096 }, { 1, 512 },  { 4096, 9000 } };

    for (const auto& c : cases)
    {
        testsupport::PreparedProcessor processor (48000.0, c.preparedBlock);
        processor.setParameter ("nav4_button", 1.0f);
        processor.setParameter ("loudnessMeterEnabled", 1.0f);

        auto block = testsupport::makeBlock (2, c.hostBlock, 0, testsupport::rampSignal);
        juce::MidiBuffer midi;
        processor->processBlock (block, midi); // the first block settles nothing that later blocks need

        Counts total;
        for (int round = 0; round < 24; ++round)
        {
            // Parameter changes and requests come from other threads; only the block is counted.
            processor->parameterUpdateManager.updateParameter ("bypass", (round / 3) % 2 == 0 ? 1.0f : 0.0f);
            processor->parameterUpdateManager.updateParameter ("inputLevelingEnabled", round % 5 == 0 ? 1.0f : 0.0f);
            if (round % 4 == 1)
                processor->requestReset (round % 3, round % 2 == 0);
            if (round == 10)
                processor->requestLimiterSettling();
            if (round == 12)
                processor->loudnessReadings.requestReset();

            const ScopedCounting scope;
            processor->processBlock (block, midi);
            total.allocations += counts.allocations;
            total.locks += counts.locks;
            total.tryLocks += counts.tryLocks;
        }

        EXPECT_EQ (total.allocations, 0) << "prepared " << c.preparedBlock << ", host block " << c.hostBlock;
        EXPECT_EQ (total.locks, 0) << "prepared " << c.preparedBlock << ", host block " << c.hostBlock;
        EXPECT_GT (total.tryLocks, 0) << "the load history is still recorded";
    }
#else
    GTEST_SKIP() << "sanitizer builds keep their own allocator";
#endif
}
