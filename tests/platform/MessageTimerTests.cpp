#include "../ui/DesktopTestSupport.h"
#include "platform/MessageLoop.h"
#include "platform/MessageTimer.h"
#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
/** A timer that runs a function on each tick and counts them. */
struct CallbackTimer final : platform::MessageTimer
{
    explicit CallbackTimer (std::function<void()> toRun = {}) : onTick (std::move (toRun)) {}
    void timerCallback() override
    {
        ++ticks;
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        if (onTick)
            onTick();
    }
    std::function<void()> onTick;
    int ticks = 0;
    bool onMessageThread = true;
};
} // namespace

TEST (MessageTimer, TicksOnTheMessageThreadAtItsPeriodUntilStopped)
{
    CallbackTimer timer;
    EXPECT_FALSE (timer.isTimerRunning());
    timer.startTimer (10);
    EXPECT_TRUE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 10);

    // A loaded machine runs late ticks late and makes none up: never more ticks than periods.
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (testsupport::pumpUntil ([&timer] { return timer.ticks >= 5; }));
    const auto periods = (int) (juce::Time::getMillisecondCounter() - start) / 10;
    EXPECT_LE (timer.ticks, periods + 1);
    EXPECT_TRUE (timer.onMessageThread);

    timer.stopTimer();
    EXPECT_FALSE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 0);
    const auto ticksWhenStopped = timer.ticks;
    platform::runMessageLoopFor (60);
    EXPECT_EQ (timer.ticks, ticksWhenStopped);
}

TEST (MessageTimer, FrequenciesAndIntervalsAreTakenAsTheFrameworkTakesThem)
{
    // A rate's period may hold a fraction of a millisecond; the interval gives its whole ones.
    struct Case
    {
        const char* name;
        std::function<void (platform::MessageTimer&)> start;
        int intervalMs; // 0: stopped
    };
    const Case cases[] {
        { "60 Hz", [] (auto& t) { t.startTimerHz (60); }, 16 },
        { "0 ms, at least a millisecond", [] (auto& t) { t.startTimer (0); }, 1 },
        { "0 Hz", [] (auto& t) { t.startTimerHz (0); }, 0 },
        { "60 a second", [] (auto& t) { t.startTimerAtRate (60.0); }, 16 },
        { "5000 a second, at least a millisecond", [] (auto& t) { t.startTimerAtRate (5000.0); }, 1 },
        { "none a second", [] (auto& t) { t.startTimerAtRate (0.0); }, 0 },
    };
    CallbackTimer timer;
    for (const auto& c : cases)
    {
        timer.startTimer (10);
        c.start (timer);
        EXPECT_EQ (timer.getTimerInterval(), c.intervalMs) << c.name;
        EXPECT_EQ (timer.isTimerRunning(), c.intervalMs > 0) << c.name;
    }
}

// As with the framework's timers: a restart before the tick moves the tick a whole period away.
TEST (MessageTimer, ARestartBeforeItsTickPushesTheTickAway)
{
    CallbackTimer pushedAway;
    CallbackTimer restarter ([&pushedAway] { pushedAway.startTimer (16); });
    pushedAway.startTimer (16);
    restarter.startTimer (8);

    EXPECT_TRUE (testsupport::pumpUntil ([&restarter] { return restarter.ticks >= 5; }));
    EXPECT_EQ (pushedAway.ticks, 0);
}

TEST (MessageTimer, TimersDueTogetherRunInTheOrderTheyFallDue)
{
    std::vector<char> order;
    CallbackTimer first ([&order] { order.push_back ('a'); });
    CallbackTimer second ([&order] { order.push_back ('b'); });
    first.startTimer (20);
    second.startTimer (20);

    EXPECT_TRUE (testsupport::pumpUntil ([&order] { return order.size() >= 4; }));
    first.stopTimer();
    second.stopTimer();
    ASSERT_GE (order.size(), 4u);
    for (size_t i = 0; i + 1 < order.size(); i += 2)
    {
        EXPECT_EQ (order[i], 'a') << "tick " << i;
        EXPECT_EQ (order[i + 1], 'b') << "tick " << i;
    }
}

TEST (MessageTimer, ACallbackMayStopAnotherDueTimerOrDeleteItself)
{
    CallbackTimer stopped;
    auto deleting = std::make_unique<CallbackTimer>();
    deleting->onTick = [&]
    {
        stopped.stopTimer();
        deleting.reset();
    };
    deleting->startTimer (15);
    stopped.startTimer (15);

    EXPECT_TRUE (testsupport::pumpUntil ([&deleting] { return deleting == nullptr; }));
    EXPECT_EQ (deleting, nullptr);
    EXPECT_EQ (stopped.ticks, 0) << "due in the same wake, stopped before its turn";
    EXPECT_FALSE (stopped.isTimerRunning());
}

TEST (MessageTimer, ATimerStartedOnAnotherThreadTicksOnTheMessageThread)
{
    CallbackTimer timer;
    std::thread ([&timer] { timer.startTimer (10); }).join();
    EXPECT_TRUE (timer.isTimerRunning());

    EXPECT_TRUE (testsupport::pumpUntil ([&timer] { return timer.ticks >= 3; }));
    timer.stopTimer();
    EXPECT_GE (timer.ticks, 3);
    EXPECT_TRUE (timer.onMessageThread);
}

