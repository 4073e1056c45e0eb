#pragma once

#include <juce_events/juce_events.h>

/** The scroll state of a caption marquee: text that scrolls left, a gap before its second copy, and a pause
    before each cycle. The owner draws the text at -offset and runs the timer. */
struct MarqueeScroll
{
    int ticksPerSecond = 30;
    float speed = 30.0f;
    float gap = 60.0f;
    float pause = 1.0f;
    bool scrolling = false;
    float offset = 0.0f;
    int pauseTicks = 0;

    /** Starts or stops scrolling; a change restarts the cycle at offset 0 after the pause. */
    void setScrolling (bool shouldScroll) noexcept
    {
        if (shouldScroll == scrolling)
            return;
        scrolling = shouldScroll;
        offset = 0.0f;
        pauseTicks = juce::roundToInt ((float) ticksPerSecond * pause);
    }

    /** Starts the owner's timer at the tick rate unless it runs already; stops it when the rate is below 1. */
    void startTimer (juce::Timer& timer) const
    {
        if (ticksPerSecond < 1)
        {
            timer.stopTimer();
            return;
        }
        if (! timer.isTimerRunning())
            timer.startTimer (1000 / ticksPerSecond);
    }

    /** One tick for text of the given width: counts the pause down or moves the offset, wrapping after the text
        and the gap. True when the offset moved. */
    bool tick (int textWidth) noexcept
    {
        if (pauseTicks >= 1)
        {
            --pauseTicks;
            return false;
        }

        const auto before = offset;
        offset += speed / (float) juce::jmax (ticksPerSecond, 1);
        if (offset >= (float) textWidth + gap)
        {
            offset = 0.0f;
            pauseTicks = juce::roundToInt ((float) ticksPerSecond * pause);
        }
        return offset != before;
    }
};
