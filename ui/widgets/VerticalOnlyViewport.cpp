/*
 * Pins the view to x 0 and treats a run of changes as one scroll. The first change stops the
 * enclosing viewport scrolling on drags; the timer, restarted by later changes, gives that back
 * once they cease.
 */
#include "ui/widgets/VerticalOnlyViewport.h"

VerticalOnlyViewport::VerticalOnlyViewport() { setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all); }

juce::Viewport* VerticalOnlyViewport::findEnclosingViewport() const
{
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (parent))
            if (dynamic_cast<VerticalOnlyViewport*> (viewport) == nullptr)
                return viewport;
    return nullptr;
}

void VerticalOnlyViewport::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    if (newVisibleArea.getX() != 0)
    {
        // Calls back here with x at 0.
        setViewPosition (0, newVisibleArea.getY());
        return;
    }

    if (! scrolling)
    {
        scrolling = true;
        if (auto* outer = findEnclosingViewport())
            outer->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
    }
    // Restarts the countdown: changes at 0 and 150 ms settle at about 350 ms.
    startTimer (settleDelayMs);

    // A callback that moves this view re-enters here; the flag stops it being called recursively.
    if (onViewPositionChanged && ! notifyingChange)
    {
        const juce::ScopedValueSetter<bool> guard (notifyingChange, true);
        onViewPositionChanged (newVisibleArea.getY());
    }
}

void VerticalOnlyViewport::timerCallback()
{
    stopTimer();
    // Cleared before onScrollSettled, so a callback that scrolls begins a new run.
    scrolling = false;
    if (auto* outer = findEnclosingViewport())
        outer->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    if (onScrollSettled)
        onScrollSettled (getViewPositionY());
}
