#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The 300 ms eased slide shared by the drawers: progress runs from where it stood when the slide
    started toward 1 (in) or 0 (out), eased by the cubic-bezier (0.4, 0, 0.2, 1), against a millisecond
    clock that tests may replace. Every restart takes the full 300 ms whatever distance remains.
*/
class SlideTimeline
{
public:
    using Clock = std::function<juce::int64()>;

    static constexpr int durationMs = 300;
    static constexpr int tickIntervalMs = 8;

    /** Milliseconds of the monotonic high-resolution counter (a wall clock set back cannot stall a slide). */
    static juce::int64 systemNowMs() noexcept;

    /** Starts a slide in the given direction from the current progress, now. */
    void start (bool towardsShown);

    /** Advances to the clock's now: the new progress, and whether the slide has reached its end. */
    bool advance();

    juce::int64 now() const { return clock ? clock() : systemNowMs(); }

    Clock clock;
    float progress = 0.0f;
    float startProgress = 0.0f;
    bool slidingIn = false;
    juce::int64 startMs = 0;
};
