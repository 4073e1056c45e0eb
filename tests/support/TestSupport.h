#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport
{
/** Runs the message loop of the test program for the given time, delivering posted calls. */
inline void pumpMessages (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Pumps messages until the condition holds or the limit passes; returns the condition's last answer. */
inline bool pumpUntil (const std::function<bool()>& condition, int limitMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return condition();
        pumpMessages (5);
    }
    return true;
}

/** Threads of this process now (Linux: the entries of /proc/self/task). */
inline int countProcessThreads()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}
} // namespace testsupport
