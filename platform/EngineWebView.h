#pragma once

#include "platform/WebEngineLink.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <deque>
#include <memory>
#include <mutex>

#if JUCE_LINUX
namespace platform
{
/**
    A web view on Linux that runs JUCE's browser engine (WebKitGTK in a child process, as
    juce::WebBrowserComponent does) and speaks its protocol itself, with the same calls and callbacks.

    Unlike the framework's view, its reader thread sleeps in poll until the engine writes or the view goes,
    and it never waits for the message thread: the engine's messages are queued and handled on the message
    thread, and destroying the view at any moment is safe. Destroying asks the engine to quit and waits a
    bounded time for it (then ends it with SIGTERM, then SIGKILL), so a busy or vanished engine never hangs
    the caller.

    The engine is a copy of the program started with "--juce-gtkwebkitfork-child" in a standalone program,
    and a fork running juce::juce_gtkWebkitMain in a plug-in. Without WebKitGTK the engine ends at once and the
    view stays blank. Message thread only.
*/
class EngineWebView : public juce::Component, private juce::AsyncUpdater
{
public:
    EngineWebView();
    ~EngineWebView() override;

    void goToURL (const juce::String& url, const juce::StringArray* headers = nullptr,
                  const juce::MemoryBlock* postData = nullptr);
    void goBack();
    void goForward();
    void refresh();
    void stop();

    /** Asked before each load of the main frame; false refuses it. */
    virtual bool pageAboutToLoad (const juce::String&) { return true; }
    virtual void pageFinishedLoading (const juce::String&) {}
    /** True shows the error text as the page. */
    virtual bool pageLoadHadNetworkError (const juce::String&) { return true; }
    virtual void windowCloseRequest() {}
    /** The engine never opens new windows; this tells which address one would have shown. */
    virtual void newWindowAttemptingToLoad (const juce::String&) {}

    /** True while the engine's process was started and its pipe has not ended. */
    bool isEngineRunning() const noexcept;
    /** The engine's process id; 0 when none was started or it has been reaped. */
    int getEnginePid() const noexcept { return enginePid; }

    /** How long destroying waits for the engine to quit by itself, and then after SIGTERM. */
    static constexpr int quitWaitMs = 1000, terminateWaitMs = 500;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Arrival
    {
        enum class Kind
        {
            window,
            message,
            ended
        } kind;
        unsigned long window = 0;
        juce::String command;
        juce::var params;
    };

    void startEngine();
    void endEngine();
    void send (const juce::String& command, const juce::var& params = {});
    void arrive (Arrival arrival);
    void handleAsyncUpdate() override;
    void handle (const Arrival& arrival);

    int enginePid = 0, toEngine = -1, fromEngine = -1;
    std::unique_ptr<webengine::PipeReader> reader;
    std::unique_ptr<juce::XEmbedComponent> embedded;
    std::mutex arrivalsLock;
    std::deque<Arrival> arrivals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineWebView)
};
} // namespace platform
#endif
