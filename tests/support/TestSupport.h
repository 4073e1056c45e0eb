#pragma once

#include <juce_events/juce_events.h>
#include "platform/MessageLoop.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace testsupport
{
/** Delivers every call posted so far, and what those calls post in turn up to a few steps deep, without waiting
    once they are done; false when that takes longer than the limit. The queue is first in, first out: each step
    posts a marker behind what is queued and runs the loop until the marker comes through. */
inline bool deliverPostedCalls (int limitMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    for (int step = 0; step < 3; ++step)
    {
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        while (! delivered->load())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            platform::runMessageLoopFor (0);
        }
    }
    return true;
}

/** Runs the message loop of the test program for the given time, then delivers what is still posted: on a loaded
    machine the time alone can pass before the loop has reached every posted call. */
inline void pumpMessages (int milliseconds = 20)
{
    platform::runMessageLoopFor (milliseconds);
    deliverPostedCalls();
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

/** Names of the threads of this process now (Linux: /proc/self/task), sorted. */
inline juce::StringArray listProcessThreads()
{
    juce::StringArray names;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        names.add (task.getChildFile ("comm").loadFileAsString().trim());
    names.sort (false);
    return names;
}
} // namespace testsupport
