/*
 * Keeps a web view alive after its owner lets go of it, until its engine has gone quiet. retire()
 * detaches and stamps the view and hands it to a singleton list, whose 100 ms timer asks
 * canBeDestroyed() and deletes what is ready. The engine callbacks feed that test by renewing
 * lastActivityMs and clearing loading. The list has no lock, so it belongs to the message thread.
 */
#include "RetiringWebView.h"
#include "platform/MessageLoop.h"

#include <algorithm>

namespace
{
juce::uint32 now() { return juce::Time::getMillisecondCounter(); }

/** The retired views, destroyed by a message-thread timer once each is quiet. */
class RetiredViews : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    ~RetiredViews() override
    {
        disposeAll();
        clearSingletonInstance();
    }

    void add (std::unique_ptr<RetiringWebView> view)
    {
        views.push_back (std::move (view));
        startTimer (100);
    }

    /** Lets the engines' last messages through (for a limited time), then destroys every view. */
    void disposeAll()
    {
        stopTimer();
        const auto start = now();
        const auto allQuiet = [this]
        {
            return std::all_of (views.begin(), views.end(),
                                [t = now()] (const auto& view) { return view->canBeDestroyed (t); });
        };
        // Unsigned subtraction keeps the elapsed time right when the counter wraps. After 15
        // seconds the views go even if a load is still running.
        while (! allQuiet() && now() - start < disposeLimitMs)
            platform::runMessageLoopFor (20);

        auto leaving = std::move (views);
        views.clear();
        leaving.clear();
    }

    int size() const noexcept { return (int) views.size(); }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (RetiredViews)

private:
    void timerCallback() override
    {
        const auto t = now();
        for (auto it = views.begin(); it != views.end();)
        {
            if ((*it)->canBeDestroyed (t))
            {
                // The entry leaves the list before its view is destroyed, so the list holds no
                // half-destroyed view while the destructor runs.
                auto leaving = std::move (*it);
                it = views.erase (it);
                leaving.reset();
            }
            else
            {
                ++it;
            }
        }
        if (views.empty())
            stopTimer();
    }

    static constexpr juce::uint32 disposeLimitMs = 15000;
    std::vector<std::unique_ptr<RetiringWebView>> views;
};

JUCE_IMPLEMENT_SINGLETON (RetiredViews)
} // namespace

//==============================================================================
// The engine starts by loading a blank page, which it reports like any other load.
RetiringWebView::RetiringWebView() : lastActivityMs (now()), loading (true) {}

RetiringWebView::~RetiringWebView() = default;

// With "a.html" shown, going to "a.html#x" leaves loading as it was, since no finish report would
// come to clear it.
void RetiringWebView::navigate (const juce::String& url)
{
    // A jump within the shown page is not reported as a load.
    loading = loading || url.upToFirstOccurrenceOf ("#", false, false) != shownPage;
    noteActivity();
    goToURL (url);
}

void RetiringWebView::retire (std::unique_ptr<RetiringWebView> view)
{
    if (view == nullptr)
        return;

    JUCE_ASSERT_MESSAGE_THREAD
    if (auto* parent = view->getParentComponent())
        parent->removeChildComponent (view.get());
    view->setVisible (false);
    // Zero means "not retired", so a counter that reads 0 is stored as 1.
    view->retiredAtMs = juce::jmax ((juce::uint32) 1, now());
    RetiredViews::getInstance()->add (std::move (view));
}

void RetiringWebView::disposeRetired()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (auto* retired = RetiredViews::getInstanceWithoutCreating())
        retired->disposeAll();
}

int RetiringWebView::getNumRetired()
{
    auto* retired = RetiredViews::getInstanceWithoutCreating();
    return retired != nullptr ? retired->size() : 0;
}

// A view idle since 1000 may go from 1300 on; one retired at 1000 may go from 31000 on, loading or
// not.
bool RetiringWebView::canBeDestroyed (juce::uint32 nowMs) const noexcept
{
    if (retiredAtMs != 0 && nowMs - retiredAtMs >= retirementLimitMs)
        return true;
    return ! loading && nowMs - lastActivityMs >= quietMs;
}

void RetiringWebView::noteActivity() noexcept { lastActivityMs = now(); }

bool RetiringWebView::pageAboutToLoad (const juce::String& url)
{
    noteActivity();
    return ! isRetired() && allowPage (url);
}

void RetiringWebView::pageFinishedLoading (const juce::String& url)
{
    loading = false;
    shownPage = url.upToFirstOccurrenceOf ("#", false, false);
    noteActivity();
    // The subclass is told last: if pageLoaded() calls navigate(), the loading flag it sets must
    // not be cleared afterwards.
    if (! isRetired())
        pageLoaded (url);
}

bool RetiringWebView::pageLoadHadNetworkError (const juce::String&)
{
    loading = false;
    noteActivity();
    // Returning true lets the browser go on to its own error page, which a retired view does not
    // need.
    return ! isRetired();
}

void RetiringWebView::newWindowAttemptingToLoad (const juce::String& url)
{
    noteActivity();
    if (! isRetired())
        newWindowRequested (url);
}

void RetiringWebView::windowCloseRequest() { noteActivity(); }
