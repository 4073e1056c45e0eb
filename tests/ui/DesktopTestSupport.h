#pragma once

#include "SpawnedProcess.h"
#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <utility>

namespace uitest
{
/**
    Makes real desktop windows usable in a test program; false when there is no X display.

    A bare Xvfb has no window manager, so some window-manager atoms that JUCE looks up do not
    exist and setting them fails. JUCE only installs its own X error handler in applications;
    without one, Xlib's default handler ends the whole test program on the first such error.
    This installs a handler that reports the error and carries on, as a plug-in host would.
*/
inline bool prepareDesktopForWindows()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return false;

    static const bool prepared = []
    {
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        auto* setHandler =
            x11 != nullptr ? reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")) : nullptr;
        if (setHandler == nullptr)
            return false;

        setHandler (
            [] (void*, void*) -> int
            {
                static bool reported = false;
                if (! std::exchange (reported, true))
                    std::fputs ("X errors are ignored from here on (no window manager)\n", stderr);
                return 0;
            });
        return true;
    }();

    return prepared;
}

/**
    Brings the window to the front and waits until the program holds the keyboard focus; false when it cannot
    take it here. A bare Xvfb gives the focus only to a window that asks for it, and pop-up menus close at once
    while the program is in the background, so a test that opens a menu in a real window takes the focus first.
*/
inline bool takeKeyboardFocus (juce::Component& window, int limitMs = 2000)
{
    window.setWantsKeyboardFocus (true);
    window.toFront (true);
    return testsupport::pumpUntil (
        [&window]
        {
            if (! juce::Process::isForegroundProcess())
                window.grabKeyboardFocus();
            return juce::Process::isForegroundProcess();
        },
        limitMs);
}

/**
    For a check that reads what the screen shows: windows of other tests on a shared display could cover its
    window. True in the process that runs the check on an X server of its own; otherwise runs the cases matching
    filter again in a child process on its own Xvfb, reports the child's failure as this case's, and returns false
    (the caller then returns). The variable marks the child; screen is the X server's screen, as Xvfb takes it.
*/
inline bool onScreenOfItsOwn (const char* variable, const juce::String& filter, const char* screen = "1280x1024x24")
{
    if (std::getenv (variable) != nullptr)
        return true;

    testsupport::SpawnedProcess child;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    if (! child.start ({ "env", juce::String (variable) + "=1", "xvfb-run", "-a", "-s",
                         "-screen 0 " + juce::String (screen) + " -nolisten tcp", self, "--gtest_filter=" + filter },
                       true))
    {
        ADD_FAILURE() << "could not start the check on a screen of its own";
        return false;
    }
    const auto output = child.readAllProcessOutput (15 * 60 * 1000);
    EXPECT_TRUE (child.waitForProcessToFinish (60 * 1000)) << output;
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    return false;
}
} // namespace uitest
