#include "core/AudioFlowWatch.h"

#include "core/ProcessingFigures.h"

#include <utility>

bool AudioFlowWatch::check()
{
    const auto now = nowMs ? nowMs() : juce::Time::getMillisecondCounter();
    // Both on the wrapping 32-bit clock, as the optimisation panel's stall test reads them.
    const auto sinceLastBlockMs = (juce::uint32) (now - (juce::uint32) figures.lastCallbackMs.load());
    const auto stalled = stallsWatched && sinceLastBlockMs > ProcessingFigures::stallAfterMs;
    const auto nowFlowing = ! released.load() && ! stalled;

    if (std::exchange (flowing, nowFlowing) && ! nowFlowing && onStopped)
        onStopped();
    return nowFlowing;
}
