#pragma once

#include "services/AuthTaskDispatcher.h"
#include "services/TaskDispatcher.h"
#include "services/WorkerThreadOwner.h"

/**
    The process-wide holder of the account and network dispatchers. Every processor acquires it on
    construction and releases it on destruction; the last release shuts both dispatchers down and
    cancels and joins the one-off workers of WorkerThreadOwner (image workers and update downloads).

    The dispatchers and threads are only taken out under the holder's lock; cancelling, waiting for
    and destroying them happens after it is released, so a concurrent acquire never waits for a
    request to end. Running requests see their cancel check and return within about a second.
*/
class TaskDispatcherServices
{
public:
    static TaskDispatcherServices& getInstance();

    void acquire();
    void release();
    void shutdown();

    /** The account dispatcher, re-created first when it was shut down. */
    AuthTaskDispatcher* getAuthDispatcher();
    NetworkTaskDispatcher* getNetworkDispatcher();

    int getUseCount() const;
    bool isShutDown() const;

    static std::unique_ptr<AuthTaskDispatcher> createAuthTaskDispatcher();
    static std::unique_ptr<NetworkTaskDispatcher> createNetworkTaskDispatcher();

private:
    TaskDispatcherServices();
    /** What a shut-down takes out under the lock and ends outside it. */
    struct Retired
    {
        std::unique_ptr<AuthTaskDispatcher> auth;
        std::unique_ptr<NetworkTaskDispatcher> network;
        WorkerThreadOwner::TakenThreads imageWorkers, downloads;

        Retired() = default;
        Retired (Retired&&) noexcept = default;
        Retired& operator= (Retired&&) noexcept = default;
        ~Retired();
    };

    void ensureDispatchers();
    Retired takeDispatchers();

    std::unique_ptr<AuthTaskDispatcher> auth;
    std::unique_ptr<NetworkTaskDispatcher> network;
    bool shutDown = false;
    int useCount = 0;
    juce::CriticalSection lock;
};
