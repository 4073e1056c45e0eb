#pragma once

#include <array>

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

/** The set the kernels take: the best supported, or the one a test forced. Any thread. */
InstructionSet activeInstructionSet() noexcept;

/**
    Forces the kernels onto one set (which must be supported) while it lives, so that a test runs each branch;
    the previous choice comes back when it goes. For tests: set it while no kernel runs on another thread.
*/
class ScopedInstructionSet
{
public:
    explicit ScopedInstructionSet (InstructionSet);
    ~ScopedInstructionSet();

    ScopedInstructionSet (const ScopedInstructionSet&) = delete;
    ScopedInstructionSet& operator= (const ScopedInstructionSet&) = delete;

private:
    InstructionSet previous;
};
} // namespace pixels
