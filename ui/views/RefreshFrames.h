#pragma once

#include "ui/foundation/VisibleInTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

/**
    The frames a view's timer asks for, drawn at its window's refresh just before the window paints, at the pixel
    scale of the view's last paint, and repainted only where they changed. Before the first paint, and when no
    refresh came for a few ticks, a tick repaints all of the view instead.
*/
class RefreshFrames
{
public:
    /** Brings the view's picture up to date for a pixel scale and returns the view's area that changed. */
    using DrawFrame = std::function<juce::RectangleList<int> (float pixelScale)>;

    RefreshFrames (juce::Component& viewToDraw, int ticksWithoutRefresh, DrawFrame drawFrame)
        : view (viewToDraw), ticksAllowed (ticksWithoutRefresh), ticksSinceRefresh (ticksWithoutRefresh),
          draw (std::move (drawFrame)), refresh (&viewToDraw, [this] { frameDue(); })
    {
    }

    /** A tick with something new to show. */
    void tick()
    {
        if (ticksSinceRefresh < ticksAllowed)
        {
            ++ticksSinceRefresh;
            frameWanted = true;
        }
        else
        {
            view.repaint();
        }
    }

    /** Called by the view's paint after it brought its picture up to date itself: a change found there, not before
        the window's paint, may lie outside what this paint covers. */
    void painted (const juce::Graphics& g, float pixelScale, const juce::RectangleList<int>& changed)
    {
        const auto covered = paintedScale == pixelScale ? g.getClipBounds() : view.getLocalBounds();
        for (const auto& area : changed)
            if (! covered.contains (area))
                view.repaint (area);
        paintedScale = pixelScale;
    }

private:
    void frameDue()
    {
        ticksSinceRefresh = 0;
        if (! std::exchange (frameWanted, false))
            return;
        if (paintedScale <= 0.0f)
        {
            view.repaint();
            return;
        }
        if (! isVisibleInTree (view))
            return;
        for (const auto& area : draw (paintedScale))
            view.repaint (area);
    }

    juce::Component& view;
    const int ticksAllowed;
    int ticksSinceRefresh;
    DrawFrame draw;
    float paintedScale = 0.0f;
    bool frameWanted = false;
    juce::VBlankAttachment refresh;
};
