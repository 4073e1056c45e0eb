/*
 * Checks the undo history's rules on small hand-made snapshots, without a processor. A history is
 * a list of entries plus currentIndex, which marks the present state: entries after it can be
 * redone, and a push lands behind it. Whether a push counts as a new step rests on the content
 * comparison, which is therefore tested first. The last test pins the layout of the tree that
 * carries a snapshot to the clipboard.
 */
#include "core/ProductState.h"

#include <gtest/gtest.h>

using ProductState::History;
using ProductState::Snapshot;

namespace
{
// Equal values give equal content whatever the label. Only the main and crossfeed trees are
// filled; the convolution and post equaliser trees stay invalid, which the comparison and
// clipboard tests rely on.
Snapshot makeSnapshot (int value, const juce::String& label = "edit")
{
    Snapshot snapshot;
    snapshot.mainState = juce::ValueTree ("Parameters");
    snapshot.mainState.setProperty ("value", value, nullptr);
    snapshot.crossfeedState = juce::ValueTree ("CrossfeedVTS");
    snapshot.label = label;
    snapshot.timestampMillis = 1000 + value;
    return snapshot;
}

int valueOf (const Snapshot& snapshot) { return snapshot.mainState["value"]; }
} // namespace

TEST (ProductStateSnapshot, DefaultIsInvalidAndEmpty)
{
    const Snapshot snapshot;
    EXPECT_FALSE (snapshot.isValid());
    EXPECT_FALSE (snapshot.convolutionState.isValid());
    EXPECT_FALSE (snapshot.crossfeedState.isValid());
    EXPECT_FALSE (snapshot.postDSPEQState.isValid());
    EXPECT_TRUE (snapshot.label.isEmpty());
    EXPECT_TRUE (snapshot.macroRouterBlob.isEmpty());
    EXPECT_EQ (snapshot.timestampMillis, 0);
}

TEST (ProductStateSnapshot, ContentComparisonIgnoresLabelAndTimeOnly)
{
    const auto reference = makeSnapshot (1, "first");

    struct Case
    {
        const char* name;
        std::function<void (Snapshot&)> change;
        bool same;
    };
    const Case cases[] = {
        { "other label and time",
          [] (Snapshot& s)
          {
              s.label = "second";
              s.timestampMillis = 99;
          },
          true },
        { "main tree value", [] (Snapshot& s) { s.mainState.setProperty ("value", 2, nullptr); }, false },
        { "main tree property added", [] (Snapshot& s) { s.mainState.setProperty ("extra", 1, nullptr); }, false },
        { "crossfeed tree", [] (Snapshot& s) { s.crossfeedState.setProperty ("cf", 1, nullptr); }, false },
        { "crossfeed tree missing", [] (Snapshot& s) { s.crossfeedState = {}; }, false },
        { "convolution tree present", [] (Snapshot& s) { s.convolutionState = juce::ValueTree ("Convolution"); },
          false },
        { "post equaliser tree present", [] (Snapshot& s) { s.postDSPEQState = juce::ValueTree ("PostEQ"); }, false },
        { "macro router text", [] (Snapshot& s) { s.macroRouterBlob = "route"; }, false },
    };

    for (const auto& c : cases)
    {
        // Built anew rather than copied from the reference: a ValueTree is a handle to shared
        // data, so setProperty on a copy would change the reference as well.
        auto other = makeSnapshot (1, "first");
        c.change (other);
        EXPECT_EQ (reference.isSameContentAs (other), c.same) << c.name;
        // Asked from both sides, because a tree may be missing on either one.
        EXPECT_EQ (other.isSameContentAs (reference), c.same) << c.name;
    }
}

TEST (ProductStateHistory, ResetKeepsOnlyAValidSnapshot)
{
    History history;
    for (int i = 0; i < 3; ++i)
        history.push (makeSnapshot (i));

    history.reset (makeSnapshot (7, "Loaded state"));
    ASSERT_EQ (history.entries.size(), 1u);
    EXPECT_EQ (history.currentIndex, 0);
    EXPECT_EQ (history.entries.front().label, "Loaded state");

    // An invalid snapshot still clears the list, and -1 then stands for no current entry.
    history.reset (Snapshot {});
    EXPECT_TRUE (history.entries.empty());
    EXPECT_EQ (history.currentIndex, -1);
}

TEST (ProductStateHistory, KeepsTheNewestFortyEntries)
{
    History history;
    // The values 0 to 44 go in and the limit is 40, so 0 to 4 drop off the front: 5 becomes the
    // oldest, 44 the newest, at index 39.
    for (int i = 0; i < 45; ++i)
        ASSERT_TRUE (history.push (makeSnapshot (i))) << "push " << i;

    ASSERT_EQ (history.entries.size(), 40u);
    EXPECT_EQ (history.currentIndex, 39);
    EXPECT_EQ (valueOf (history.entries.front()), 5);
    EXPECT_EQ (valueOf (history.entries.back()), 44);
}

