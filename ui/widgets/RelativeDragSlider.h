#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A horizontal slider dragged relative to where the press started: 180 px cover the range (about 818 px
    with Shift). A press, its drags and the release are one drag for the slider's listeners (so a bound
    parameter sees one gesture), and each drag step notifies them at once, so nothing queued before the press
    can replace what the drag set before a binding has heard of it.
*/
class RelativeDragSlider : public juce::Slider
{
public:
    RelativeDragSlider();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::Point<float> dragStartPosition;
    double dragStartValue = 0.0;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE (RelativeDragSlider)
};
