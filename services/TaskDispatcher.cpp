/*
 * Worker threads share one queue: addFunctionJob appends under queueMutex and wakes one of them,
 * and runTasks takes from the front and runs the task with the mutex released. Cancelling empties
 * the queue, then waits on becameIdle until runningTasks is zero or two seconds have passed. The
 * destructor cancels, sets stopping, wakes the workers and joins them, in that order.
 */
#include "services/TaskDispatcher.h"

#include <chrono>

class TaskDispatcher::Worker : public juce::Thread
{
public:
    explicit Worker (TaskDispatcher& d) : juce::Thread ("Pool"), dispatcher (d) {}
    void run() override { dispatcher.runTasks (*this); }

private:
    TaskDispatcher& dispatcher;
};

TaskDispatcher::TaskDispatcher (const juce::String& dispatcherName, int numThreads)
    : name (dispatcherName), generation (std::make_shared<std::atomic<juce::uint64>> (0))
{
    for (int i = 0; i < juce::jmax (1, numThreads); ++i)
    {
        workers.push_back (std::make_unique<Worker> (*this));
        workers.back()->startThread();
    }
}

TaskDispatcher::~TaskDispatcher()
{
    cancelPendingTasks();

    {
        const std::lock_guard<std::mutex> guard (queueMutex);
        // Set under queueMutex so that a worker between testing its wait condition and falling
        // asleep cannot miss the notification that follows.
        stopping = true;
    }
    queueChanged.notify_all();

    for (auto& worker : workers)
        worker->stopThread (-1);
}

void TaskDispatcher::runTasks (juce::Thread& worker)
{
    for (;;)
    {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> guard (queueMutex);
            queueChanged.wait (guard, [this] { return stopping || ! queue.empty(); });
            if (stopping || worker.threadShouldExit())
                return;

            task = std::move (queue.front());
            queue.pop_front();
            // Counted in the same locked step as the pop, so cancelPendingTasks cannot see a zero
            // count while a task is in hand.
            ++runningTasks;
        }

        try
        {
            if (task)
                task();
        }
        catch (...)
        {
            // A failing task must not take the worker down; its completion is simply not reached.
        }

        {
            const std::lock_guard<std::mutex> guard (queueMutex);
            --runningTasks;
        }
        becameIdle.notify_all();
    }
}

void TaskDispatcher::addFunctionJob (std::function<void()> function)
{
    if (holdTasks)
    {
        const juce::ScopedLock sl (lock);
        heldTasks.push_back (std::move (function));
        return;
    }

    {
        const std::lock_guard<std::mutex> guard (queueMutex);
        queue.push_back (std::move (function));
    }
    queueChanged.notify_one();
}

void TaskDispatcher::cancelPendingTasks()
{
    // Raised before the queue is cleared: a wrapper from queueTask that a worker has already
    // popped finds, say, 1 instead of its stored 0 and returns without running its task.
    if (generation != nullptr)
        generation->fetch_add (1);

    {
        const juce::ScopedLock sl (lock);
        heldTasks.clear();
    }

    std::unique_lock<std::mutex> guard (queueMutex);
    queue.clear();
    becameIdle.wait_for (guard, std::chrono::milliseconds (2000), [this] { return runningTasks == 0; });
}
