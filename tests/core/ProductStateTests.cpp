/*
 * Checks the state operations on a complete processor: what a snapshot takes from its trees, how
 * recording, undo and the compare slots move a real parameter, which properties survive a state
 * replacement, and the exact clipboard XML. The fixture attaches a notification counter and an
 * in-memory clipboard to a new processor. Tests then move "input", call record or a slot operation
 * themselves, and read the parameter back. A new processor already has one history entry and a
 * filled slot 0, so history sizes include that entry until the limit of 40 pushes it out.
 */
#include "ProcessorTestSupport.h"
#include "core/PreservedStateProperties.h"

#include <gtest/gtest.h>

using namespace coretest;

namespace
{
// The fourteen properties a state replacement keeps, as the product lists them.
const char* const preservedKeys[] = {
    "player_playlist_index",
    "player_position_seconds",
    "player_selected_index",
    "player_panel_collapsed",
    "player_panel_nav_width",
    "player_panel_main_view",
    "player_panel_nav_playlist_index",
    "player_expanded",
    "cf_simple_pin",
    "graph_layout_full",
    "graph_layout_split",
    "ui_editor_right_column_width",
    "ui_editor_nav_collapsed_essentials",
    "ui_editor_nav_collapsed_advanced",
};

class ProductStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = makeProcessor();
        // Attached after construction, so anything the processor does while it sets itself up is
        // not counted.
        processor->getProductState().addActionStateListener (&notifications);
        processor->getProductState().setClipboard (clipboard);
    }

    // The processor holds a plain pointer to the counter, and the counter is destroyed before the
    // processor, so it has to be detached here.
    void TearDown() override { processor->getProductState().removeActionStateListener (&notifications); }

    /** Moves "input" to a distinct value without a gesture, so nothing records by itself. */
    void setInput (float normalised) { mainParameter (*processor, "input").setValueNotifyingHost (normalised); }
    // Returns the normalised 0 to 1 value. After a state is applied it has been through the dB
    // value in the tree and back, so the tests compare it with a tolerance.
    float input() { return mainParameter (*processor, "input").getValue(); }

    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    ActionStateCounter notifications;
    std::shared_ptr<InMemoryTextClipboard> clipboard = std::make_shared<InMemoryTextClipboard>();
};
} // namespace

TEST_F (ProductStateTest, FreshProcessorHasTheInitialEntryInSlotZero)
{
    EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Initial"));
    EXPECT_EQ (processor->getProductState().getHistory().currentIndex, 0);
    EXPECT_EQ (processor->getProductState().getActiveCompareSlot(), 0);
    EXPECT_TRUE (processor->getProductState().hasCompareSlot (0));
    EXPECT_EQ (processor->getProductState().getCompareSlot (0).label, "Initial");
    for (int slot = 1; slot < 4; ++slot)
        EXPECT_FALSE (processor->getProductState().hasCompareSlot (slot)) << "slot " << slot;
    EXPECT_FALSE (processor->getProductState().getCopyBuffer().isValid());

    // With a single entry at index 0 there is nothing on either side to move to.
    EXPECT_FALSE (processor->undoProductState());
    EXPECT_FALSE (processor->redoProductState());
    EXPECT_EQ (notifications.count, 0);
}

TEST_F (ProductStateTest, SnapshotCopiesBothTreesDeeply)
{
    // Read before the capture, so the snapshot's time cannot be smaller.
    const auto before = juce::Time::currentTimeMillis();
    const auto snapshot = processor->captureProductStateSnapshot ("probe");

    EXPECT_EQ (snapshot.label, "probe");
    EXPECT_GE (snapshot.timestampMillis, before);
    EXPECT_EQ (snapshot.mainState.getType().toString(), "Parameters");
    EXPECT_EQ (snapshot.crossfeedState.getType().toString(), "CrossfeedVTS");
    // This processor supplies no convolution or EQ state. The clipboard test shows the same two
    // parts as empty elements.
    EXPECT_FALSE (snapshot.convolutionState.isValid());
    EXPECT_FALSE (snapshot.postDSPEQState.isValid());
    EXPECT_TRUE (snapshot.macroRouterBlob.isEmpty());
    // Comparing two ValueTrees asks whether they are the same object, not whether their contents
    // match, so this shows that the snapshot has a tree of its own.
    EXPECT_FALSE (snapshot.mainState == processor->getMainParameters().state);

    // The copy holds the value of a parameter changed just before, not an older tree value.
    setInput (0.8f);
    // Capturing has to bring the tree up to date with the parameters first; otherwise the entry
    // would still show the value from before setInput.
    const auto later = processor->captureProductStateSnapshot ("later");
    const auto inputEntry = later.mainState.getChildWithProperty ("id", "input");
    EXPECT_NEAR ((float) inputEntry["value"], 12.0f, 1.0e-4f); // 0.8 of -20..20 dB
}

