#include "ui/widgets/RelativeDragSlider.h"

RelativeDragSlider::RelativeDragSlider()
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    // The framework's press handling starts the drag notification; it must not move the value to the pointer.
    setSliderSnapsToMousePosition (false);
}

void RelativeDragSlider::mouseDown (const juce::MouseEvent& event)
{
    dragStartPosition = event.position;
    dragStartValue = getValue();
    dragging = isEnabled() && getMaximum() > getMinimum();
    // Tells the listeners a drag starts (and handles an Alt-click reset); with no snapping and no travel yet,
    // the value stays where it was.
    juce::Slider::mouseDown (event);
}

void RelativeDragSlider::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging)
        return;
    const double range = getMaximum() - getMinimum();
    const double sensitivity = event.mods.isShiftDown() ? 0.22 : 1.0;
    const double value =
        (double) (event.position.x - dragStartPosition.x) / (180.0 / sensitivity) * range + dragStartValue;
    setValue (juce::jlimit (getMinimum(), getMaximum(), value), juce::sendNotificationSync);
}

void RelativeDragSlider::mouseUp (const juce::MouseEvent& event)
{
    dragging = false;
    juce::Slider::mouseUp (event);
}
