/*
 * Turns the processor's parameter trees into snapshots and back, and restarts the history after
 * the state has been replaced. While a snapshot is applied, history is suppressed to the end of
 * the call; the trees are replaced first, and the listeners, update manager and crossfeed engine
 * follow from them. A restore on another thread hands its history work to the message thread.
 */
#include "core/NEVOLimiterAudioProcessor.h"

#include "core/PreservedStateProperties.h"

ProductState::Snapshot NEVOLimiterAudioProcessor::captureProductStateSnapshot (const juce::String& label)
{
    ProductState::Snapshot snapshot;
    snapshot.mainState = parameters.copyState();
    snapshot.label = label;
    snapshot.timestampMillis = juce::Time::currentTimeMillis();

    if (crossfeedParameters != nullptr)
        snapshot.crossfeedState = crossfeedParameters->copyState();

    return snapshot;
}

void NEVOLimiterAudioProcessor::applyProductStateSnapshot (const ProductState::Snapshot& snapshot)
{
    if (! snapshot.isValid())
        return;

    productState.setActiveCompareSlot (-1);
    const ProductState::ScopedHistorySuppression suppression (productState.getHistory());

    const auto preserved = capturePreservedStateProperties (parameters.state);
    // Value trees share their data and a snapshot may be applied again from the history or a slot,
    // so the live state gets its own copy. The preserved properties are read before this call and
    // written back after it, because it replaces the whole tree.
    parameters.replaceState (snapshot.mainState.createCopy());
    restorePreservedStateProperties (parameters.state, preserved);

    if (crossfeedParameters != nullptr && snapshot.crossfeedState.isValid())
        crossfeedParameters->replaceState (snapshot.crossfeedState.createCopy());

    rebindStateListeners();
    pushAllParametersToUpdateManager();
    reloadCrossfeedEngine();
}

bool NEVOLimiterAudioProcessor::undoProductState() { return productState.undo(); }
bool NEVOLimiterAudioProcessor::redoProductState() { return productState.redo(); }

bool NEVOLimiterAudioProcessor::copyProductStateToClipboard (const juce::String& label)
{
    return productState.copyToClipboard (label, getName());
}

//==============================================================================
void NEVOLimiterAudioProcessor::onStateRestored (const juce::String& label)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        restoreHistoryAfterStateReplacement (label);
        return;
    }

    // The history, the slots and the listeners (the top bar among them) belong to the message thread.
    juce::MessageManager::callAsync (
        [this, alive = aliveFlag, label]
        {
            // Read through the lambda's own copy of the flag before the processor is touched, as
            // it may be gone when the message runs.
            if (alive->load())
                restoreHistoryAfterStateReplacement (label);
        });
}

void NEVOLimiterAudioProcessor::restoreHistoryAfterStateReplacement (const juce::String& label)
{
    pendingHistoryLabel.clear();
    pendingGestureLabels.clear();
    rebindStateListeners();
    productState.resetHistory (label);
    // resetHistory does not notify, so the listeners are told here.
    productState.notifyActionStateListeners();
}
