#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace WebViewDetail
{
/** Marks the engine process that the web view's construction forks, so that process ends with a normal
    exit on SIGTERM (the web view waits for a normal exit after sending one). Constructed before the
    browser base, cleared once the browser is made. */
struct ChildForkMark
{
    ChildForkMark();
};
} // namespace WebViewDetail

//==============================================================================
/**
    A web view that is never destroyed while its engine may be talking to it.

    On Linux the browser's reader thread waits on the message thread for each message of the engine, while
    destroying the browser waits on the message thread for that reader: a message that arrives as the view
    goes would hang both. So a view that goes is retired instead: detached, kept until its engine has been
    quiet for a moment (no load under way) and no reader waits for the message thread, then destroyed on the
    message thread.
*/
class RetiringWebView : private WebViewDetail::ChildForkMark, public juce::WebBrowserComponent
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
