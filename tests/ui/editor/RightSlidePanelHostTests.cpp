/*
 * Drives the host of a panel that slides in from the right edge of its parent, and checks its
 * geometry, its timing and what it paints. A manual clock replaces real time: each step moves the
 * clock and then runs one animation update by hand, so progress can be compared with exact values.
 * jumpToProgress() sets a position without a slide. The fixture counts the shown and hidden
 * callbacks, which have to come once at the end of a slide and not at all when it is interrupted.
 */
#include "TestSupport.h"
#include "ui/SlideTestSupport.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// The host is added as a hidden child of a striped parent. It is declared after the clock and the
// parent, so it is destroyed before them.
struct HostFixture
{
    explicit HostFixture (int parentWidth = 960, int parentHeight = 780)
    {
        parent.setSize (parentWidth, parentHeight);
        host = std::make_unique<RightSlidePanelHost>();
        host->setClock (clock.clock());
        host->onShown = [this] { ++shown; };
        host->onHidden = [this] { ++hidden; };
        parent.addChildComponent (*host);
        // The parent got its size before the host joined it, so the host is placed explicitly.
        host->updateSlideBounds();
    }

    /** Moves the clock and runs one timer step. */
    void step (int ms)
    {
        // The clock has to move first, as the update reads the time to work out the progress.
        clock.advance (ms);
        host->advanceAnimation();
    }

    ScopedInterfaceFonts fonts;
    slidetest::ManualClock clock;
    slidetest::StripedParent parent;
    std::unique_ptr<RightSlidePanelHost> host;
    int shown = 0, hidden = 0;
};

/** A content that counts theme refreshes. */
struct RefreshCounter : juce::Component, Theme::ThemeRefreshable
{
    void refreshTheme() override { ++refreshes; }
    int refreshes = 0;
};
} // namespace

// The expected x is the parent's width minus the truncated product of panel width and progress, so
// 960 - 139 = 821 in the last case. The width is held between 1 and the parent's width, the top
// between 0 and the parent's height, and the height is at least 1.
TEST (RightSlidePanelHost, GeometryForWidthsInsetsAndProgress)
{
    struct Case
    {
        int parentWidth, parentHeight, panelWidth, topInset;
        float progress;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        { 960, 780, 420, 40, 0.5f, { 750, 40, 420, 740 } },  // the half-open drawer
        { 960, 780, 420, 40, 1.0f, { 540, 40, 420, 740 } },  // right edge on the parent's right edge
        { 960, 780, 420, 40, 0.0f, { 960, 40, 420, 740 } },  // just beyond the right edge
        { 300, 780, 420, 40, 1.0f, { 0, 40, 300, 740 } },    // a narrow parent: as wide as the parent
        { 960, 780, 0, 40, 1.0f, { 959, 40, 1, 740 } },      // no width asked: 1 px
        { 960, 780, -20, 40, 1.0f, { 959, 40, 1, 740 } },    // negative: 1 px
        { 960, 780, 420, 800, 1.0f, { 540, 780, 420, 1 } },  // inset below the parent: 1 px at the bottom
        { 960, 780, 420, -10, 1.0f, { 540, 0, 420, 780 } },  // a negative inset counts as 0
        { 960, 780, 420, 40, 0.333f, { 821, 40, 420, 740 } } // 420 x 0.333 = 139.86, truncated
    };
    for (const auto& c : cases)
    {
        HostFixture f (c.parentWidth, c.parentHeight);
        f.host->panelWidth = c.panelWidth;
        f.host->topInset = c.topInset;
        f.host->jumpToProgress (c.progress);
        EXPECT_EQ (f.host->getBounds(), c.expected)
            << c.parentWidth << " " << c.panelWidth << " " << c.topInset << " at " << c.progress;
    }
}

TEST (RightSlidePanelHost, ASlideInFollowsTheEasedCurveOnTheInjectedClock)
{
    HostFixture f;
    f.host->show();
    EXPECT_TRUE (f.host->isOpen());
    EXPECT_TRUE (f.host->isVisible());
    EXPECT_TRUE (f.host->isAnimating());

    // Three quarters of a 300 ms slide. Halfway in time the drawer is already at 0.77556 of its
    // way. At the first step 420 * 0.23659 = 99.37, so x is 960 - 99 = 861.
    const std::pair<int, float> steps[] = { { 75, 0.23659f }, { 75, 0.77556f }, { 75, 0.95937f } };
    for (const auto& [ms, expected] : steps)
    {
        f.step (ms);
        EXPECT_NEAR (f.host->getProgress(), expected, 1e-4);
        EXPECT_EQ (f.host->getX(), 960 - (int) (420.0f * f.host->getProgress()));
        EXPECT_EQ (f.shown, 0);
    }

    f.step (75);
    // Compared exactly: the last step has to land on 1 itself, or the drawer could stay a pixel
    // short.
    EXPECT_EQ (f.host->getProgress(), 1.0f);
    EXPECT_EQ (f.host->getX(), 540);
    EXPECT_EQ (f.shown, 1);
    EXPECT_FALSE (f.host->isAnimating());
    EXPECT_TRUE (f.host->getGlassCard().hasBackdrop());

    // A late tick does not slow the slide: the wall clock decides.
    HostFixture late;
    late.host->show();
    late.step (400);
    EXPECT_EQ (late.host->getProgress(), 1.0f);
    EXPECT_EQ (late.shown, 1);
}

