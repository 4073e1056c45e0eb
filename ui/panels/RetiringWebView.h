#pragma once

#include "platform/EngineWebView.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace WebViewDetail
{
#if JUCE_LINUX
/** JUCE's engine and protocol, read by a thread that sleeps between messages and never waits for the
    message thread (the framework's own reader spins on a zero poll timeout). */
using Browser = platform::EngineWebView;
#else
using Browser = juce::WebBrowserComponent;
#endif
} // namespace WebViewDetail

//==============================================================================
/**
    A web view that lets its engine finish before it goes.

    A view that goes is retired: detached, it tells its owner nothing more and refuses further loads, and is
    destroyed on the message thread once its engine has been quiet for a moment (no load under way), or after
    a time limit. Destroying is safe at any moment on Linux (see platform::EngineWebView); waiting for the
    loads lets the engine quit at once when asked instead of being ended after a wait.
*/
class RetiringWebView : public WebViewDetail::Browser
{
public:
    RetiringWebView();
    ~RetiringWebView() override;

    /** Loads the address, counting the load as under way until it finishes or fails. */
    void navigate (const juce::String& url);

    /** Takes the view out of its parent and destroys it once it is quiet (or after a time limit). */
    static void retire (std::unique_ptr<RetiringWebView> view);

    /** For the end, when nothing may stay behind: lets the engines' last messages through for up to fifteen
        seconds (a nested message loop), then destroys every retired view. Message thread only. */
    static void disposeRetired();

    /** Number of views waiting to be destroyed. */
    static int getNumRetired();

    /** True once the engine has finished its loads and been quiet for a moment, or the view has waited too long. */
    bool canBeDestroyed (juce::uint32 nowMs) const noexcept;

    bool isRetired() const noexcept { return retiredAtMs != 0; }

    static constexpr juce::uint32 quietMs = 300, retirementLimitMs = 30000;

    // The engine's messages; a retired view refuses loads and tells nobody.
    bool pageAboutToLoad (const juce::String& url) final;
    void pageFinishedLoading (const juce::String& url) final;
    bool pageLoadHadNetworkError (const juce::String& errorInfo) final;
    void newWindowAttemptingToLoad (const juce::String& url) final;
    void windowCloseRequest() final;

protected:
    virtual bool allowPage (const juce::String&) { return true; }
    virtual void pageLoaded (const juce::String&) {}
    virtual void newWindowRequested (const juce::String&) {}

private:
    void noteActivity() noexcept;

    juce::uint32 lastActivityMs = 0, retiredAtMs = 0;
    bool loading = false;
    juce::String shownPage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RetiringWebView)
};
