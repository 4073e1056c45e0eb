#include "platform/EngineWebView.h"

#if JUCE_LINUX

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace juce
{
// The engine's entry, defined with external linkage by juce_gui_extra (the framework's own web view uses it).
extern int juce_gtkWebkitMain (int argc, const char* argv[]);
} // namespace juce

namespace platform
{
namespace
{
/** Reaps the process, waiting at most timeoutMs (forever when negative); true once it is gone. */
bool reapWithin (int pid, int timeoutMs)
{
    const auto start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        const auto result = waitpid (pid, nullptr, timeoutMs < 0 ? 0 : WNOHANG);
        if (result == pid || (result < 0 && errno != EINTR))
            return true; // ECHILD: reaped already
        if (timeoutMs >= 0 && juce::Time::getMillisecondCounter() - start >= (juce::uint32) timeoutMs)
            return false;
        if (result == 0)
            juce::Thread::sleep (5);
    }
}
} // namespace

EngineWebView::EngineWebView()
{
    setOpaque (true);
    startEngine();
}

EngineWebView::~EngineWebView() { endEngine(); }

bool EngineWebView::isEngineRunning() const noexcept
{
    return enginePid > 0 && reader != nullptr && ! reader->hasEnded();
}

void EngineWebView::startEngine()
{
    // WebKitGTK is loaded by the engine only: loaded here, its heap's scavenger thread could hold the heap's
    // lock at the fork, and the engine would wait for it for ever. Without WebKitGTK the engine reports no
    // window and ends at once.
    int commands[2], events[2];
    if (pipe2 (commands, O_CLOEXEC) != 0)
        return;
    if (pipe2 (events, O_CLOEXEC) != 0)
    {
        close (commands[0]);
        close (commands[1]);
        return;
    }

    // Everything the child needs is made before the fork: it may only call async-signal-safe functions
    // until it execs (a plug-in's child runs the engine in the fork, as the framework's does).
    const juce::StringArray arguments {
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
        "--juce-gtkwebkitfork-child", juce::String (commands[0]), juce::String (events[1])
    };
    std::vector<const char*> argv;
    for (const auto& argument : arguments)
        argv.push_back (argument.toRawUTF8());
    argv.push_back (nullptr);
    const auto execute = juce::JUCEApplicationBase::isStandaloneApp();
    const auto parent = getpid();

    const auto pid = fork();
    if (pid == 0)
    {
        // The engine goes with its parent: on a closed pipe it would otherwise spin for ever.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit (0);
        fcntl (commands[0], F_SETFD, 0);
        fcntl (events[1], F_SETFD, 0);
        if (execute)
        {
            execv (argv[0], const_cast<char* const*> (argv.data()));
            _exit (127);
        }
        _exit (juce::juce_gtkWebkitMain (arguments.size(), argv.data()));
    }

    close (commands[0]);
    close (events[1]);
    if (pid < 0)
    {
        close (commands[1]);
        close (events[0]);
        return;
    }

    enginePid = pid;
    toEngine = commands[1];
    fromEngine = events[0];
    fcntl (toEngine, F_SETFL, fcntl (toEngine, F_GETFL) | O_NONBLOCK); // a stuck engine cannot block a send

    webengine::MessageParser parser (true);
    parser.onWindow = [this] (unsigned long window) { arrive ({ Arrival::Kind::window, window, {}, {} }); };
    parser.onMessage = [this] (const juce::String& command, const juce::var& params) {
        arrive ({ Arrival::Kind::message, 0, command, params });
    };
    reader = std::make_unique<webengine::PipeReader> (fromEngine, std::move (parser),
                                                      [this] {
                                                          arrive ({ Arrival::Kind::ended, 0, {}, {} });
                                                      });
}

