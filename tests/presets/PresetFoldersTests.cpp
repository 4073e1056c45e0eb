/*
 * Checks which preset paths are built below the data root that HOME selects, which folders get
 * created, and what happens when a file stands in a folder's place or HOME is empty. Functions
 * that rebuild their paths on each call are tested in this process, with HOME swapped for the
 * length of a test. The group folder record keeps the paths of its first use, so tests that need
 * it on another data root start a helper program with its own HOME and read its output line by
 * line. Folder contents are compared as sets, which makes directory order irrelevant.
 */
#include "TestPaths.h"
#include "PresetTestSupport.h"
#include "platform/DataFolders.h"
#include "presets/PresetFolders.h"
#include "presets/PresetGroupTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

namespace
{
/** Points HOME at another folder for the lifetime of the object. The group folder record is never
    touched while it is in place: it keeps the paths of its first use. */
struct ScopedHome
{
    // The old value is read in the initialiser, before the body overwrites HOME.
    explicit ScopedHome (const juce::String& home) : previous (std::getenv ("HOME"))
    {
        // The final 1 permits overwriting; with 0 an existing HOME would stay as it is.
        setenv ("HOME", home.toRawUTF8(), 1);
    }
    ~ScopedHome() { setenv ("HOME", previous.c_str(), 1); }

