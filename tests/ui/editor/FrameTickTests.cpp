#include "TestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/editor/FrameTick.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** A component with a tick, on the desktop when shown. */
struct FrameTickFixture : ::testing::Test
{
    ~FrameTickFixture() override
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
    FrameTick tick { window, [this] { ++ticks; } };
};
} // namespace

TEST_F (FrameTickFixture, WithoutAWindowItsTimerTicksAndBlanksDoNothing)
{
    EXPECT_TRUE (tick.isOnOwnTimer());
    tick.blankAt (1000.0);
    EXPECT_EQ (ticks, 0);
    EXPECT_TRUE (tick.isOnOwnTimer());
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return ticks >= 3; }, 2000));
}

TEST_F (FrameTickFixture, InAWindowTheBlanksTickAboutSixtyTimesASecond)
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
        tick.blankAt (start + (double) i * FrameTick::periodMs - (i % 2 == 0 ? 1.5 : 0.0));
    EXPECT_EQ (ticks, 61);
}

TEST_F (FrameTickFixture, LeavingTheWindowStartsTheTimerAgain)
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

TEST_F (FrameTickFixture, TheWindowsOwnBlanksDriveItOnTheMessageLoop)
{
    if (! show())
        GTEST_SKIP() << "needs an X display";
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return ! tick.isOnOwnTimer(); }, 2000));
    ticks = 0;
    testsupport::pumpMessages (500);
    EXPECT_GE (ticks, 15);
    EXPECT_LE (ticks, 40);
}
