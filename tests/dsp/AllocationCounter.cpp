/*
 * Counts heap allocations made on a thread while a ScopedAllocationCounter is alive there. The
 * constructor points a thread-local pointer at the object's count, and the malloc-family wrappers
 * and aligned operator new increment through it before allocating, so failed attempts count too.
 * Frees are not counted.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// The dsp test program is linked with --wrap for malloc, calloc and realloc, so calls from our
// code and from JUCE's statically linked modules come through here; operator new is replaced
// below and routed through malloc, so allocations made inside the C++ runtime count as well.

namespace
{
// Null means no counter is active on this thread. Allocations on other threads never reach this
// thread's counter.
thread_local long long* activeCount = nullptr;

// Must not allocate, or the wrapped malloc would call back into it without end.
void noteAllocation() noexcept
{
    if (activeCount != nullptr)
        ++*activeCount;
}

void* allocateOrThrow (std::size_t size)
{
    // No noteAllocation() here, since the wrapped malloc already counts the call. malloc (0) may
    // return null, which would look like failure, so zero becomes one byte.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    const auto a = static_cast<std::size_t> (alignment);
    // aligned_alloc is not among the wrapped functions, so it is counted by hand.
    noteAllocation();
    // Rounds the size up to a multiple of the alignment: 20 bytes at 16 gives 35 / 16 * 16 = 32.
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

// Saving the old pointer first lets counters nest; the inner one takes the counts and the outer
// one does not see them.
ScopedAllocationCounter::ScopedAllocationCounter() noexcept : previousCount (activeCount) { activeCount = &count; }

// Counters must be destroyed in reverse order on the thread that created them, or activeCount is
// left pointing at the wrong counter.
ScopedAllocationCounter::~ScopedAllocationCounter() { activeCount = previousCount; }

extern "C"
{
    void* __real_malloc (std::size_t);
    void* __real_calloc (std::size_t, std::size_t);
    void* __real_realloc (void*, std::size_t);

    void* __wrap_malloc (std::size_t size)
    {
        noteAllocation();
        return __real_malloc (size);
    }

    void* __wrap_calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __real_calloc (count, size);
    }

    void* __wrap_realloc (void* p, std::size_t size)
    {
        // Every realloc call counts as one, even if the block is resized in place.
        noteAllocation();
        return __real_realloc (p, size);
    }
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }

// Plain and aligned blocks both come from functions whose memory free() accepts, so all the delete
// forms can share it.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
