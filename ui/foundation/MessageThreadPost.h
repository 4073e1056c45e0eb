#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

/** True on the message thread (false while no message manager exists). */
inline bool isOnMessageThread() { return juce::MessageManager::existsAndIsCurrentThread(); }

/**
    For operations that accept any thread: on the message thread returns false and the caller goes on;
    elsewhere posts action (called with the component) to the message thread and returns true. The
    posted call holds a safe pointer and does nothing once the component is gone.
*/
template <typename Owner, typename Action>
bool postUnlessOnMessageThread (Owner* owner, Action&& action)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return false;

    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<Owner> (owner), action = std::forward<Action> (action)]
        {
            if (safe != nullptr)
                action (*safe);
        });
    return true;
}
