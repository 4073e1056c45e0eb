#pragma once

#include "ui/foundation/VisibleInTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

/**
    Puts the work its owner's timer asks for right before the window paints. The timer (a platform::MessageTimer,
    which ticks after the window's vertical blanks) calls tick; the work runs at the window's next blank, before
    the framework paints what was repainted, so it shows in that paint. When no blank came for a few ticks (no
    window yet, or the blanks stopped) a tick does without one instead. Message thread.

    A view's frames: drawn at the pixel scale of the view's last paint; the frame repaints what it changed. Before
    the first paint a frame repaints all of the view, and without blanks a tick does.
*/
class FrameClock
{
public:
    /** Brings the view's picture up to date for a pixel scale and repaints what changed. */
    using DrawFrame = std::function<void (float pixelScale)>;

    /** Work that runs at the blank after a tick, or at the tick itself after this many ticks without a blank. */
    FrameClock (juce::Component& component, int ticksWithoutBlank, std::function<void()> work)
        : owner (component), atBlank (work), withoutBlank (std::move (work)), ticksAllowed (ticksWithoutBlank),
          ticksSinceBlank (ticksWithoutBlank)
    {
    }

    /** The frames of a view, which repaints itself whole after this many ticks without a blank. */
    FrameClock (juce::Component& viewToDraw, int ticksWithoutBlank, DrawFrame onFrame)
        : owner (viewToDraw), atBlank ([this] { drawViewFrame(); }), withoutBlank ([this] { owner.repaint(); }),
          draw (std::move (onFrame)), ticksAllowed (ticksWithoutBlank), ticksSinceBlank (ticksWithoutBlank)
    {
    }

    /** A blank of the owner's window: runs the work asked for since the last blank. */
    void blank()
    {
        ticksSinceBlank = 0;
        if (std::exchange (workWanted, false))
            atBlank();
    }

    /** A tick of the owner's timer with work to do. */
    void tick()
    {
        if (ticksSinceBlank < ticksAllowed)
        {
            ++ticksSinceBlank;
            workWanted = true;
            return;
        }
        workWanted = false;
        withoutBlank();
    }

    /** A view's frames: the view's paint tells the pixel scale it painted at. */
    void painted (float pixelScale) noexcept { paintedScale = pixelScale; }

private:
    void drawViewFrame()
    {
        if (paintedScale <= 0.0f)
        {
            owner.repaint();
            return;
        }
        if (! isVisibleInTree (owner))
            return;
        draw (paintedScale);
    }

    juce::Component& owner;
    std::function<void()> atBlank, withoutBlank;
    DrawFrame draw;
    const int ticksAllowed = 0;
    int ticksSinceBlank = 0;
    float paintedScale = 0.0f;
    bool workWanted = false;
    juce::VBlankAttachment blanks { &owner, [this] { blank(); } };

    JUCE_DECLARE_NON_COPYABLE (FrameClock)
};
