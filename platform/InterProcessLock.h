#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace platform
{
/** Runs the action while this thread holds the named lock that every process of the family shares:
    a juce::InterProcessLock of that name, and a mutex of that name inside this process (a POSIX file
    lock belongs to the process, so two holders in one process would both "own" it, and closing either
    would release both). Use it around read-change-write of a file that several instances write.

    When another process holds the lock, onWaiting is called once before this one waits for it, at most
    timeoutMs (negative: as long as it takes). Returns false (the action did not run) when the lock could
    not be taken. Any thread; the action must not take the same lock again. */
bool runWithInterProcessLock (const juce::String& lockName, const std::function<void()>& action,
                              const std::function<void()>& onWaiting = {}, int timeoutMs = -1);
} // namespace platform
