#include "services/TaskDispatcher.h"

namespace
{
class FunctionJob : public juce::ThreadPoolJob
{
public:
    FunctionJob (const juce::String& dispatcherName, std::function<void()> fn)
        : juce::ThreadPoolJob (dispatcherName + " job"), function (std::move (fn))
    {
    }

    JobStatus runJob() override
    {
        try
        {
            if (function)
                function();
        }
        catch (...)
        {
            // A failing task must not take the worker down; its completion is simply not reached.
        }
        return jobHasFinished;
    }

private:
    std::function<void()> function;
};
} // namespace

TaskDispatcher::TaskDispatcher (const juce::String& dispatcherName, int numThreads)
    : pool (numThreads), // its worker threads are named "Pool"
      name (dispatcherName),
      generation (std::make_shared<std::atomic<juce::uint64>> (0))
{
}

TaskDispatcher::~TaskDispatcher()
{
    cancelPendingTasks();
}

void TaskDispatcher::addFunctionJob (std::function<void()> function)
{
    if (holdTasks)
    {
        const juce::ScopedLock sl (lock);
        heldTasks.push_back (std::move (function));
        return;
    }
    pool.addJob (new FunctionJob (name, std::move (function)), true);
}

void TaskDispatcher::cancelPendingTasks()
{
    if (generation != nullptr)
        generation->fetch_add (1);

    {
        const juce::ScopedLock sl (lock);
        heldTasks.clear();
    }

    pool.removeAllJobs (true, 2000);
}