TEST_F (ProductStateTest, RecordingAnEqualStateRefreshesTheSlotAndNotifies)
{
    // Nothing has changed since the initial entry, so the history does not grow, although the
    // label differs: labels do not count in the comparison. The active slot still takes the new
    // label, and listeners are told.
    processor->getProductState().record ("Same again");

    EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Initial"));
    EXPECT_EQ (processor->getProductState().getCompareSlot (0).label, "Same again");
    EXPECT_EQ (notifications.count, 1);
}

TEST_F (ProductStateTest, FortyFiveDistinctRecordsKeepTheNewestForty)
{
    for (int i = 1; i <= 45; ++i)
    {
        // Gives 0.01 to 0.45, a new value each time, so no record is skipped as equal to the one
        // before.
        setInput ((float) i / 100.0f);
        processor->getProductState().record ("edit " + juce::String (i));
    }

    const auto& history = processor->getProductState().getHistory();
    // The initial entry and 45 edits make 46. The oldest six are dropped, which are "Initial" and
    // edits 1 to 5, so the first one left is "edit 6".
    ASSERT_EQ (history.entries.size(), 40u);
    EXPECT_EQ (history.currentIndex, 39);
    EXPECT_EQ (history.entries.front().label, "edit 6");
    EXPECT_EQ (history.entries.back().label, "edit 45");
    // Records that push out an old entry notify like the others.
    EXPECT_EQ (notifications.count, 45);
}

TEST_F (ProductStateTest, UndoAndRedoMoveThroughTheRecordedStates)
{
    const float values[] = { 0.2f, 0.4f, 0.6f };
    for (auto value : values)
    {
        setInput (value);
        processor->getProductState().record ("edit");
    }
    // The three records have already notified once each.
    notifications.count = 0;

    ASSERT_TRUE (processor->undoProductState());
    EXPECT_NEAR (input(), 0.4f, 1.0e-4f);
    ASSERT_TRUE (processor->undoProductState());
    EXPECT_NEAR (input(), 0.2f, 1.0e-4f);
    ASSERT_TRUE (processor->redoProductState());
    EXPECT_NEAR (input(), 0.4f, 1.0e-4f);
    // The index goes from 3 to 2, to 1 and back to 2; index 0 is the initial entry.
    EXPECT_EQ (processor->getProductState().getHistory().currentIndex, 2);
    EXPECT_EQ (notifications.count, 3);

    // Undo and redo record nothing of their own and keep the active slot on the current state.
    EXPECT_EQ (processor->getProductState().getHistory().entries.size(), 4u);
    EXPECT_EQ (processor->getProductState().getActiveCompareSlot(), 0);
    const auto slotInput =
        processor->getProductState().getCompareSlot (0).mainState.getChildWithProperty ("id", "input");
    // The tree stores the value in dB, so 0.4 appears there as 0.4 * 40 - 20 = -4.
    EXPECT_NEAR ((float) slotInput["value"], 0.4f * 40.0f - 20.0f, 1.0e-3f);
}

TEST_F (ProductStateTest, RecordingAfterUndoKeepsOrDropsTheRedoTail)
{
    for (auto value : { 0.2f, 0.4f, 0.6f })
    {
        setInput (value);
        processor->getProductState().record ("edit");
    }

    ASSERT_TRUE (processor->undoProductState());
    // The live state equals the entry that undo just reached, so nothing is added and the entry
    // holding 0.6 can still be redone.
    processor->getProductState().record ("nothing changed");
    EXPECT_EQ (processor->getProductState().getHistory().entries.size(), 4u);
    ASSERT_TRUE (processor->redoProductState());
    EXPECT_NEAR (input(), 0.6f, 1.0e-4f);

    ASSERT_TRUE (processor->undoProductState());
    setInput (0.9f);
    // Now the state differs from the current entry. The entry after it, holding 0.6, is dropped
    // and the new one takes its place, so the size stays at 4 and redo has nowhere to go.
    processor->getProductState().record ("new branch");
    EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Initial", "edit", "edit", "new branch"));
    EXPECT_FALSE (processor->redoProductState());
}

