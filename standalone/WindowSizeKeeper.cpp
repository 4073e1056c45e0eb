/*
 * Decides after a resize whether the window's content still meets its limits and, if not, whether
 * its size goes back at once or later. keepWithinLimits refreshes the constrainer, measures the
 * content and either corrects it or starts the timer, whose settle call measures again before
 * acting. Both paths end in correct, which stamps the time that later resizes are judged against.
 */
#include "standalone/WindowSizeKeeper.h"

#include "ui/editor/MasterEditor.h"

WindowSizeKeeper::WindowSizeKeeper (juce::ResizableWindow& owner, Clock steadyClock) : window (owner)
{
    setClock (std::move (steadyClock));
}

void WindowSizeKeeper::setClock (Clock steadyClock)
{
    // An empty function is replaced here, so the clock can be called without a check.
    clock = steadyClock ? std::move (steadyClock) : [] { return juce::Time::getMillisecondCounterHiRes(); };
}

WindowSizeKeeper::~WindowSizeKeeper() { stopTimer(); }

WindowSizeConstrainer::Limits WindowSizeKeeper::readContentLimits (juce::Component* content)
{
    WindowSizeConstrainer::Limits limits;
    auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (content);
    if (editor == nullptr || ! editor->isResizable())
        return limits;

    if (auto* editorConstrainer = editor->getConstrainer())
    {
        limits.minWidth = editorConstrainer->getMinimumWidth();
        limits.minHeight = editorConstrainer->getMinimumHeight();
        limits.maxWidth = editorConstrainer->getMaximumWidth();
        limits.maxHeight = editorConstrainer->getMaximumHeight();
        if (const auto ratio = editorConstrainer->getFixedAspectRatio(); ratio > 0.0)
            limits.minAspect = limits.maxAspect = ratio;
    }

    // The active view's range replaces even a fixed ratio read just above.
    if (const auto* master = dynamic_cast<const MasterEditor*> (editor))
    {
        const auto view = MasterEditor::getSizeLimitsForView (master->getActiveView());
        limits.minAspect = view.minAspect;
        limits.maxAspect = view.maxAspect;
    }
    return limits;
}

void WindowSizeKeeper::refreshLimits()
{
    auto decoration = window.getContentComponentBorder();
    if (auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            decoration = { decoration.getTop() + frame->getTop(), decoration.getLeft() + frame->getLeft(),
                           decoration.getBottom() + frame->getBottom(), decoration.getRight() + frame->getRight() };

    const auto limits = readContentLimits (window.getContentComponent());
    if (limits != constrainer.getLimits() || decoration != constrainer.getDecoration())
        constrainer.setLimits (limits, decoration);
}

juce::Point<int> WindowSizeKeeper::getContentSize() const
{
    // Local bounds exclude the native frame, so only the window's own border comes off, unlike the
    // decoration in refreshLimits.
    const auto area = window.getContentComponentBorder().subtractedFrom (window.getLocalBounds());
    return { area.getWidth(), area.getHeight() };
}

bool WindowSizeKeeper::shouldLeaveAlone() const
{
    return window.getContentComponent() == nullptr || window.isMinimised() || window.isFullScreen() ||
           window.isKioskMode();
}

bool WindowSizeKeeper::keepWithinLimits()
{
    // The correction's own resize lays the window out as usual.
    if (correcting)
        return false;

    refreshLimits();
    if (shouldLeaveAlone())
        return false;

    const auto now = clock();
    // After a correction at 1000 ms, a resize at 1200 counts as an answer to it and one at 1300
    // does not. The far negative start value keeps the first resize from counting.
    const auto soonAfterCorrection = now - lastCorrectionMs < settleMs;
    if (WindowSizeConstrainer::isWithinLimits (constrainer.getLimits(), getContentSize()))
    {
        if (! soonAfterCorrection)
        {
            lastCorrectionUndone = false;
            undoneInARow = 0;
        }
        return false;
    }

    if (soonAfterCorrection)
    {
        // A drag sends many resizes after one correction; the flag counts them as a single
        // undoing.
        if (! lastCorrectionUndone)
        {
            lastCorrectionUndone = true;
            ++undoneInARow;
        }
        scheduleSettle();
        return false;
    }

    // A window manager that undid the last correction gets no other until its resizing settles.
    if (lastCorrectionUndone)
    {
        scheduleSettle();
        return false;
    }

    undoneInARow = 0;
    return correct (now);
}

void WindowSizeKeeper::scheduleSettle()
{
    // Starting a running timer again restarts its interval, so further resizes keep pushing settle
    // back.
    if (undoneInARow < maxUndoneCorrections)
        startTimer (settleMs);
}

void WindowSizeKeeper::settle()
{
    stopTimer();
    refreshLimits();
    if (shouldLeaveAlone() || undoneInARow >= maxUndoneCorrections ||
        WindowSizeConstrainer::isWithinLimits (constrainer.getLimits(), getContentSize()))
        return;

    correct (clock());
}

bool WindowSizeKeeper::correct (double nowMs)
{
    lastCorrectionMs = nowMs;
    // undoneInARow is kept here, so undone corrections made by settle add up: 1, 2, then 3, where
    // no timer is started any more.
    lastCorrectionUndone = false;

    const auto before = window.getBounds();
    // Setting the bounds calls resized() and so keepWithinLimits again; the flag makes that nested
    // call return at once.
    const juce::ScopedValueSetter<bool> inCorrection (correcting, true);
    window.setBoundsConstrained (before);
    return window.getBounds() != before;
}
