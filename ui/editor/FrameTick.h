#pragma once

#include "platform/MessageTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    A tick of about 60 a second for a component. In a window it runs on the window's vertical blanks, whose
    timer the framework runs anyway, once per 1/60 s on average however fast they come; without a window, until
    the window's first blank and when the blanks stop for 100 ms, a 16 ms timer of its own runs it (while the
    blanks run, that timer only looks every 250 ms whether they still do). Message thread.
*/
class FrameTick : private platform::MessageTimer, private juce::ComponentListener
{
public:
    static constexpr double periodMs = 1000.0 / 60.0;
    static constexpr int timerIntervalMs = 16;
    static constexpr int watchIntervalMs = 250;
    static constexpr double blanksLostMs = 100.0;

    FrameTick (juce::Component& component, std::function<void()> callbackToRun)
        : owner (component), callback (std::move (callbackToRun))
    {
        startTimer (timerIntervalMs);
        owner.addComponentListener (this);
        blanks = juce::VBlankAttachment (&owner, [this] { blankAt (juce::Time::getMillisecondCounterHiRes()); });
    }

    ~FrameTick() override
    {
        stopTimer();
        owner.removeComponentListener (this);
    }

    /** A blank of the owner's window at this time: stops the timer and runs the tick when one is due. */
    void blankAt (double nowMs)
    {
        if (owner.getPeer() == nullptr)
            return; // a blank of a window it has left: the timer ticks
        lastBlankMs = nowMs;
        if (! onBlanks)
        {
            onBlanks = true;
            startTimer (watchIntervalMs);
            nextDueMs = nowMs;
        }
        // Blanks come a little early or late: one within 2 ms of the due time counts as on time.
        if (nowMs + 2.0 < nextDueMs)
            return;
        nextDueMs = nowMs - nextDueMs > periodMs ? nowMs + periodMs : nextDueMs + periodMs;
        callback();
    }

    /** True while the tick runs on its own timer. */
    bool isOnOwnTimer() const noexcept { return ! onBlanks; }

private:
    void timerCallback() override
    {
        if (onBlanks)
        {
            if (juce::Time::getMillisecondCounterHiRes() - lastBlankMs <= blanksLostMs)
                return;
            useOwnTimer();
        }
        callback();
    }

    void useOwnTimer()
    {
        onBlanks = false;
        startTimer (timerIntervalMs);
    }

    void componentParentHierarchyChanged (juce::Component&) override
    {
        if (owner.getPeer() == nullptr && onBlanks)
            useOwnTimer();
    }

    juce::Component& owner;
    std::function<void()> callback;
    juce::VBlankAttachment blanks;
    double nextDueMs = 0.0, lastBlankMs = 0.0;
    bool onBlanks = false;

    JUCE_DECLARE_NON_COPYABLE (FrameTick)
};
