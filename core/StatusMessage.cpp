/*
 * Holds a status text under a spin lock and broadcasts a change only when the text differs.
 */
#include "core/NEVOLimiterAudioProcessor.h"

void NEVOLimiterAudioProcessor::setStatusMessage (const juce::String& text)
{
    {
        const juce::SpinLock::ScopedLockType lock (statusMessageLock);
        if (statusMessage == text)
            return;
        statusMessage = text;
    }

    // Sent after the lock is released, because getStatusMessage takes the same non-reentrant lock.
    statusBroadcaster.sendChangeMessage();
}

juce::String NEVOLimiterAudioProcessor::getStatusMessage() const
{
    const juce::SpinLock::ScopedLockType lock (statusMessageLock);
    return statusMessage;
}
