/*
 * Runs the repository's install script as a child process against a throwaway home folder, then
 * inspects what it leaves on disk. A child gets that folder as HOME and hands back an exit code
 * with its combined output, which the assertions judge. The central test records the home before
 * installing, loads the installed plug-in through JUCE's VST3 host, and expects the same record
 * after uninstalling. The remaining tests hold the README and the docs to the repository: script
 * names, folders, links, section order and screenshot sizes.
 */
#include "TestPaths.h"
#include "Vst3TestHost.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <string_view>
#include <unistd.h>

namespace
{
// testpaths::dataDir is <repository>/tests/plugin/data.
juce::File repository()
{
    // Three steps up, for example /r/tests/plugin/data to /r/tests/plugin to /r/tests to /r.
    return juce::File (testpaths::dataDir).getParentDirectory().getParentDirectory().getParentDirectory();
}

// The bundle is <build>/plugin/OrvalentCrossfeed2_artefacts/<configuration>/VST3/<bundle>.
juce::File buildFolder()
{
    // Five steps up from the bundle: VST3, the configuration, the artefacts folder, plugin, and
    // then the build folder itself.
    return vst3test::getBundle()
        .getParentDirectory()
        .getParentDirectory()
        .getParentDirectory()
        .getParentDirectory()
        .getParentDirectory();
}

// The name without its extension is also the name of the module inside the bundle, so the symbol
// check below derives the .so path from it.
const juce::String bundleName { "ZQ_Orvalent Crossfeed 2.vst3" };

// The exit code stays -1 when the command could not be started or was killed after the time limit,
// so a comparison with 0 or 2 fails in both cases.
struct Outcome
{
    int exitCode = -1;
    juce::String output;
};

/** Runs a command with HOME pointed at `home` (through env, never a shell line) and waits for it. */
Outcome run (const juce::File& home, const juce::StringArray& command)
{
    // Only the child sees the changed HOME; the test process keeps its own. Paths travel as
    // separate arguments, so the spaces in the bundle's name need no quoting.
    juce::StringArray arguments { "env", "HOME=" + home.getFullPathName() };
    arguments.addArray (command);

    juce::ChildProcess process;
    if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};
    Outcome outcome;
    // Reading comes before waiting: a child that fills its output pipe blocks until someone reads
    // it, and would then never finish.
    outcome.output = process.readAllProcessOutput();
    // The limit is five minutes, in milliseconds. Past it the child is killed, and the caller gets
    // the output already read with exit code -1.
    if (! process.waitForProcessToFinish (300000))
    {
        process.kill();
        return outcome;
    }
    outcome.exitCode = (int) process.getExitCode();
    return outcome;
}

// Started through bash, so the result does not depend on the script file's execute permission.
Outcome runInstall (const juce::File& home, const juce::StringArray& options)
{
    juce::StringArray command { "bash", repository().getChildFile ("scripts/install.sh").getFullPathName() };
    command.addArray (options);
    return run (home, command);
}

// Points the script at the build tree that holds the bundle under test, so the tests install what
// was just built.
Outcome install (const juce::File& home)
{
    return runInstall (home, { "--no-build", "--build-dir", buildFolder().getFullPathName() });
}

Outcome uninstall (const juce::File& home) { return runInstall (home, { "--uninstall" }); }

/** Every file and folder below `root`, relative, with each file's size and content hash: what "as it was" compares. */
std::map<juce::String, juce::String> snapshot (const juce::File& root)
{
    // A map sorted by path makes two snapshots equal whatever order the file system lists its
    // entries in.
    std::map<juce::String, juce::String> entries;
    // A missing root gives the same empty map as an empty folder, so callers that care about the
    // difference must check existence themselves.
    if (! root.exists())
        return entries;
    // The walk is recursive but does not follow symbolic links, which could lead out of the root
    // or round in a circle.
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto& file = entry.getFile();
        const auto path = file.getRelativePathFrom (root);
        juce::MemoryBlock content;
        if (! file.isDirectory())
            file.loadFileAsData (content);
        // The standard promises equal std::hash results for equal input only within one program
        // run, which is enough here: both snapshots come from the same process.
        const auto hash =
            std::hash<std::string_view> {}({ static_cast<const char*> (content.getData()), content.getSize() });
        // A file's value starts with its size, so "not ours" gives "8 " and the hash. It can
        // therefore never equal the word used for a folder.
        entries[path] = file.isDirectory()
                            ? juce::String ("folder")
                            : juce::String (file.getSize()) + " " + juce::String::toHexString ((juce::int64) hash);
    }
    return entries;
}

