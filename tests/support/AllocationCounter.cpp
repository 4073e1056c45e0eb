/*
 * Replaces the program's malloc family, operator new and delete, and pthread mutex lock calls with
 * versions that record the call and then hand it to glibc. Recording goes to per-thread totals
 * that only grow, and only while that thread has a scope open; a scope remembers the totals at its
 * start and reports the difference. A separate process-wide watch keeps the largest requested size
 * across threads, whether or not a scope is open. Where the replacements are compiled out, the
 * scope and watch functions remain and report zero.
 */
#include "AllocationCounter.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVALENT_COUNTING_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// Clang reports sanitizers through __has_feature. The test is nested because a compiler without
// that macro could not parse it in the same condition as defined().
#define ORVALENT_COUNTING_ALLOCATOR 0
#endif
#endif
#ifndef ORVALENT_COUNTING_ALLOCATOR
#if defined(__GLIBC__)
#define ORVALENT_COUNTING_ALLOCATOR 1
#else
// The replacements forward to __libc_ entry points, which other C libraries need not provide.
#define ORVALENT_COUNTING_ALLOCATOR 0
#endif
#endif

namespace
{
// Plain thread-locals of the executable, so reading them never allocates or locks.
struct Totals
{
    long long allocations = 0, locks = 0, tryLocks = 0;
};

// The initial-exec model reads the variable at a fixed offset from the thread pointer. A dynamic
// model may call into the loader, which can allocate and so re-enter noteAllocation.
__attribute__ ((tls_model ("initial-exec"))) thread_local int countingDepth = 0;
__attribute__ ((tls_model ("initial-exec"))) thread_local Totals totals;

std::atomic<bool> watchingSizes { false };
std::atomic<std::size_t> largestWatched { 0 };

[[maybe_unused]] void noteAllocation (std::size_t size) noexcept
{
    if (countingDepth > 0)
        ++totals.allocations;

    if (watchingSizes.load (std::memory_order_relaxed))
    {
        auto largest = largestWatched.load (std::memory_order_relaxed);
        // A failed exchange reloads largest, so the size is compared again. With 64 stored and
        // size 100, if another thread stores 256 first, the exchange fails, largest becomes 256
        // and the loop ends without lowering it.
        while (size > largest && ! largestWatched.compare_exchange_weak (largest, size, std::memory_order_relaxed))
        {
        }
    }
}
} // namespace

namespace testsupport
{
// Nesting works because nothing is reset: if the outer scope starts at 0 and two allocations
// follow, an inner one starts at 2; after three more, the inner reports 3 and the outer 5.
ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : startAllocations (totals.allocations), startLocks (totals.locks), startTryLocks (totals.tryLocks)
{
    ++countingDepth;
}

// Depth and totals are thread-local, so a scope must be read and destroyed on the thread that
// created it.
ScopedAllocationCounter::~ScopedAllocationCounter() { --countingDepth; }

bool ScopedAllocationCounter::isAvailable() noexcept { return ORVALENT_COUNTING_ALLOCATOR != 0; }

long long ScopedAllocationCounter::getCount() const noexcept { return totals.allocations - startAllocations; }
long long ScopedAllocationCounter::getLockCount() const noexcept { return totals.locks - startLocks; }
long long ScopedAllocationCounter::getTryLockCount() const noexcept { return totals.tryLocks - startTryLocks; }

namespace allocationwatch
{
bool isAvailable() noexcept { return ScopedAllocationCounter::isAvailable(); }

void start() noexcept
{
    // Cleared before the watch is switched on; the other way round, the reset could wipe a size
    // noted in between.
    largestWatched.store (0);
    watchingSizes.store (true);
}

std::size_t stop() noexcept
{
    watchingSizes.store (false);
    return largestWatched.load();
}
} // namespace allocationwatch
} // namespace testsupport

#if ORVALENT_COUNTING_ALLOCATOR
// The malloc family forwards to glibc's own entry points, so all memory still comes from and goes back
// to the one allocator; calls from JUCE's modules and the C++ runtime come through here too.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);
    void* __libc_memalign (size_t, size_t);
    void* __libc_valloc (size_t);
    void* __libc_pvalloc (size_t);

    void* malloc (size_t size)
    {
        // Must call the __libc_ name: calling malloc here would recurse.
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
        // Notes the whole new size, not the growth: going from 100 to 150 bytes counts as one
        // allocation of 150.
        noteAllocation (size);
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer) { __libc_free (pointer); }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation (size);
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation (size);
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        // Alignment must be a multiple of the pointer size and a power of two. With 8-byte
        // pointers, 4 fails the first test, and 24 passes it but fails the second (24 & 23 is 16).
        // A rejected request is not counted.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        noteAllocation (size);
        *result = __libc_memalign (alignment, size);
        // A null result is a failure only when bytes were asked for.
        return *result != nullptr || size == 0 ? 0 : ENOMEM;
    }

    void* valloc (size_t size)
    {
        noteAllocation (size);
        return __libc_valloc (size);
    }

    void* pvalloc (size_t size)
    {
        noteAllocation (size);
        return __libc_pvalloc (size);
    }

    // glibc's own entry points, exported under a fixed version.
    int realMutexLock (pthread_mutex_t*);
    int realMutexTryLock (pthread_mutex_t*);
    // Ties the local name to glibc's symbol, so the replacement below can reach the real lock
    // without calling itself.
    __asm__(".symver realMutexLock,__pthread_mutex_lock@GLIBC_2.2.5");
    __asm__(".symver realMutexTryLock,__pthread_mutex_trylock@GLIBC_2.2.5");

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (countingDepth > 0)
            ++totals.locks;
        return realMutexLock (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        // Counts the attempt before its outcome is known, so a try-lock that finds the mutex busy
        // counts too.
        if (countingDepth > 0)
            ++totals.tryLocks;
        return realMutexTryLock (mutex);
    }
}

namespace
{
void* allocateOrThrow (std::size_t size)
{
    noteAllocation (size);
    // Goes straight to __libc_malloc, since passing through malloc above would count one new
    // twice. Zero bytes become one because operator new must not return null on success.
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    noteAllocation (size);
    // Raises small alignments to the pointer size, so 4 becomes 8 on a 64-bit target.
    return __libc_memalign (std::max ((std::size_t) alignment, sizeof (void*)), size == 0 ? 1 : size);
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    // allocateAligned has already noted the request, so it is not noted again here.
    if (auto* p = allocateAligned (size, alignment))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation (size);
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}

// Every form of delete can end in the same call because plain and aligned blocks alike come from
// glibc's allocator; the size and alignment arguments are not needed.
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { __libc_free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free (p); }
#endif
