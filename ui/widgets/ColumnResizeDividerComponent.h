#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    A thin bar dragged to resize the columns (or, when horizontal, the rows) on either side of it. It
    reports the drag offset from the press point; the owner applies it. Message thread.
*/
class ColumnResizeDividerComponent : public juce::Component
{
public:
    ColumnResizeDividerComponent();
    ~ColumnResizeDividerComponent() override;

    std::function<void()> onDragStart;
    /** The offset from the press point in pixels, along x (vertical bar) or y (horizontal bar). */
    std::function<void (int)> onDrag;
    std::function<void()> onDragEnd;

    /** False: a vertical bar dragged left and right; true: a horizontal bar dragged up and down. */
    bool horizontal = false;

    /** Sets the cursor for the orientation; call it after changing horizontal. */
    void updateMouseCursor();

    bool isDragging() const noexcept { return dragging; }

    /** The bar's rectangle in a component of that size. */
    static juce::Rectangle<int> getBarBounds (int width, int height, bool horizontalBar) noexcept;

    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    static constexpr float idleAlpha = 0.16f;
    static constexpr float draggingAlpha = 0.32f;

private:
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColumnResizeDividerComponent)
};
