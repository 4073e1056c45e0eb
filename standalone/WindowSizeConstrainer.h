#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The main window's constrainer: the window's content (the editor) keeps the editor's own limits, its
    smallest and largest size and its range of aspect ratios (width / height), whoever asks for a size: the
    window manager (which learns the smallest and largest size from the size hints the window's peer sets
    from this constrainer), a drag, code that sets the window's bounds, a restored size.

    The framework constrains a top-level window's outer size, its frame included, and takes the frame off
    again for the size hints; so the content's limits are held here together with the decoration around the
    content (the frame and any border of the window's own), and the limits the framework reads include it.

    Message thread.
*/
class WindowSizeConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    /** The content's limits, in pixels; aspect ratios of 0 mean no limit on the ratio. */
    struct Limits
    {
        int minWidth = 0, minHeight = 0;
        int maxWidth = 0x3fffffff, maxHeight = 0x3fffffff;
        double minAspect = 0.0, maxAspect = 0.0;

        bool hasAspectRange() const noexcept { return minAspect > 0.0 && maxAspect >= minAspect; }
        bool operator== (const Limits& other) const noexcept;
        bool operator!= (const Limits& other) const noexcept { return ! operator== (other); }
    };

    /** Which side of a size gives way first when its aspect ratio is out of range. */
    enum class Yield
    {
        height, ///< the height moves into the aspect range first
        width   ///< the width moves into the aspect range first
    };

    /** The size within the limits nearest to the request: each side clamped to its smallest and largest
        value, then the yielding side moved into the aspect range; when that side cannot reach the range
        within its own limits the other side moves instead, and when neither alone can, both do. Where no
        size meets every limit, the smallest and largest sizes win over the ratio. */
    static juce::Point<int> constrainSize (const Limits& limits, juce::Point<int> size, Yield yield);

    /** Whether a content size meets every limit. */
    static bool isWithinLimits (const Limits& limits, juce::Point<int> size);

    /** Takes the content's limits and the decoration around the content. */
    void setLimits (const Limits& contentLimits, juce::BorderSize<int> decorationAroundContent);
    const Limits& getLimits() const noexcept { return limits; }
    juce::BorderSize<int> getDecoration() const noexcept { return decoration; }

    /** The framework's checks (decorated smallest and largest size, the amounts kept on screen), then the
        content's aspect range: a drag of the left or right edge alone stops that edge (the width yields), a
        drag of the top or bottom edge alone stops that edge, and any other request keeps its width where it
        can (the height yields). */
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limitsOfScreen, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

private:
    Limits limits;
    juce::BorderSize<int> decoration;
};
