#pragma once

#include "platform/MessageTimer.h"
#include "ui/foundation/VisibleInTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

/**
    The frame clock of a component, on its window's vertical blanks (the framework runs their timer anyway), in one
    of two uses. Message thread.

    A tick: about 60 a second, once per 1/60 s on average however fast the blanks come. Without a window, until
    the window's first blank and when the blanks stop for 100 ms, a 16 ms timer of its own runs it (while the
    blanks run, that timer only looks every 250 ms whether they still do).

    A view's frames: the frames its own timer asks for (tick), drawn at the window's next blank, at the pixel scale
    of the view's last paint, and repainted only where they changed. Before the first paint, and when no blank
    came for a few of the view's ticks, a tick repaints all of the view instead.
*/
class FrameClock : private platform::MessageTimer, private juce::ComponentListener
{
public:
    static constexpr double periodMs = 1000.0 / 60.0;
    static constexpr int timerIntervalMs = 16;
    static constexpr int watchIntervalMs = 250;
    static constexpr double blanksLostMs = 100.0;

    /** Brings the view's picture up to date for a pixel scale and returns the view's area that changed. */
    using DrawFrame = std::function<juce::RectangleList<int> (float pixelScale)>;

    /** A tick of about 60 a second. */
    FrameClock (juce::Component& component, std::function<void()> callbackToRun)
        : owner (component), callback (std::move (callbackToRun))
    {
        startTimer (timerIntervalMs);
        owner.addComponentListener (this);
        attach();
    }

    /** The frames of a view, which falls back on repainting itself after this many ticks without a blank. */
    FrameClock (juce::Component& viewToDraw, int ticksWithoutRefresh, DrawFrame drawFrame)
        : owner (viewToDraw), draw (std::move (drawFrame)), ticksAllowed (ticksWithoutRefresh),
          ticksSinceRefresh (ticksWithoutRefresh)
    {
        attach();
    }

    ~FrameClock() override
    {
        stopTimer();
        if (callback != nullptr)
            owner.removeComponentListener (this);
    }

    /** A blank of the owner's window at this time. A tick: stops the timer and ticks when one is due. Frames:
        draws the frame asked for since the last blank. */
    void blankAt (double nowMs)
    {
        if (callback == nullptr)
        {
            frameDue();
            return;
        }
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

    /** A tick: true while it runs on its own timer. */
    bool isOnOwnTimer() const noexcept { return ! onBlanks; }

    /** Frames: a tick of the view with something new to show. */
    void tick()
    {
        if (ticksSinceRefresh < ticksAllowed)
        {
            ++ticksSinceRefresh;
            frameWanted = true;
        }
        else
        {
            owner.repaint();
        }
    }

    /** Frames: called by the view's paint after it brought its picture up to date itself: a change found there,
        not before the window's paint, may lie outside what this paint covers. */
    void painted (const juce::Graphics& g, float pixelScale, const juce::RectangleList<int>& changed)
    {
        const auto covered = paintedScale == pixelScale ? g.getClipBounds() : owner.getLocalBounds();
        for (const auto& area : changed)
            if (! covered.contains (area))
                owner.repaint (area);
        paintedScale = pixelScale;
    }

private:
    void attach()
    {
        blanks = juce::VBlankAttachment (&owner, [this] { blankAt (juce::Time::getMillisecondCounterHiRes()); });
    }

    void frameDue()
    {
        ticksSinceRefresh = 0;
        if (! std::exchange (frameWanted, false))
            return;
        if (paintedScale <= 0.0f)
        {
            owner.repaint();
            return;
        }
        if (! isVisibleInTree (owner))
            return;
        for (const auto& area : draw (paintedScale))
            owner.repaint (area);
    }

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
    DrawFrame draw;
    const int ticksAllowed = 0;
    int ticksSinceRefresh = 0;
    float paintedScale = 0.0f;
    bool frameWanted = false;
    double nextDueMs = 0.0, lastBlankMs = 0.0;
    bool onBlanks = false;
    juce::VBlankAttachment blanks;

    JUCE_DECLARE_NON_COPYABLE (FrameClock)
};
