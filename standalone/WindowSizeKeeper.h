#pragma once

#include "standalone/WindowSizeConstrainer.h"

#include <functional>

/**
    Keeps a top-level window's content within the resize limits of the editor it shows, through the window's
    constrainer (whose smallest and largest size the window manager learns from the window's size hints) and by
    putting back any size that leaves them: one that code sets, or one a window manager gives against the hints
    or past the aspect range, which the hints do not carry.

    A size outside the limits is put back at once, unless a correction was made a moment before: then a window
    manager is resizing against the window (during a drag, say), and the size is put back once the resizing has
    settled, so the two never fight. After three corrections in a row that the window manager undid it stops
    trying until a size within the limits comes.

    The window installs getConstrainer() as its constrainer, calls refreshLimits when its content may have
    changed and keepWithinLimits from its resized(). Message thread.
*/
class WindowSizeKeeper : private juce::Timer
{
public:
    /** Milliseconds on a steady clock. */
    using Clock = std::function<double()>;

    /** How long after a correction a size outside the limits counts as the window manager's answer to it, and
        how long the resizing must rest before such a size is put back. */
    static constexpr int settleMs = 300;
    static constexpr int maxUndoneCorrections = 3;

    explicit WindowSizeKeeper (juce::ResizableWindow& window, Clock clock = {});
    ~WindowSizeKeeper() override;

    WindowSizeConstrainer& getConstrainer() noexcept { return constrainer; }
    /** Replaces the clock (tests bring one of their own); an empty one is the steady clock. */
    void setClock (Clock steadyClock);

    /** The limits of a window's content: for a resizable editor its constrainer's smallest and largest size
        (and fixed ratio, if any), for the product's editor also the aspect range of its active view; none for
        anything else. */
    static WindowSizeConstrainer::Limits readContentLimits (juce::Component* content);

    /** Takes the limits of the window's content and its decoration (frame and border) into the constrainer. */
    void refreshLimits();

    /** From the window's resized(): true when the size has just been put back, so that the nested resize has
        already laid the window out at the new size. */
    bool keepWithinLimits();

    /** Once the resizing has settled: puts a size outside the limits back (the timer calls it). */
    void settle();
    bool isSettlePending() const noexcept { return isTimerRunning(); }

private:
    void timerCallback() override { settle(); }
    void scheduleSettle();
    bool correct (double nowMs);
    bool shouldLeaveAlone() const;
    juce::Point<int> getContentSize() const;

    juce::ResizableWindow& window;
    Clock clock;
    WindowSizeConstrainer constrainer;
    double lastCorrectionMs = -1.0e12;
    bool lastCorrectionUndone = false;
    int undoneInARow = 0;
    bool correcting = false;

    JUCE_DECLARE_NON_COPYABLE (WindowSizeKeeper)
};
