#pragma once

#include <array>
#include <atomic>
#include <stdexcept>
#include <string>

namespace pixels
{
/** The instruction sets the cover tints are written for, plainest first. */
enum class InstructionSet
{
    scalar,
    sse2
};

inline constexpr std::array<InstructionSet, 2> allInstructionSets { InstructionSet::scalar, InstructionSet::sse2 };

constexpr const char* nameOf (InstructionSet set) noexcept { return set == InstructionSet::sse2 ? "sse2" : "scalar"; }

/** Whether this build runs the set: scalar always, SSE2 where it is compiled for it. */
constexpr bool isSupported (InstructionSet set) noexcept
{
#if defined(__SSE2__)
    return set == InstructionSet::scalar || set == InstructionSet::sse2;
#else
    return set == InstructionSet::scalar;
#endif
}

namespace detail
{
inline std::atomic<InstructionSet> activeSet { isSupported (InstructionSet::sse2) ? InstructionSet::sse2
                                                                                  : InstructionSet::scalar };
}

/** The set the kernels take: the best supported, or the one a test forced. Any thread. */
inline InstructionSet activeInstructionSet() noexcept { return detail::activeSet.load (std::memory_order_relaxed); }

/** Forces the kernels onto one set (which must be supported) while it lives, so that a test runs each branch; the
    previous choice comes back when it goes. For tests: set it while no kernel runs on another thread. */
class ScopedInstructionSet
{
public:
    explicit ScopedInstructionSet (InstructionSet set) : previous (detail::activeSet.load())
    {
        if (! isSupported (set))
            throw std::invalid_argument (std::string ("this processor does not run ") + nameOf (set));
        detail::activeSet.store (set);
    }
    ~ScopedInstructionSet() { detail::activeSet.store (previous); }

    ScopedInstructionSet (const ScopedInstructionSet&) = delete;
    ScopedInstructionSet& operator= (const ScopedInstructionSet&) = delete;

private:
    InstructionSet previous;
};
} // namespace pixels
