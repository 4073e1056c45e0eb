/*
 * Moves snapshots between the live state and the places that keep them: the undo history, the
 * compare slots and the copy buffer. Recording writes the live state to the history and the active
 * slot; undo, redo, recall and paste go the other way, through apply. No slot is active when apply
 * starts, and the index is set again afterwards, so updateActiveCompareSlot cannot overwrite a
 * slot halfway through a replacement. Listeners hear of these changes last, once history and slots
 * agree.
 */
#include "core/ProductStateStore.h"

ProductStateStore::ProductStateStore (Capture captureToUse, Apply applyToUse)
    : capture (std::move (captureToUse)), apply (std::move (applyToUse))
{
}

void ProductStateStore::record (const juce::String& label)
{
    // Settles which slot is active before the history grows, so the update below has a target.
    // With no slot active and B and D filled, B becomes active and then takes the new snapshot.
    ensureActiveSlotCaptured (label);

    const auto snapshot = capture (label);
    history.push (snapshot);
    updateActiveCompareSlot (snapshot);

    notifyActionStateListeners();
}

// Does not notify; that is left to the caller. An active slot that already holds a snapshot keeps
// it.
void ProductStateStore::resetHistory (const juce::String& label)
{
    history.reset (capture (label));
    ensureActiveSlotCaptured (label);
}

bool ProductStateStore::step (int direction)
{
    const auto rememberedSlot = activeCompareSlot;

    if (! (direction < 0 ? history.canUndo() : history.canRedo()))
        return false;

    // Only the index moves: an undo from entry 3 to entry 2 leaves entry 3 in place for redo. The
    // entry is copied, so it stays whole whatever apply does to the history.
    history.currentIndex += direction;
    const auto entry = history.entries[(size_t) history.currentIndex];

    activeCompareSlot = -1;
    apply (entry);

    // The slot that was active follows the state it now shows.
    if (isValidCompareSlot (rememberedSlot))
    {
        activeCompareSlot = rememberedSlot;
        // Captures again instead of storing the entry, because apply may keep parts of the live
        // state that differ from it.
        updateActiveCompareSlot (capture (entry.label));
    }

    notifyActionStateListeners();
    return true;
}

bool ProductStateStore::undo() { return step (-1); }
bool ProductStateStore::redo() { return step (1); }

//==============================================================================
bool ProductStateStore::hasCompareSlot (int index) const
{
    return isValidCompareSlot (index) && compareSlots[(size_t) index].isValid();
}

const ProductState::Snapshot& ProductStateStore::getCompareSlot (int index) const
{
    static const ProductState::Snapshot none;
    return isValidCompareSlot (index) ? compareSlots[(size_t) index] : none;
}

void ProductStateStore::setCompareSlot (int index, const ProductState::Snapshot& snapshot)
{
    if (isValidCompareSlot (index))
        compareSlots[(size_t) index] = snapshot;
}

void ProductStateStore::ensureActiveSlotCaptured (const juce::String& label)
{
    if (! isValidCompareSlot (activeCompareSlot))
    {
        const auto filled =
            std::find_if (compareSlots.begin(), compareSlots.end(), [] (const auto& slot) { return slot.isValid(); });
        activeCompareSlot = filled != compareSlots.end() ? (int) std::distance (compareSlots.begin(), filled) : 0;
    }

    auto& slot = compareSlots[(size_t) activeCompareSlot];
    if (! slot.isValid())
        slot = capture (label);
}

void ProductStateStore::updateActiveCompareSlot (const ProductState::Snapshot& snapshot)
{
    if (isValidCompareSlot (activeCompareSlot) && snapshot.isValid())
        compareSlots[(size_t) activeCompareSlot] = snapshot;
}

// Stores index unchecked, so both callers test it first. It is set after apply, which may itself
// clear the active slot.
void ProductStateStore::applyAsSlot (const ProductState::Snapshot& snapshot, int index)
{
    activeCompareSlot = -1;
    apply (snapshot);
    activeCompareSlot = index;
    notifyActionStateListeners();
}

bool ProductStateStore::storeCompareSlot (int index, const juce::String& label)
{
    if (! isValidCompareSlot (index))
        return false;

    auto& slot = compareSlots[(size_t) index];
    slot = capture (label);
    // An invalid capture leaves the slot empty and the active index as it was; the listeners are
    // told either way, since the slot has changed.
    if (slot.isValid())
        activeCompareSlot = index;

    notifyActionStateListeners();
    return slot.isValid();
}

bool ProductStateStore::recallCompareSlot (int index)
{
    if (! hasCompareSlot (index))
        return false;

    // A copy: applying may replace the slots.
    const auto snapshot = compareSlots[(size_t) index];
    applyAsSlot (snapshot, index);
    return true;
}

bool ProductStateStore::pasteCopyBufferToSlot (int index)
{
    if (! isValidCompareSlot (index) || ! copyBuffer.isValid())
        return false;

    compareSlots[(size_t) index] = copyBuffer;
    applyAsSlot (copyBuffer, index);
    return true;
}

bool ProductStateStore::copyStateToCopyBuffer (const juce::String& label)
{
    copyBuffer = capture (label);
    return copyBuffer.isValid();
}

bool ProductStateStore::copyToClipboard (const juce::String& label, const juce::String& productName)
{
    const auto snapshot = capture (label);
    if (! snapshot.isValid())
        return false;

    const auto text = createProductStateClipboardText (snapshot, productName);
    if (text.isEmpty() || clipboard == nullptr)
        return false;

    clipboard->copyText (text);
    return true;
}

// GCC 12 takes the list's guard for its own iterator as a dangling pointer; it is removed on the way out.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
void ProductStateStore::notifyActionStateListeners()
{
    jassert (juce::MessageManager::existsAndIsCurrentThread()); // the listeners are components
    listeners.call ([] (ProductState::ActionStateListener& listener) { listener.productStateActionStateChanged(); });
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
