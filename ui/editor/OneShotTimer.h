#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/**
    A one-shot delay owned by its component: unlike juce::Timer::callAfterDelay, nothing stays pending
    (or allocated) once the owner is gone. Message thread.
*/
class OneShotTimer : private juce::Timer
{
public:
    explicit OneShotTimer (std::function<void()> callbackToRun) : callback (std::move (callbackToRun)) {}
    ~OneShotTimer() override { stopTimer(); }

    /** Runs the callback once after the delay; a call while one is pending starts it again. */
    void start (int milliseconds) { startTimer (milliseconds); }
    bool isPending() const { return isTimerRunning(); }

private:
    void timerCallback() override
    {
        stopTimer();
        if (callback)
            callback();
    }

    std::function<void()> callback;
};
