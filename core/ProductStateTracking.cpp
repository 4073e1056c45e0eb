#include "core/NEVOLimiterAudioProcessor.h"

ProductState::Snapshot NEVOLimiterAudioProcessor::captureProductStateSnapshot (const juce::String& label) const
{
    ProductState::Snapshot snapshot;
    snapshot.mainState = parameters.state.createCopy();
    if (crossfeedParameters != nullptr)
        snapshot.crossfeedState = crossfeedParameters->state.createCopy();
    snapshot.label = label;
    return snapshot;
}

void NEVOLimiterAudioProcessor::ensureActiveSlotCaptured (const juce::String&) {}

void NEVOLimiterAudioProcessor::attachStateListeners()
{
    if (stateListenersAttached)
        return;
    trackedMainState = parameters.state;
    trackedMainState.addListener (this);
    if (crossfeedParameters != nullptr)
    {
        trackedCrossfeedState = crossfeedParameters->state;
        trackedCrossfeedState.addListener (this);
    }
    stateListenersAttached = true;
}

void NEVOLimiterAudioProcessor::detachStateListeners()
{
    if (! stateListenersAttached)
        return;
    trackedMainState.removeListener (this);
    trackedCrossfeedState.removeListener (this);
    trackedMainState = {};
    trackedCrossfeedState = {};
    stateListenersAttached = false;
}

void NEVOLimiterAudioProcessor::parameterValueChanged (int, float) {}
void NEVOLimiterAudioProcessor::parameterGestureChanged (int, bool) {}
void NEVOLimiterAudioProcessor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) {}
