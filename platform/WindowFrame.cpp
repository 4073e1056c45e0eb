/*
 * Works out which position to ask for so that a window reappears in place, and puts finished
 * windows on the desktop.
 */
#include "platform/WindowFrame.h"

juce::Point<int> platform::getPositionToRestore (juce::Point<int> contentTopLeft,
                                                 const juce::ComponentPeer::OptionalBorderSize& frame)
{
#if JUCE_LINUX || JUCE_BSD
    // Content at (100, 130) with a frame of 2 on the left and 30 on top gives (98, 100); an
    // unknown frame changes nothing.
    if (frame)
        return contentTopLeft - juce::Point<int> ((*frame).getLeft(), (*frame).getTop());
#else
    juce::ignoreUnused (frame);
#endif
    return contentTopLeft;
}

void platform::addBuiltWindowToDesktop (juce::ResizableWindow& window)
{
    if (window.isOnDesktop())
        return;
    window.addToDesktop();
    // A peer made after the constrainer was set does not know it yet.
    if (auto* peer = window.getPeer())
        peer->setConstrainer (window.getConstrainer());
}
