/*
 * Checks the free functions that sort preset type codes into groups, decide from a flags value
 * whether a type or a category is listed, and read a graph panel mode out of a type code. The
 * tests call them directly with plain values, the first two by walking a table of cases. They
 * share no state, so they can run in any order.
 */
#include "presets/PresetTypes.h"

#include <gtest/gtest.h>

TEST (PresetTypes, TypeGroupsFollowTheGroupTable)
{
    // Upper and lower case both match: graphs_split lands in group 6 beside GRAPHS_FULL. Group 0
    // also takes the empty code, so a result of 0 does not prove that a type is known.
    const std::pair<const char*, int> cases[] = {
        { "FULL_STATE", 0 },
        { "SIMPLE_L1", 0 },
        { "ADAPT_IN", 0 },
        { "MOOD_PRESET", 0 },
        { "", 0 },
        { "Crossfeed", 2 },
        { "postdspeq", 3 },
        { "labs_full_preset", 4 },
        { "MACRO_PRESET", 5 },
        { "META_PRESET", 5 },
        { "GRAPHS_FULL", 6 },
        { "graphs_split", 6 },
        { "COLOR", 7 },
    };
    for (const auto& [code, group] : cases)
        EXPECT_EQ (getPresetTypeGroup (code), group) << "'" << code << "'";
}

TEST (PresetTypes, FiltersShowEverythingTheSubsetOrNothing)
{
    struct Case
    {
        int flags;
        const char* text;
        bool typeShown;
        bool categoryShown;
    };
    // 0x1ef has eight bits set but not 0x10, and hides COLOR; 0x10 alone opens the subset. There
    // the two filters differ: GRAPHS_SPLIT passes both, Graphs only the category filter.
    const Case cases[] = {
        // Every bit of the product's flags: everything.
        { 0x7ff, "FULL_STATE", true, true },
        { 0x7ff, "CROSSFEED", true, true },
        { 0x7ff, "META", true, true },
        { 0x7ff, "", true, true },
        // No deciding bit: nothing.
        { 0, "SIMPLE_L1", false, false },
        { 0, "GRAPHS", false, false },
        { 0, "", false, false },
        { 0x1ef, "COLOR", false, false },
        // The subset.
        { 0x10, "simple_l1", true, true },
        { 0x10, "GLOBAL_COLUMN", true, true },
        { 0x10, "ADAPT_IN", true, true },
        { 0x10, "METER_CONTAINER", true, true },
        { 0x10, "FULL_STATE", false, true },
        { 0x10, "crossfeed", false, false },
        { 0x10, "POSTDSPEQ", false, false },
        { 0x10, "MACRO_PRESET", false, true },
        { 0x10, "LABS_FULL_PRESET", false, true },
        { 0x10, "MOOD_PRESET", false, true },
        { 0x10, "", false, true },
        { 0x10, "GRAPHS_SPLIT", true, true },
        { 0x10, "COLOR", true, true },
        { 0x10, "Graphs", false, true },
        { 0x10, "EQ", false, true },
        { 0x10, "LIMITER", false, true },
        { 0x10, "META", false, false },
        { 0x10, "full", false, false },
        { 0x10, "Macro", false, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isPresetTypeShownForFlags (c.flags, c.text), c.typeShown) << c.flags << " '" << c.text << "'";
        EXPECT_EQ (isPresetCategoryShownForFlags (c.flags, c.text), c.categoryShown)
            << c.flags << " '" << c.text << "'";
    }
}

TEST (PresetTypes, GraphsTypeParsingIsExact)
{
    // Starts as split so that the first parse has to change it; the two refused codes must then
    // leave full in place.
    auto mode = GraphPanelMode::split;
    EXPECT_TRUE (parseGraphsPresetType ("GRAPHS_FULL", mode));
    EXPECT_EQ (mode, GraphPanelMode::full);

    EXPECT_FALSE (parseGraphsPresetType ("graphs_split", mode));
    EXPECT_EQ (mode, GraphPanelMode::full);
    EXPECT_FALSE (parseGraphsPresetType ("COLOR", mode));
    EXPECT_EQ (mode, GraphPanelMode::full);

    EXPECT_TRUE (parseGraphsPresetType ("GRAPHS_SPLIT", mode));
    EXPECT_EQ (mode, GraphPanelMode::split);
    EXPECT_EQ ((int) GraphPanelMode::full, 0);
    EXPECT_EQ ((int) GraphPanelMode::split, 1);
}
