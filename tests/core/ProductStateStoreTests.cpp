/*
 * Exercises the state store's undo history, compare slots, copy buffer and clipboard export
 * without a real processor. The store reaches the live state through two callbacks, one that
 * captures a snapshot and one that applies it, and the fixture wires both to a fake holding a
 * single integer. Tests change that integer, drive the store, then compare the live value, slots
 * and history index with exact counts of captures, applies and notifications. Because those counts
 * are exact, setup steps have to be followed by a counter reset before the part under test.
 */
#include "core/ProductStateStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

namespace productstatestoretest
{
/** The live state the store works on: one tree with a "value" property. */
struct FakeLiveState
{
    ProductState::Snapshot capture (const juce::String& label)
    {
        // Counted before the validity check, so a capture that fails still shows up in the
        // counter.
        ++captures;
        if (captureInvalid)
            return {};

        ProductState::Snapshot snapshot;
        // A ValueTree is a handle to shared data. Without the deep copy, a later set() would also
        // change the snapshots already held in the history and slots.
        snapshot.mainState = tree.createCopy();
        snapshot.label = label;
        // A constant time makes two captures of the same state identical, which the exact text
        // comparison in the clipboard test depends on.
        snapshot.timestampMillis = 1234;
        return snapshot;
    }

    void apply (const ProductState::Snapshot& snapshot)
    {
        ++applies;
        // The hook runs before the snapshot is read. If the reference passed in points into the
        // store's own slots, whatever the hook writes there would be what gets copied below.
        if (duringApply)
            duringApply();
        // Copied again on the way in, so that editing the live state after a recall cannot reach
        // the stored slot.
        tree = snapshot.mainState.createCopy();
    }

    void set (int value) { tree.setProperty ("value", value, nullptr); }
    int value() const { return tree["value"]; }

    juce::ValueTree tree { "FakeState" };
    int captures = 0, applies = 0;
    bool captureInvalid = false;
    std::function<void()> duringApply;
};

struct CountingListener : ProductState::ActionStateListener
{
    void productStateActionStateChanged() override { ++count; }
    int count = 0;
};

// Keeps the text in memory, so the tests neither read nor overwrite the system clipboard.
struct CountingClipboard : TextClipboard
{
    void copyText (const juce::String& text) override
    {
        ++copies;
        lastText = text;
    }
    juce::String getText() const override { return lastText; }

    int copies = 0;
    juce::String lastText;
};

// A snapshot without a valid tree reads as 0. The tests expect non-zero values, so an empty slot
// cannot pass for a filled one.
int valueOf (const ProductState::Snapshot& snapshot) { return snapshot.mainState["value"]; }

class ProductStateStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store.addActionStateListener (&listener);
        store.setClipboard (clipboard);
    }

    // The store was given a plain pointer to the listener, which is a fixture member declared
    // after the store and so destroyed before it.
    void TearDown() override { store.removeActionStateListener (&listener); }

    /** History [1, 2, 3] at 3, slot A active and holding 3; the counters start from zero. */
    void recordThreeStates()
    {
        live.set (1);
        store.resetHistory ("One");
        live.set (2);
        store.record ("Two");
        live.set (3);
        store.record ("Three");
        // Each record has notified once and resetHistory not at all, so the listener would
        // otherwise start at 2.
        resetCounters();
    }

    void resetCounters()
    {
        listener.count = 0;
        live.captures = 0;
        live.applies = 0;
    }

    // Declared before the store because the store's callbacks use it; members are destroyed in
    // reverse order, so it also outlives the store.
    FakeLiveState live;
    ProductStateStore store { [this] (const juce::String& label) { return live.capture (label); },
                              [this] (const ProductState::Snapshot& snapshot) { live.apply (snapshot); } };
    CountingListener listener;
    std::shared_ptr<CountingClipboard> clipboard = std::make_shared<CountingClipboard>();
};

