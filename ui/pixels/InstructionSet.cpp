/*
 * Keeps the chosen instruction set in one atomic, which a scope object swaps and later puts back.
 */
#include "InstructionSet.h"

#include <atomic>
#include <stdexcept>
#include <string>

namespace pixels
{
namespace
{
std::atomic<InstructionSet> active { isSupported (InstructionSet::sse2) ? InstructionSet::sse2
                                                                        : InstructionSet::scalar };
} // namespace

InstructionSet activeInstructionSet() noexcept { return active.load (std::memory_order_relaxed); }

ScopedInstructionSet::ScopedInstructionSet (InstructionSet set) : previous (active.load())
{
    // Checked before the store: a constructor that throws gets no destructor call, so nothing
    // would restore the earlier choice.
    if (! isSupported (set))
        throw std::invalid_argument (std::string ("this processor does not run ") + nameOf (set));
    active.store (set);
}

ScopedInstructionSet::~ScopedInstructionSet() { active.store (previous); }
} // namespace pixels
