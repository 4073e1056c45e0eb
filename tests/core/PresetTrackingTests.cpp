/*
 * Checks how edits become history entries and mark the current preset as changed. Finished
 * gestures and tracked properties of the main state leave a label waiting, and the processor's
 * asynchronous update turns it into one entry, so most tests make a change, deliver the update and
 * read the labels. Other tests cover what must leave no entry, such as suppressed or off-thread
 * gestures and untracked trees. The last ones follow the listeners and the waiting label through
 * undo, detaching and a state restore, including one that starts on another thread.
 */
#include "ProcessorTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace coretest;

namespace
{
class PresetTrackingTest : public ::testing::Test
{
protected:
    // Tests with a case table call this again for each case. The assignment destroys the previous
    // processor, so references into it must not be kept from one case to the next.
    void SetUp() override { processor = makeProcessor(); }

    // Returns the tree held at the moment of the call. Undo and restore put another tree in its
    // place, so ask again afterwards instead of keeping a copy.
    juce::ValueTree& state() { return processor->getMainParameters().state; }
    // A missing property reads as false. Tests that need to know that nothing was written use
    // hasProperty instead.
    bool presetDirty() { return state()["currentPresetDirty"]; }

    /** Runs the processor's pending asynchronous update now, as the message loop would. */
    void deliverAsyncUpdate() { processor->handleUpdateNowIfNeeded(); }

    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
};
} // namespace

TEST_F (PresetTrackingTest, GestureEndMarksThePresetAndRecordsTheParameterName)
{
    struct Case
    {
        const char* id;
        bool crossfeed;
        const char* label;
    };
    const Case cases[] = {
        { "input", false, "Input" },
        { "drive", false, "Drive" },
        { "cf_cutoff", true, "Crossfeed Lowpass Fc" },
    };

    for (const auto& c : cases)
    {
        SetUp();
        auto& tree = c.crossfeed ? processor->getCrossfeedParameters() : processor->getMainParameters();
        auto* parameter = tree.getParameter (c.id);
        ASSERT_NE (parameter, nullptr) << c.id;

        // Aims at the far side of the range, so the value really moves: a parameter at 0.7 goes to
        // 0.1, one at 0.3 goes to 0.9.
        turnParameter (*parameter, parameter->getValue() > 0.5f ? 0.1f : 0.9f);

        // Not inside the parameter's callback, which holds the parameter's listener lock.
        EXPECT_EQ (historyLabels (*processor).size(), 1) << c.id;
        deliverAsyncUpdate();

        EXPECT_TRUE (presetDirty()) << c.id;
        EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Initial", c.label)) << c.id;
    }
}

TEST_F (PresetTrackingTest, ChangesWithoutAFinishedGestureRecordNothing)
{
    auto& input = mainParameter (*processor, "input");

    input.setValueNotifyingHost (0.9f); // host automation
    input.beginChangeGesture();         // a gesture still running
    input.setValueNotifyingHost (0.2f);
    deliverAsyncUpdate();

    EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Initial"));
    EXPECT_FALSE (state().hasProperty ("currentPresetDirty"));
    // Ended only after the checks, because the end of the gesture is what would leave a label
    // waiting.
    input.endChangeGesture();
}

TEST_F (PresetTrackingTest, GestureEndsRecordNothingWhileSuppressedOrOffTheMessageThread)
{
    {
        // Suppression lasts for this block only, so the gesture has to end inside it. The gesture
        // on the other thread below runs without it and tests the thread rule alone.
        const ProductState::ScopedHistorySuppression restoring (processor->getProductState().getHistory());
        turnParameter (mainParameter (*processor, "input"), 0.9f);
    }

    std::thread host ([this] { turnParameter (mainParameter (*processor, "drive"), 0.9f); });
    host.join();
    // Delivering here shows that neither gesture left a label waiting, not merely that nothing was
    // recorded at once.
    deliverAsyncUpdate();

    EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Initial"));
    EXPECT_FALSE (state().hasProperty ("currentPresetDirty"));
}