/** A plug-in and a program of someone else's, which the install and the uninstall must leave alone. */
void placeUnrelatedFiles (const juce::File& home)
{
    const auto other = home.getChildFile (".vst3/Other Plugin.vst3/Contents/x86_64-linux/Other Plugin.so");
    // A fatal assertion returns only from this helper, which is why the caller wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE (other.getParentDirectory().createDirectory());
    ASSERT_TRUE (other.replaceWithText ("not ours"));
    // File::create makes missing parent folders itself, so this path needs no createDirectory
    // first.
    ASSERT_TRUE (home.getChildFile (".local/bin/other-tool").create());
    const auto entry = home.getChildFile (".local/share/applications/other.desktop");
    ASSERT_TRUE (entry.getParentDirectory().createDirectory());
    ASSERT_TRUE (entry.replaceWithText ("[Desktop Entry]\n"));
}

// Asks the system whether the current user may execute the path. A folder with search permission
// passes too, so a caller that needs a file checks that separately.
bool isExecutable (const juce::File& file) { return access (file.getFullPathName().toRawUTF8(), X_OK) == 0; }

class InstallScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (vst3test::getBundle().isDirectory()) << vst3test::getBundle().getFullPathName();
        // Picks a name not yet taken, adding a number if necessary, so a folder left by another
        // run is not reused.
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("install-home", "", false);
        ASSERT_TRUE (home.createDirectory());
    }

    // GoogleTest calls this even after a fatal assertion in the test body, so the home is removed
    // then too.
    void TearDown() override { home.deleteRecursively(); }

    juce::File home;
};

/** Starts from an empty home or from one that already holds someone else's plug-in and programs. */
class InstallScriptHomes : public InstallScript, public ::testing::WithParamInterface<bool>
{
};

juce::String describe (const Outcome& outcome)
{
    return "exit " + juce::String (outcome.exitCode) + ":\n" + outcome.output;
}
} // namespace

