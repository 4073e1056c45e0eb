#pragma once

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
} // namespace platform
