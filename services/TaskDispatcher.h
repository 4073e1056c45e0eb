#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

/**
    A named pool of worker threads with a cancellable queue of tasks. queueTask may be called from
    any thread; cancelPendingTasks disarms every task that has not started yet.

    The workers are joined, never killed: a thread cancelled in the middle of C++ code takes the
    whole process (the host) down, so destruction waits for a running task to return.
*/
class TaskDispatcher
{
public:
    TaskDispatcher (const juce::String& dispatcherName, int numThreads);
    virtual ~TaskDispatcher();

    /** True once the task that holds it has been cancelled; safe to keep after the dispatcher is gone. */
    using CancelCheck = std::function<bool()>;

    /** Queues a callable taking no arguments, or one taking a const CancelCheck& that long tasks
        (web requests) poll so that cancelPendingTasks also stops them while they run. */
    template <typename Task>
    void queueTask (Task&& task)
    {
        auto counter = generation;
        const auto queuedAt = counter != nullptr ? counter->load() : 0;
        std::function<void()> wrapper = [counter, queuedAt, task = std::forward<Task> (task)]() mutable
        {
            if (counter != nullptr && counter->load() != queuedAt)
                return;

            if constexpr (std::is_invocable_v<Task&, const CancelCheck&>)
            {
                const CancelCheck cancelled = [counter, queuedAt]
                { return counter != nullptr && counter->load() != queuedAt; };
                task (cancelled);
            }
            else
            {
                task();
            }
        };

        if (holdTasks)
        {
            const juce::ScopedLock sl (lock);
            heldTasks.push_back (std::move (wrapper));
            return;
        }
        addFunctionJob (std::move (wrapper));
    }

    /** Tasks not yet started become no-ops; waiting jobs are removed; running ones see their CancelCheck
        turn true and are awaited up to 2 s. */
    void cancelPendingTasks();

    const juce::String& getName() const noexcept { return name; }
    int getNumThreads() const noexcept { return (int) workers.size(); }

protected:
    void addFunctionJob (std::function<void()> function);

private:
    class Worker;
    void runTasks (juce::Thread& worker);

    std::vector<std::unique_ptr<Worker>> workers;
    std::mutex queueMutex;
    std::condition_variable queueChanged, becameIdle;
    std::deque<std::function<void()>> queue;
    int runningTasks = 0;
    bool stopping = false;

    juce::CriticalSection lock;
    std::deque<std::function<void()>> heldTasks;
    bool holdTasks = false;
    juce::String name;
    std::shared_ptr<std::atomic<juce::uint64>> generation;

    JUCE_DECLARE_NON_COPYABLE (TaskDispatcher)
};

/** Listeners of one dispatcher's events, delivered on the message thread in ascending id order. */
template <typename Event>
class EventSystem
{
public:
    using Listener = std::function<void (Event, juce::var)>;

    void addListener (int id, Listener listener)
    {
        const juce::ScopedLock sl (lock);
        listeners[id] = std::move (listener);
    }

    void removeListener (int id)
    {
        const juce::ScopedLock sl (lock);
        listeners.erase (id);
    }

    void dispatchEvent (Event event, juce::var payload)
    {
        std::map<int, Listener> copy;
        {
            const juce::ScopedLock sl (lock);
            copy = listeners;
        }

        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        for (const auto& entry : copy)
        {
            auto listener = entry.second;
            if (mm == nullptr || ! listener)
                continue;

            if (mm->isThisTheMessageThread())
                listener (event, payload);
            else
                juce::MessageManager::callAsync ([listener, event, payload] { listener (event, payload); });
        }
    }

private:
    juce::CriticalSection lock;
    std::map<int, Listener> listeners;
};

enum class AuthEvent
{
    tokenRefreshed = 1,
    tokenRefreshFailed = 2,
    tokenInvalid = 3,
    loginSucceeded = 5,
    loginFailed = 6
};

enum class NetworkEvent
{
    none = 0
};

/** General network work; four worker threads. Nothing queues on it yet. */
class NetworkTaskDispatcher : public TaskDispatcher
{
public:
    NetworkTaskDispatcher() : TaskDispatcher ("NetworkTaskDispatcher", 4) {}
    ~NetworkTaskDispatcher() override { cancelPendingTasks(); }

    EventSystem<NetworkEvent> events;
};
