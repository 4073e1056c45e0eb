/*
 * Derives the preset paths from the company data folder by joining relative names, and creates the
 * folders on request. The joins go through one helper that passes an empty parent on as an empty
 * path, so a missing data root carries through to the deepest folder, and the creating helper then
 * does nothing. The ensure functions start with the folders above their own part of the tree and
 * work downwards. PresetGroupDirectories computes its paths once, in a single instance, and
 * afterwards finds user folders by group id.
 */
#include "presets/PresetFolders.h"

#include "platform/DataFolders.h"

namespace
{
// Joining a name to an empty juce::File would not give an empty path, so the parent is tested
// first. Callers can therefore nest calls without testing in between.
juce::File below (const juce::File& parent, const juce::String& relativePath)
{
    return parent == juce::File() ? juce::File() : parent.getChildFile (relativePath);
}

/** Creates the folder (with its parents) when nothing of that name exists; a file there stays. */
void ensureFolder (const juce::File& folder)
{
    // exists() is true for a file as well as for a folder. The result of createDirectory is
    // dropped, so a caller cannot tell from here whether the folder is there afterwards.
    if (folder != juce::File() && ! folder.exists())
        folder.createDirectory();
}

// Position of FULL_STATE in getGroupIds(). The group lookup falls back to this index, so it has to
// follow when that list is reordered.
constexpr size_t fullStateIndex = 0;
} // namespace

juce::File getSharedDataDirectory() { return below (getCompanyDataFolder(), "shared"); }
juce::File getSharedPresetDirectory() { return below (getSharedDataDirectory(), "preset"); }

juce::File getCrossfeedPresetRoot() { return below (getSharedDataDirectory(), "preset/Crossfeed"); }
juce::File getCrossfeedUserPresetDirectory() { return below (getCrossfeedPresetRoot(), "USER/CROSSFEED"); }
juce::File getGraphsPresetRoot() { return below (getSharedDataDirectory(), "preset/Graphs"); }

juce::File getGraphsFactoryPresetDirectory (const juce::String& sub)
{
    return below (below (getGraphsPresetRoot(), "FACTORY"), sub);
}

juce::File getGraphsUserPresetDirectory (const juce::String& sub)
{
    return below (below (getGraphsPresetRoot(), "USER"), sub);
}

juce::File getColorPresetRoot() { return below (getSharedDataDirectory(), "preset/Color"); }
juce::File getColorFactoryPresetDirectory() { return below (getColorPresetRoot(), "FACTORY/COLOR"); }
juce::File getColorUserPresetDirectory() { return below (getColorPresetRoot(), "USER/COLOR"); }
juce::File getSharedLimiterPresetFolder() { return below (getSharedDataDirectory(), "preset/Limiter"); }

void ensureSharedDirectory()
{
    ensureFolder (getCompanyDataFolder());
    ensureFolder (getSharedDataDirectory());
}

void ensureSharedPresetDirectory()
{
    ensureSharedDirectory();
    ensureFolder (getSharedPresetDirectory());
}

void ensureCrossfeedPresetDirectories()
{
    ensureSharedPresetDirectory();
    const auto root = getCrossfeedPresetRoot();
    for (const auto* relative : { "", "FACTORY", "USER", "FACTORY/CROSSFEED", "USER/CROSSFEED" })
        ensureFolder (below (root, relative));
}

void ensureGraphsPresetDirectories()
{
    ensureSharedPresetDirectory();
    const auto root = getGraphsPresetRoot();
    for (const auto* relative : { "", "FACTORY", "FACTORY/FULL", "FACTORY/SPLIT", "USER", "USER/FULL", "USER/SPLIT" })
        ensureFolder (below (root, relative));
}

void ensureColorPresetDirectories()
{
    ensureSharedPresetDirectory();
    const auto root = getColorPresetRoot();
    for (const auto* relative : { "", "FACTORY", "FACTORY/COLOR", "USER", "USER/COLOR" })
        ensureFolder (below (root, relative));
}

//==============================================================================
const std::array<const char*, PresetGroupDirectories::numGroups>& PresetGroupDirectories::getGroupIds()
{
    // The position of an id is also the index of its folders in both directory arrays. An id too
    // many does not compile, but one too few leaves a null pointer at the end.
    static const std::array<const char*, numGroups> ids {
        "FULL_STATE",  "NEVO_PASS1_L1", "NEVO_PASS1_L2", "SIMPLE_L1",       "SIMPLE_L2",        "STANDARD_L1",
        "STANDARD_L2", "ENHANCED_L1",   "ENHANCED_L2",   "GLOBAL_COLUMN",   "MULTIBAND_COLUMN", "SOFT_COLUMN",
        "SOFT_LEGACY", "SOFT_MVP2",     "SAFETY_COLUMN", "METER_CONTAINER", "DRIVE_REDUCTION",  "ADAPT_IN"
    };
    return ids;
}

// root must stay declared ahead of factoryRoot and userRoot: members are initialised in
// declaration order, and both of these read it.
PresetGroupDirectories::PresetGroupDirectories()
    : root (getSharedLimiterPresetFolder()), factoryRoot (below (root, "FACTORY")), userRoot (below (root, "USER"))
{
    for (size_t i = 0; i < numGroups; ++i)
    {
        factoryGroupDirectories[i] = below (factoryRoot, getGroupIds()[i]);
        userGroupDirectories[i] = below (userRoot, getGroupIds()[i]);
    }
}

const PresetGroupDirectories& PresetGroupDirectories::getInstance()
{
    static const PresetGroupDirectories instance;
    return instance;
}

juce::File PresetGroupDirectories::getUserDirectoryForGroup (const juce::String& groupId) const
{
    const auto& ids = getGroupIds();
    const auto upper = groupId.toUpperCase();
    for (size_t i = 0; i < numGroups; ++i)
        if (upper == ids[i])
            return userGroupDirectories[i];

    // This second pass serves the aliases: "Safety" fails above, becomes "safety_column" here and
    // gives USER/SAFETY_COLUMN.
    const auto lower = groupId.toLowerCase();
    const auto aliased = lower == "global"      ? juce::String ("global_column")
                         : lower == "multiband" ? juce::String ("multiband_column")
                         : lower == "safety"    ? juce::String ("safety_column")
                                                : lower;
    for (size_t i = 0; i < numGroups; ++i)
        if (aliased == juce::String (ids[i]).toLowerCase())
            return userGroupDirectories[i];

    // Ids that have a table entry but no folder here, such as CROSSFEED or MACRO_PRESET, end up
    // here as well as unknown ones.
    return userGroupDirectories[fullStateIndex];
}

void PresetGroupDirectories::createMissingDirectories() const
{
    // These first two calls follow the present data root, while the members below keep the paths
    // fixed at construction.
    ensureSharedPresetDirectory();
    ensureFolder (getSharedLimiterPresetFolder());
    ensureFolder (root);
    ensureFolder (factoryRoot);
    ensureFolder (userRoot);

    // Creates 17 folders on each side. The SOFT_COLUMN path is still handed out by
    // getUserDirectoryForGroup, so its user may have to create it.
    for (const auto* groups : { &factoryGroupDirectories, &userGroupDirectories })
        for (size_t i = 0; i < numGroups; ++i)
            if (juce::String (getGroupIds()[i]) != "SOFT_COLUMN")
                ensureFolder ((*groups)[i]);
}
