/*
 * Pins the contents of the preset group table: lookup by id, the ids offered for choice, the
 * parameter maps between the two limiters and the merged full state list. Names and counts are
 * written out as literals, so a change to the parameter lists has to be repeated here. The full
 * state count of 153 stands in both the lookup test and the list test.
 */
#include "presets/PresetGroupTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

TEST (PresetGroupTable, LooksUpGroupsCaseInsensitivelyAndFallsBackToFullState)
{
    struct Case
    {
        const char* id;
        const char* displayName;
        size_t idCount;
    };
    // An unknown or empty id gives the full state group with its 153 ids. A count of 0 therefore
    // means a known group without parameter ids, not a failed lookup.
    const Case cases[] = {
        { "crossfeed", "CROSSFEED", 20 },
        { "Crossfeed", "CROSSFEED", 20 },
        { "CROSSFEED", "CROSSFEED", 20 },
        { "", "Full State", 153 },
        { "NO_SUCH_GROUP", "Full State", 153 },
        { "LABS_FULL_PRESET", "Full State", 153 },
        { "GRAPHS_FULL", "Graphs Full", 0 },
        { "COLOR", "Color Theme", 0 },
        { "META_PRESET", "Meta Preset", 0 },
        { "SOFT_COLUMN", "Soft Column", 19 },
        { "DRIVE_REDUCTION", "Drive Reduction Editor", 49 },
        { "ADAPT_IN", "Adaptive Input", 29 },
        { "METER_CONTAINER", "METER_CONTAINER", 3 },
    };

    for (const auto& c : cases)
    {
        const auto group = getPresetGroup (c.id);
        EXPECT_EQ (group.displayName, c.displayName) << "'" << c.id << "'";
        EXPECT_EQ (group.parameterIds.size(), c.idCount) << "'" << c.id << "'";
    }

    EXPECT_EQ (getPresetGroup ("GRAPHS_SPLIT").typeNumber, 26);
    EXPECT_EQ (getPresetGroup ("COLOR").typeGroup, 7);
    // Compares the ids themselves and their order, where the table above checks only the count.
    EXPECT_EQ (getPresetGroup ("FULL_STATE").parameterIds, buildFullStateParameterIds());
}

TEST (PresetGroupTable, OffersSeventeenGroupsWithoutTheSoftColumn)
{
    const auto ids = getPresetGroupIds();
    EXPECT_EQ (ids.size(), 17u);
    EXPECT_EQ (ids.front(), "FULL_STATE");
    EXPECT_EQ (ids.back(), "ADAPT_IN");
    EXPECT_EQ (std::find (ids.begin(), ids.end(), "SOFT_COLUMN"), ids.end());
}

TEST (PresetGroupTable, LimiterSlotMapsTranslateBetweenSlots)
{
    const auto& oneToTwo = getLimiter1ToLimiter2ParameterMap();
    const auto& twoToOne = getLimiter2ToLimiter1ParameterMap();
    EXPECT_EQ (oneToTwo.size(), 28u);
    EXPECT_EQ (twoToOne.size(), 33u);
    EXPECT_EQ (oneToTwo.at ("makeupGainSimpleLimiter1Slot1"), "makeupGainSimpleLimiter2Slot1");
    EXPECT_EQ (twoToOne.at ("standardAttackL2S1"), "standardAttackL1S1");
    // The key exists but has no counterpart, which is stored as empty text; at() would throw for a
    // missing key. The next check shows the other case, an id that is not in the map at all.
    EXPECT_EQ (twoToOne.at ("enhancedThresholdL2S1"), "");
    EXPECT_EQ (twoToOne.count ("typeLimiter1Slot1"), 0u);
    // No target is also a source, so translating an id a second time finds no entry.
    for (const auto& entry : oneToTwo)
        EXPECT_EQ (oneToTwo.count (entry.second), 0u) << entry.second;
}

TEST (PresetGroupTable, FullStateListIsSortedByBytesAndHoldsEachIdOnce)
{
    const auto& ids = buildFullStateParameterIds();
    ASSERT_EQ (ids.size(), 153u);
    // The extra byte takes in the terminator of the shorter id, so a prefix sorts first: "ab"
    // against "abc" compares three bytes and 0 is less than 'c'. Equal neighbours would give 0 and
    // fail, which rules out duplicates in a sorted list.
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_LT (std::memcmp (ids[i - 1].c_str(), ids[i].c_str(), std::min (ids[i - 1].size(), ids[i].size()) + 1), 0)
            << ids[i - 1] << " / " << ids[i];

    // Ids that stand in several source lists, once each; the lists outside the union are left out.
    for (const auto* shared : { "safety_enabled", "outputLevelingEnabled", "enabledSimpleLimiter2Slot1",
                                "useMathFunctions", "typeLimiter1Slot1", "typeLimiter2Slot1", "mobile_mood_smooth" })
        EXPECT_EQ (std::count (ids.begin(), ids.end(), shared), 1) << shared;
    for (const auto* outside :
         { "cf_cutoff", "inputBlockSize", "macro_knob_0", "postdsp_enabled", "adaptTargetPercent" })
        EXPECT_EQ (std::count (ids.begin(), ids.end(), outside), 0) << outside;
}
