/*
 * Keeps one process-wide set of dispatchers alive by counting users: acquire builds what is
 * missing, and the release that brings the count to zero moves everything into a Retired. Moving
 * out happens under the lock, while the slow cancelling and joining runs in ~Retired after the
 * lock is let go. getAuthDispatcher rebuilds the dispatchers after a shut-down, whereas
 * getNetworkDispatcher returns null until something else has done so.
 */
#include "services/TaskDispatcherServices.h"

TaskDispatcherServices& TaskDispatcherServices::getInstance()
{
    static TaskDispatcherServices instance;
    return instance;
}

TaskDispatcherServices::TaskDispatcherServices() { ensureDispatchers(); }

std::unique_ptr<AuthTaskDispatcher> TaskDispatcherServices::createAuthTaskDispatcher()
{
    return std::make_unique<AuthTaskDispatcher>();
}

std::unique_ptr<NetworkTaskDispatcher> TaskDispatcherServices::createNetworkTaskDispatcher()
{
    return std::make_unique<NetworkTaskDispatcher>();
}

// Fills only the empty slots, so a dispatcher still in place keeps its queue. Apart from the
// constructor, callers hold the lock.
void TaskDispatcherServices::ensureDispatchers()
{
    if (auth == nullptr)
        auth = createAuthTaskDispatcher();
    if (network == nullptr)
        network = createNetworkTaskDispatcher();
    shutDown = false;
}

TaskDispatcherServices::Retired TaskDispatcherServices::takeDispatchers()
{
    shutDown = true;
    Retired retired;
    retired.network = std::move (network);
    retired.auth = std::move (auth);
    // The one-off workers go with the dispatchers: nothing of ours runs once the last processor is gone.
    retired.imageWorkers = WorkerThreadOwner::getInstance().takeAll();
    retired.downloads = WorkerThreadOwner::getDownloadOwner().takeAll();
    return retired;
}

// The null checks are needed because the result of takeDispatchers is move-assigned, and the
// emptied temporary runs this destructor too.
TaskDispatcherServices::Retired::~Retired()
{
    // Raise every cancel flag first, so the requests of both dispatchers and the threads end together.
    if (network != nullptr)
        network->cancelPendingTasks();
    if (auth != nullptr)
        auth->cancelPendingTasks();
    network.reset();
    auth.reset();
    imageWorkers.cancelAndJoin();
    downloads.cancelAndJoin();
}

void TaskDispatcherServices::acquire()
{
    const juce::ScopedLock sl (lock);
    ++useCount;
    if (shutDown || auth == nullptr || network == nullptr)
        ensureDispatchers();
}

void TaskDispatcherServices::release()
{
    // Declared ahead of the inner block so that it outlives the lock; otherwise another thread's
    // acquire would wait for the joins.
    Retired retired;
    {
        const juce::ScopedLock sl (lock);
        // Clamped so that a surplus release leaves 0 rather than -1, from which the next acquire
        // would only reach 0.
        useCount = juce::jmax (0, useCount - 1);
        if (useCount == 0 && ! shutDown)
            retired = takeDispatchers();
    }
    // retired ends here, outside the lock.
}

void TaskDispatcherServices::shutdown()
{
    Retired retired;
    {
        const juce::ScopedLock sl (lock);
        if (! shutDown)
            retired = takeDispatchers();
    }
}

AuthTaskDispatcher* TaskDispatcherServices::getAuthDispatcher()
{
    const juce::ScopedLock sl (lock);
    if (shutDown || auth == nullptr)
        ensureDispatchers();
    return auth.get();
}

NetworkTaskDispatcher* TaskDispatcherServices::getNetworkDispatcher()
{
    const juce::ScopedLock sl (lock);
    return network.get();
}

int TaskDispatcherServices::getUseCount() const
{
    const juce::ScopedLock sl (lock);
    return useCount;
}

bool TaskDispatcherServices::isShutDown() const
{
    const juce::ScopedLock sl (lock);
    return shutDown;
}
