/*
 * Supplies animation time: now reads through a replaceable counter pointer, and phaseMinutes turns
 * two readings into a phase.
 */
#include "ui/backgrounds/BackgroundClock.h"

#include <atomic>
#include <cmath>

namespace BackgroundClock
{
namespace
{
std::atomic<Counter> installedCounter { nullptr };
}

juce::uint32 now() noexcept
{
    if (auto* counter = installedCounter.load (std::memory_order_acquire))
        return counter();
    return juce::Time::getMillisecondCounter();
}

void setCounter (Counter counter) noexcept { installedCounter.store (counter, std::memory_order_release); }

float phaseMinutes (juce::uint32 startMs, juce::uint32 nowMs) noexcept
{
    // Start 0xFFFFFF00 and now 0x00000100 give 512 ms across the wrap.
    const auto elapsed = (juce::uint32) (nowMs - startMs);
    // 90,000 ms gives 1.5; 6,030,000 ms gives 100.5, which wraps to 0.5.
    return std::fmod ((float) elapsed / 1000.0f / 60.0f, 100.0f);
}
} // namespace BackgroundClock
