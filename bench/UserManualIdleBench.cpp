// The user manual window open and idle on a real desktop (needs an X display; under Xvfb here): the window
// loads the English manual with the X pointer away from the window, or then resting over the page, and the
// message loop runs for three seconds with nothing to do. Reported: the
// CPU share of one core of this process (getrusage) as share_of_budget against 1 % of a core, the share of
// the web view's reader thread alone, and, for reference, the share of the engine's processes (the children
// of this process, read from /proc). For comparison the same idle time runs with no window and with an
// empty JUCE window of the same size: each JUCE window on X11 has a timer at the display's refresh rate
// (100 Hz when the display reports none, as Xvfb's), which the manual window pays too.
#include "../tests/ui/DesktopTestSupport.h"
#include "platform/MessageLoop.h"
#include "BenchmarkReporting.h"
#include "IsolatedHome.h"
#include "TestPaths.h"
#include "ui/panels/UserManualWindow.h"

#include <benchmark/benchmark.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

// The application's own message loop (MessageManager::runDispatchLoop) blocks in this until an event comes;
// runDispatchLoopUntil instead wakes every millisecond, which alone costs a few per cent of a core.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace manualidlebench
{
constexpr double idleSeconds = 3.0, budgetShareOfCore = 0.01;

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + 1.0e-6 * (double) t.tv_usec; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

/** User and system seconds of the descendants of the process still running, from /proc. */
double descendantsCpuSeconds (int pid)
{
    double seconds = 0.0;
    const auto tasks = juce::File ("/proc/" + juce::String (pid) + "/task");
    for (const auto& task : juce::RangedDirectoryIterator (tasks, false, "*", juce::File::findDirectories))
    {
        std::ifstream children (task.getFile().getChildFile ("children").getFullPathName().toStdString());
        for (int child = 0; children >> child;)
        {
            std::ifstream statFile ("/proc/" + std::to_string (child) + "/stat");
            const std::string stat ((std::istreambuf_iterator<char> (statFile)), std::istreambuf_iterator<char>());
            // "pid (name) state ppid ...": user and system ticks are the 12th and 13th fields after the name.
            std::istringstream fields (stat.substr (stat.rfind (')') + 1));
            std::string field;
            double ticks = 0.0;
            for (int i = 0; i < 13 && fields >> field; ++i)
                if (i >= 11)
                    ticks += std::stod (field);
            seconds += ticks / (double) sysconf (_SC_CLK_TCK) + descendantsCpuSeconds (child);
        }
    }
    return seconds;
}

/** Runs the message loop as the application does, blocking between events, for the given time. */
void runIdle (int milliseconds)
{
    bool done = false;
    juce::Timer::callAfterDelay (milliseconds, [&done] { done = true; });
    while (! done)
        juce::dispatchNextMessageOnSystemQueue (false);
}

/** User and system seconds of this process's web view reader threads (the framework's "Webview", ours). */
double readerThreadsCpuSeconds()
{
    double seconds = 0.0;
    for (const auto& task :
         juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
    {
        std::ifstream statFile (task.getFile().getChildFile ("stat").getFullPathName().toStdString());
        const std::string stat ((std::istreambuf_iterator<char> (statFile)), std::istreambuf_iterator<char>());
        const auto open = stat.find ('('), close = stat.rfind (')');
        const auto name = open != std::string::npos && close > open ? stat.substr (open + 1, close - open - 1) : "";
        if (name != "Webview" && name != "WebViewReader")
            continue;
        std::istringstream fields (stat.substr (close + 1));
        std::string field;
        for (int i = 0; i < 13 && fields >> field; ++i)
            if (i >= 11)
                seconds += std::stod (field) / (double) sysconf (_SC_CLK_TCK);
    }
    return seconds;
}

double childrenCpuSeconds() { return descendantsCpuSeconds ((int) getpid()); }

juce::File manualSourceFolder()
{
    return juce::File (testpaths::supportDataDir)
        .getParentDirectory()
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile ("resources/manual");
}

enum Shown
{
    noWindow = 0,
    emptyWindow = 1,
    manualWindow = 2,
    manualWindowPointerOver = 3
};

/** Puts the X pointer at the given screen point (XWarpPointer through the framework) and lets it settle. */
void restPointerAt (juce::Point<int> screenPoint)
{
    juce::Desktop::setMousePosition (screenPoint);
    platform::runMessageLoopFor (500);
}

void manualWindowIdle (benchmark::State& state)
{
    const auto shown = (Shown) state.range (0);
    state.SetLabel (shown == noWindow       ? "no window"
                    : shown == emptyWindow  ? "empty JUCE window, 1000 x 700"
                    : shown == manualWindow ? "manual window open, page loaded, pointer away"
                                            : "manual window open, page loaded, pointer resting over the page");
    if (! uitest::prepareDesktopForWindows())
    {
        state.SkipWithError ("needs an X display");
        return;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    auto& hooks = getUserManualHooks();
    hooks.folders = [] { return UserManualFolders { manualSourceFolder(), {} }; };
    auto* messageManager = juce::MessageManager::getInstance();

    std::unique_ptr<juce::DocumentWindow> empty;
    if (shown == emptyWindow)
    {
        empty = std::make_unique<juce::DocumentWindow> ("idle", juce::Colours::black, juce::DocumentWindow::allButtons);
        empty->setUsingNativeTitleBar (true);
        empty->setSize (1000, 700);
        empty->setVisible (true);
    }
    // Away is the display's far corner, from before the window opens.
    const auto display = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    restPointerAt (display.getBottomRight() - juce::Point<int> (1, 1));

    juce::Component::SafePointer<UserManualWindow> window;
    if (shown == manualWindow || shown == manualWindowPointerOver)
    {
        bool loaded = false;
        window = openUserManualWindow ("en");
        window->getDialog().onPageFinishedLoading = [&loaded, &window] (const juce::String& url)
        { loaded = loaded || url == window->getDialog().getLastRequestedUrl(); };
        for (int waited = 0; ! loaded && waited < 30000; waited += 50)
            platform::runMessageLoopFor (50);
        window->getDialog().onPageFinishedLoading = nullptr;
        if (! loaded)
        {
            state.SkipWithError ("the manual page did not finish loading");
            closeAllUserManualWindows();
            return;
        }
    }
    platform::runMessageLoopFor (1000); // the engine paints after it reports the load
    if (window != nullptr && shown == manualWindowPointerOver)
        restPointerAt (window->getDialog().getScreenBounds().getCentre().translated (0, 20)); // below the bar

    double process = 0.0, reader = 0.0, engine = 0.0, wall = 0.0;
    for (auto _ : state)
    {
        const auto wall0 = juce::Time::getMillisecondCounterHiRes();
        const auto process0 = processCpuSeconds(), reader0 = readerThreadsCpuSeconds(), engine0 = childrenCpuSeconds();
        runIdle ((int) (idleSeconds * 1000.0));
        const auto used = processCpuSeconds() - process0;
        reader += readerThreadsCpuSeconds() - reader0;
        engine += childrenCpuSeconds() - engine0;
        wall += 1.0e-3 * (juce::Time::getMillisecondCounterHiRes() - wall0);
        process += used;
        state.SetIterationTime (used);
    }
    testsupport::reportShareOfBudget (state, idleSeconds * budgetShareOfCore, "share_of_budget");
    state.counters["cpu_share"] = process / wall;
    state.counters["reader_thread_share"] = reader / wall;
    state.counters["engine_cpu_share"] = engine / wall;

    empty.reset();
    closeAllUserManualWindows();
    hooks = {};
    platform::runMessageLoopFor (50);
}
} // namespace manualidlebench

BENCHMARK (manualidlebench::manualWindowIdle)
    ->Arg (manualidlebench::noWindow)
    ->Arg (manualidlebench::emptyWindow)
    ->Arg (manualidlebench::manualWindow)
    ->Arg (manualidlebench::manualWindowPointerOver)
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    const testsupport::ScopedIsolatedHome home ("orvalent-manual-idle-bench");
    return testsupport::runBenchmarks (argc, argv);
}
