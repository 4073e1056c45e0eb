#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A viewport that scrolls vertically and scrolls on drags anywhere inside it. Widgets that drag inside
    it (sliders) suspend the drag scrolling for the length of their own drag through the two public
    fields. Message thread only.
*/
class VerticalOnlyViewport : public juce::Viewport
{
public:
    VerticalOnlyViewport();

    /** True while a child widget has turned the drag scrolling off. */
    bool dragScrollSuspended = false;
    /** The drag-scroll mode to restore when the suspension ends. */
    juce::Viewport::ScrollOnDragMode savedScrollOnDragMode = juce::Viewport::ScrollOnDragMode::all;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalOnlyViewport)
};
