/*
 * Keeps two counters per thread: how many counting scopes are open, and a running total that the
 * replaced allocation functions raise only while a scope is open. A ScopedAllocationCount
 * remembers the total at its start and reports the difference. The preprocessor switch decides
 * whether the replacements exist at all; without them count() stays 0, so ask isAvailable() before
 * trusting a zero.
 */
#include "AllocationCounter.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVALENT_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVALENT_COUNT_ALLOCATIONS 0
#endif
#endif

#ifndef ORVALENT_COUNT_ALLOCATIONS
#if defined(__GLIBC__) || defined(__linux__)
#define ORVALENT_COUNT_ALLOCATIONS 1
#else
#define ORVALENT_COUNT_ALLOCATIONS 0
#endif
#endif

namespace
{
// A depth, not a flag, so an inner scope that ends leaves the outer one counting.
thread_local int countingDepth = 0;
thread_local long allocations = 0;

inline void noteAllocation() noexcept
{
    if (countingDepth > 0)
        ++allocations;
}
} // namespace

#if ORVALENT_COUNT_ALLOCATIONS
// The program's own malloc family forwards to glibc's and counts; libstdc++'s operator new
// comes through here as well.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);

    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        // Failure is told by the return value; a null result for size 0 counts as success.
        return *result != nullptr || size == 0 ? 0 : 12; // ENOMEM
    }
}
#endif

namespace allocationcounter
{
bool isAvailable() { return ORVALENT_COUNT_ALLOCATIONS != 0; }

ScopedAllocationCount::ScopedAllocationCount() : startCount (allocations) { ++countingDepth; }

ScopedAllocationCount::~ScopedAllocationCount() { --countingDepth; }

// The total is never reset: started at 5 and now at 8 gives 3.
long ScopedAllocationCount::count() const { return allocations - startCount; }
} // namespace allocationcounter
