/*
 * Registers one listener on the processor's parameters and, for the product's own processor, on
 * its parameter trees' states, and leads value and tree changes alike through tell, which calls
 * onChange only on the thread that built the object.
 */
#include "standalone/ProcessorStateWatch.h"

#include "core/NEVOLimiterAudioProcessor.h"

ProcessorStateWatch::ProcessorStateWatch (juce::AudioProcessor& watched, std::function<void()> changed)
    : processor (watched), onChange (std::move (changed)), messageThread (juce::Thread::getCurrentThreadId())
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);

    if (auto* product = dynamic_cast<NEVOLimiterAudioProcessor*> (&processor))
    {
        watchedStates.push_back (&product->getMainParameters().state);
        if (auto* crossfeed = product->getCrossfeedParameterTree())
            watchedStates.push_back (&crossfeed->state);
    }
    for (auto* state : watchedStates)
        state->addListener (this);
}

ProcessorStateWatch::~ProcessorStateWatch()
{
    // The processor must still be alive here: watchedStates holds bare pointers to its members,
    // and its parameter list is asked for again.
    for (auto* state : watchedStates)
        state->removeListener (this);
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void ProcessorStateWatch::parameterValueChanged (int, float) { tell(); }

void ProcessorStateWatch::tell()
{
    // The framework's own message-thread test takes a lock; the thread's id is compared without one.
    if (onChange && juce::Thread::getCurrentThreadId() == messageThread)
        onChange();
}
