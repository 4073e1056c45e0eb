#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport
{
/** Waits, yielding, until the condition another thread brings about holds; false after the limit. */
inline bool awaitCondition (const std::function<bool()>& condition,
                            std::chrono::seconds limit = std::chrono::seconds (30))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::yield();
    }
    return true;
}
} // namespace testsupport
