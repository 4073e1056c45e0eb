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
/** Runs the message loop of the test program for the given time, delivering posted calls. */
inline void pumpMessages (int milliseconds = 20) { platform::runMessageLoopFor (milliseconds); }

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

/** Delivers every call posted so far, and what those calls post in turn, without waiting once they are
    done; false when that takes longer than the limit. */
inline bool deliverPostedCalls (int limitMs = 5000)
{
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (! delivered->load() && juce::Time::getMillisecondCounter() < end)
        platform::runMessageLoopFor (0);
    return delivered->load();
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
