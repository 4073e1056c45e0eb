#pragma once

#include "core/ProductState.h"
#include "platform/TextClipboard.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

/**
    The product state around the live trees: the undo history, the four compare slots (A to D) with
    the active one, the copy buffer, the clipboard the state is copied to and the listeners that hear
    of every change of them (the top bar).

    It reads and replaces the live state only through the two functions its owner hands it: capture
    (a snapshot of the trees now, under a label) and apply (a snapshot made the live state, without
    recording it and without notifying).

    Threads: the message thread, except the history's suppression depth, which a restore on a host
    thread may raise.
*/
class ProductStateStore
{
public:
    using Capture = std::function<ProductState::Snapshot (const juce::String& label)>;
    using Apply = std::function<void (const ProductState::Snapshot&)>;

    static constexpr int numCompareSlots = 4;

    ProductStateStore (Capture capture, Apply apply);

    ProductState::History& getHistory() noexcept { return history; }
    const ProductState::History& getHistory() const noexcept { return history; }

    /** Applies the history entry before (undo) or after (redo) the current one; an active slot stays active and
        receives a fresh capture. False, and nothing changed, when there is none. */
    bool undo();
    bool redo();

    /** Records a history entry of the current state, filling the active slot first when it is empty and
        updating it after. */
    void record (const juce::String& label);
    /** The history starts again at the current state (after a state replacement). */
    void resetHistory (const juce::String& label);

    static bool isValidCompareSlot (int index) noexcept { return juce::isPositiveAndBelow (index, numCompareSlots); }
    bool hasCompareSlot (int index) const;
    /** The slot's snapshot; an empty one for an index outside A to D. */
    const ProductState::Snapshot& getCompareSlot (int index) const;
    /** Replaces the slot's snapshot without applying it or notifying; nothing for an index outside A to D. */
    void setCompareSlot (int index, const ProductState::Snapshot& snapshot);
    /** 0 to 3, or -1 when no slot is active. */
    int getActiveCompareSlot() const noexcept { return activeCompareSlot; }
    /** Any index outside A to D makes no slot active; no notification. */
    void setActiveCompareSlot (int index) noexcept { activeCompareSlot = isValidCompareSlot (index) ? index : -1; }

    /** When no slot is active the first filled one (else A) becomes active; an empty active slot is filled. */
    void ensureActiveSlotCaptured (const juce::String& label);
    /** Stores the snapshot in the active slot, when one is active and the snapshot is valid. */
    void updateActiveCompareSlot (const ProductState::Snapshot& snapshot);

    bool storeCompareSlot (int index, const juce::String& label);
    bool recallCompareSlot (int index);
    bool pasteCopyBufferToSlot (int index);

    const ProductState::Snapshot& getCopyBuffer() const noexcept { return copyBuffer; }
    bool copyStateToCopyBuffer (const juce::String& label);
    /** Puts the state's clipboard text on the clipboard; true when a snapshot was taken and copied. */
    bool copyToClipboard (const juce::String& label, const juce::String& productName);
    /** Replaces the clipboard the state is copied to (the system clipboard by default). */
    void setClipboard (std::shared_ptr<TextClipboard> newClipboard) { clipboard = std::move (newClipboard); }

    void addActionStateListener (ProductState::ActionStateListener* listener) { listeners.add (listener); }
    void removeActionStateListener (ProductState::ActionStateListener* listener) { listeners.remove (listener); }
    void notifyActionStateListeners();

private:
    bool step (int direction);
    void applyAsSlot (const ProductState::Snapshot& snapshot, int index);

    Capture capture;
    Apply apply;

    ProductState::History history;
    std::array<ProductState::Snapshot, numCompareSlots> compareSlots;
    ProductState::Snapshot copyBuffer;
    int activeCompareSlot = -1;
    std::shared_ptr<TextClipboard> clipboard = getSystemTextClipboard();
    juce::ListenerList<ProductState::ActionStateListener> listeners;

    JUCE_DECLARE_NON_COPYABLE (ProductStateStore)
};