void EngineWebView::endEngine()
{
    reader.reset(); // wakes the reader and waits for it: it never waits for anything else
    cancelPendingUpdate();
    {
        const std::scoped_lock lock (arrivalsLock);
        arrivals.clear();
    }
    embedded.reset();

    if (enginePid > 0)
    {
        // The pipe stays open until the engine has gone: it spins on a closed one.
        webengine::writeMessage (toEngine, "quit", {}, 100);
        if (! reapWithin (enginePid, quitWaitMs))
        {
            kill (enginePid, SIGTERM);
            if (! reapWithin (enginePid, terminateWaitMs))
            {
                kill (enginePid, SIGKILL);
                reapWithin (enginePid, -1);
            }
        }
        enginePid = 0;
    }

    for (auto* fd : { &toEngine, &fromEngine })
        if (*fd >= 0)
            close (std::exchange (*fd, -1));
}

void EngineWebView::send (const juce::String& command, const juce::var& params)
{
    if (enginePid > 0)
        webengine::writeMessage (toEngine, command, params);
}

void EngineWebView::goToURL (const juce::String& url, const juce::StringArray* headers, const juce::MemoryBlock*)
{
    // The engine loads the address only; post data, which JSON cannot carry, is not sent.
    juce::DynamicObject::Ptr params = new juce::DynamicObject();
    params->setProperty ("url", url);
    if (headers != nullptr)
        params->setProperty ("headers", juce::var (*headers));
    send ("goToURL", juce::var (params.get()));
}

void EngineWebView::goBack() { send ("goBack"); }
void EngineWebView::goForward() { send ("goForward"); }
void EngineWebView::refresh() { send ("refresh"); }
void EngineWebView::stop() { send ("stop"); }

void EngineWebView::arrive (Arrival arrival)
{
    {
        const std::scoped_lock lock (arrivalsLock);
        arrivals.push_back (std::move (arrival));
    }
    triggerAsyncUpdate();
}

void EngineWebView::handleAsyncUpdate()
{
    std::deque<Arrival> taken;
    {
        const std::scoped_lock lock (arrivalsLock);
        taken.swap (arrivals);
    }

    const juce::Component::SafePointer<EngineWebView> alive (this);
    for (const auto& arrival : taken)
        if (alive != nullptr)
            handle (arrival);
}

void EngineWebView::handle (const Arrival& arrival)
{
    if (arrival.kind == Arrival::Kind::window)
    {
        if (arrival.window != 0 && embedded == nullptr)
        {
            embedded = std::make_unique<juce::XEmbedComponent> (arrival.window);
            addAndMakeVisible (*embedded);
            resized();
        }
        return;
    }
    if (arrival.kind == Arrival::Kind::ended)
    {
        embedded.reset();
        repaint();
        return;
    }

    const auto& command = arrival.command;
    const auto url = arrival.params.getProperty ("url", {}).toString();

    if (command == "pageAboutToLoad")
    {
        // The engine holds the navigation until it has the answer to its decision.
        if (const auto decision = (juce::int64) arrival.params.getProperty ("decision_id", 0); decision != 0)
        {
            const juce::Component::SafePointer<EngineWebView> alive (this);
            const auto allow = pageAboutToLoad (url);
            if (alive == nullptr)
                return;
            juce::DynamicObject::Ptr reply = new juce::DynamicObject();
            reply->setProperty ("decision_id", decision);
            reply->setProperty ("allow", allow);
            send ("decision", juce::var (reply.get()));
        }
    }
    else if (command == "pageFinishedLoading")
    {
        pageFinishedLoading (url);
    }
    else if (command == "windowCloseRequest")
    {
        windowCloseRequest();
    }
    else if (command == "newWindowAttemptingToLoad")
    {
        newWindowAttemptingToLoad (url);
    }
    else if (command == "pageLoadHadNetworkError")
    {
        const auto error = arrival.params.getProperty ("error", "Unknown error").toString();
        const juce::Component::SafePointer<EngineWebView> alive (this);
        if (pageLoadHadNetworkError (error) && alive != nullptr)
        {
            juce::DynamicObject::Ptr params = new juce::DynamicObject();
            params->setProperty ("url", "data:text/plain," + error);
            send ("goToURL", juce::var (params.get()));
        }
    }
}

void EngineWebView::paint (juce::Graphics& g) { g.fillAll (juce::Colours::white); }

void EngineWebView::resized()
{
    if (embedded != nullptr)
        embedded->setBounds (getLocalBounds());
}
} // namespace platform

#endif
