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

    activeCompareSlot = -1;
    const ProductState::ScopedHistorySuppression suppression (productStateHistory);

    const auto preserved = capturePreservedStateProperties (parameters.state);
    parameters.replaceState (snapshot.mainState.createCopy());
    restorePreservedStateProperties (parameters.state, preserved);

    if (crossfeedParameters != nullptr && snapshot.crossfeedState.isValid())
        crossfeedParameters->replaceState (snapshot.crossfeedState.createCopy());

    rebindStateListeners();
    pushAllParametersToUpdateManager();
    reloadCrossfeedEngine();
}

void NEVOLimiterAudioProcessor::ensureActiveSlotCaptured (const juce::String& label)
{
    if (! isValidCompareSlot (activeCompareSlot))
    {
        const auto filled =
            std::find_if (compareSlots.begin(), compareSlots.end(), [] (const auto& slot) { return slot.isValid(); });
        activeCompareSlot = filled != compareSlots.end() ? (int) std::distance (compareSlots.begin(), filled) : 0;
    }

    auto& slot = compareSlots[(size_t) activeCompareSlot];
    if (! slot.isValid())
        slot = captureProductStateSnapshot (label);
}

void NEVOLimiterAudioProcessor::recordProductStateHistory (const juce::String& label)
{
    ensureActiveSlotCaptured (label);

    const auto snapshot = captureProductStateSnapshot (label);
    productStateHistory.push (snapshot);
    updateActiveCompareSlot (snapshot);

    notifyActionStateListeners();
}

bool NEVOLimiterAudioProcessor::stepProductStateHistory (int step)
{
    const auto rememberedSlot = activeCompareSlot;
    auto& history = productStateHistory;

    if (! (step < 0 ? history.canUndo() : history.canRedo()))
        return false;

    history.currentIndex += step;
    const auto entry = history.entries[(size_t) history.currentIndex];

    applyProductStateSnapshot (entry);

    // The slot that was active follows the state it now shows.
    if (isValidCompareSlot (rememberedSlot))
    {
        activeCompareSlot = rememberedSlot;
        updateActiveCompareSlot (captureProductStateSnapshot (entry.label));
    }

    notifyActionStateListeners();
    return true;
}

bool NEVOLimiterAudioProcessor::undoProductState() { return stepProductStateHistory (-1); }
bool NEVOLimiterAudioProcessor::redoProductState() { return stepProductStateHistory (1); }

//==============================================================================
bool NEVOLimiterAudioProcessor::isValidCompareSlot (int index) noexcept { return juce::isPositiveAndBelow (index, 4); }

bool NEVOLimiterAudioProcessor::hasCompareSlot (int index) const
{
    return isValidCompareSlot (index) && compareSlots[(size_t) index].isValid();
}

void NEVOLimiterAudioProcessor::updateActiveCompareSlot (const ProductState::Snapshot& snapshot)
{
    if (isValidCompareSlot (activeCompareSlot) && snapshot.isValid())
        compareSlots[(size_t) activeCompareSlot] = snapshot;
}

bool NEVOLimiterAudioProcessor::storeCompareSlot (int index, const juce::String& label)
{
    if (! isValidCompareSlot (index))
        return false;

    auto& slot = compareSlots[(size_t) index];
    slot = captureProductStateSnapshot (label);
    if (slot.isValid())
        activeCompareSlot = index;

    notifyActionStateListeners();
    return slot.isValid();
}

bool NEVOLimiterAudioProcessor::recallCompareSlot (int index)
{
    if (! hasCompareSlot (index))
        return false;

    applyProductStateSnapshot (compareSlots[(size_t) index]);
    activeCompareSlot = index;
    notifyActionStateListeners();
    return true;
}

bool NEVOLimiterAudioProcessor::pasteCopyBufferToSlot (int index)
{
    if (! isValidCompareSlot (index) || ! copyBuffer.isValid())
        return false;

    compareSlots[(size_t) index] = copyBuffer;
    applyProductStateSnapshot (copyBuffer);
    activeCompareSlot = index;
    notifyActionStateListeners();
    return true;
}

bool NEVOLimiterAudioProcessor::copyStateToCopyBuffer (const juce::String& label)
{
    copyBuffer = captureProductStateSnapshot (label);
    return copyBuffer.isValid();
}

bool NEVOLimiterAudioProcessor::copyProductStateToClipboard (const juce::String& label)
{
    const auto snapshot = captureProductStateSnapshot (label);
    if (! snapshot.isValid())
        return false;

    const auto text = createProductStateClipboardText (snapshot, getName());
    if (text.isEmpty() || clipboard == nullptr)
        return false;

    clipboard->copyText (text);
    return true;
}

void NEVOLimiterAudioProcessor::setClipboard (std::shared_ptr<TextClipboard> newClipboard)
{
    clipboard = std::move (newClipboard);
}

//==============================================================================
void NEVOLimiterAudioProcessor::addActionStateListener (ProductState::ActionStateListener* listener)
{
    actionStateListeners.add (listener);
}

void NEVOLimiterAudioProcessor::removeActionStateListener (ProductState::ActionStateListener* listener)
{
    actionStateListeners.remove (listener);
}

// GCC 12 takes the list's guard for its own iterator as a dangling pointer; it is removed on the way out.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
void NEVOLimiterAudioProcessor::notifyActionStateListeners()
{
    jassert (juce::MessageManager::existsAndIsCurrentThread()); // the listeners are components
    actionStateListeners.call ([] (ProductState::ActionStateListener& listener)
                               { listener.productStateActionStateChanged(); });
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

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
            if (alive->load())
                restoreHistoryAfterStateReplacement (label);
        });
}

void NEVOLimiterAudioProcessor::restoreHistoryAfterStateReplacement (const juce::String& label)
{
    pendingHistoryLabel.clear();
    pendingGestureLabels.clear();
    rebindStateListeners();
    productStateHistory.reset (captureProductStateSnapshot (label));
    ensureActiveSlotCaptured (label);
    notifyActionStateListeners();
}
