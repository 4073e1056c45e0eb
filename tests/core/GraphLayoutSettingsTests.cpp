/*
 * Exercises the settings file for graph layouts by writing through GraphLayoutSettings and reading
 * back through a separate PropertiesFile, so the checks see what is on disk. An access call holds
 * a lock from reading the file to saving it and hands the loaded file to a callback in between.
 * The tests go from location and options through saving and reset to writers in two threads and
 * two processes. The last ones start from files that must not be loaded and expect them under a
 * .bad name, with a new file in their place.
 */
#include "TestPaths.h"
#include "ProcessorTestSupport.h"
#include "TestSupport.h"
#include "core/GraphLayoutSettings.h"
#include "platform/DataFolders.h"

#include <gtest/gtest.h>

#include <thread>

using namespace coretest;

namespace
{
// Only names the folder and does not create it, so it can be used to check that the folder is
// absent.
juce::File stateFolder() { return getProductDataFolder().getChildFile ("state"); }

/** What another reader of the file sees, without our lock. */
juce::String storedValue (const juce::String& key)
{
    // A new object loads the file from disk on each call. The placeholder tells a missing key from
    // one stored with an empty value.
    juce::PropertiesFile file (getGraphLayoutSettingsFile(), getGraphLayoutSettingsOptions());
    return file.getValue (key, "<absent>");
}

class GraphLayoutSettingsTest : public ::testing::Test
{
protected:
    // Removes the whole folder, so files put aside by an earlier test go as well.
    void SetUp() override { stateFolder().deleteRecursively(); }
};
} // namespace

TEST_F (GraphLayoutSettingsTest, FileLivesInTheStateFolderWhichIsCreatedOnDemand)
{
    ASSERT_FALSE (stateFolder().exists());

    // Asking for the path is what creates the folder, but not yet the file.
    const auto file = getGraphLayoutSettingsFile();

    EXPECT_TRUE (stateFolder().isDirectory());
    EXPECT_EQ (file, stateFolder().getChildFile ("graph_layout.settings"));
    EXPECT_TRUE (file.getFullPathName().endsWith ("/Orvalent/product/RIDAROVIR_A2/state/graph_layout.settings"));
    EXPECT_FALSE (file.exists()) << "the first saved value creates the file";
}

TEST_F (GraphLayoutSettingsTest, OptionsAreTheFrameworkDefaultsWithTheProductNames)
{
    const auto options = getGraphLayoutSettingsOptions();
    // A default-constructed set is the reference for the fields that are meant to stay as the
    // framework has them.
    const juce::PropertiesFile::Options defaults;

    EXPECT_EQ (options.applicationName, "NEVOLimiterBeta");
    EXPECT_EQ (options.filenameSuffix, ".settings");
    EXPECT_EQ (options.folderName, stateFolder().getFullPathName());
    EXPECT_EQ (options.commonToAllUsers, defaults.commonToAllUsers);
    EXPECT_EQ (options.ignoreCaseOfKeyNames, defaults.ignoreCaseOfKeyNames);
    // The delay belongs to the framework's own deferred saving. The next test finds its values on
    // disk right after setValue, so a save does not wait for it.
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    // With no lock in the options, a PropertiesFile opened with them takes none. The lock between
    // processes comes from the access call around it.
    EXPECT_EQ (options.processLock, nullptr);
}