TEST_P (InstallScriptHomes, InstallsALoadablePluginAndADesktopEntryAndUninstallsExactlyThat)
{
    // The foreign files must be in place before the snapshots, because they belong to the state
    // that uninstalling has to restore.
    if (GetParam())
        ASSERT_NO_FATAL_FAILURE (placeUnrelatedFiles (home));
    const auto vst3Before = snapshot (home.getChildFile (".vst3"));
    const auto localBefore = snapshot (home.getChildFile (".local"));
    // Recorded apart from the snapshots, which cannot tell a missing folder from an empty one.
    const auto vst3Existed = home.getChildFile (".vst3").exists(), localExisted = home.getChildFile (".local").exists();

    // Twice: a second run changes nothing of the outcome.
    for (int pass = 0; pass < 2; ++pass)
    {
        const auto outcome = install (home);
        ASSERT_EQ (outcome.exitCode, 0) << describe (outcome);
    }

    const auto installed = home.getChildFile (".vst3").getChildFile (bundleName);
    ASSERT_TRUE (installed.isDirectory());
    {
        // This scope destroys the instance and then the format before the uninstall below deletes
        // the module from disk.
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, installed.getFullPathName());
        ASSERT_EQ (found.size(), 1);
        EXPECT_EQ (found[0]->name, "Orvalent Crossfeed 2");
        // The path shows that the scan found the copy in the temporary home and not the one in the
        // build folder.
        EXPECT_EQ (found[0]->fileOrIdentifier, installed.getFullPathName());

        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
        EXPECT_EQ (instance->getName(), "Orvalent Crossfeed 2");
        // An exact count: adding or removing a plug-in parameter means changing this number.
        EXPECT_EQ (instance->getParameters().size(), 286);
    }
    {
        // What a user gets exports the VST3 module entry points and nothing else (no test probe).
        const auto module = installed.getChildFile ("Contents/x86_64-linux/" +
                                                    bundleName.upToLastOccurrenceOf (".", false, false) + ".so");
        const auto symbols =
            run (home, { "nm", "-D", "--defined-only", "--format=just-symbols", module.getFullPathName() });
        ASSERT_EQ (symbols.exitCode, 0) << describe (symbols);
        // Trimming drops the final line break, which could otherwise leave an empty entry and a
        // stray space in the joined text.
        auto exported = juce::StringArray::fromLines (symbols.output.trim());
        // Sorting makes the comparison independent of the order in which nm prints the symbols.
        exported.sort (false);
        EXPECT_EQ (exported.joinIntoString (" "), "GetPluginFactory ModuleEntry ModuleExit");
    }

    const auto local = home.getChildFile (".local");
    const auto program = local.getChildFile ("lib/orvalent-crossfeed-2/Orvalent Crossfeed 2");
    EXPECT_TRUE (program.existsAsFile() && isExecutable (program));
    EXPECT_EQ (program.getParentDirectory().getChildFile ("manual").getNumberOfChildFiles (juce::File::findFiles), 7);
    const auto launcher = local.getChildFile ("bin/orvalent-crossfeed-2");
    EXPECT_TRUE (isExecutable (launcher));
    // The launcher must name the program by its full path, which lies inside the temporary home.
    EXPECT_TRUE (launcher.loadFileAsString().contains (program.getFullPathName()));
    EXPECT_TRUE (local.getChildFile ("share/icons/hicolor/scalable/apps/orvalent-crossfeed-2.svg")
                     .hasIdenticalContentTo (repository().getChildFile ("resources/backgrounds/logo_mark.svg")));

    const auto desktop = local.getChildFile ("share/applications/orvalent-crossfeed-2.desktop");
    ASSERT_TRUE (desktop.existsAsFile());
    const auto entry = desktop.loadFileAsString();
    // The line breaks at both ends make this match a whole line, so a longer name or a key such as
    // GenericName does not count.
    EXPECT_TRUE (entry.contains ("\nName=Orvalent Crossfeed 2\n"));
    // The icon is given without folder or extension; desktops look it up in the icon theme, where
    // the SVG checked above lies.
    EXPECT_TRUE (entry.contains ("\nIcon=orvalent-crossfeed-2\n"));
    EXPECT_TRUE (entry.contains (launcher.getFullPathName()));
    if (juce::File ("/usr/bin/desktop-file-validate").existsAsFile())
    {
        const auto validation = run (home, { "desktop-file-validate", desktop.getFullPathName() });
        EXPECT_EQ (validation.exitCode, 0) << validation.output;
        // The validator can print warnings and still exit with 0, so its output must be empty as
        // well.
        EXPECT_TRUE (validation.output.trim().isEmpty()) << validation.output;
    }
    else if (juce::SystemStats::getEnvironmentVariable ("ORVALENT_REQUIRE_TEST_TOOLS", {}).isNotEmpty() ||
             juce::SystemStats::getEnvironmentVariable ("CI", {}).isNotEmpty())
    {
        // A non-fatal failure, so the uninstall checks below still run. Without either environment
        // variable a missing validator is tolerated.
        ADD_FAILURE() << "desktop-file-validate is missing (Debian package desktop-file-utils)";
    }

    // The second pass finds nothing left to remove and must still succeed.
    for (int pass = 0; pass < 2; ++pass)
    {
        const auto outcome = uninstall (home);
        ASSERT_EQ (outcome.exitCode, 0) << describe (outcome);
    }
    // In the empty home neither folder existed, so uninstalling must also remove the parent
    // folders that the install created.
    EXPECT_EQ (home.getChildFile (".vst3").exists(), vst3Existed);
    EXPECT_EQ (home.getChildFile (".local").exists(), localExisted);
    EXPECT_EQ (snapshot (home.getChildFile (".vst3")), vst3Before);
    EXPECT_EQ (snapshot (home.getChildFile (".local")), localBefore);
}