TEST_F (PresetTrackingTest, GestureOnAnUnknownIndexIsAParameterEdit)
{
    mainParameter (*processor, "input").setValueNotifyingHost (0.9f);
    // No parameter has this index, so no name can be looked up and the general label is used. The
    // false argument means that the gesture has ended.
    processor->parameterGestureChanged (100000, false);
    deliverAsyncUpdate();

    EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Initial", "Parameter edit"));
}

TEST_F (PresetTrackingTest, TrackedPropertiesRecordTheirLabel)
{
    struct Case
    {
        const char* property;
        juce::var value;
        const char* label; // nullptr: nothing recorded
        bool marksPresetChanged;
    };
    // Names match with their case, and "macro_display_name_" matches as a prefix, with or without
    // something after it. The properties that describe the preset itself are recorded without
    // marking it as changed.
    const Case cases[] = {
        { "macro_router_state", "routes", "Macro routing", true },
        { "macro_display_name_", "Macro", "Macro routing", true },
        { "macro_display_name_7b", "Tone", "Macro routing", true },
        { "currentPresetName", "Warm", "Preset tracking", false },
        { "currentPresetCategory", "Factory", "Preset tracking", false },
        { "currentPresetFilePath", "/presets/Warm.xml", "Preset tracking", false },
        { "selectedPresetCategory", "User", "Preset tracking", false },
        { "persist_device_selection", true, "Device preference", true },
        { "force_volume_slider", true, "Device preference", true },
        { "selected_device_uuid", "uuid-1", "Device preference", true },
        { "selected_device_name", "Headphones", "Device preference", true },
        { "cloud_sync_mode", false, "Cloud sync preference", true },
        { "aiAgentMode", 2, "AI mode", true },
        { "currentPresetDirty", true, nullptr, true },
        { "Macro_Router_State", "case differs", nullptr, false },
        { "ui_editor_main_w", 1200, nullptr, false },
    };

    for (const auto& c : cases)
    {
        SetUp();
        state().setProperty (c.property, c.value, nullptr);
        deliverAsyncUpdate();

        const auto expected =
            c.label != nullptr ? juce::StringArray ("Initial", c.label) : juce::StringArray ("Initial");
        EXPECT_EQ (historyLabels (*processor), expected) << c.property;
        // In the "currentPresetDirty" row the flag is true because the case itself sets it, not
        // because the tracking does.
        EXPECT_EQ (presetDirty(), c.marksPresetChanged) << c.property;
    }
}

TEST_F (PresetTrackingTest, PresetNameSetsTheStatusText)
{
    struct Case
    {
        const char* name;
        const char* category;
        const char* status;
    };
    // Name and category are trimmed before use. A blank category falls back to the word "preset",
    // and a blank name leaves the status text empty whatever the category.
    const Case cases[] = {
        { "Warm", "Factory", "Loaded Factory - Warm" },
        { "  Warm \t", " Factory  ", "Loaded Factory - Warm" },
        { "Warm", "", "Loaded preset - Warm" },
        { "Warm", "   ", "Loaded preset - Warm" },
        { "   ", "Factory", "" },
    };

    for (const auto& c : cases)
    {
        SetUp();
        state().setProperty ("currentPresetCategory", c.category, nullptr);
        state().setProperty ("currentPresetName", c.name, nullptr);
        deliverAsyncUpdate();

        EXPECT_EQ (processor->getStatusMessage(), c.status)
            << "name '" << c.name << "', category '" << c.category << "'";
        // Two properties were set before the update, yet only one entry joins "Initial". This
        // holds for the blank name too, which changes no status text.
        EXPECT_EQ (historyLabels (*processor).size(), 2) << c.name;
    }
}

