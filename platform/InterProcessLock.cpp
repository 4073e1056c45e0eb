#include "platform/InterProcessLock.h"

#include <map>
#include <memory>
#include <mutex>

namespace platform
{
namespace
{
/** One mutex per lock name, made on first use and kept for the life of the process. */
std::mutex& inProcessMutexFor (const juce::String& lockName)
{
    static std::mutex guard;
    static std::map<juce::String, std::unique_ptr<std::mutex>> mutexes;

    const std::scoped_lock lock (guard);
    auto& entry = mutexes[lockName];
    if (entry == nullptr)
        entry = std::make_unique<std::mutex>();
    return *entry;
}
} // namespace

bool runWithInterProcessLock (const juce::String& lockName, const std::function<void()>& action,
                              const std::function<void()>& onWaiting, int timeoutMs)
{
    const std::scoped_lock inProcess (inProcessMutexFor (lockName));

    juce::InterProcessLock lock (lockName);
    if (! lock.enter (0))
    {
        if (onWaiting)
            onWaiting();
        if (! lock.enter (timeoutMs))
            return false;
    }

    action();
    lock.exit();
    return true;
}
} // namespace platform