TEST_F (GraphLayoutSettingsTest, ValuesAreSavedAsXmlAtOnce)
{
    GraphLayoutSettings::setValue (GraphLayoutSettings::fullLayoutKey, "<GraphLayout/>");
    GraphLayoutSettings::setValue (GraphLayoutSettings::newInstanceLayoutKey, 1);

    // Parses the file directly after the two calls, with no waiting, so a save that was put off
    // would fail here.
    const auto xml = juce::parseXML (getGraphLayoutSettingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    // The keys are spelled out here instead of using the constants, so a changed constant, which
    // would orphan values already stored, fails the test.
    EXPECT_EQ (storedValue ("graph_layout_full"), "<GraphLayout/>");
    EXPECT_EQ ((int) GraphLayoutSettings::getValue ("new_instance_layout"), 1);
    EXPECT_TRUE (GraphLayoutSettings::getValue ("graph_layout_split").isVoid());
}

TEST_F (GraphLayoutSettingsTest, ResetRemovesBothLayoutsAndKeepsTheNewInstanceSetting)
{
    auto processor = makeProcessor();
    // A reference to the live tree, so the checks after the reset see what it removed.
    auto& state = processor->getMainParameters().state;
    state.setProperty ("graph_layout_full", "full in tree", nullptr);
    state.setProperty ("graph_layout_split", "split in tree", nullptr);
    state.setProperty ("graph_layout_defaults_revision", "kept", nullptr);
    GraphLayoutSettings::setValue ("graph_layout_full", "full in file");
    GraphLayoutSettings::setValue ("graph_layout_split", "split in file");
    GraphLayoutSettings::setValue ("new_instance_layout", 1);

    // The layouts exist both in the processor's tree and in the file, and the reset has to clear
    // both. Other keys must survive in either place.
    resetGraphLayoutSettings (processor->getMainParameters());

    EXPECT_FALSE (state.hasProperty ("graph_layout_full"));
    EXPECT_FALSE (state.hasProperty ("graph_layout_split"));
    EXPECT_EQ (state["graph_layout_defaults_revision"].toString(), "kept");
    EXPECT_EQ (storedValue ("graph_layout_full"), "<absent>");
    EXPECT_EQ (storedValue ("graph_layout_split"), "<absent>");
    EXPECT_EQ (storedValue ("new_instance_layout"), "1");
}

TEST_F (GraphLayoutSettingsTest, InstancesInOneProcessLoseNoUpdate)
{
    constexpr int incrementsPerInstance = 50;
    // Each round reads a counter and writes it back plus one within a single access call. If two
    // rounds could overlap, both would read the same number and one increment would vanish.
    auto increment = [] (const char* ownKey)
    {
        for (int i = 0; i < incrementsPerInstance; ++i)
            GraphLayoutSettings::access (
                [ownKey] (juce::PropertiesFile& file)
                {
                    file.setValue ("shared_counter", file.getIntValue ("shared_counter") + 1);
                    file.setValue (ownKey, file.getIntValue (ownKey) + 1);
                });
    };

    std::thread first (increment, "first_counter");
    std::thread second (increment, "second_counter");
    first.join();
    second.join();

    // Two threads with 50 rounds each make 100. The counters of their own show whether one
    // thread's save dropped a key of the other.
    EXPECT_EQ (storedValue ("shared_counter"), juce::String (2 * incrementsPerInstance));
    EXPECT_EQ (storedValue ("first_counter"), juce::String (incrementsPerInstance));
    EXPECT_EQ (storedValue ("second_counter"), juce::String (incrementsPerInstance));
}

// The second process tries to write while this one holds the lock between reading the file and
// saving it; without the lock it would save its older copy and one of the keys would be lost.
TEST_F (GraphLayoutSettingsTest, TwoProcessesWritingDifferentKeysKeepBoth)
{
    // The unique name keeps test runs at the same time from seeing each other's marker files.
    const auto markers = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("orvalent-settings-" + juce::Uuid().toString());
    ASSERT_TRUE (markers.createDirectory());

    juce::ChildProcess secondProcess;
    bool started = false, secondWasWaiting = false;

    // The callback runs while the lock is held, so the second process has to be started inside it
    // to find the lock taken.
    const auto firstWrote = GraphLayoutSettings::access (
        [&] (juce::PropertiesFile& file)
        {
            // This copy was loaded before the second process wrote anything.
            EXPECT_FALSE (file.containsKey ("graph_layout_split"));

            started = secondProcess.start (juce::StringArray { testpaths::settingsWriter, "graph_layout_split",
                                                               "from the second process", markers.getFullPathName() });
            // Polls for the marker file, and not at all if the process did not start, which would
            // only use up the timeout.
            secondWasWaiting =
                started && testsupport::pumpUntil ([&] { return markers.getChildFile ("waiting").exists(); }, 20000);

            // Written while the second process is waiting. That process must read the file after
            // this save, or its own save would drop this key.
            file.setValue ("graph_layout_full", "from the first process");
        });

    // The results are checked out here because an ASSERT within the callback would leave only the
    // callback, not the test.
    ASSERT_TRUE (firstWrote);
    ASSERT_TRUE (started);
    EXPECT_TRUE (secondWasWaiting) << "the second process found the lock taken";
    // Has to come after access has returned: the second process cannot finish while the lock is
    // held, so waiting inside the callback would run into the timeout.
    ASSERT_TRUE (secondProcess.waitForProcessToFinish (20000));
    EXPECT_EQ (secondProcess.getExitCode(), 0u);

    EXPECT_EQ (storedValue ("graph_layout_full"), "from the first process");
    EXPECT_EQ (storedValue ("graph_layout_split"), "from the second process");
    markers.deleteRecursively();
}

TEST_F (GraphLayoutSettingsTest, AValueTheFrameworkCannotWriteBackKeepsTheFileAside)
{
    // The framework's reader writes a stored element back as one line; an element after text there used to
    // crash it.
    struct Case
    {
        const char* name;
        const char* value;
        // True if the original file is expected under the .bad name.
        bool kept;
    };
    // What decides is an element that follows text within the same parent, at any depth. In
    // "<a>t<b/></a>" b comes after t, so the file is put aside; in "<a><b><c/></b>t</a>" the text
    // comes last and the file is used.
    const Case cases[] {
        { "text, then an element with a child", "<a>t<b><c/></b></a>", true },
        { "the same one level deeper", "<a><b>t<c><d/></c></b></a>", true },
        { "text, then an empty element", "<a>t<b/></a>", true },
        { "an element, then text", "<a><b><c/></b>t</a>", false },
        { "text only", "<a>t</a>", false },
    };

    for (const auto& c : cases)
    {
        // SetUp runs once for the whole test, so each case has to clear away the .bad file of the
        // one before.
        stateFolder().deleteRecursively();
        const auto file = getGraphLayoutSettingsFile();
        // The second key is harmless by itself. Whether it can be read shows if the file as a
        // whole was accepted.
        const auto text = juce::String ("<PROPERTIES><VALUE name=\"graph_layout_full\">") + c.value +
                          "</VALUE><VALUE name=\"new_instance_layout\" val=\"1\"/></PROPERTIES>";
        ASSERT_TRUE (file.replaceWithText (text));

        const auto stored = GraphLayoutSettings::getValue (GraphLayoutSettings::newInstanceLayoutKey);
        GraphLayoutSettings::setValue (GraphLayoutSettings::splitLayoutKey, "<GraphLayout/>");

        const auto kept = file.getSiblingFile ("graph_layout.settings.bad");
        EXPECT_EQ (kept.existsAsFile(), c.kept) << c.name;
        // One bad value costs the whole file: new_instance_layout then reads as void although its
        // own entry is sound.
        EXPECT_EQ (stored.isVoid(), c.kept) << c.name;
        if (c.kept)
            EXPECT_EQ (kept.loadFileAsString(), text) << c.name;
        EXPECT_EQ (storedValue ("graph_layout_split"), "<GraphLayout/>") << c.name;
    }
}

TEST_F (GraphLayoutSettingsTest, AStoredTextWhoseParseWouldNotEndKeepsTheFileAside)
{
    // Saving parses every text value as XML again: a processing instruction before text inside an element
    // would keep that parse going for ever.
    const auto file = getGraphLayoutSettingsFile();
    // The file itself is well-formed, because the value sits escaped in an attribute. Only once
    // unescaped does it become "<GraphLayout><?x a?>text</GraphLayout>", so a check of the outer
    // XML alone would not find it.
    const auto text = juce::String ("<PROPERTIES><VALUE name=\"graph_layout_split\" val=\"&lt;GraphLayout&gt;&lt;?x "
                                    "a?&gt;text&lt;/GraphLayout&gt;\"/><VALUE name=\"new_instance_layout\" "
                                    "val=\"1\"/></PROPERTIES>");
    ASSERT_TRUE (file.replaceWithText (text));

    // Saving another key is enough to meet the stored text, since a save goes through all values.
    GraphLayoutSettings::setValue (GraphLayoutSettings::fullLayoutKey, "<GraphLayout/>");

    const auto kept = file.getSiblingFile ("graph_layout.settings.bad");
    ASSERT_TRUE (kept.existsAsFile());
    EXPECT_EQ (kept.loadFileAsString(), text);
    EXPECT_EQ (storedValue ("graph_layout_full"), "<GraphLayout/>");
    // The new file starts empty, so the old value remains only in the copy put aside.
    EXPECT_EQ (storedValue ("graph_layout_split"), "<absent>");
}

TEST_F (GraphLayoutSettingsTest, AnXmlFileOfAnotherKindIsKeptAsideBeforeASave)
{
    const auto file = getGraphLayoutSettingsFile();
    // Well-formed and with a familiar VALUE entry, but under another root tag than PROPERTIES, so
    // its value must not be read.
    const juce::String foreign ("<Layouts><VALUE name=\"graph_layout_full\" val=\"x\"/></Layouts>");
    ASSERT_TRUE (file.replaceWithText (foreign));

    EXPECT_TRUE (GraphLayoutSettings::getValue (GraphLayoutSettings::fullLayoutKey).isVoid());
    GraphLayoutSettings::setValue (GraphLayoutSettings::splitLayoutKey, "<GraphLayout/>");

    // The save goes to a new file while the foreign text is kept unchanged beside it.
    EXPECT_EQ (file.getSiblingFile ("graph_layout.settings.bad").loadFileAsString(), foreign);
    EXPECT_EQ (storedValue ("graph_layout_split"), "<GraphLayout/>");
}