// Bool() yields false and true, and the lambda turns them into the readable test name endings
// "Empty" and "WithOtherPlugins".
INSTANTIATE_TEST_SUITE_P (Homes, InstallScriptHomes, ::testing::Bool(),
                          [] (const auto& paramInfo) { return paramInfo.param ? "WithOtherPlugins" : "Empty"; });

TEST_F (InstallScript, ReplacesAnOlderCopyOfTheBundleAndNothingElse)
{
    // Copying over the old bundle without clearing it first would leave this file behind.
    const auto stale = home.getChildFile (".vst3").getChildFile (bundleName).getChildFile ("Contents/stale.txt");
    ASSERT_TRUE (stale.getParentDirectory().createDirectory());
    ASSERT_TRUE (stale.replaceWithText ("old"));
    // The name differs from the installed bundle's only in its digit, so a removal by too wide a
    // pattern would show up here.
    const auto neighbour = home.getChildFile (".vst3/ZQ_Orvalent Crossfeed 1.vst3/Contents/keep.txt");
    ASSERT_TRUE (neighbour.getParentDirectory().createDirectory());
    ASSERT_TRUE (neighbour.replaceWithText ("keep"));

    const auto outcome = install (home);
    ASSERT_EQ (outcome.exitCode, 0) << describe (outcome);
    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (
        home.getChildFile (".vst3").getChildFile (bundleName).getChildFile ("Contents/x86_64-linux").isDirectory());
    EXPECT_EQ (neighbour.loadFileAsString(), "keep");

    ASSERT_EQ (uninstall (home).exitCode, 0);
    EXPECT_FALSE (home.getChildFile (".vst3").getChildFile (bundleName).exists());
    EXPECT_EQ (neighbour.loadFileAsString(), "keep");
}

TEST_F (InstallScript, FailsClearlyAndInstallsNothingWhenTheBuildIsMissing)
{
    // This folder lies inside the home, so the test checks .vst3 and .local below instead of
    // expecting an empty home.
    const auto empty = home.getChildFile ("no-build");
    ASSERT_TRUE (empty.createDirectory());
    const auto outcome = runInstall (home, { "--no-build", "--build-dir", empty.getFullPathName() });
    EXPECT_NE (outcome.exitCode, 0);
    // A script that never started would also give a nonzero code, -1, so the message has to be
    // there too.
    EXPECT_TRUE (outcome.output.contains ("is missing")) << outcome.output;
    EXPECT_FALSE (home.getChildFile (".vst3").exists());
    EXPECT_FALSE (home.getChildFile (".local").exists());

    const auto removal = uninstall (home);
    EXPECT_EQ (removal.exitCode, 0) << describe (removal);
    EXPECT_TRUE (removal.output.contains ("nothing to remove"));
}

