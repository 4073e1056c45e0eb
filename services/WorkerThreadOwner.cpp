/*
 * Runs each job on a thread of its own and keeps that thread in a locked list until it is joined.
 * A worker marks itself finished when its job returns, and the next launch sweeps such threads
 * out. Cancelling moves the whole list out under the lock and joins afterwards, so a slow job does
 * not hold the lock.
 */
#include "services/WorkerThreadOwner.h"

class WorkerThreadOwner::Worker : public juce::Thread
{
public:
    Worker (const juce::String& name, Job jobToRun) : juce::Thread (name), job (std::move (jobToRun)) {}
    // Waits without a time limit, so job and finished still exist while run uses them.
    ~Worker() override { stopThread (-1); }

    void run() override
    {
        job ([this] { return threadShouldExit(); });
        // Releases the job's captures on this thread before finished is set.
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

WorkerThreadOwner& WorkerThreadOwner::getDownloadOwner()
{
    static WorkerThreadOwner instance;
    return instance;
}

WorkerThreadOwner::~WorkerThreadOwner() { cancelAndJoinAll(); }

bool WorkerThreadOwner::launch (const juce::String& threadName, Job job)
{
    joinFinished();

    auto worker = std::make_unique<Worker> (threadName, std::move (job));
    // The lock spans the start and the push_back, so takeAll cannot miss a thread that is already
    // running.
    const juce::ScopedLock sl (lock);
    if (! worker->startThread())
        return false;
    workers.push_back (std::move (worker));
    ++numLaunched;
    return true;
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

void WorkerThreadOwner::cancelAndJoinAll() { takeAll().cancelAndJoin(); }

WorkerThreadOwner::TakenThreads WorkerThreadOwner::takeAll()
{
    TakenThreads taken;
    const juce::ScopedLock sl (lock);
    taken.workers.swap (workers);
    return taken;
}

WorkerThreadOwner::TakenThreads::TakenThreads() = default;
WorkerThreadOwner::TakenThreads::TakenThreads (TakenThreads&&) noexcept = default;

WorkerThreadOwner::TakenThreads& WorkerThreadOwner::TakenThreads::operator= (TakenThreads&& other) noexcept
{
    // Threads already held are joined before their list is replaced.
    cancelAndJoin();
    workers = std::move (other.workers);
    return *this;
}

WorkerThreadOwner::TakenThreads::~TakenThreads() { cancelAndJoin(); }

void WorkerThreadOwner::TakenThreads::cancelAndJoin()
{
    // Signalling all before the first wait lets the jobs wind down side by side.
    for (auto& worker : workers)
        worker->signalThreadShouldExit();
    for (auto& worker : workers)
        worker->waitForThreadToExit (-1);
    workers.clear();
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
