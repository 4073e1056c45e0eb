#pragma once

#include <cstdint>

namespace testsupport
{
/**
    Counts the heap allocations (every form of operator new) made on the calling thread while the
    object lives. The test program replaces the global operator new to feed it.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    std::int64_t getCount() const noexcept;

private:
    std::int64_t startCount;
    bool wasCounting;
};
} // namespace testsupport
