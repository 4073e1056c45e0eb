#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

/**
    The process-wide owner of one-off worker threads (the image workers of the picture backgrounds).
    Each job runs on a thread of its own that the owner keeps until it is joined: the last
    TaskDispatcherServices release, its shutdown and the owner's destruction (module unload) ask every
    running job to stop and wait for it, so no worker outlives the processors that the host unloads.

    A second instance owns the update download threads (getDownloadOwner).

    Jobs poll the stop request they are handed and return early when it is set; they never block on
    the message thread. launch, cancelAndJoinAll and getNumRunning may be called from any thread
    except a worker of this owner.
*/
class WorkerThreadOwner
{
public:
    /** True once the job should return as soon as it can. */
    using StopRequest = std::function<bool()>;
    using Job = std::function<void (const StopRequest& shouldStop)>;

    static WorkerThreadOwner& getInstance();
    /** The owner of the update download threads, kept apart so that a background that joins its image
        workers never cuts a download short. */
    static WorkerThreadOwner& getDownloadOwner();
    ~WorkerThreadOwner();

    /** Starts a thread with that name running the job; threads that have finished are joined first.
        False when the thread could not start (the job is then dropped unrun). */
    bool launch (const juce::String& threadName, Job job);

    /** Asks every running job to stop and joins every thread. Later launches start new threads. */
    void cancelAndJoinAll();

    class Worker;

    /** Threads taken out of the owner, to be cancelled and joined outside the caller's lock. */
    class TakenThreads
    {
    public:
        TakenThreads();
        TakenThreads (TakenThreads&&) noexcept;
        TakenThreads& operator= (TakenThreads&&) noexcept;
        ~TakenThreads();

        /** Asks every job to stop, then joins every thread. */
        void cancelAndJoin();

    private:
        friend class WorkerThreadOwner;
        std::vector<std::unique_ptr<Worker>> workers;
    };

    /** Takes every thread out (quick; callable under a lock); the caller cancels and joins them later. */
    TakenThreads takeAll();

    /** Threads started and not yet joined whose job has not returned. */
    int getNumRunning() const;

    /** Jobs started since the process began. */
    int getNumLaunched() const noexcept { return numLaunched.load(); }

private:
    WorkerThreadOwner() = default;

    void joinFinished();

    mutable juce::CriticalSection lock;
    std::vector<std::unique_ptr<Worker>> workers;
    std::atomic<int> numLaunched { 0 };

    JUCE_DECLARE_NON_COPYABLE (WorkerThreadOwner)
};
