#pragma once

#include <juce_core/juce_core.h>

/**
    The millisecond counter that drives the background animations. It is juce::Time's 32-bit counter
    unless a test installs its own; the phase is taken from an unsigned 32-bit difference, so a
    counter wrap between the start and now still gives the right elapsed time.
*/
namespace BackgroundClock
{
using Counter = juce::uint32 (*)();

/** The period of the animation timers of the background styles. */
constexpr int animationTickMs = 100;

/** The counter now: the installed one, else juce::Time::getMillisecondCounter. */
juce::uint32 now() noexcept;

/** Installs a counter (nullptr restores juce's). For tests; message thread. */
void setCounter (Counter counter) noexcept;

/** Minutes from start to now, wrapping at 100, from the unsigned 32-bit difference. */
float phaseMinutes (juce::uint32 startMs, juce::uint32 nowMs) noexcept;
} // namespace BackgroundClock
