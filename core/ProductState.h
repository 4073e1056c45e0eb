#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <deque>

namespace ProductState
{
/**
    A whole copy of the product state: the main parameter tree and the crossfeed parameter tree.
    The convolution and post-DSP equaliser trees and the macro-router text have room here but
    this product fills none of them.

    Copies share the tree objects; a stored snapshot is never changed in place, and whoever applies
    one works on a fresh deep copy.
*/
struct Snapshot
{
    juce::ValueTree mainState;
    juce::ValueTree convolutionState;
    juce::ValueTree crossfeedState;
    juce::ValueTree postDSPEQState;
    juce::String macroRouterBlob;
    juce::String label;
    juce::int64 timestampMillis = 0;

    bool isValid() const noexcept { return mainState.isValid(); }

    /** True when the four trees render to the same XML text and the macro-router texts match;
        the label and the time are not compared. */
    bool isSameContentAs (const Snapshot& other) const;
};

/**
    The undo history: at most `limit` snapshots, oldest first, with `currentIndex` on the entry
    that matches the current state (-1 when empty).

    Threads: the entries and the index belong to the message thread. The suppression depth is
    atomic, because a restore on a host thread raises it while the message thread records.
*/
class History
{
public:
    static constexpr int limit = 40;

    /** Empties the history and, when the snapshot is valid, makes it the only entry. */
    void reset (const Snapshot& initial);

    /** Appends the snapshot after the current entry, dropping the redo tail and the oldest
        entries over the limit. Refuses an invalid snapshot, one equal to the current entry and
        anything while suppressed. */
    bool push (const Snapshot& snapshot);

    bool isSuppressed() const noexcept { return suppressDepth.load() > 0; }
    bool canUndo() const noexcept { return currentIndex > 0 && currentIndex < (int) entries.size(); }
    bool canRedo() const noexcept { return currentIndex >= 0 && currentIndex + 1 < (int) entries.size(); }

    std::deque<Snapshot> entries;
    int currentIndex = -1;
    std::atomic<int> suppressDepth { 0 };
};

/** Keeps a history from recording for as long as it lives (restore, apply, undo, factory reset). */
class ScopedHistorySuppression
{
public:
    explicit ScopedHistorySuppression (History& h) noexcept : history (h) { ++history.suppressDepth; }
    ~ScopedHistorySuppression() { --history.suppressDepth; }

private:
    History& history;

    JUCE_DECLARE_NON_COPYABLE (ScopedHistorySuppression)
};

/** Hears of every change of the history position, a compare slot or the active slot (the top bar).
    Called on the message thread. */
class ActionStateListener
{
public:
    virtual ~ActionStateListener() = default;
    virtual void productStateActionStateChanged() = 0;
};
} // namespace ProductState

/** The tree that the clipboard text is written from: "NEVOProductStateClipboard" with the snapshot's
    details as properties and its four trees as children. */
juce::ValueTree createProductStateClipboardTree (const ProductState::Snapshot& snapshot,
                                                 const juce::String& productName);

/** The clipboard text: the clipboard tree as XML in the default text format; empty when no XML
    could be made. */
juce::String createProductStateClipboardText (const ProductState::Snapshot& snapshot, const juce::String& productName);
