#pragma once

#include <juce_core/juce_core.h>

#include <array>

/**
    The preset folder tree below the company data folder, shared by every program of the family on the
    machine. The path functions build their path afresh on every call and create nothing; the ensure
    functions create what is missing of their part of the tree, silently (a writer that needs a folder
    reports its failure). Without a data root every path is an empty juce::File and nothing is created.
*/

/** BASE/shared: the family's shared data, also home of the preset deletion record. */
juce::File getSharedDataDirectory();
/** BASE/shared/preset */
juce::File getSharedPresetDirectory();

juce::File getCrossfeedPresetRoot();
juce::File getCrossfeedUserPresetDirectory();
juce::File getGraphsPresetRoot();
/** The graphs root's FACTORY folder, then sub ("FULL" or "SPLIT"). */
juce::File getGraphsFactoryPresetDirectory (const juce::String& sub);
/** The graphs root's USER folder, then sub ("FULL" or "SPLIT"). */
juce::File getGraphsUserPresetDirectory (const juce::String& sub);
juce::File getColorPresetRoot();
juce::File getColorFactoryPresetDirectory();
juce::File getColorUserPresetDirectory();
/** BASE/shared/preset/Limiter */
juce::File getSharedLimiterPresetFolder();

void ensureSharedDirectory();
void ensureSharedPresetDirectory();
void ensureCrossfeedPresetDirectories();
void ensureGraphsPresetDirectories();
void ensureColorPresetDirectories();

/**
    The folders of the parameter-group presets: Limiter/FACTORY/<group> and Limiter/USER/<group> for
    18 group ids. Built on first use and fixed from then on: a later change of the data root is not seen.
*/
class PresetGroupDirectories
{
public:
    static constexpr size_t numGroups = 18;

    /** The 18 group ids in ascending type number, the order of the folder lists. */
    static const std::array<const char*, numGroups>& getGroupIds();

    static const PresetGroupDirectories& getInstance();

    /** The user folder of the group, matched case-insensitively, with the aliases "global",
        "multiband" and "safety"; any other id gives the FULL_STATE user folder. Creates nothing. */
    juce::File getUserDirectoryForGroup (const juce::String& groupId) const;

    /** Creates the missing folders of the record, except the two SOFT_COLUMN folders. */
    void createMissingDirectories() const;

    juce::File root, factoryRoot, userRoot;
    std::array<juce::File, numGroups> factoryGroupDirectories, userGroupDirectories;

private:
    PresetGroupDirectories();
};