TEST (RightSlidePanelHost, HidingMidwayAndShowingAgainWhileSlidingOut)
{
    HostFixture f;
    f.host->show();
    f.host->jumpToProgress (0.6f);
    f.host->hide();
    EXPECT_FALSE (f.host->isOpen());

    f.step (150);
    // Hiding scales down from where the drawer stood: 0.6 * (1 - 0.77556) = 0.1347 after 150 ms.
    // The way is shorter, but the slide still takes the full 300 ms, as the steps of 149 and 1 ms
    // show.
    EXPECT_NEAR (f.host->getProgress(), 0.6f * (1.0f - 0.77556f), 1e-4);
    f.step (149);
    EXPECT_GT (f.host->getProgress(), 0.0f);
    EXPECT_TRUE (f.host->isVisible());
    f.step (1);
    EXPECT_EQ (f.host->getProgress(), 0.0f);
    EXPECT_FALSE (f.host->isVisible());
    EXPECT_EQ (f.hidden, 1);
    EXPECT_EQ (f.shown, 0);
    // More time after the end must not report the hiding a second time.
    f.step (100);
    EXPECT_EQ (f.hidden, 1);

    // Show at 0.4 while sliding out: back in from 0.4 over a full 300 ms, and no onHidden.
    HostFixture g;
    g.host->jumpToProgress (1.0f);
    g.host->hide();
    g.host->jumpToProgress (0.4f);
    g.host->hide(); // restarts the slide-out from 0.4
    g.step (50);
    const auto before = g.host->getProgress();
    g.host->show();
    g.step (150);
    // The new slide covers what is left from the current position. Had it stood at 0.35, it would
    // now be at 0.35 + 0.65 * 0.77556 = 0.854.
    EXPECT_NEAR (g.host->getProgress(), before + (1.0f - before) * 0.77556f, 1e-4);
    g.step (150);
    EXPECT_EQ (g.host->getProgress(), 1.0f);
    // The slide-out never reached 0, so it is not reported. The one shown call belongs to the
    // finished slide-in; the jump to 1 at the start adds none.
    EXPECT_EQ (g.hidden, 0);
    EXPECT_EQ (g.shown, 1);
}

TEST (RightSlidePanelHost, NoOpShowAndHideStartNoTimer)
{
    HostFixture f;
    f.host->hide();
    EXPECT_FALSE (f.host->isAnimating());
    EXPECT_FALSE (f.host->isVisible());

    f.host->show();
    f.step (300);
    ASSERT_EQ (f.host->getProgress(), 1.0f);
    // Already fully open, so this must neither start the timer nor report again.
    f.host->show();
    EXPECT_FALSE (f.host->isAnimating());
    EXPECT_EQ (f.shown, 1);
}

TEST (RightSlidePanelHost, RemovedFromItsParentItStopsSilently)
{
    HostFixture f;
    f.host->show();
    f.step (100);
    const auto progress = f.host->getProgress();
    // Removing a child does not delete it; the fixture still owns the host and can go on stepping
    // it.
    f.parent.removeChildComponent (f.host.get());
    f.step (300);
    EXPECT_FALSE (f.host->isAnimating());
    EXPECT_EQ (f.host->getProgress(), progress);
    EXPECT_EQ (f.shown, 0);
    EXPECT_EQ (f.hidden, 0);
}

TEST (RightSlidePanelHost, ContentCoversTheHostAndIsReplaced)
{
    HostFixture f;
    auto first = std::make_unique<juce::Component>();
    // Turns null when the component is deleted, which lets the test see the destruction after
    // giving up ownership.
    juce::Component::SafePointer<juce::Component> firstSafe (first.get());
    f.host->setContent (std::move (first));
    f.host->jumpToProgress (1.0f);
    ASSERT_NE (firstSafe, nullptr);
    // In the host's own coordinates, so it starts at 0, 0 and not at the 40 px inset.
    EXPECT_EQ (firstSafe->getBounds(), juce::Rectangle<int> (0, 0, 420, 740));
    EXPECT_TRUE (firstSafe->isVisible());

    f.host->setContent (std::make_unique<juce::Component>());
    EXPECT_EQ (firstSafe, nullptr) << "the previous content is destroyed";
    EXPECT_EQ (f.host->getContent()->getBounds(), juce::Rectangle<int> (0, 0, 420, 740));
}