TEST_F (ProductStateTest, ApplyingASnapshotKeepsThePreservedProperties)
{
    auto& live = processor->getMainParameters().state;

    // Every preserved key has another value in the stored state; in the running state the even
    // keys hold their own value and the odd ones are absent.
    for (const auto* key : preservedKeys)
        live.setProperty (key, juce::String ("stored ") + key, nullptr);
    // This property is not in the preserved list and acts as the counterpart: 3 when stored, 0
    // while running, and 3 again after the apply.
    live.setProperty ("aiAgentMode", 3, nullptr);
    setInput (0.75f);
    const auto stored = processor->captureProductStateSnapshot ("stored");

    for (size_t i = 0; i < std::size (preservedKeys); ++i)
    {
        if (i % 2 == 0)
            live.setProperty (preservedKeys[i], juce::String ("running ") + preservedKeys[i], nullptr);
        else
            live.removeProperty (preservedKeys[i], nullptr);
    }
    live.setProperty ("aiAgentMode", 0, nullptr);
    setInput (0.25f);

    processor->applyProductStateSnapshot (stored);

    const auto& applied = processor->getMainParameters().state;
    // An identity check: the live state must not share its tree with the snapshot, or later edits
    // would change what was stored.
    EXPECT_FALSE (applied == stored.mainState);
    for (size_t i = 0; i < std::size (preservedKeys); ++i)
    {
        const juce::Identifier key (preservedKeys[i]);
        // The odd keys exist in the stored state but not in the running one, so the apply has to
        // remove them again. Putting back only the values that were present would leave "stored
        // player_position_seconds" behind.
        if (i % 2 == 0)
            EXPECT_EQ (applied[key].toString(), juce::String ("running ") + preservedKeys[i]) << preservedKeys[i];
        else
            EXPECT_FALSE (applied.hasProperty (key)) << preservedKeys[i];
    }

    // Everything else comes from the stored state.
    EXPECT_EQ ((int) applied["aiAgentMode"], 3);
    EXPECT_NEAR (input(), 0.75f, 1.0e-4f);
    // Applying a snapshot directly does not go through a slot, so the selection is cleared, here
    // from 0 to -1, and action listeners are not told. A recall, by contrast, leaves its slot
    // active and notifies.
    EXPECT_EQ (processor->getProductState().getActiveCompareSlot(), -1);
    EXPECT_EQ (notifications.count, 0);
}

TEST_F (ProductStateTest, InvalidSnapshotIsNeverApplied)
{
    // Copying a ValueTree copies the handle, so the comparison below shows whether the processor
    // still uses the same tree object.
    const auto stateBefore = processor->getMainParameters().state;
    processor->applyProductStateSnapshot (ProductState::Snapshot {});

    EXPECT_TRUE (processor->getMainParameters().state == stateBefore);
    // A valid snapshot would have cleared the selection; an invalid one must leave even that
    // alone.
    EXPECT_EQ (processor->getProductState().getActiveCompareSlot(), 0);
}