TEST_F (PresetTrackingTest, ChangesBeforeTheUpdateMakeOneEntryUnderTheFirstLabel)
{
    // The first change decides both the label and the mark. The two properties set after it would
    // each mark the preset if changed alone, but behind the preset name they leave it unmarked.
    state().setProperty ("currentPresetName", "Warm", nullptr);
    state().setProperty ("persist_device_selection", true, nullptr);
    state().setProperty ("aiAgentMode", 3, nullptr);
    deliverAsyncUpdate();

    EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Initial", "Preset tracking"));
    EXPECT_FALSE (presetDirty());
}

TEST_F (PresetTrackingTest, CrossfeedTreePropertiesRecordNothing)
{
    processor->getCrossfeedParameters().state.setProperty ("cf_note", "x", nullptr);
    // The main state tracks this name; in the crossfeed tree the same property must go unnoticed.
    processor->getCrossfeedParameters().state.setProperty ("aiAgentMode", 1, nullptr);
    deliverAsyncUpdate();

    EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Initial"));
}

TEST_F (PresetTrackingTest, ListenersFollowTheTreesAfterAnUndo)
{
    state().setProperty ("aiAgentMode", 1, nullptr);
    deliverAsyncUpdate();
    // A ValueTree copy refers to the same underlying tree, and == compares that identity rather
    // than the contents. The check after the undo therefore proves that another tree is in place.
    const auto treeBeforeUndo = state();
    ASSERT_TRUE (processor->undoProductState());
    ASSERT_FALSE (state() == treeBeforeUndo) << "undo replaced the tree";

    // The new tree is the one the tracking hears now.
    EXPECT_TRUE (processor->isTrackingState (processor->getMainParameters().state));
    EXPECT_TRUE (processor->isTrackingState (processor->getCrossfeedParameters().state));
    // The undo went back to "Initial", so this new entry takes the place of the undone one. Both
    // have the label "AI mode", and only the stored value, 5 instead of 1, tells them apart.
    state().setProperty ("aiAgentMode", 5, nullptr);
    deliverAsyncUpdate();
    EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Initial", "AI mode"));
    EXPECT_EQ ((int) processor->getProductState().getHistory().entries.back().mainState["aiAgentMode"], 5);
}

TEST_F (PresetTrackingTest, DescribesChangesOfUntrackedTreesAsPropertyEdits)
{
    // A tracked property name is not enough: the tree must be one the processor listens to, so
    // this unrelated tree gets the general label.
    const juce::ValueTree other ("Parameters");
    EXPECT_EQ (processor->describeStatePropertyChange (other, "aiAgentMode"), "Property edit");
    EXPECT_EQ (processor->describeStatePropertyChange (state(), "aiAgentMode"), "AI mode");
    EXPECT_EQ (processor->describeStatePropertyChange (state(), "ui_editor_main_w"), "Property edit");
    EXPECT_FALSE (processor->isTrackedStateProperty (other, "aiAgentMode"));
    EXPECT_TRUE (processor->isTrackedStateProperty (state(), "aiAgentMode"));
}

TEST_F (PresetTrackingTest, DetachedListenersHearNothingAndReattachOnce)
{
    processor->detachStateListeners();
    EXPECT_FALSE (processor->isTrackingState (processor->getMainParameters().state));
    EXPECT_FALSE (processor->isTrackingState (processor->getCrossfeedParameters().state));
    // This change is lost for the history: attaching again later records only what changes from
    // then on.
    state().setProperty ("aiAgentMode", 4, nullptr);
    deliverAsyncUpdate();
    EXPECT_EQ (historyLabels (*processor).size(), 1);

    processor->attachStateListeners();
    // The second call must do no harm: the change below still gives a single entry.
    processor->attachStateListeners();
    state().setProperty ("aiAgentMode", 5, nullptr);
    deliverAsyncUpdate();
    EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Initial", "AI mode"));
}

