/*
 * Pumps the message queue by hand, one dispatch step at a time, until the deadline passes or a
 * quit message arrives.
 */
#include "platform/MessageLoop.h"

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own dispatch step (juce_events, native messaging), which its runDispatchLoopUntil calls.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

bool platform::runMessageLoopFor (int milliseconds)
{
    auto* messages = juce::MessageManager::getInstance();
    jassert (messages->isThisTheMessageThread());

    const auto end = juce::Time::currentTimeMillis() + milliseconds;
    while (! messages->hasStopMessageBeenSent())
    {
        // With a deadline, the step must not block on an empty queue, or the clock check below
        // would wait for the next message; the sleep keeps idle passes from spinning.
        if (! juce::dispatchNextMessageOnSystemQueue (milliseconds >= 0))
            juce::Thread::sleep (1);

        if (milliseconds >= 0 && juce::Time::currentTimeMillis() >= end)
            break;
    }
    return ! messages->hasStopMessageBeenSent();
}