TEST (RightSlidePanelHost, AShowFromAWorkerThreadActsOnlyOnThePostedCall)
{
    HostFixture f;
    // The thread is joined before any message runs, so the call has been made but cannot have
    // taken effect yet.
    std::thread worker ([&] { f.host->show(); });
    worker.join();
    EXPECT_FALSE (f.host->isOpen());
    EXPECT_FALSE (f.host->isVisible());
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return f.host->isOpen(); }));
    EXPECT_TRUE (f.host->isVisible());

    // Posted for a host that is gone: nothing happens.
    std::thread late ([&] { f.host->hide(); });
    late.join();
    // The host is destroyed while the posted call is still waiting. Running the messages
    // afterwards delivers it, and it must not touch the deleted host.
    f.host.reset();
    testsupport::pumpMessages (30);
}

TEST (RightSlidePanelHost, AtProgressZeroItPaintsNothing)
{
    HostFixture f;
    // Placed and made visible by hand, because a host at progress 0 is otherwise hidden. This
    // shows that painting itself looks at the progress, with no colour tolerance.
    f.host->setBounds (0, 0, 100, 100);
    f.host->setVisible (true);
    auto image = widgettest::paintOver (*f.host, juce::Colours::white);
    for (auto [x, y] : { std::pair { 50, 50 }, std::pair { 1, 50 }, std::pair { 99, 99 } })
        EXPECT_TRUE (widgettest::pixelNear (image, x, y, juce::Colours::white, 0)) << x << ", " << y;

    f.host->jumpToProgress (1.0f);
    image = widgettest::paintOver (*f.host, juce::Colours::white);
    EXPECT_FALSE (widgettest::pixelNear (image, 210, 370, juce::Colours::white, 30)) << "the glass shows when shown";
}

TEST (RightSlidePanelHost, AThemeChangeRefreshesContentAndBackdrop)
{
    HostFixture f;
    auto counter = std::make_unique<RefreshCounter>();
    // Kept because setContent() takes the ownership; valid until the content is replaced below.
    auto* content = counter.get();
    f.host->setContent (std::move (counter));
    f.host->jumpToProgress (1.0f);
    f.host->refreshTheme();
    EXPECT_EQ (content->refreshes, 1);

    // A plain content still gets a fresh backdrop: the stripes' colours change and the picture follows.
    f.host->setContent (std::make_unique<juce::Component>());
    const auto before = f.host->getGlassCard().getBackdrop().getPixelAt (10, 10);
    // Both stripe colours change, so the sampled pixel changes whichever stripe it lies on.
    f.parent.a = juce::Colours::green;
    f.parent.b = juce::Colours::green;
    f.host->refreshTheme();
    EXPECT_NE (f.host->getGlassCard().getBackdrop().getPixelAt (10, 10).getARGB(), before.getARGB());
}

namespace
{
/** A content that fills itself with one colour. */
struct ColourPatch : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour = juce::Colours::red;
};
} // namespace

TEST (RightSlidePanelHost, MidSlideItShowsItsContentAndFollowsItsRepaints)
{
    HostFixture f;
    auto patch = std::make_unique<ColourPatch>();
    auto* content = patch.get();
    f.host->setContent (std::move (patch));
    f.host->show();
    f.step (100);
    ASSERT_TRUE (f.host->isAnimating());

    auto image = widgettest::paintOver (*f.host, juce::Colours::white);
    // The middle of the 420 x 740 drawer.
    EXPECT_TRUE (widgettest::pixelNear (image, 210, 370, juce::Colours::red));

    // A repaint the content asks for mid-slide shows at the next paint, and only once.
    content->colour = juce::Colours::green;
    content->repaint();
    image = widgettest::paintOver (*f.host, juce::Colours::white);
    EXPECT_TRUE (widgettest::pixelNear (image, 210, 370, juce::Colours::green));

    // A new size mid-slide paints the whole drawer again.
    f.host->panelWidth = 300;
    f.host->updateSlideBounds();
    content->colour = juce::Colours::blue;
    image = widgettest::paintOver (*f.host, juce::Colours::white);
    EXPECT_TRUE (widgettest::pixelNear (image, 150, 370, juce::Colours::blue));

    f.step (300);
    EXPECT_FALSE (f.host->isAnimating());
    EXPECT_EQ (content->getCachedComponentImage(), nullptr) << "at rest the content paints itself";
    // Again without a repaint request. The yellow shows because nothing is stored any more once
    // the slide has ended.
    content->colour = juce::Colours::yellow;
    image = widgettest::paintOver (*f.host, juce::Colours::white);
    EXPECT_TRUE (widgettest::pixelNear (image, 150, 370, juce::Colours::yellow));
}