TEST_F (PresetTrackingTest, GestureEndedBeforeARestoreIsDroppedByIt)
{
    turnParameter (mainParameter (*processor, "input"), 0.9f);
    // The restore comes before the update is delivered, so it must discard the label left waiting
    // by the gesture. Otherwise an edit of the old state would be recorded on top of the restored
    // one and mark its preset.
    processor->onStateRestored ("Loaded state");
    deliverAsyncUpdate();

    EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Loaded state"));
    EXPECT_FALSE (state().hasProperty ("currentPresetDirty"));
}

//==============================================================================
TEST_F (PresetTrackingTest, StateRestoredOnTheMessageThreadResetsTheHistoryAtOnce)
{
    processor->getProductState().storeCompareSlot (2, "kept");
    const auto keptSlot = processor->getProductState().getCompareSlot (2);
    ActionStateCounter heard;
    // Added after the compare slot was filled, so the count covers only what follows. It is a
    // local object and must be removed before the test returns, as the processor outlives it.
    processor->getProductState().addActionStateListener (&heard);

    // A host replaces the trees and a label is still waiting from before.
    state().setProperty ("aiAgentMode", 1, nullptr);
    juce::ValueTree restored ("Parameters");
    restored.setProperty ("aiAgentMode", 9, nullptr);
    // Puts a new tree behind the parameters without telling the history; onStateRestored has to
    // rebuild the history from it.
    processor->getMainParameters().replaceState (restored);

    processor->onStateRestored ("Loaded state");
    deliverAsyncUpdate();

    EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Loaded state"));
    // The value 9 comes from the restored tree. A 1 here would mean that the entry was taken from
    // the state before the restore.
    EXPECT_EQ ((int) processor->getProductState().getHistory().entries[0].mainState["aiAgentMode"], 9);
    EXPECT_EQ (processor->getProductState().getActiveCompareSlot(), 2);
    EXPECT_TRUE (processor->getProductState().getCompareSlot (2).mainState == keptSlot.mainState)
        << "a filled slot keeps its state";
    EXPECT_EQ (heard.count, 1);

    // The tracking listens to the restored tree.
    state().setProperty ("aiAgentMode", 2, nullptr);
    deliverAsyncUpdate();
    EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Loaded state", "AI mode"));
    processor->getProductState().removeActionStateListener (&heard);
}

TEST_F (PresetTrackingTest, StateRestoredOnAHostThreadIsPostedToTheMessageThread)
{
    processor->getProductState().record ("before");
    // Empties slot 0 and leaves no slot active, so the slot values checked at the end can only
    // come from the restore.
    processor->getProductState().setCompareSlot (0, {});
    processor->getProductState().setActiveCompareSlot (-1);

    std::thread host ([this] { processor->onStateRestored ("Loaded state"); });
    // Joining waits for the thread but runs no messages, so the posted restore is still pending at
    // the next two checks.
    host.join();

    EXPECT_EQ (historyLabels (*processor).size(), 1) << "nothing changes before the message thread runs";
    EXPECT_EQ (processor->getProductState().getActiveCompareSlot(), -1);

    ASSERT_TRUE (
        testsupport::pumpUntil ([this] { return historyLabels (*processor) == juce::StringArray ("Loaded state"); }));
    // With no slot active, the restore fills slot 0 and selects it, whereas in the previous test
    // the filled slot 2 stayed active and kept its state.
    EXPECT_EQ (processor->getProductState().getActiveCompareSlot(), 0);
    EXPECT_EQ (processor->getProductState().getCompareSlot (0).label, "Loaded state");
}

TEST (PresetTrackingLifetime, StateRestoredPostedForAGoneProcessorIsDropped)
{
    auto processor = makeProcessor();
    std::thread host ([&] { processor->onStateRestored ("Loaded state"); });
    host.join();
    // Destroys the processor while the restore is still queued. The posted message must notice
    // this and not touch the processor when its turn comes.
    processor.reset();

    bool later = false;
    // Posted after the restore, so once this one has run, the earlier message has had its turn
    // too. Reaching that point without a crash is the whole check.
    juce::MessageManager::callAsync ([&] { later = true; });
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return later; }));
}
