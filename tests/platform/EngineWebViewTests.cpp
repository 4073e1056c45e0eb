/*
 * Runs a web view against its real engine, a separate process, through page loads, a refused
 * address, going back and destruction. The engine's answers arrive through the message loop, so
 * the tests pump it until a callback has recorded the expected address or a time limit passes.
 */
#include "platform/EngineWebView.h"
#include "TestSupport.h"
#include "ui/DesktopTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

namespace enginewebviewtest
{
/** Records what the engine tells the view; refuses addresses that contain "refused". */
struct RecordingView : platform::EngineWebView
{
    // The address is recorded before the decision, so a test can tell a refused page from one the
    // engine never asked about.
    bool pageAboutToLoad (const juce::String& url) override
    {
        asked.add (url);
        return ! url.contains ("refused");
    }
    void pageFinishedLoading (const juce::String& url) override { finished.add (url); }

    juce::StringArray asked, finished;
};

/** A view on the desktop whose engine has shown its window. */
struct ShownView
{
    ShownView()
    {
        parent.setSize (320, 240);
        parent.addToDesktop (0);
        parent.setVisible (true);
        view = std::make_unique<RecordingView>();
        parent.addAndMakeVisible (*view);
        view->setBounds (parent.getLocalBounds());
        // The wait also ends when the engine does, so a missing engine does not cost the full time
        // limit. The second check then keeps that case from counting as ready.
        ready = testsupport::pumpUntil (
                    [this] { return view->finished.contains ("about:blank") || ! view->isEngineRunning(); }, 30000) &&
                view->isEngineRunning();
    }

    // Looks through all loads so far, so an address that finished earlier returns true at once.
    // Give each call a page text of its own.
    bool load (const juce::String& url)
    {
        view->goToURL (url);
        return testsupport::pumpUntil ([&] { return view->finished.contains (url); }, 30000);
    }

    // Declared before the view, so that it is destroyed after it and the view never outlives its
    // parent.
    juce::Component parent;
    std::unique_ptr<RecordingView> view;
    bool ready = false;
};

// Signal 0 only asks whether the process exists. An ended child that nobody has waited for still
// exists, so ESRCH also shows that it was reaped.
bool processIsGone (int pid) { return kill (pid, 0) != 0 && errno == ESRCH; }

// The text becomes part of the address, so page ("refused") is an address that RecordingView turns
// down.
juce::String page (const juce::String& text) { return "data:text/html,<html><body>" + text + "</body></html>"; }
} // namespace enginewebviewtest

using namespace enginewebviewtest;

// Without WebKitGTK the engine ends before it shows a window.
#define SKIP_WITHOUT_ENGINE()                                                                                          \
    if (! uitest::prepareDesktopForWindows())                                                                          \
        GTEST_SKIP() << "needs an X display (ctest runs under xvfb-run)";                                              \
    if (! ShownView().ready)                                                                                           \
    GTEST_SKIP() << "needs WebKitGTK (libwebkit2gtk-4.0)"

TEST (EngineWebView, LoadsWhatItIsAllowedToAndReportsTheLoads)
{
    // Starts and destroys one engine as a trial. After that, an engine that does not get ready is
    // a failure and no longer a reason to skip.
    SKIP_WITHOUT_ENGINE();
    ShownView shown;
    ASSERT_TRUE (shown.ready) << "the engine's first blank page";
    EXPECT_GT (shown.view->getEnginePid(), 0);
    EXPECT_TRUE (shown.view->isEngineRunning());

    EXPECT_TRUE (shown.load (page ("first")));
    EXPECT_TRUE (shown.view->asked.contains (page ("first")));

    shown.view->goToURL (page ("refused"));
    // Waiting for a later page gives the refused one time to turn up, so its absence from the
    // finished list means something.
    EXPECT_TRUE (shown.load (page ("second")));
    EXPECT_TRUE (shown.view->asked.contains (page ("refused")));
    EXPECT_FALSE (shown.view->finished.contains (page ("refused")));

    shown.view->goBack();
    // Counts loads because "first" is already in the list: blank page, first, second, then first
    // again at index 3.
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return shown.view->finished.size() == 4; }, 30000))
        << "back to the first page: " << shown.view->finished.joinIntoString (", ");
    EXPECT_EQ (shown.view->finished[3], page ("first"));
}

// Destroying never hangs and leaves no engine behind, whether the engine quits when asked, is in the middle
// of a load, has died already or does not answer at all (stopped, so only SIGKILL ends it).
TEST (EngineWebView, DestroyingEndsTheEngineWhateverItIsDoing)
{
    SKIP_WITHOUT_ENGINE();
    const struct
    {
        const char* name;
        std::function<void (RecordingView&)> before;
    } cases[] {
        { "idle", [] (RecordingView&) {} },
        { "loading",
          [] (RecordingView& view) { view.goToURL (page (juce::String::repeatedString ("busy ", 20000))); } },
        { "dead",
          [] (RecordingView& view)
          {
              kill (view.getEnginePid(), SIGKILL);
              EXPECT_TRUE (testsupport::pumpUntil ([&] { return ! view.isEngineRunning(); }, 10000));
              view.goToURL (page ("after")); // the broken pipe raises no signal
          } },
        { "stopped", [] (RecordingView& view) { kill (view.getEnginePid(), SIGSTOP); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ShownView shown;
        ASSERT_TRUE (shown.ready);
        // Read before the case runs, since the engine may be dead afterwards and the view is gone
        // after the reset.
        const auto pid = shown.view->getEnginePid();
        c.before (*shown.view);
        shown.view.reset();
        // Checked at once, with no pumping in between, so the view's destructor itself must have
        // waited for the process to end.
        EXPECT_TRUE (processIsGone (pid)) << "the engine was ended and reaped";
    }
}
