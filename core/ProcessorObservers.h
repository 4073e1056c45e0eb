#pragma once

#include <functional>

/**
    Optional observers the processor calls, when one is set and its hooks are not suppressed, at four points of
    its processing state's life. Nothing in the product sets them; tests watch the processor through them. They
    run on the thread of the call they follow (prepare, reset, or the settling request's caller).
*/
struct ProcessorObservers
{
    /** At the end of prepareToPlay, before the latency is computed. */
    std::function<void (double sampleRate, int blockSize)> prepared;

    /** At the end of every processing-state reset. */
    std::function<void (bool flag, bool releaseMeters)> stateReset;

    /** After a reset request has been applied. */
    std::function<void (bool flag, int level)> resetRequestApplied;

    /** When a limiter settling transition is requested. */
    std::function<void()> settlingRequested;
};
