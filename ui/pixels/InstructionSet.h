#pragma once

#include <array>

namespace pixels
{
/** The instruction sets a pixel kernel may be written for, plainest first. */
enum class InstructionSet
{
    scalar,
    sse2
};

inline constexpr std::array<InstructionSet, 2> allInstructionSets { InstructionSet::scalar, InstructionSet::sse2 };

const char* nameOf (InstructionSet) noexcept;

/** Whether this processor runs the set (scalar always). */
bool isSupported (InstructionSet) noexcept;

/** The set every kernel takes: the best this processor runs, or the one a test forced. Any thread. */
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
    int previous;
};
} // namespace pixels
