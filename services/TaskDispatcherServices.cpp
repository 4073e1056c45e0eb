#include "services/TaskDispatcherServices.h"

#include "services/WorkerThreadOwner.h"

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

void TaskDispatcherServices::ensureDispatchers()
{
    if (auth == nullptr)
        auth = createAuthTaskDispatcher();
    if (network == nullptr)
        network = createNetworkTaskDispatcher();
    shutDown = false;
}

void TaskDispatcherServices::destroyDispatchers()
{
    shutDown = true;
    if (network != nullptr)
    {
        network->cancelPendingTasks();
        network.reset();
    }
    if (auth != nullptr)
    {
        auth->cancelPendingTasks();
        auth.reset();
    }
    // The one-off image workers go with the dispatchers: nothing of ours runs once the last processor is gone.
    WorkerThreadOwner::getInstance().cancelAndJoinAll();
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
    const juce::ScopedLock sl (lock);
    useCount = juce::jmax (0, useCount - 1);
    if (useCount == 0 && ! shutDown)
        destroyDispatchers();
}

void TaskDispatcherServices::shutdown()
{
    const juce::ScopedLock sl (lock);
    destroyDispatchers();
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
