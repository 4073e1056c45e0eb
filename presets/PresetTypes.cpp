/*
 * Decides which preset types and categories a set of feature flags shows. Both filters test 0x200
 * first, so it overrides the 0x10 subset, and the subset then judges types mainly by their type
 * group and categories by name.
 */
#include "presets/PresetTypes.h"

#include "presets/PresetGroupTable.h"

namespace
{
constexpr int showEverythingFlag = 0x200;
constexpr int showSubsetFlag = 0x10;
} // namespace

int getPresetTypeGroup (const juce::String& typeCode)
{
    const auto upper = typeCode.toUpperCase();
    if (upper == "LABS_FULL_PRESET")
        return 4;

    // Codes without a row fall back to FULL_STATE, whose type group is 0 as well.
    return getPresetGroup (upper).typeGroup;
}

bool isPresetTypeShownForFlags (int flags, const juce::String& typeCode)
{
    if ((flags & showEverythingFlag) != 0)
        return true;
    if ((flags & showSubsetFlag) == 0)
        return false;

    switch (getPresetTypeGroup (typeCode))
    {
        case 1:
        case 6:
        case 7: return true;
        // Group 0 also holds codes without a row, so membership alone proves nothing; only these
        // four names pass, and FULL_STATE stays hidden.
        case 0:
        {
            const auto upper = typeCode.toUpperCase();
            return upper == "SIMPLE_L1" || upper == "GLOBAL_COLUMN" || upper == "ADAPT_IN" ||
                   upper == "METER_CONTAINER";
        }
        default: return false;
    }
}

bool isPresetCategoryShownForFlags (int flags, const juce::String& category)
{
    if ((flags & showEverythingFlag) != 0)
        return true;
    if ((flags & showSubsetFlag) == 0)
        return false;

    const auto upper = category.toUpperCase();
    if (upper == "EQ")
        return true;
    if (upper == "CROSSFEED" || upper == "POSTDSPEQ")
        return false;
    if (upper == "GRAPHS" || upper == "COLOR")
        return true;
    if (upper == "FULL" || upper == "META" || upper == "MACRO")
        return false;
    // Names not listed above are shown, LIMITER among them, whereas an unknown type code is hidden
    // by isPresetTypeShownForFlags.
    return true;
}

bool parseGraphsPresetType (const juce::String& typeCode, GraphPanelMode& mode)
{
    if (typeCode == "GRAPHS_FULL")
    {
        mode = GraphPanelMode::full;
        return true;
    }
    if (typeCode == "GRAPHS_SPLIT")
    {
        mode = GraphPanelMode::split;
        return true;
    }
    return false;
}
