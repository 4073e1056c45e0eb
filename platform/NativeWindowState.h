#pragma once

#include <vector>

namespace platform
{
/**
    Whether a native window (its handle as the framework's peer gives it) is on screen: mapped, with
    every window above it mapped. A host that hides its plug-in window leaves the plug-in's own window
    mapped inside it, so the framework still counts that window shown.

    On X11 this asks the display on a connection of its own, whose errors come back to the caller (a
    window destroyed meanwhile counts as not on screen) and never reach the process's X error handler,
    which inside a host is the host's and may end the process. Where no display answers, a window
    counts as on screen. Message thread.
*/
bool isNativeWindowOnScreen (void* nativeHandle);

/**
    Which of the native windows the pointer is over now, asked of the display as isNativeWindowOnScreen asks:
    the index of the window whose area holds the pointer (when several do, the one inside the top-level window
    the pointer is over), or -1 when none does or no display answers. Message thread.
*/
int findNativeWindowUnderPointer (const std::vector<void*>& nativeHandles);
} // namespace platform
