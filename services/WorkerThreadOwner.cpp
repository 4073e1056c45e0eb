#include "services/WorkerThreadOwner.h"

class WorkerThreadOwner::Worker : public juce::Thread
{
public:
    Worker (const juce::String& name, Job jobToRun) : juce::Thread (name), job (std::move (jobToRun)) {}
    ~Worker() override { stopThread (-1); }

    void run() override
    {
        job ([this] { return threadShouldExit(); });
        job = nullptr;
        finished.store (true);
    }

    bool hasFinished() const noexcept { return finished.load(); }

private:
    Job job;
    std::atomic<bool> finished { false };
};

WorkerThreadOwner& WorkerThreadOwner::getInstance()
{
    static WorkerThreadOwner instance;
    return instance;
}

WorkerThreadOwner::~WorkerThreadOwner() { cancelAndJoinAll(); }

void WorkerThreadOwner::launch (const juce::String& threadName, Job job)
{
    joinFinished();

    auto worker = std::make_unique<Worker> (threadName, std::move (job));
    const juce::ScopedLock sl (lock);
    worker->startThread();
    workers.push_back (std::move (worker));
    ++numLaunched;
}

void WorkerThreadOwner::joinFinished()
{
    std::vector<std::unique_ptr<Worker>> done;
    {
        const juce::ScopedLock sl (lock);
        for (auto it = workers.begin(); it != workers.end();)
        {
            if ((*it)->hasFinished())
            {
                done.push_back (std::move (*it));
                it = workers.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }
    done.clear(); // joins, outside the lock
}

void WorkerThreadOwner::cancelAndJoinAll()
{
    std::vector<std::unique_ptr<Worker>> taken;
    {
        const juce::ScopedLock sl (lock);
        taken.swap (workers);
    }

    for (auto& worker : taken)
        worker->signalThreadShouldExit();
    for (auto& worker : taken)
        worker->waitForThreadToExit (-1);
    taken.clear();
}

int WorkerThreadOwner::getNumRunning() const
{
    const juce::ScopedLock sl (lock);
    int running = 0;
    for (const auto& worker : workers)
        if (! worker->hasFinished())
            ++running;
    return running;
}