TEST_F (InstallScript, RefusesUnknownOptions)
{
    const auto outcome = runInstall (home, { "--everywhere" });
    EXPECT_EQ (outcome.exitCode, 2);
    EXPECT_TRUE (outcome.output.contains ("unknown option")) << outcome.output;
    // The home must still be empty, so the option has to be refused before anything is written.
    EXPECT_EQ (home.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

//==============================================================================
namespace
{
juce::String readme() { return repository().getChildFile ("README.md").loadFileAsString(); }
} // namespace

TEST (Readme, NamesTheCommandsThatCiRunsAndTheirHelpWorks)
{
    const auto text = readme();
    for (const auto* command : { "scripts/run.sh", "scripts/test.sh", "scripts/install.sh" })
        EXPECT_TRUE (text.contains (command)) << command;

    // No fixture here, so the shared temporary folder serves as HOME and keeps the scripts away
    // from the real one.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory);
    for (const auto* script : { "scripts/test.sh", "scripts/install.sh" })
    {
        const auto outcome = run (home, { "bash", repository().getChildFile (script).getFullPathName(), "--help" });
        EXPECT_EQ (outcome.exitCode, 0) << script << " " << describe (outcome);
        // Standard error is captured too, so a warning printed ahead of the usage line would fail
        // this.
        EXPECT_TRUE (outcome.output.startsWith ("Usage: " + juce::String (script))) << outcome.output;
    }
}

TEST (Readme, MapsEverySourceFolder)
{
    const auto text = repository().getChildFile ("docs/ARCHITECTURE.md").loadFileAsString();
    for (const auto* folder : { "core/", "dsp/", "standalone/", "ui/foundation/", "ui/widgets/", "ui/editor/",
                                "ui/views/", "ui/graphs/", "ui/panels/", "ui/backgrounds/", "presets/", "services/",
                                "platform/", "resources/", "plugin/", "tests/", "bench/", "scripts/" })
    {
        // Matches the start of a table row with the folder as its complete first code span; a
        // mention in running text is not enough. A new source folder belongs in this list as well
        // as in the document.
        EXPECT_TRUE (text.contains ("| `" + juce::String (folder) + "`")) << folder;
        EXPECT_TRUE (repository().getChildFile (folder).isDirectory()) << folder;
    }
}

// The README is for listeners and DAW users: the commands first, platform limits only in "What it does not do",
// and what developers need in the docs it links.
TEST (Readme, StaysAUsersPageAndLinksTheDevelopersDocs)
{
    const auto text = readme();
    // Both searches find the first match, so equal positions mean that "Quick start" is the first
    // second-level heading.
    EXPECT_EQ (text.indexOf ("\n## "), text.indexOf ("\n## Quick start"));
    EXPECT_LT (text.indexOf ("scripts/run.sh"), text.indexOf ("scripts/install.sh"));
    EXPECT_LT (text.indexOf ("scripts/test.sh"), text.indexOf ("scripts/install.sh"));

    for (const auto* doc : { "docs/ARCHITECTURE.md", "docs/TESTING.md", "docs/PERFORMANCE.md" })
    {
        // Matches the target of a Markdown link, so naming the document without linking it does
        // not pass.
        EXPECT_TRUE (text.contains ("](" + juce::String (doc) + ")")) << doc;
        EXPECT_TRUE (repository().getChildFile (doc).existsAsFile()) << doc;
    }
    EXPECT_TRUE (repository()
                     .getChildFile ("docs/PERFORMANCE.md")
                     .loadFileAsString()
                     .contains ("<!-- frame budgets: written by scripts/bench-table.py -->"));

    // Cuts out the text between this heading and the next second-level one. If the heading is
    // missing the result is empty, and the minimum of one bullet below fails.
    const auto limits = text.fromFirstOccurrenceOf ("\n## What it does not do\n", false, false)
                            .upToFirstOccurrenceOf ("\n## ", false, false);
    auto bullets = 0;
    for (const auto& line : juce::StringArray::fromLines (limits))
        if (line.startsWith ("- "))
        {
            ++bullets;
            // The length includes the leading "- ", which leaves 118 characters for the text. A
            // bullet wrapped onto a second line fails in the branch below.
            EXPECT_LE (line.length(), 120) << line;
        }
        else
            EXPECT_TRUE (line.trim().isEmpty()) << "only short bullets: " << line;
    EXPECT_GE (bullets, 1);
    EXPECT_LE (bullets, 7);
}

TEST (Readme, ShowsTheProgramsWindowAtTheEditorsDefaultSize)
{
    const auto text = readme();
    EXPECT_TRUE (text.contains ("](docs/screenshot.png)"));
    // The picture has to come before the first section.
    EXPECT_LT (text.indexOf ("](docs/screenshot.png)"), text.indexOf ("\n## "));

    for (const auto* name : { "docs/screenshot.png", "docs/screenshot-graphs.png" })
    {
        const auto picture = juce::ImageFileFormat::loadFrom (repository().getChildFile (name));
        ASSERT_TRUE (picture.isValid()) << name;
        // The pictures are compared pixel for unit with the editor's default size, so they must be
        // taken at scale 1 and retaken when that size changes.
        EXPECT_EQ (picture.getWidth(), NEVOLimiterAudioProcessorEditorV2::defaultWidth) << name;
        EXPECT_EQ (picture.getHeight(), NEVOLimiterAudioProcessorEditorV2::defaultHeight) << name;
    }
}
