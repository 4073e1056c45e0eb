#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    Keeps the editor the pointer is over at the front of the framework's desktop order.

    On X11 the framework places every embedded window (an editor inside a host's window) by one parent
    position shared by the whole process, so two editors open at once seem to it to lie on top of each
    other: the one further back in its desktop order gets no hover, wheel or move, or they reach the other
    editor's control at the same place, until a press brings it to the front. Every open editor registers
    here; while two or more are open (and no menu or other modal component is), each pointer exit the
    framework reports and a check every 50 ms ask the display which editor's window holds the pointer and
    bring that editor to the front of the order (nothing changes on screen). Message thread only.
*/
class EditorPointerOrder
{
public:
    static void add (juce::Component& editor);
    static void remove (juce::Component& editor);

    /** Brings the editor the pointer is over to the front of the desktop order when it is not there; returns the
        editor the pointer is over, or null. */
    static juce::Component* update();

    static constexpr int checkIntervalMs = 50;

private:
    class Watch;
    static std::unique_ptr<Watch>& instance();
};
