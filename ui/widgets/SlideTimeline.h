#pragma once

#include <juce_events/juce_events.h>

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

/**
    The 8 ms timer of a sliding drawer and its timeline; the drawer's timerCallback advances it. Tests
    install their own clock and step the animation by hand.
*/
class SlideTimer : public juce::Timer
{
public:
    /** The millisecond clock the slides read. */
    void setClock (SlideTimeline::Clock clock) { timeline.clock = std::move (clock); }

    /** One animation step, as the 8 ms timer runs it while a slide is running. */
    void advanceAnimation()
    {
        if (isTimerRunning())
            timerCallback();
    }

    bool isAnimating() const noexcept { return isTimerRunning(); }
    float getProgress() const noexcept { return timeline.progress; }

protected:
    /** Starts a slide toward shown or hidden from the current progress, ticking every 8 ms. */
    void startSlide (bool towardsShown)
    {
        timeline.start (towardsShown);
        startTimer (SlideTimeline::tickIntervalMs);
    }

    SlideTimeline timeline;
};
