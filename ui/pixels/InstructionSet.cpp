#include "InstructionSet.h"

#include <atomic>
#include <stdexcept>

namespace pixels
{
namespace
{
constexpr int notForced = -1;
std::atomic<int> forced { notForced };

InstructionSet bestSupported() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("sse2"))
        return InstructionSet::sse2;
#endif
    return InstructionSet::scalar;
}
} // namespace

const char* nameOf (InstructionSet set) noexcept
{
    switch (set)
    {
        case InstructionSet::scalar: return "scalar";
        case InstructionSet::sse2: return "sse2";
    }
    return "?";
}

bool isSupported (InstructionSet set) noexcept
{
    static const auto best = bestSupported();
    return (int) set <= (int) best;
}

InstructionSet activeInstructionSet() noexcept
{
    static const auto best = bestSupported();
    const auto chosen = forced.load (std::memory_order_relaxed);
    return chosen == notForced ? best : (InstructionSet) chosen;
}

ScopedInstructionSet::ScopedInstructionSet (InstructionSet set) : previous (forced.load())
{
    if (! isSupported (set))
        throw std::invalid_argument (std::string ("this processor does not run ") + nameOf (set));
    forced.store ((int) set);
}

ScopedInstructionSet::~ScopedInstructionSet() { forced.store (previous); }
} // namespace pixels