TEST_F (ProductStateStoreTest, UndoAndRedoWalkTheHistoryAndStopAtItsEnds)
{
    recordThreeStates();
    // A reference, so the index and size checks further down follow the store as it moves.
    const auto& history = store.getHistory();
    ASSERT_EQ (history.entries.size(), 3u);
    ASSERT_EQ (history.currentIndex, 2);

    // The index is already at the newest entry, 2, so redo is refused without an apply or a
    // notification.
    EXPECT_FALSE (store.redo());
    EXPECT_EQ (live.applies, 0);
    EXPECT_EQ (listener.count, 0);

    struct Step
    {
        bool undo;
        int expectedValue, expectedIndex;
    };
    // Starting from index 2, the walk goes to 1 and 0 and back to 1 and 2. Entry i holds the value
    // i + 1, so undoing to index 1 shows 2.
    const Step steps[] = { { true, 2, 1 }, { true, 1, 0 }, { false, 2, 1 }, { false, 3, 2 } };
    int expectedApplies = 0;
    for (const auto& step : steps)
    {
        EXPECT_TRUE (step.undo ? store.undo() : store.redo());
        ++expectedApplies;
        EXPECT_EQ (live.value(), step.expectedValue);
        EXPECT_EQ (history.currentIndex, step.expectedIndex);
        EXPECT_EQ (live.applies, expectedApplies);
        // A successful step applies once and notifies once, so one expected number serves both
        // counters.
        EXPECT_EQ (listener.count, expectedApplies);

        if (step.expectedIndex == 0)
        {
            // At the oldest entry: nothing more to undo, and nothing changes.
            const auto captures = live.captures;
            // The refused undo sits in the middle of the walk, so the redo steps after it also
            // show that the refusal left the position intact.
            EXPECT_FALSE (store.undo());
            EXPECT_EQ (live.value(), 1);
            EXPECT_EQ (history.currentIndex, 0);
            EXPECT_EQ (live.applies, expectedApplies);
            EXPECT_EQ (live.captures, captures);
            EXPECT_EQ (listener.count, expectedApplies);
        }
    }

    EXPECT_FALSE (store.redo());
    EXPECT_EQ (live.value(), 3);
    EXPECT_EQ (history.entries.size(), 3u);
}

TEST_F (ProductStateStoreTest, EmptyHistoryHasNothingToUndoOrRedo)
{
    EXPECT_FALSE (store.undo());
    EXPECT_FALSE (store.redo());
    EXPECT_EQ (live.applies, 0);
    EXPECT_EQ (live.captures, 0);
    EXPECT_EQ (listener.count, 0);
    // With nothing recorded or selected, no slot is active, which the store reports as -1.
    EXPECT_EQ (store.getActiveCompareSlot(), -1);
}

TEST_F (ProductStateStoreTest, ActiveSlotStaysActiveAcrossUndoAndTakesTheStateItShows)
{
    recordThreeStates();
    live.set (3);
    // Storing moves the selection from A to C. Slot A keeps its 3 and serves as the inactive slot
    // that undo must not touch.
    ASSERT_TRUE (store.storeCompareSlot (2, "Stored"));
    ASSERT_EQ (store.getActiveCompareSlot(), 2);
    const auto slotA = store.getCompareSlot (0);

    ASSERT_TRUE (store.undo());
    EXPECT_EQ (store.getActiveCompareSlot(), 2);
    // Undo steps from "Three" to "Two", and the active slot takes over that entry with its label,
    // replacing the "Stored" snapshot.
    EXPECT_EQ (valueOf (store.getCompareSlot (2)), 2);
    EXPECT_EQ (store.getCompareSlot (2).label, "Two");
    // The slot that was not active keeps what it held.
    EXPECT_TRUE (store.getCompareSlot (0).isSameContentAs (slotA));

    ASSERT_TRUE (store.redo());
    EXPECT_EQ (store.getActiveCompareSlot(), 2);
    EXPECT_EQ (valueOf (store.getCompareSlot (2)), 3);
}

TEST_F (ProductStateStoreTest, UndoWithoutAnActiveSlotLeavesTheSlotsAlone)
{
    recordThreeStates();
    // -1 clears the selection. Undo then still changes the live value, but has no slot to write
    // the result to.
    store.setActiveCompareSlot (-1);
    const auto slotA = store.getCompareSlot (0);

    ASSERT_TRUE (store.undo());
    EXPECT_EQ (live.value(), 2);
    EXPECT_EQ (store.getActiveCompareSlot(), -1);
    EXPECT_EQ (valueOf (store.getCompareSlot (0)), valueOf (slotA));
    EXPECT_EQ (store.getCompareSlot (0).label, slotA.label);
    for (int slot = 1; slot < ProductStateStore::numCompareSlots; ++slot)
        EXPECT_FALSE (store.hasCompareSlot (slot)) << "slot " << slot;
}

