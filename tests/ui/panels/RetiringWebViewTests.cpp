#include "TestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/panels/RetiringWebView.h"

#include <gtest/gtest.h>

namespace
{
/** Counts what the view tells its owner into counters that outlive it. */
struct Recorder : RetiringWebView
{
    Recorder (int& askedToUse, int& loadedToUse) : asked (askedToUse), loaded (loadedToUse) {}

    bool allowPage (const juce::String&) override
    {
        ++asked;
        return true;
    }
    void pageLoaded (const juce::String&) override { ++loaded; }

    int& asked;
    int& loaded;
};
} // namespace

// Destroying a browser while its engine reports a load used to hang the message thread; a view that goes
// in the middle of loads is kept until they are over, tells its owner nothing more, and goes after that.
TEST (RetiringWebView, AViewRetiredDuringItsLoadsStaysUntilTheyAreOverAndThenGoes)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display (ctest runs under xvfb-run)";

    for (int round = 0; round < 3; ++round)
    {
        juce::Component parent;
        parent.setSize (300, 200);
        parent.addToDesktop (0);
        parent.setVisible (true);

        int asked = 0, loaded = 0;
        auto view = std::make_unique<Recorder> (asked, loaded);
        auto* recorder = view.get();
        parent.addAndMakeVisible (*view);
        view->setBounds (parent.getLocalBounds());
        for (int i = 0; i < 4; ++i)
            view->navigate ("data:text/html,<html><body>page " + juce::String (i) + "</body></html>");

        RetiringWebView::retire (std::move (view));
        EXPECT_EQ (parent.getNumChildComponents(), 0);
        EXPECT_EQ (RetiringWebView::getNumRetired(), 1);
        EXPECT_TRUE (recorder->isRetired());
        EXPECT_FALSE (recorder->canBeDestroyed (juce::Time::getMillisecondCounter()));
        const auto askedAtRetirement = asked, loadedAtRetirement = loaded;

        // Pumping delivers the engine's late messages; the view then goes by itself.
        ASSERT_TRUE (testsupport::pumpUntil ([] { return RetiringWebView::getNumRetired() == 0; },
                                             (int) RetiringWebView::retirementLimitMs + 5000));
        EXPECT_EQ (asked, askedAtRetirement) << "a retired view asks its owner nothing";
        EXPECT_EQ (loaded, loadedAtRetirement);
    }
}

TEST (RetiringWebView, DisposingTakesEveryRetiredViewAtOnce)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display (ctest runs under xvfb-run)";

    RetiringWebView::retire (std::make_unique<RetiringWebView>());
    RetiringWebView::retire (std::make_unique<RetiringWebView>());
    EXPECT_EQ (RetiringWebView::getNumRetired(), 2);
    RetiringWebView::disposeRetired();
    EXPECT_EQ (RetiringWebView::getNumRetired(), 0);
    RetiringWebView::retire (nullptr);
    EXPECT_EQ (RetiringWebView::getNumRetired(), 0);
}
