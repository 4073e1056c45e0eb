/*
 * Turns mouse presses into start, offset and end callbacks. The dragging flag joins them:
 * mouseDown sets it, mouseUp clears it, mouseDrag does nothing without it, and paint shows the bar
 * stronger while it is set.
 */
#include "ui/widgets/ColumnResizeDividerComponent.h"

#include "ui/foundation/ThemeColours.h"

ColumnResizeDividerComponent::ColumnResizeDividerComponent()
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

ColumnResizeDividerComponent::~ColumnResizeDividerComponent()
{
    // The callbacks may hold references into the owner: drop them before anything else goes.
    onDragStart = nullptr;
    onDrag = nullptr;
    onDragEnd = nullptr;
}

void ColumnResizeDividerComponent::updateMouseCursor()
{
    setMouseCursor (horizontal ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::LeftRightResizeCursor);
}

juce::Rectangle<int> ColumnResizeDividerComponent::getBarBounds (int width, int height, bool horizontalBar) noexcept
{
    // A 100 by 10 component gives a bar at (14, 4), 72 by 2. At a length of 28 or less the bar is
    // empty and paint draws nothing.
    if (horizontalBar)
        return { 14, (height - 4) / 2 + 1, juce::jmax (0, width - 28), 2 };
    return { (width - 4) / 2 + 1, 14, 2, juce::jmax (0, height - 28) };
}

void ColumnResizeDividerComponent::mouseExit (const juce::MouseEvent&)
{
    // During a drag the pointer may leave the bar, so the cursor is left alone.
    if (! dragging)
        updateMouseCursor();
}

void ColumnResizeDividerComponent::mouseDown (const juce::MouseEvent&)
{
    dragging = true;
    if (onDragStart)
        onDragStart();
    repaint();
}

void ColumnResizeDividerComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging || ! onDrag)
        return;

    // This is the whole distance since the press, not the step since the last event, so an owner
    // has to add it to the size it had at onDragStart.
    const auto offset =
        horizontal ? event.position.y - event.mouseDownPosition.y : event.position.x - event.mouseDownPosition.x;
    onDrag (juce::roundToInt (offset));
}

void ColumnResizeDividerComponent::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    // Cleared before the callback, so isDragging is already false inside onDragEnd.
    dragging = false;
    if (onDragEnd)
        onDragEnd();
    repaint();
}

void ColumnResizeDividerComponent::paint (juce::Graphics& g)
{
    const auto bar = getBarBounds (getWidth(), getHeight(), horizontal);
    if (bar.isEmpty())
        return;

    const auto alpha = (juce::uint8) juce::roundToInt ((dragging ? draggingAlpha : idleAlpha) * 255.0f);
    g.setColour (ThemeColours::primaryText.withAlpha (alpha));
    g.fillRoundedRectangle (bar.toFloat(), 1.0f);
}
