#include "TestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/foundation/FrameClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
/** A component with a tick, on the desktop when shown. */
struct FrameClockTickFixture : ::testing::Test
{
    ~FrameClockTickFixture() override
    {
        if (window.isOnDesktop())
            window.removeFromDesktop();
    }

    bool show()
    {
        if (! uitest::prepareDesktopForWindows())
            return false;
        window.setBounds (0, 0, 120, 80);
        window.addToDesktop (0);
        window.setVisible (true);
        return window.getPeer() != nullptr;
    }

    /** Ticks counted over a second of blanks at this rate, from the given start. */
    int ticksOverASecondAt (double hz, double startMs)
    {
        const auto before = ticks;
        const auto blanks = (int) std::lround (hz);
        for (int i = 0; i < blanks; ++i)
            tick.blankAt (startMs + 1000.0 * (double) i / hz);
        return ticks - before;
    }

    juce::Component window;
    int ticks = 0;
    FrameClock tick { window, [this] { ++ticks; } };
};
} // namespace

TEST_F (FrameClockTickFixture, WithoutAWindowItsTimerTicksAndBlanksDoNothing)
{
    EXPECT_TRUE (tick.isOnOwnTimer());
    tick.blankAt (1000.0);
    EXPECT_EQ (ticks, 0);
    EXPECT_TRUE (tick.isOnOwnTimer());
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return ticks >= 3; }, 2000));
}

TEST_F (FrameClockTickFixture, InAWindowTheBlanksTickAboutSixtyTimesASecond)
{
    if (! show())
        GTEST_SKIP() << "needs an X display";

    tick.blankAt (0.0);
    EXPECT_FALSE (tick.isOnOwnTimer()) << "the first blank stops the timer";
    EXPECT_EQ (ticks, 1);

    struct Case
    {
        double hz;
        int expected;
    };
    const Case cases[] { { 60.0, 60 }, { 100.0, 60 }, { 120.0, 60 }, { 144.0, 60 }, { 240.0, 60 }, { 30.0, 30 } };
    double start = 1000.0;
    for (const auto& c : cases)
    {
        ticks = 0;
        tick.blankAt (start); // after a pause: ticks at once and starts counting again
        EXPECT_EQ (ticks, 1) << c.hz;
        const auto counted = ticksOverASecondAt (c.hz, start + 1000.0 / c.hz);
        EXPECT_NEAR (counted, c.expected, 1) << c.hz << " Hz";
        start += 3000.0;
    }

    // Blanks a little early still count as on time at 60 Hz.
    ticks = 0;
    tick.blankAt (start);
    for (int i = 1; i <= 60; ++i)
        tick.blankAt (start + (double) i * FrameClock::periodMs - (i % 2 == 0 ? 1.5 : 0.0));
    EXPECT_EQ (ticks, 61);
}

TEST_F (FrameClockTickFixture, LeavingTheWindowStartsTheTimerAgain)
{
    if (! show())
        GTEST_SKIP() << "needs an X display";
    tick.blankAt (0.0);
    ASSERT_FALSE (tick.isOnOwnTimer());

    // A window that goes says nothing to its components: the blanks stop, and the timer takes over.
    window.removeFromDesktop();
    const auto before = ticks;
    tick.blankAt (100.0);
    EXPECT_EQ (ticks, before) << "a blank without a window does nothing";
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return tick.isOnOwnTimer(); }, 2000));
    ASSERT_TRUE (testsupport::pumpUntil ([this, before] { return ticks >= before + 3; }, 2000));

    // Put in a parent that has no window: at once.
    ASSERT_TRUE (show());
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return ! tick.isOnOwnTimer(); }, 2000));
    juce::Component parent;
    window.removeFromDesktop();
    parent.addChildComponent (window);
    EXPECT_TRUE (tick.isOnOwnTimer());
    parent.removeChildComponent (&window);
}

TEST_F (FrameClockTickFixture, TheWindowsOwnBlanksDriveItOnTheMessageLoop)
{
    if (! show())
        GTEST_SKIP() << "needs an X display";
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return ! tick.isOnOwnTimer(); }, 2000));
    ticks = 0;
    testsupport::pumpMessages (500);
    EXPECT_GE (ticks, 15);
    EXPECT_LE (ticks, 40);
}