TEST_F (ProductStateStoreTest, RecordFillsAnEmptyActiveSlotThenUpdatesIt)
{
    // Selects B while it is still empty. Recording must fill that slot rather than fall back to A.
    store.setActiveCompareSlot (1);
    live.set (5);
    store.record ("Five");

    EXPECT_EQ (store.getActiveCompareSlot(), 1);
    ASSERT_TRUE (store.hasCompareSlot (1));
    EXPECT_EQ (valueOf (store.getCompareSlot (1)), 5);
    EXPECT_EQ (store.getHistory().entries.size(), 1u);
    EXPECT_EQ (listener.count, 1);

    live.set (6);
    store.record ("Six");
    EXPECT_EQ (valueOf (store.getCompareSlot (1)), 6);
    EXPECT_EQ (store.getCompareSlot (1).label, "Six");
    EXPECT_EQ (store.getHistory().entries.size(), 2u);
    EXPECT_EQ (listener.count, 2);
    // Only the active slot follows a record; the other three stay empty.
    for (int slot : { 0, 2, 3 })
        EXPECT_FALSE (store.hasCompareSlot (slot)) << "slot " << slot;
}

TEST_F (ProductStateStoreTest, EnsureActiveSlotCapturedPicksTheFirstFilledSlotElseA)
{
    struct Case
    {
        const char* name;
        std::vector<int> filled;
        int active, expectedActive;
        bool expectCapture;
    };
    // Slot numbers 0 to 3 stand for A to D. With no active slot the lowest filled one wins, so B
    // and D filled gives 1. An active slot is kept even when it is empty and A is filled, as in
    // the fourth case, and is then captured.
    const Case cases[] = {
        { "nothing filled", {}, -1, 0, true },
        { "C filled", { 2 }, -1, 2, false },
        { "B and D filled", { 1, 3 }, -1, 1, false },
        { "D active but empty", { 0 }, 3, 3, true },
        { "B active and filled", { 1, 2 }, 1, 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeLiveState state;
        // Each case gets its own store, so slots filled by one case cannot decide the next. The
        // state is declared first because the callbacks refer to it.
        ProductStateStore local ([&] (const juce::String& label) { return state.capture (label); },
                                 [&] (const ProductState::Snapshot& snapshot) { state.apply (snapshot); });
        state.set (40);
        for (int slot : c.filled)
            local.setCompareSlot (slot, state.capture ("filled"));
        local.setActiveCompareSlot (c.active);
        // The filled slots hold 40 and the live state now holds 41, so the value found in the slot
        // tells whether it was kept or newly captured.
        state.set (41);
        // Filling the slots above went through capture() as well, twice in the case with B and D.
        state.captures = 0;

        local.ensureActiveSlotCaptured ("Ensured");

        EXPECT_EQ (local.getActiveCompareSlot(), c.expectedActive);
        ASSERT_TRUE (local.hasCompareSlot (c.expectedActive));
        EXPECT_EQ (valueOf (local.getCompareSlot (c.expectedActive)), c.expectCapture ? 41 : 40);
        EXPECT_EQ (state.captures, c.expectCapture ? 1 : 0);
        // Making a slot current in this way only reads the live state; it does not write to it.
        EXPECT_EQ (state.applies, 0);
    }
}

TEST_F (ProductStateStoreTest, SlotIndicesOutsideAToDAreRefused)
{
    recordThreeStates();
    // The copy buffer is filled first, so a refused paste in the loop is due to the index and not
    // to an empty buffer.
    ASSERT_TRUE (store.copyStateToCopyBuffer ("Copied"));
    const auto slotA = store.getCompareSlot (0);
    resetCounters();

    // -1 and 4 lie directly outside the valid range 0 to 3; the two int limits cover the extremes.
    for (int index : { -1, 4, 5, 100, INT_MIN, INT_MAX })
    {
        SCOPED_TRACE (index);
        EXPECT_FALSE (store.storeCompareSlot (index, "Stored"));
        EXPECT_FALSE (store.recallCompareSlot (index));
        EXPECT_FALSE (store.pasteCopyBufferToSlot (index));
        EXPECT_FALSE (store.hasCompareSlot (index));
        // Reading a slot outside the range gives an empty, invalid snapshot instead of failing.
        EXPECT_FALSE (store.getCompareSlot (index).isValid());
        EXPECT_TRUE (store.getCompareSlot (index).label.isEmpty());

        // The snapshot passed here is valid, so only the index can be the reason that nothing is
        // stored.
        store.setCompareSlot (index, store.getCopyBuffer());
        EXPECT_FALSE (store.getCompareSlot (index).isValid());
    }

    EXPECT_EQ (listener.count, 0);
    EXPECT_EQ (live.applies, 0);
    EXPECT_EQ (live.captures, 0);
    EXPECT_EQ (live.value(), 3);
    EXPECT_EQ (store.getActiveCompareSlot(), 0);
    EXPECT_TRUE (store.getCompareSlot (0).isSameContentAs (slotA));
    for (int slot = 1; slot < ProductStateStore::numCompareSlots; ++slot)
        EXPECT_FALSE (store.hasCompareSlot (slot)) << "slot " << slot;

    // Unlike the refused operations above, this call does have an effect: an index outside the
    // range clears the selection, here from 0 to -1. It therefore comes after the checks that slot
    // A is still active.
    store.setActiveCompareSlot (4);
    EXPECT_EQ (store.getActiveCompareSlot(), -1);
}

TEST_F (ProductStateStoreTest, EmptySlotsAndAnEmptyCopyBufferAreRefused)
{
    recordThreeStates();

    EXPECT_FALSE (store.recallCompareSlot (1));
    EXPECT_FALSE (store.pasteCopyBufferToSlot (1));
    EXPECT_FALSE (store.hasCompareSlot (1));
    // A refused recall or paste must not move the selection to the empty slot.
    EXPECT_EQ (store.getActiveCompareSlot(), 0);
    EXPECT_EQ (live.applies, 0);
    EXPECT_EQ (listener.count, 0);
}

TEST_F (ProductStateStoreTest, RecallAppliesTheSlotAndMakesItActive)
{
    recordThreeStates();
    live.set (7);
    ASSERT_TRUE (store.storeCompareSlot (1, "Seven"));
    live.set (9);
    ASSERT_TRUE (store.storeCompareSlot (3, "Nine"));
    resetCounters();

    // At this point D is active and the live value is 9, so recalling B has to change both.
    ASSERT_TRUE (store.recallCompareSlot (1));
    EXPECT_EQ (live.value(), 7);
    EXPECT_EQ (store.getActiveCompareSlot(), 1);
    EXPECT_EQ (valueOf (store.getCompareSlot (1)), 7);
    EXPECT_EQ (store.getCompareSlot (1).label, "Seven");
    EXPECT_EQ (live.applies, 1);
    EXPECT_EQ (listener.count, 1);

    // The live state works on its own copy: editing it leaves the slot as stored.
    live.set (8);
    EXPECT_EQ (valueOf (store.getCompareSlot (1)), 7);
    EXPECT_EQ (valueOf (store.getCompareSlot (3)), 9);
}

TEST_F (ProductStateStoreTest, RecallStillAppliesTheSlotWhenApplyingReplacesTheSlots)
{
    recordThreeStates();
    live.set (7);
    ASSERT_TRUE (store.storeCompareSlot (1, "Seven"));

    // A restore replaces every slot before it takes the state.
    live.duringApply = [this]
    {
        ProductState::Snapshot other;
        other.mainState = juce::ValueTree ("FakeState").setProperty ("value", 99, nullptr);
        for (int slot = 0; slot < ProductStateStore::numCompareSlots; ++slot)
            store.setCompareSlot (slot, other);
    };
    // The hook overwrites slot B with 99 while the recall is under way. The store has to apply a
    // snapshot of its own rather than a reference to the slot, or the live value would end up as
    // 99 instead of 7.
    ASSERT_TRUE (store.recallCompareSlot (1));
    EXPECT_EQ (live.value(), 7);
    EXPECT_EQ (store.getActiveCompareSlot(), 1);
}

TEST_F (ProductStateStoreTest, PasteCopiesTheCopyBufferIntoTheSlotAndAppliesIt)
{
    recordThreeStates();
    live.set (4);
    ASSERT_TRUE (store.copyStateToCopyBuffer ("Copied"));
    // Moves the live value away from the copied 4, so the paste has something visible to bring
    // back.
    live.set (8);
    resetCounters();

    ASSERT_TRUE (store.pasteCopyBufferToSlot (3));
    EXPECT_EQ (live.value(), 4);
    EXPECT_EQ (store.getActiveCompareSlot(), 3);
    ASSERT_TRUE (store.hasCompareSlot (3));
    EXPECT_EQ (valueOf (store.getCompareSlot (3)), 4);
    // The label travels with the buffer; pasting does not give the slot a new one.
    EXPECT_EQ (store.getCompareSlot (3).label, "Copied");
    EXPECT_EQ (live.applies, 1);
    EXPECT_EQ (listener.count, 1);

    // The buffer stays for the next paste.
    EXPECT_EQ (valueOf (store.getCopyBuffer()), 4);
    EXPECT_TRUE (store.pasteCopyBufferToSlot (2));
    EXPECT_EQ (valueOf (store.getCompareSlot (2)), 4);
}

TEST_F (ProductStateStoreTest, StoreCapturesTheLiveStateAndMakesTheSlotActive)
{
    recordThreeStates();
    live.set (11);

    ASSERT_TRUE (store.storeCompareSlot (2, "Eleven"));
    EXPECT_EQ (store.getActiveCompareSlot(), 2);
    EXPECT_EQ (valueOf (store.getCompareSlot (2)), 11);
    EXPECT_EQ (store.getCompareSlot (2).label, "Eleven");
    // Storing reads the live state and leaves it as it is, so nothing is applied.
    EXPECT_EQ (live.applies, 0);
    EXPECT_EQ (listener.count, 1);
}

TEST_F (ProductStateStoreTest, CopyToClipboardWritesTheStateText)
{
    live.set (12);
    // The expected text comes from a separate capture, which adds to the counter; hence the reset
    // that follows.
    const auto expected = createProductStateClipboardText (live.capture ("Copy"), "Orvalent Crossfeed 2");
    resetCounters();

    ASSERT_TRUE (store.copyToClipboard ("Copy", "Orvalent Crossfeed 2"));
    EXPECT_EQ (clipboard->copies, 1);
    EXPECT_EQ (clipboard->lastText, expected);

    const auto tree = juce::ValueTree::fromXml (clipboard->lastText);
    EXPECT_EQ (tree.getType().toString(), "NEVOProductStateClipboard");
    EXPECT_EQ (tree["productName"].toString(), "Orvalent Crossfeed 2");
    EXPECT_EQ (tree["label"].toString(), "Copy");
    EXPECT_EQ (live.applies, 0);
    EXPECT_EQ (listener.count, 0);
}

TEST_F (ProductStateStoreTest, CopyToClipboardFailsWithoutASnapshotOrAClipboard)
{
    live.set (13);

    // The two causes of failure are tried one at a time: first a failed capture with a clipboard
    // present, then a good capture without a clipboard.
    live.captureInvalid = true;
    EXPECT_FALSE (store.copyToClipboard ("Copy", "Orvalent Crossfeed 2"));
    EXPECT_EQ (clipboard->copies, 0);

    live.captureInvalid = false;
    // Only the store lets go of the clipboard. The fixture's own shared pointer keeps the object
    // alive for the count below.
    store.setClipboard (nullptr);
    EXPECT_FALSE (store.copyToClipboard ("Copy", "Orvalent Crossfeed 2"));
    EXPECT_EQ (clipboard->copies, 0);
    EXPECT_EQ (listener.count, 0);
}

TEST_F (ProductStateStoreTest, ListenersHearEachChangeExactlyOnce)
{
    struct Action
    {
        const char* name;
        std::function<void (ProductStateStore&, FakeLiveState&)> run;
        int expectedNotifications;
    };
    // The actions run in this order on one store and build on each other: record gives undo a step
    // to take, undo leaves something to redo, and copy fills the buffer that paste needs.
    // Reordering them can turn an action into a refused one, which would not notify.
    const Action actions[] = {
        { "record",
          [] (auto& s, auto& l)
          {
              l.set (20);
              s.record ("Twenty");
          },
          1 },
        { "undo", [] (auto& s, auto&) { s.undo(); }, 1 },
        { "redo", [] (auto& s, auto&) { s.redo(); }, 1 },
        { "store", [] (auto& s, auto&) { s.storeCompareSlot (1, "Stored"); }, 1 },
        { "recall", [] (auto& s, auto&) { s.recallCompareSlot (0); }, 1 },
        { "copy", [] (auto& s, auto&) { s.copyStateToCopyBuffer ("Copied"); }, 0 },
        { "paste", [] (auto& s, auto&) { s.pasteCopyBufferToSlot (2); }, 1 },
        { "clipboard", [] (auto& s, auto&) { s.copyToClipboard ("Copy", "Orvalent Crossfeed 2"); }, 0 },
        { "set slot", [] (auto& s, auto& l) { s.setCompareSlot (3, l.capture ("Set")); }, 0 },
        { "set active", [] (auto& s, auto&) { s.setActiveCompareSlot (3); }, 0 },
        { "reset history", [] (auto& s, auto&) { s.resetHistory ("Reset"); }, 0 },
    };

    recordThreeStates();
    CountingListener second;
    store.addActionStateListener (&second);

    for (const auto& action : actions)
    {
        SCOPED_TRACE (action.name);
        // Zeroed for each action, so the expected number stands for that action alone.
        listener.count = 0;
        second.count = 0;
        action.run (store, live);
        EXPECT_EQ (listener.count, action.expectedNotifications);
        EXPECT_EQ (second.count, action.expectedNotifications);
    }

    // Needed for the check that follows, and also because this listener is a local that ends
    // before the store does.
    store.removeActionStateListener (&second);
    second.count = 0;
    live.set (21);
    store.record ("Twenty-one");
    EXPECT_EQ (second.count, 0);
    EXPECT_EQ (listener.count, 1);
}
} // namespace productstatestoretest