TEST_F (ProductStateTest, PreservedPropertiesRestoreNotifiesOnlyRealChanges)
{
    juce::ValueTree state ("Parameters");
    state.setProperty ("graph_layout_full", "layout", nullptr);
    state.setProperty ("cf_simple_pin", 1, nullptr);
    // Records two keys with their values and the other twelve as absent. Absence is recorded too,
    // so that the restore knows what to remove.
    const auto recorded = capturePreservedStateProperties (state);

    // Collects the names of changed properties in the order they are reported, so both superfluous
    // notifications and a different order become visible.
    struct Recorder : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            heard.add (property.toString());
        }
        juce::StringArray heard;
    } recorder;

    juce::ValueTree replaced ("Parameters");
    replaced.setProperty ("graph_layout_full", "layout", nullptr); // equal: nothing to hear
    replaced.setProperty ("cf_simple_pin", 2, nullptr);            // other value
    replaced.setProperty ("player_expanded", true, nullptr);       // absent before: removed
    // Attached after the properties are set, so only changes made by the restore are heard.
    replaced.addListener (&recorder);

    restorePreservedStateProperties (replaced, recorded);

    // Removing a property is reported through the same callback as changing it. The order follows
    // the preserved list, where "player_expanded" stands before "cf_simple_pin", and not the order
    // in which the properties were set above.
    EXPECT_EQ (recorder.heard, juce::StringArray ("player_expanded", "cf_simple_pin"));
    EXPECT_EQ ((int) replaced["cf_simple_pin"], 1);
    EXPECT_FALSE (replaced.hasProperty ("player_expanded"));
    replaced.removeListener (&recorder);

    // An invalid tree still gives an entry for each key, marked as absent and in list order.
    const auto fromInvalid = capturePreservedStateProperties (juce::ValueTree());
    for (size_t i = 0; i < fromInvalid.size(); ++i)
    {
        EXPECT_EQ (fromInvalid[i].name.toString(), preservedKeys[i]) << "entry " << i;
        EXPECT_FALSE (fromInvalid[i].present) << preservedKeys[i];
    }
}

TEST_F (ProductStateTest, CompareSlotsStoreRecallAndPaste)
{
    setInput (0.3f);
    ASSERT_TRUE (processor->getProductState().storeCompareSlot (2, "Top bar slot"));
    EXPECT_EQ (processor->getProductState().getActiveCompareSlot(), 2);
    EXPECT_EQ (processor->getProductState().getCompareSlot (2).label, "Top bar slot");

    // Moves the parameter away from the stored 0.3, so the recall has to bring it back.
    setInput (0.9f);
    ASSERT_TRUE (processor->getProductState().recallCompareSlot (2));
    EXPECT_NEAR (input(), 0.3f, 1.0e-4f);
    EXPECT_EQ (processor->getProductState().getActiveCompareSlot(), 2);

    // The buffer takes the state as recalled, so the paste into slot 3 must return to 0.3 and not
    // to the 0.6 set in between.
    ASSERT_TRUE (processor->getProductState().copyStateToCopyBuffer ("Top bar copy"));
    setInput (0.6f);
    ASSERT_TRUE (processor->getProductState().pasteCopyBufferToSlot (3));
    EXPECT_NEAR (input(), 0.3f, 1.0e-4f);
    EXPECT_EQ (processor->getProductState().getActiveCompareSlot(), 3);
    EXPECT_EQ (processor->getProductState().getCompareSlot (3).label, "Top bar copy");

    // Recall and paste apply without recording.
    EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Initial"));
    // Store, recall and paste notify once each; filling the copy buffer does not.
    EXPECT_EQ (notifications.count, 3);
}

TEST_F (ProductStateTest, SlotOperationsRefuseBadIndicesAndEmptySources)
{
    struct Case
    {
        const char* name;
        std::function<bool (NEVOLimiterAudioProcessor&)> operation;
    };
    const Case cases[] = {
        { "store at -1", [] (auto& p) { return p.getProductState().storeCompareSlot (-1, "x"); } },
        { "store at 4", [] (auto& p) { return p.getProductState().storeCompareSlot (4, "x"); } },
        { "recall at -1", [] (auto& p) { return p.getProductState().recallCompareSlot (-1); } },
        { "recall at 4", [] (auto& p) { return p.getProductState().recallCompareSlot (4); } },
        { "recall an empty slot", [] (auto& p) { return p.getProductState().recallCompareSlot (1); } },
        { "paste an empty buffer", [] (auto& p) { return p.getProductState().pasteCopyBufferToSlot (1); } },
        { "paste at 4",
          [] (auto& p)
          {
              // With the buffer filled, the index is the only reason left to refuse the paste.
              p.getProductState().copyStateToCopyBuffer ("x");
              return p.getProductState().pasteCopyBufferToSlot (4);
          } },
        { "has slot 4", [] (auto& p) { return p.getProductState().hasCompareSlot (4); } },
    };

    for (const auto& c : cases)
    {
        // Each case starts from a new processor, so a copy buffer filled by one case cannot change
        // the outcome of another.
        auto fresh = makeProcessor();
        ActionStateCounter heard;
        fresh->getProductState().addActionStateListener (&heard);

        EXPECT_FALSE (c.operation (*fresh)) << c.name;
        // Slot 0 is active from the start, and a refused operation must not move the selection.
        EXPECT_EQ (fresh->getProductState().getActiveCompareSlot(), 0) << c.name;
        for (int slot = 1; slot < 4; ++slot)
            EXPECT_FALSE (fresh->getProductState().hasCompareSlot (slot)) << c.name << ", slot " << slot;
        EXPECT_EQ (heard.count, 0) << c.name;

        fresh->getProductState().removeActionStateListener (&heard);
    }

    // Checks both ends of the valid range, 0 and 3, and the values directly outside it.
    for (int index : { -1, 0, 3, 4 })
        EXPECT_EQ (ProductStateStore::isValidCompareSlot (index), index == 0 || index == 3) << index;
}

