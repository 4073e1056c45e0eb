#pragma once

#include <atomic>
#include <cstdint>

namespace platform
{
/**
    A repeating timer whose callback runs on the message thread, with juce::Timer's calls: a tick comes a period
    after the one before was due (a period from its run when that ran a period or more late: late ticks are not made
    up), a restart moves the next tick a period away.

    On Linux all these timers share one kernel timer (a timerfd) that the message loop polls with its other
    descriptors, so a due tick wakes the message thread directly. A juce::Timer's tick takes the framework's
    timer thread waking, a posted message and a hand-back to that thread, which is most of what a view ticking
    60 or 125 times a second costs. Timers due within half a millisecond of each other run in one wake, in the
    order they fall due. While a window is open the ticks run right after its vertical blanks instead, in the wake
    the blank takes anyway: each blank runs the ticks due before the middle of the next frame (at most one a timer),
    and the kernel timer runs them only when the blanks stop. Until a message manager exists a started timer does
    not tick.

    Threads: start and stop from any thread; callbacks run on the message thread. A timer may stop, restart or
    delete itself (or any other) in its callback. Delete a timer on the message thread, or stop it first.
*/
class MessageTimer
{
public:
    MessageTimer() noexcept = default;
    /** As juce::Timer: a copy is not running. */
    MessageTimer (const MessageTimer&) noexcept {}
    MessageTimer& operator= (const MessageTimer&) = delete;
    virtual ~MessageTimer();

    virtual void timerCallback() = 0;

    /** Starts ticking every intervalMilliseconds (at least 1), or restarts the wait for the next tick. */
    void startTimer (int intervalMilliseconds) noexcept;
    /** startTimer (1000 / timerFrequencyHz); stops for 0 or less. */
    void startTimerHz (int timerFrequencyHz) noexcept;
    /** Starts ticking ticksPerSecond times a second on average (a period of at least a millisecond, not rounded to
        whole ones except where each timer is a juce::Timer), or restarts the wait; stops for 0 or less.
        getTimerInterval gives the period's whole milliseconds. */
    void startTimerAtRate (double ticksPerSecond) noexcept;
    void stopTimer() noexcept;

    bool isTimerRunning() const noexcept { return periodMs.load (std::memory_order_relaxed) > 0; }
    int getTimerInterval() const noexcept { return periodMs.load (std::memory_order_relaxed); }

private:
    friend class MessageTimerQueue;
    std::atomic<int> periodMs { 0 };
    std::int64_t periodNs = 0; // under the queue's lock
    std::int64_t dueNs = 0;    // under the queue's lock
    bool queued = false;       // under the queue's lock
};
} // namespace platform
