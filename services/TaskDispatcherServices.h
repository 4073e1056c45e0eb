#pragma once

#include "services/TaskDispatcher.h"

/**
    The process-wide holder of the account and network dispatchers. Every processor acquires it on
    construction and releases it on destruction; the last release shuts both dispatchers down and
    cancels and joins the one-off workers of WorkerThreadOwner.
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
    void ensureDispatchers();
    void destroyDispatchers();

    std::unique_ptr<AuthTaskDispatcher> auth;
    std::unique_ptr<NetworkTaskDispatcher> network;
    bool shutDown = false;
    int useCount = 0;
    juce::CriticalSection lock;
};