namespace
{
using Areas = std::vector<juce::Rectangle<int>>;

/** A view whose frames the clock draws, outside any window: the blanks are given by hand, and its repaints are
    taken down as its cached image hears of them. */
struct FrameClockFramesFixture : ::testing::Test
{
    struct Repaints final : juce::CachedComponentImage
    {
        explicit Repaints (juce::Component& c) : owner (c) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override
        {
            areas.push_back (owner.getLocalBounds());
            return false;
        }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            areas.push_back (area);
            return false;
        }
        void releaseResources() override {}

        juce::Component& owner;
        Areas areas;
    };

    FrameClockFramesFixture()
    {
        view.setBounds (0, 0, 100, 60);
        view.setVisible (true);
        view.setCachedComponentImage (repaints);
        repainted();
    }

    ~FrameClockFramesFixture() override { view.setCachedComponentImage (nullptr); }

    /** The view's paint at this scale, under this clip, with these changes found in it. */
    void paint (float scale, juce::Rectangle<int> clip, const juce::RectangleList<int>& found = {})
    {
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        clock.painted (g, scale, found);
    }

    /** The repaints taken down since the last call. */
    Areas repainted() { return std::exchange (repaints->areas, {}); }

    juce::Component view;
    Repaints* repaints = new Repaints (view);
    std::vector<float> drawnAt;
    juce::Rectangle<int> changed { 10, 5, 20, 8 };
    FrameClock clock { view, 2,
                       [this] (float scale)
                       {
                           drawnAt.push_back (scale);
                           return juce::RectangleList<int> (changed);
                       } };
};
} // namespace

TEST_F (FrameClockFramesFixture, BeforeTheFirstPaintAFrameRepaintsAllOfTheView)
{
    clock.blankAt (0.0);
    clock.tick();
    clock.blankAt (16.0);
    EXPECT_TRUE (drawnAt.empty());
    EXPECT_EQ (repainted(), (Areas { view.getLocalBounds() }));
}

TEST_F (FrameClockFramesFixture, AFrameIsDrawnOnceAtTheNextBlankAtTheLastPaintsScaleAndRepaintedWhereItChanged)
{
    paint (2.0f, view.getLocalBounds());
    clock.blankAt (0.0);
    clock.tick();
    clock.tick();
    EXPECT_TRUE (drawnAt.empty()) << "a tick draws nothing itself";
    EXPECT_TRUE (repainted().empty());
    clock.blankAt (16.0);
    EXPECT_EQ (drawnAt, (std::vector<float> { 2.0f }));
    EXPECT_EQ (repainted(), (Areas { changed }));

    clock.blankAt (33.0);
    EXPECT_EQ (drawnAt.size(), 1u) << "a blank without a tick draws nothing";

    changed = {};
    clock.tick();
    clock.blankAt (50.0);
    EXPECT_EQ (drawnAt.size(), 2u);
    EXPECT_TRUE (repainted().empty()) << "a frame that changed nothing repaints nothing";
}

TEST_F (FrameClockFramesFixture, WithoutBlanksTheTicksRepaintAllOfTheView)
{
    paint (1.0f, view.getLocalBounds());
    clock.tick(); // no blank yet
    EXPECT_EQ (repainted(), (Areas { view.getLocalBounds() }));

    clock.blankAt (0.0);
    clock.tick();
    clock.tick();
    EXPECT_TRUE (repainted().empty());
    clock.tick(); // a third tick with no blank since: the blanks have stopped
    EXPECT_EQ (repainted(), (Areas { view.getLocalBounds() }));

    clock.blankAt (16.0); // blanks again: frames again
    repainted();
    clock.tick();
    clock.blankAt (33.0);
    EXPECT_EQ (repainted(), (Areas { changed }));
}

TEST_F (FrameClockFramesFixture, AChangeFoundInPaintIsRepaintedWhereThatPaintDidNotCover)
{
    paint (1.0f, view.getLocalBounds());
    juce::RectangleList<int> found;
    found.add (juce::Rectangle<int> (5, 5, 10, 10));   // inside the clip: painted already
    found.add (juce::Rectangle<int> (50, 30, 10, 10)); // outside
    paint (1.0f, { 0, 0, 30, 20 }, found);
    EXPECT_EQ (repainted(), (Areas { { 50, 30, 10, 10 } }));

    // At a new scale nothing of the view counts as painted before.
    paint (2.0f, { 0, 0, 30, 20 }, found);
    EXPECT_TRUE (repainted().empty());
}

TEST_F (FrameClockFramesFixture, AHiddenViewDrawsNoFrame)
{
    paint (1.0f, view.getLocalBounds());
    view.setVisible (false);
    clock.blankAt (0.0);
    clock.tick();
    clock.blankAt (16.0);
    EXPECT_TRUE (drawnAt.empty());
}