TEST_F (ProductStateTest, ClipboardTextIsTheDocumentedXml)
{
    ASSERT_TRUE (processor->copyProductStateToClipboard ("Top bar copy"));
    const auto text = clipboard->getText();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<NEVOProductStateClipboard "));
    EXPECT_EQ (text.indexOf ("\n"), text.indexOf ("\r\n") + 1) << "line ends are CR LF";
    // The line above looks at the first line end only. Removing each CR LF pair and finding no LF
    // left over covers the rest of the text.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    // Attributes stand in the documented order, whatever the line wrapping.
    const auto rootTag = text.fromFirstOccurrenceOf ("<NEVOProductStateClipboard", false, false)
                             .upToFirstOccurrenceOf (">", false, false);
    // Starting at -1 lets the first attribute stand anywhere. A missing attribute gives position
    // -1, which cannot be greater than the previous one, so absence fails the same check as wrong
    // order.
    int previous = -1;
    for (const auto* attribute : { "formatVersion=\"1\"", "productName=\"Orvalent Crossfeed 2\"",
                                   "label=\"Top bar copy\"", "timestampMillis=\"", "macroRouterBlob=\"\"" })
    {
        const auto position = rootTag.indexOf (attribute);
        EXPECT_GT (position, previous) << attribute;
        previous = position;
    }

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("NEVOProductStateClipboard"));
    EXPECT_GT (xml->getStringAttribute ("timestampMillis").getLargeIntValue(), 0);

    const char* const children[] = { "MainState", "ConvolutionState", "CrossfeedState", "PostDSPEQState" };
    // A null entry means that the element is written but stays empty, because the snapshot has no
    // valid tree for that part.
    const char* const contents[] = { "Parameters", nullptr, "CrossfeedVTS", nullptr };
    ASSERT_EQ (xml->getNumChildElements(), 4);
    for (int i = 0; i < 4; ++i)
    {
        // Children are fetched by position, so their order is part of what is checked.
        const auto* child = xml->getChildElement (i);
        EXPECT_TRUE (child->hasTagName (children[i])) << "child " << i;
        if (contents[i] == nullptr)
            EXPECT_EQ (child->getNumChildElements(), 0) << children[i];
        else
            EXPECT_TRUE (child->getNumChildElements() == 1 && child->getChildElement (0)->hasTagName (contents[i]))
                << children[i];
    }

    // These numbers pin how many child nodes the two state trees have. Adding or removing one,
    // such as a parameter, means updating them here.
    EXPECT_EQ (xml->getChildByName ("MainState")->getChildElement (0)->getNumChildElements(), 261);
    EXPECT_EQ (xml->getChildByName ("CrossfeedState")->getChildElement (0)->getNumChildElements(), 24);
}

TEST_F (ProductStateTest, RemovedListenerHearsNothing)
{
    ActionStateCounter other;
    processor->getProductState().addActionStateListener (&other);
    // Neither record changes the state, yet both notify, so the fixture's counter reaches 2 while
    // the removed listener stays at 1.
    processor->getProductState().record ("one");
    processor->getProductState().removeActionStateListener (&other);
    processor->getProductState().record ("two");

    EXPECT_EQ (other.count, 1);
    EXPECT_EQ (notifications.count, 2);
}