TEST (MessageTimer, ACopyIsNotRunning)
{
    CallbackTimer timer;
    timer.startTimer (10);
    const CallbackTimer copy (timer);
    EXPECT_FALSE (copy.isTimerRunning());
}

// The shared queue goes with the framework's objects deleted at shutdown; a timer started on another thread
// before the next one exists waits for the message thread to make it.
TEST (MessageTimer, ATimerStartedOffTheMessageThreadBeforeAnyQueueTicksOnceTheMessageThreadMakesOne)
{
    juce::DeletedAtShutdown::deleteAll();
    CallbackTimer timer;
    std::thread ([&timer] { timer.startTimer (10); }).join();

    EXPECT_TRUE (testsupport::pumpUntil ([&timer] { return timer.ticks >= 3; }));
    timer.stopTimer();
    EXPECT_GE (timer.ticks, 3);
    EXPECT_TRUE (timer.onMessageThread);
}

namespace
{
double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

/** A small window on the desktop: its blanks come on the framework's timer for it. */
std::unique_ptr<juce::Component> openWindow()
{
    auto window = std::make_unique<juce::Component>();
    window->setSize (200, 100);
    window->addToDesktop (0);
    window->setVisible (true);
    return window;
}
} // namespace

// With a window open, the ticks run in the wake that follows one of its blanks (the framework's window timer
// wakes the thread anyway) and keep their period on average; with the window gone they run on their own.
TEST (MessageTimer, WithAWindowOpenTheTicksRunRightAfterItsBlanksAndKeepTheirRate)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";

    auto window = openWindow();
    std::vector<double> blanks, ticks;
    juce::VBlankAttachment blank (window.get(), [&blanks] { blanks.push_back (nowMs()); });
    CallbackTimer timer ([&ticks] { ticks.push_back (nowMs()); });
    timer.startTimer (16);

    // The first ticks find the window; from then on count.
    platform::runMessageLoopFor (150);
    const auto from = nowMs();
    blanks.clear();
    ticks.clear();
    platform::runMessageLoopFor (600);
    ASSERT_GE (blanks.size(), 20u) << "the window's blanks";
    ASSERT_GE (ticks.size(), 10u);

    size_t afterABlank = 0;
    for (const auto tick : ticks)
    {
        const auto latest = std::upper_bound (blanks.begin(), blanks.end(), tick);
        if (latest != blanks.begin() && tick - *(latest - 1) <= 3.0)
            ++afterABlank;
    }
    EXPECT_GE ((double) afterABlank, 0.7 * (double) ticks.size())
        << afterABlank << " of " << ticks.size() << " ticks right after a blank";
    // A 16 ms period on 10 ms blanks: about 0.63 ticks a blank; a period counted from each late tick gives 0.5.
    const auto perBlank = (double) ticks.size() / (double) blanks.size();
    const auto blankMs = (nowMs() - from) / (double) blanks.size();
    EXPECT_GE (perBlank, 0.9 * blankMs / 16.0) << blanks.size() << " blanks, " << ticks.size() << " ticks";

    // The queue finds the blanks gone at its next look, 100 ms after the earliest tick at the most.
    blank = {};
    window.reset();
    ticks.clear();
    platform::runMessageLoopFor (400);
    EXPECT_GE (ticks.size(), 5u) << "without the window";
}

// Sixty a second, alone and over blanks that come faster, keeps its period of 16.7 ms on average, where one of
// 16 ms would tick 62.5 times a second (a loaded machine runs ticks late, never early by more than half a blank).
TEST (MessageTimer, ARateOfSixtyASecondKeepsItsPeriodWithAndWithoutFasterBlanks)
{
    for (const auto withWindow : { false, true })
    {
        SCOPED_TRACE (withWindow ? "with a window" : "without a window");
        if (withWindow && ! uitest::prepareDesktopForWindows())
            GTEST_SKIP() << "needs an X display";
        auto window = withWindow ? openWindow() : nullptr;
        std::vector<double> ticks;
        CallbackTimer timer ([&ticks] { ticks.push_back (nowMs()); });
        timer.startTimerAtRate (60.0);
        platform::runMessageLoopFor (150); // the first ticks find the window
        ticks.clear();
        platform::runMessageLoopFor (1200);
        ASSERT_GE (ticks.size(), 30u);
        const auto meanPeriodMs = (ticks.back() - ticks.front()) / (double) (ticks.size() - 1);
        EXPECT_GE (meanPeriodMs, 16.5) << ticks.size() << " ticks";
    }
}

// A tick that follows a window's blanks may close that window: the ticks run after the framework's blank call,
// not inside it (under the address sanitizer a tick run inside it reads the deleted window).
TEST (MessageTimer, ATickMayCloseTheWindowWhoseBlanksItFollows)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";

    auto window = openWindow();
    CallbackTimer timer;
    timer.onTick = [&]
    {
        if (timer.ticks == 12)
            window.reset();
    };
    timer.startTimer (16);

    platform::runMessageLoopFor (400);
    EXPECT_EQ (window, nullptr);
    const auto ticksWhenClosed = timer.ticks;
    platform::runMessageLoopFor (400);
    EXPECT_GT (timer.ticks, ticksWhenClosed) << "ticks on without the window";
}
