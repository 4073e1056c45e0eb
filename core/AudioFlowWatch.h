#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

struct ProcessingFigures;

/**
    Whether audio reaches the processor, for the views that show it live (the level meters): not while
    the processor is released, and, where stalls are watched, not once no block has arrived for longer
    than ProcessingFigures::stallAfterMs. The standalone program watches for stalls, as its device can
    stop sending blocks without a release; a plug-in follows its host's release alone.

    The first check that finds the flow stopped calls onStopped, before it returns; the next block that
    arrives ends the stop.

    Threads: setReleased from any thread (the processor's prepare and release); everything else on the
    message thread, from the meters' ticks. It only reads the block stamps the audio thread writes.
*/
class AudioFlowWatch
{
public:
    explicit AudioFlowWatch (const ProcessingFigures& figuresToWatch) noexcept : figures (figuresToWatch) {}

    void setReleased (bool isReleased) noexcept { released.store (isReleased); }
    bool isReleased() const noexcept { return released.load(); }

    void setWatchesStalls (bool shouldWatch) noexcept { stallsWatched = shouldWatch; }
    bool watchesStalls() const noexcept { return stallsWatched; }

    /** True while audio flows; calls onStopped when it finds the flow stopped since the last check. */
    bool check();

    /** What a stop does; set by the owner. */
    std::function<void()> onStopped;

    /** The millisecond clock the blocks are stamped with (juce::Time::getMillisecondCounter); tests replace it. */
    std::function<juce::uint32()> nowMs;

private:
    const ProcessingFigures& figures;
    std::atomic<bool> released { false };
    bool stallsWatched = false;
    bool flowing = true;

    JUCE_DECLARE_NON_COPYABLE (AudioFlowWatch)
};
