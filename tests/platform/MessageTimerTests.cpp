#include "platform/MessageLoop.h"
#include "platform/MessageTimer.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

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

    platform::runMessageLoopFor (250);
    // 25 periods; a loaded machine runs late ticks late and makes none up.
    EXPECT_GE (timer.ticks, 5);
    EXPECT_LE (timer.ticks, 25);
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
    CallbackTimer timer;
    timer.startTimerHz (60);
    EXPECT_EQ (timer.getTimerInterval(), 16);
    timer.startTimer (0);
    EXPECT_EQ (timer.getTimerInterval(), 1) << "at least a millisecond";
    timer.startTimerHz (0);
    EXPECT_FALSE (timer.isTimerRunning());
}

// As with the framework's timers: a restart before the tick moves the tick a whole period away.
TEST (MessageTimer, ARestartBeforeItsTickPushesTheTickAway)
{
    CallbackTimer pushedAway;
    CallbackTimer restarter ([&pushedAway] { pushedAway.startTimer (16); });
    pushedAway.startTimer (16);
    restarter.startTimer (8);

    platform::runMessageLoopFor (200);
    EXPECT_GE (restarter.ticks, 5);
    EXPECT_EQ (pushedAway.ticks, 0);
}

TEST (MessageTimer, TimersDueTogetherRunInTheOrderTheyFallDue)
{
    std::vector<char> order;
    CallbackTimer first ([&order] { order.push_back ('a'); });
    CallbackTimer second ([&order] { order.push_back ('b'); });
    first.startTimer (20);
    second.startTimer (20);

    platform::runMessageLoopFor (150);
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

    platform::runMessageLoopFor (120);
    EXPECT_EQ (deleting, nullptr);
    EXPECT_EQ (stopped.ticks, 0) << "due in the same wake, stopped before its turn";
    EXPECT_FALSE (stopped.isTimerRunning());
}

TEST (MessageTimer, ATimerStartedOnAnotherThreadTicksOnTheMessageThread)
{
    CallbackTimer timer;
    std::thread ([&timer] { timer.startTimer (10); }).join();
    EXPECT_TRUE (timer.isTimerRunning());

    platform::runMessageLoopFor (150);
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

    platform::runMessageLoopFor (150);
    timer.stopTimer();
    EXPECT_GE (timer.ticks, 3);
    EXPECT_TRUE (timer.onMessageThread);
}