TEST (ProductStateHistory, RefusesWhatWouldNotBeANewStep)
{
    struct Case
    {
        const char* name;
        Snapshot snapshot;
        int suppressDepth;
    };
    // The history holds the values 1 and 2 with 2 current. A snapshot of 3 would be a new step, so
    // in the last two cases only the suppression can refuse it.
    const Case cases[] = {
        { "invalid snapshot", Snapshot {}, 0 },
        { "same content as the current entry", makeSnapshot (2, "other label"), 0 },
        { "suppressed once", makeSnapshot (3), 1 },
        { "suppressed twice", makeSnapshot (3), 2 },
    };

    for (const auto& c : cases)
    {
        History history;
        history.push (makeSnapshot (1));
        history.push (makeSnapshot (2));
        // Set after the two pushes above, which would otherwise be refused as well.
        history.suppressDepth = c.suppressDepth;

        EXPECT_FALSE (history.push (c.snapshot)) << c.name;
        EXPECT_EQ (history.entries.size(), 2u) << c.name;
        EXPECT_EQ (history.currentIndex, 1) << c.name;
    }
}

TEST (ProductStateHistory, ScopedSuppressionLowersOnEveryWayOut)
{
    History history;
    try
    {
        // The depth is a count, not a flag, so nested scopes add up to 2. The exception leaves
        // both scopes by unwinding, and their destructors must bring the count back to 0.
        const ProductState::ScopedHistorySuppression outer (history);
        const ProductState::ScopedHistorySuppression inner (history);
        EXPECT_EQ (history.suppressDepth.load(), 2);
        EXPECT_FALSE (history.push (makeSnapshot (1)));
        throw std::runtime_error ("leave early");
    }
    catch (const std::runtime_error&)
    {
    }

    EXPECT_EQ (history.suppressDepth.load(), 0);
    EXPECT_TRUE (history.push (makeSnapshot (1)));
}

TEST (ProductStateHistory, RedoTailSurvivesAnEqualStateAndGoesWithADistinctOne)
{
    History history;
    for (int i = 0; i < 4; ++i)
        history.push (makeSnapshot (i));

    // Moves the index by hand: of the values 0 to 3, 1 is now current while 2 and 3 form the redo
    // tail.
    history.currentIndex = 1; // two steps undone
    EXPECT_TRUE (history.canUndo());
    EXPECT_TRUE (history.canRedo());

    // Refused as equal to the current entry, and a refused push must leave the redo tail alone.
    EXPECT_FALSE (history.push (makeSnapshot (1, "equal to the current entry")));
    EXPECT_EQ (history.entries.size(), 4u);
    EXPECT_TRUE (history.canRedo());

    // A distinct state cuts off 2 and 3 before it is appended, leaving 0, 1, 10 with the index on
    // the last.
    EXPECT_TRUE (history.push (makeSnapshot (10)));
    ASSERT_EQ (history.entries.size(), 3u);
    EXPECT_EQ (history.currentIndex, 2);
    EXPECT_EQ (valueOf (history.entries.back()), 10);
    EXPECT_FALSE (history.canRedo());
}

TEST (ProductStateClipboard, TreeCarriesTheSnapshotInTheFixedOrder)
{
    auto snapshot = makeSnapshot (5, "Top bar copy");
    // Too large for 32 bits, so a timestamp narrowed to int on its way into the tree would fail
    // the checks below.
    snapshot.timestampMillis = 1700000000123;

    const auto tree = createProductStateClipboardTree (snapshot, "Orvalent Crossfeed 2");
    EXPECT_EQ (tree.getType().toString(), "NEVOProductStateClipboard");

    // The order is part of what is tested: properties are compared by position, not looked up by
    // name.
    const char* const properties[] = { "formatVersion", "productName", "label", "timestampMillis", "macroRouterBlob" };
    ASSERT_EQ (tree.getNumProperties(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), properties[i]) << "property " << i;

    EXPECT_TRUE (tree["formatVersion"].isInt());
    EXPECT_EQ ((int) tree["formatVersion"], 1);
    EXPECT_EQ (tree["label"].toString(), "Top bar copy");
    EXPECT_TRUE (tree["timestampMillis"].isInt64());
    EXPECT_EQ ((juce::int64) tree["timestampMillis"], 1700000000123);

    const char* const children[] = { "MainState", "ConvolutionState", "CrossfeedState", "PostDSPEQState" };
    // All four wrapper nodes are present even when the snapshot lacks a tree. Here only the main
    // and crossfeed wrappers hold a child, as makeSnapshot fills just those two.
    const int grandChildren[] = { 1, 0, 1, 0 };
    ASSERT_EQ (tree.getNumChildren(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (tree.getChild (i).getType().toString(), children[i]) << "child " << i;
        EXPECT_EQ (tree.getChild (i).getNumChildren(), grandChildren[i]) << children[i];
    }

    // The children are copies: the snapshot's trees stay out of the clipboard tree.
    EXPECT_TRUE (tree.getChild (0).getChild (0).isEquivalentTo (snapshot.mainState));
    // For ValueTree, == asks whether both handles refer to the same node, while isEquivalentTo
    // compares content. Passing both checks therefore means equal but separate.
    EXPECT_FALSE (tree.getChild (0).getChild (0) == snapshot.mainState);
}