    // Holds a copy, because the pointer from getenv may no longer be valid after a later setenv.
    std::string previous;
};

/** Every entry below the folder, as paths relative to it, with a trailing "/" for folders. */
std::set<juce::String> listTree (const juce::File& folder)
{
    // The trailing "/" separates a folder from a file of the same name, so a blocking file shows
    // up as "COLOR" and a folder as "COLOR/". Hidden entries are skipped, so the listing has to
    // start below ".config", not at the home folder.
    std::set<juce::String> entries;
    for (const auto& entry : juce::RangedDirectoryIterator (
             folder, true, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        entries.insert (entry.getFile().getRelativePathFrom (folder) + (entry.isDirectory() ? "/" : ""));
    return entries;
}

std::set<juce::String> childFolderNames (const juce::File& folder)
{
    // Looks one level deep and leaves files out, so a file that blocks a group folder lowers the
    // count by one.
    std::set<juce::String> names;
    for (const auto& child : folder.findChildFiles (juce::File::findDirectories, false))
        names.insert (child.getFileName());
    return names;
}

/** Runs the helper's folder mode with HOME set to the given text; returns its output lines. */
juce::StringArray runFolderHelper (const juce::String& home, const juce::StringArray& groupIds)
{
    // The env program sets HOME for the child alone; this process and its group record keep
    // theirs.
    juce::StringArray command { "/usr/bin/env", "HOME=" + home, testpaths::presetHelper, "folders" };
    command.addArray (groupIds);

    juce::ChildProcess helper;
    // A failure comes back as a single marker line. Callers that expect zero, two or four lines,
    // or a certain path, therefore fail on it and show the marker.
    if (! helper.start (command, juce::ChildProcess::wantStdOut))
        return { "<not started>" };
    // The output is read to its end before the wait; a child blocked on a full pipe would never
    // exit.
    const auto output = helper.readAllProcessOutput();
    if (! helper.waitForProcessToFinish (20000) || helper.getExitCode() != 0)
        return { "<failed>" };
    auto lines = juce::StringArray::fromLines (output);
    // A closing line feed makes fromLines add one empty entry. Just that one is dropped, because
    // empty lines can be real results: "\n\n" splits into three empty entries and leaves two.
    if (output.endsWithChar ('\n'))
        lines.remove (lines.size() - 1);
    return lines;
}
} // namespace

TEST (PresetFolders, PathFunctionsBuildTheirPathsOnEveryCallAndCreateNothing)
{
    presettest::TemporaryFolder home;
    const ScopedHome scopedHome (home.folder.getFullPathName());
    const auto base = getCompanyDataFolder();
    // Stops the test unless the data folder follows HOME; the checks below would otherwise look at
    // the user's real folder.
    ASSERT_TRUE (base.isAChildOf (home.folder));

    // Functions that take a layout name are wrapped in lambdas, so that all entries share one
    // signature without arguments.
    const std::pair<std::function<juce::File()>, const char*> cases[] = {
        { getSharedDataDirectory, "shared" },
        { getSharedPresetDirectory, "shared/preset" },
        { getCrossfeedPresetRoot, "shared/preset/Crossfeed" },
        { getCrossfeedUserPresetDirectory, "shared/preset/Crossfeed/USER/CROSSFEED" },
        { getGraphsPresetRoot, "shared/preset/Graphs" },
        { [] { return getGraphsFactoryPresetDirectory ("FULL"); }, "shared/preset/Graphs/FACTORY/FULL" },
        { [] { return getGraphsUserPresetDirectory ("SPLIT"); }, "shared/preset/Graphs/USER/SPLIT" },
        { getColorPresetRoot, "shared/preset/Color" },
        { getColorFactoryPresetDirectory, "shared/preset/Color/FACTORY/COLOR" },
        { getColorUserPresetDirectory, "shared/preset/Color/USER/COLOR" },
        { getSharedLimiterPresetFolder, "shared/preset/Limiter" },
    };

    for (const auto& [function, relative] : cases)
        EXPECT_EQ (function().getRelativePathFrom (base), juce::String (relative)) << relative;

    // Stands after the loop so that it covers each call made there.
    EXPECT_FALSE (base.exists()) << "a path function created a folder";

    // A second data root is seen at once.
    presettest::TemporaryFolder otherHome;
    // Set directly, without a second ScopedHome: the first one still puts the original value back
    // at the end.
    setenv ("HOME", otherHome.folder.getFullPathName().toRawUTF8(), 1);
    EXPECT_TRUE (getCrossfeedPresetRoot().isAChildOf (otherHome.folder));
}

TEST (PresetFolders, EnsureFunctionsCreateTheirTreeOnceAndLeaveAFileInAFoldersPlace)
{
    presettest::TemporaryFolder home;
    const ScopedHome scopedHome (home.folder.getFullPathName());
    const auto base = getCompanyDataFolder();

    // The file must be there before the ensure functions run. Writing it also creates its parent
    // folders, up to Color/USER.
    const auto blocker = presettest::writeBytes (getColorUserPresetDirectory(), "not a folder");

    ensureCrossfeedPresetDirectories();
    ensureGraphsPresetDirectories();
    ensureColorPresetDirectories();

    // USER/COLOR has no trailing slash because it is the blocking file. No Limiter entry appears,
    // since none of the three ensure functions creates that folder.
    const std::set<juce::String> expected {
        "shared/",
        "shared/preset/",
        "shared/preset/Color/",
        "shared/preset/Color/FACTORY/",
        "shared/preset/Color/FACTORY/COLOR/",
        "shared/preset/Color/USER/",
        "shared/preset/Color/USER/COLOR",
        "shared/preset/Crossfeed/",
        "shared/preset/Crossfeed/FACTORY/",
        "shared/preset/Crossfeed/FACTORY/CROSSFEED/",
        "shared/preset/Crossfeed/USER/",
        "shared/preset/Crossfeed/USER/CROSSFEED/",
        "shared/preset/Graphs/",
        "shared/preset/Graphs/FACTORY/",
        "shared/preset/Graphs/FACTORY/FULL/",
        "shared/preset/Graphs/FACTORY/SPLIT/",
        "shared/preset/Graphs/USER/",
        "shared/preset/Graphs/USER/FULL/",
        "shared/preset/Graphs/USER/SPLIT/",
    };
    const auto first = listTree (base);
    EXPECT_EQ (first, expected);
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");

    ensureCrossfeedPresetDirectories();
    ensureGraphsPresetDirectories();
    ensureColorPresetDirectories();
    EXPECT_EQ (listTree (base), first) << "the second call created something";
}

TEST (PresetFolders, WithoutADataRootEveryPathIsEmptyAndNothingIsCreated)
{
    // HOME is set to empty text here, not removed from the environment.
    const ScopedHome scopedHome ("");

    for (const auto& folder :
         { getSharedDataDirectory(), getCrossfeedPresetRoot(), getCrossfeedUserPresetDirectory(), getGraphsPresetRoot(),
           getGraphsFactoryPresetDirectory ("FULL"), getGraphsUserPresetDirectory ("SPLIT"), getColorPresetRoot(),
           getColorFactoryPresetDirectory(), getColorUserPresetDirectory(), getSharedLimiterPresetFolder() })
        EXPECT_EQ (folder, juce::File());

    // Joining a relative path to an empty root could end in the working folder or at the file
    // system root, so both places are checked.
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    const auto before = childFolderNames (workingFolder);
    ensureCrossfeedPresetDirectories();
    ensureGraphsPresetDirectories();
    ensureColorPresetDirectories();
    EXPECT_EQ (childFolderNames (workingFolder), before);
    EXPECT_FALSE (juce::File ("/shared").exists());
}

TEST (PresetFolders, GroupRecordHoldsThirtyNinePathsAndMapsIdsToUserFolders)
{
    // This test uses the HOME the process was started with. If the record were first used in this
    // process while a ScopedHome was in place, it would hold that folder's paths and the
    // comparisons below would fail.
    const auto& record = PresetGroupDirectories::getInstance();
    const auto limiter = getSharedLimiterPresetFolder();
    ASSERT_NE (limiter, juce::File());

    EXPECT_EQ (record.root, limiter);
    EXPECT_EQ (record.factoryRoot, limiter.getChildFile ("FACTORY"));
    EXPECT_EQ (record.userRoot, limiter.getChildFile ("USER"));
    for (size_t i = 0; i < PresetGroupDirectories::numGroups; ++i)
    {
        const juce::String id (PresetGroupDirectories::getGroupIds()[i]);
        EXPECT_EQ (record.factoryGroupDirectories[i], limiter.getChildFile ("FACTORY").getChildFile (id));
        EXPECT_EQ (record.userGroupDirectories[i], limiter.getChildFile ("USER").getChildFile (id));
    }

    // Short names and full column codes reach the same folder in either case. Ids without a
    // limiter folder of their own, and the empty id, end in FULL_STATE.
    const std::pair<const char*, const char*> cases[] = {
        { "global", "GLOBAL_COLUMN" },        { "Global", "GLOBAL_COLUMN" },       { "GLOBAL_COLUMN", "GLOBAL_COLUMN" },
        { "global_column", "GLOBAL_COLUMN" }, { "MultiBand", "MULTIBAND_COLUMN" }, { "SAFETY", "SAFETY_COLUMN" },
        { "simple_l2", "SIMPLE_L2" },         { "SOFT_COLUMN", "SOFT_COLUMN" },    { "CROSSFEED", "FULL_STATE" },
        { "POSTDSPEQ", "FULL_STATE" },        { "GRAPHS_SPLIT", "FULL_STATE" },    { "", "FULL_STATE" },
    };
    for (const auto& [id, folder] : cases)
        EXPECT_EQ (record.getUserDirectoryForGroup (id), limiter.getChildFile ("USER").getChildFile (folder)) << id;
}

TEST (PresetFolders, OnAnEmptyDataRootTheLimiterTreeHasSeventeenGroupFoldersEachSide)
{
    presettest::TemporaryFolder home;
    const auto output =
        runFolderHelper (home.folder.getFullPathName(), { "global", "Global", "GLOBAL_COLUMN", "CROSSFEED" });
    // Must hold before the lines are indexed; a failed helper gives one line and stops the test
    // here.
    ASSERT_EQ (output.size(), 4) << output.joinIntoString ("|");

    // Spelled out, because getCompanyDataFolder() would answer for this process's HOME and not the
    // helper's.
    const auto base = home.folder.getChildFile (".config/Orvalent");
    const auto limiter = base.getChildFile ("shared/preset/Limiter");
    const auto globalFolder = limiter.getChildFile ("USER/GLOBAL_COLUMN").getFullPathName();
    EXPECT_EQ (output[0], globalFolder);
    EXPECT_EQ (output[1], globalFolder);
    EXPECT_EQ (output[2], globalFolder);
    EXPECT_EQ (output[3], limiter.getChildFile ("USER/FULL_STATE").getFullPathName());

    // The offered group ids are exactly the folders: every group but the soft column.
    std::set<juce::String> offered;
    for (const auto& id : getPresetGroupIds())
        offered.insert (id);
    EXPECT_EQ (offered.size(), 17u);
    EXPECT_EQ (childFolderNames (limiter.getChildFile ("FACTORY")), offered);
    EXPECT_EQ (childFolderNames (limiter.getChildFile ("USER")), offered);

    for (const auto* relative :
         { "shared/preset/Graphs/FACTORY/FULL", "shared/preset/Graphs/FACTORY/SPLIT", "shared/preset/Graphs/USER/FULL",
           "shared/preset/Graphs/USER/SPLIT", "shared/preset/Color/FACTORY/COLOR", "shared/preset/Color/USER/COLOR",
           "shared/preset/Crossfeed/FACTORY/CROSSFEED", "shared/preset/Crossfeed/USER/CROSSFEED" })
        EXPECT_TRUE (base.getChildFile (relative).isDirectory()) << relative;

    const auto tree = listTree (base);
    // Without group ids the helper prints nothing. Zero lines also proves that it ran, as a
    // failure would give one.
    EXPECT_EQ (runFolderHelper (home.folder.getFullPathName(), {}).size(), 0);
    EXPECT_EQ (listTree (base), tree) << "the second run created something";
}

TEST (PresetFolders, GroupFolderCreationLeavesAFileInAFoldersPlace)
{
    presettest::TemporaryFolder home;
    const auto limiterUser = home.folder.getChildFile (".config/Orvalent/shared/preset/Limiter/USER");
    const auto blocker = presettest::writeBytes (limiterUser.getChildFile ("SAFETY_COLUMN"), "keep me");

    // The lookup still returns the path of the blocked folder; it does not switch to another
    // group.
    ASSERT_EQ (runFolderHelper (home.folder.getFullPathName(), { "safety" }),
               juce::StringArray { blocker.getFullPathName() });
    EXPECT_TRUE (blocker.existsAsFile());
    EXPECT_EQ (blocker.loadFileAsString(), "keep me");
    // Seventeen groups less the blocked one, which is a file and is not counted.
    EXPECT_EQ (childFolderNames (limiterUser).size(), 16u);
}

TEST (PresetFolders, GroupRecordWithoutADataRootHoldsEmptyPaths)
{
    const auto output = runFolderHelper ("", { "global", "CROSSFEED" });
    // Two empty lines, one for each id, differ from the single marker line of a failed run.
    EXPECT_EQ (output, juce::StringArray ({ "", "" })) << output.joinIntoString ("|");
    EXPECT_FALSE (juce::File ("/shared").exists());
    EXPECT_FALSE (juce::File ("/FACTORY").exists());
}
