#pragma once

/**
    Counts heap allocations (malloc and friends, which also serve operator new) made by the
    calling thread while a ScopedAllocationCount lives. Not available in sanitizer builds, whose
    runtimes own malloc.
*/
namespace allocationcounter
{
bool isAvailable();

class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();
    long count() const;

private:
    long startCount;
};
} // namespace allocationcounter
