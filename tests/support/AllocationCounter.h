#pragma once

#include <cstddef>

/**
    Counts what the calling thread does while a ScopedAllocationCounter lives: heap allocations (operator new
    in every form and the malloc family, JUCE's HeapBlock included) and pthread mutex locks and try-locks.
    Scopes may nest; each counts everything since it began, its inner scopes included. A second watch keeps
    the largest single allocation any thread asks for between start and stop.

    The program's allocator and pthread_mutex_lock are replaced by counting versions that hand every call on
    to glibc's. Sanitizer builds keep their own allocator and interceptors: there isAvailable() is false and
    every count stays zero, so a test that needs a count skips.
*/
namespace testsupport
{
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    /** False in sanitizer builds, where nothing is counted. */
    static bool isAvailable() noexcept;

    long long getCount() const noexcept;
    long long getLockCount() const noexcept;
    long long getTryLockCount() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    long long startAllocations = 0, startLocks = 0, startTryLocks = 0;
};

/** The largest single allocation of any thread between start and stop (zero where counting is unavailable). */
namespace allocationwatch
{
bool isAvailable() noexcept;
void start() noexcept;
std::size_t stop() noexcept;
} // namespace allocationwatch
} // namespace testsupport
