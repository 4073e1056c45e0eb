#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{
/**
    The position to keep for a top-level window whose content area is at contentTopLeft, so that
    asking for that position at the next start puts the window at the same place.

    X11 window managers put the frame (title bar included) at a requested position, so there the
    frame's size, when the peer knows it, is taken off; elsewhere the framework already places the
    content area and the position is kept as it is. Message thread.
*/
juce::Point<int> getPositionToRestore (juce::Point<int> contentTopLeft,
                                       const juce::ComponentPeer::OptionalBorderSize& frame);

/**
    Puts a built top-level window on the desktop (hidden until made visible) with its constrainer, once.
    Windows made off the desktop and added only when their size and content are final get one native
    window, never a first empty one. Message thread.
*/
void addBuiltWindowToDesktop (juce::ResizableWindow& window);
} // namespace platform
