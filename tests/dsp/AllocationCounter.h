#pragma once

/**
    Counts heap allocations (operator new and the malloc family, JUCE's HeapBlock included) made
    on the calling thread while an instance is alive. Scopes may nest; each counts its own.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    long long getCount() const noexcept { return count; }

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    long long count = 0;
    long long* previousCount = nullptr;
};
