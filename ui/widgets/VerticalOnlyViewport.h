#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    A viewport that scrolls vertically only and scrolls on drags anywhere inside it. Widgets that drag
    inside it (sliders) suspend the drag scrolling for the length of their own drag through the two
    public fields. While it scrolls (until 200 ms after the last change) the nearest enclosing viewport
    does not scroll on drags, so one drag never moves both. Message thread only.
*/
class VerticalOnlyViewport : public juce::Viewport, public juce::Timer
{
public:
    static constexpr int settleDelayMs = 200;

    VerticalOnlyViewport();

    /** True while a child widget has turned the drag scrolling off. */
    bool dragScrollSuspended = false;
    /** The drag-scroll mode to restore when the suspension ends. */
    juce::Viewport::ScrollOnDragMode savedScrollOnDragMode = juce::Viewport::ScrollOnDragMode::all;

    /** Called with the vertical view position on every change of the visible area. */
    std::function<void (int)> onViewPositionChanged;
    /** Called with the vertical view position once scrolling has settled. */
    std::function<void (int)> onScrollSettled;

    bool isScrolling() const noexcept { return scrolling; }

    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;
    /** Scrolling has settled: the enclosing viewport scrolls on drags again. */
    void timerCallback() override;

private:
    juce::Viewport* findEnclosingViewport() const;

    bool notifyingChange = false;
    bool scrolling = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalOnlyViewport)
};
