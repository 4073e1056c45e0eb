/*
 * Loads preset files into a test processor and compares parameters, preset keys and the file
 * itself with what they were. readParameterGroupPreset handles one group and sends crossfeed
 * categories to a second parameter tree; readFullStatePreset handles files made of PARAM elements.
 * Both respect locks, treat drive by a rule of its own and set missing slot-2 thresholds to 0. A
 * successful load replaces the four preset keys in the main tree's state, and a failed one must
 * leave them alone, which the tests detect by planting marker values before the load.
 */
#include "PresetTestSupport.h"
#include "core/PresetStateKeys.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
using presettest::TestProcessor;

/** Every parameter of both trees, in its own units. */
std::map<juce::String, float> snapshot (TestProcessor& processor)
{
    // Keyed by parameter ID, so two snapshots can be compared with a single ==. Parameters that
    // are not ranged are left out.
    std::map<juce::String, float> values;
    for (auto* parameter : processor.getParameters()) // both trees' parameters
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getValue());
    return values;
}

// Plants values that no load in these tests writes, so a write to a preset key shows. The dirty
// flag is true because a successful load clears it.
void setSentinelKeys (TestProcessor& processor)
{
    auto& state = processor.parameters.state;
    state.setProperty (PresetStateKeys::name, "before", nullptr);
    state.setProperty (PresetStateKeys::category, "BEFORE", nullptr);
    state.setProperty (PresetStateKeys::filePath, "/before", nullptr);
    state.setProperty (PresetStateKeys::dirty, true, nullptr);
}

// One changed key is enough for false, so a false answer shows that something was written, not
// that all four keys were.
bool keysUnchanged (TestProcessor& processor)
{
    const auto& state = processor.parameters.state;
    return state.getProperty (PresetStateKeys::name) == juce::var ("before") &&
           state.getProperty (PresetStateKeys::category) == juce::var ("BEFORE") &&
           state.getProperty (PresetStateKeys::filePath) == juce::var ("/before") &&
           (bool) state.getProperty (PresetStateKeys::dirty);
}

// Notes each property change as name=value in order of arrival, which comparing the state before
// and after could not show.
struct PropertyRecorder : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        // The tree already holds the new value when this is called, so it can be read back from
        // there.
        changes.add (property.toString() + "=" + tree.getProperty (property).toString());
    }
    juce::StringArray changes;
};

// One load of a group file with its starting values and expected outcome. Parameters named in
// neither list are not checked.
struct GroupCase
{
    const char* label;
    /** Plain values set before the load. */
    std::vector<std::pair<const char*, float>> before;
    /** The preset file's root. */
    const char* xml;
    // Passed along with the file; it names the group when the root has no parameterGroupId, in any
    // letter case.
    const char* category;
    // Can be true with a count of 0, when locks held back what the file names.
    bool success;
    // Parameters the load has set: thresholds set to 0 for want of a value are included, while
    // locked, absent and non-finite ones are not.
    int count;
    /** Plain values expected after the load. */
    std::vector<std::pair<const char*, float>> after;
};
} // namespace

// Three outcomes are kept apart. A value that is applied counts; a value held back by a lock does
// not count but still makes the load a success; a value that is not finite does neither. So
// success with count 0 means that locks stopped everything, and failure with count 0 that the file
// had nothing usable.
TEST (PresetFileLoad, GroupFilesApplyTheirValuesUnderLocksAndTheDriveRule)
{
    // Numbers beyond a range stop at its end: 99 for safety_attack becomes 5, choice 99 becomes 3
    // and 99999999999 for outputBlockSize becomes 4096. For a boolean, the text "true" gives off
    // and "2" gives on. The user preset case sets no factory_drive_mode and relies on the starting
    // mode being Neutral. In the slot-2 case the count of 2 is made up of the type from the file
    // and the threshold set to 0.
    const GroupCase cases[] = {
        { "input lock on: input stays, output loads",
          { { "input_lock", 1.0f }, { "input", 1.0f }, { "output", 1.0f } },
          R"(<PARAMETERS parameterGroupId="METER_CONTAINER" input="5" output="4"/>)",
          "METER_CONTAINER",
          true,
          1,
          { { "input", 1.0f }, { "output", 4.0f } } },
        { "both locks, file names only input and output: success with count 0",
          { { "input_lock", 1.0f }, { "output_lock", 1.0f }, { "input", 1.0f }, { "output", 2.0f } },
          R"(<PARAMETERS parameterGroupId="METER_CONTAINER" input="5" output="4"/>)",
          "METER_CONTAINER",
          true,
          0,
          { { "input", 1.0f }, { "output", 2.0f } } },
        { "factory preset in the Neutral mode loads drive 0",
          { { "drive", 7.0f }, { "factory_drive_mode", 1.0f } },
          R"(<PARAMETERS parameterGroupId="METER_CONTAINER" isFactory="1" drive="12"/>)",
          "METER_CONTAINER",
          true,
          1,
          { { "drive", 0.0f } } },
        { "factory preset in the Baseline mode loads the file's drive",
          { { "drive", 7.0f }, { "factory_drive_mode", 0.0f } },
          R"(<PARAMETERS parameterGroupId="METER_CONTAINER" isFactory="1" drive="12"/>)",
          "METER_CONTAINER",
          true,
          1,
          { { "drive", 12.0f } } },
        { "factory preset in the Personalized mode loads the file's drive",
          { { "drive", 7.0f }, { "factory_drive_mode", 2.0f } },
          R"(<PARAMETERS parameterGroupId="METER_CONTAINER" isFactory="true" drive="12"/>)",
          "METER_CONTAINER",
          true,
          1,
          { { "drive", 12.0f } } },
        { "user preset in the Neutral mode loads the file's drive",
          { { "drive", 7.0f } },
          R"(<PARAMETERS parameterGroupId="METER_CONTAINER" isFactory="0" drive="12"/>)",
          "METER_CONTAINER",
          true,
          1,
          { { "drive", 12.0f } } },
        { "drive lock: drive never changes and counts as skipped",
          { { "drive", 7.0f }, { "drive_lock", 1.0f } },
          R"(<PARAMETERS parameterGroupId="METER_CONTAINER" isFactory="1" drive="12"/>)",
          "METER_CONTAINER",
          true,
          0,
          { { "drive", 7.0f } } },
        { "no drive attribute: drive stays and is not counted",
          { { "drive", 7.0f } },
          R"(<PARAMETERS parameterGroupId="METER_CONTAINER" output="3"/>)",
          "METER_CONTAINER",
          true,
          1,
          { { "drive", 7.0f }, { "output", 3.0f } } },
        { "boolean \"true\" reads as off",
          { { "safety_enabled", 1.0f } },
          R"(<PARAMETERS parameterGroupId="SAFETY_COLUMN" safety_enabled="true"/>)",
          "SAFETY_COLUMN",
          true,
          1,
          { { "safety_enabled", 0.0f } } },
        { "boolean \"2\" reads as on",
          {},
          R"(<PARAMETERS parameterGroupId="SAFETY_COLUMN" safety_enabled="2"/>)",
          "SAFETY_COLUMN",
          true,
          1,
          { { "safety_enabled", 1.0f } } },
        { "float beyond the range loads as the range end",
          {},
          R"(<PARAMETERS parameterGroupId="SAFETY_COLUMN" safety_attack="99"/>)",
          "SAFETY_COLUMN",
          true,
          1,
          { { "safety_attack", 5.0f } } },
        { "float below the range loads as the range start",
          { { "safety_attack", 3.0f } },
          R"(<PARAMETERS parameterGroupId="safety" safety_attack="-1e300"/>)",
          "SAFETY_COLUMN",
          true,
          1,
          { { "safety_attack", 0.0f } } },
        { "choice 99 loads as the last choice",
          {},
          R"(<PARAMETERS parameterGroupId="SIMPLE_L1" typeLimiter1Slot1="99"/>)",
          "SIMPLE_L1",
          true,
          1,
          { { "typeLimiter1Slot1", 3.0f } } },
        { "integer beyond the int range is clamped to the parameter's range",
          {},
          R"(<PARAMETERS parameterGroupId="SOFT_COLUMN" outputBlockSize="99999999999"/>)",
          "SOFT_COLUMN",
          true,
          1,
          { { "outputBlockSize", 4096.0f } } },
        { "\"nan\" is neither applied nor counted",
          { { "safety_attack", 3.0f }, { "drive", 7.0f } },
          R"(<PARAMETERS parameterGroupId="SAFETY_COLUMN" safety_attack="nan" safety_enabled="1"/>)",
          "SAFETY_COLUMN",
          true,
          1,
          { { "safety_attack", 3.0f }, { "safety_enabled", 1.0f } } },
        { "infinite values (\"1e999\", \"-inf\") are neither applied nor counted",
          { { "drive", 7.0f } },
          R"(<PARAMETERS parameterGroupId="METER_CONTAINER" drive="1e999" input="-inf"/>)",
          "METER_CONTAINER",
          false,
          0,
          { { "drive", 7.0f }, { "input", 0.0f } } },
        { "missing slot-2 threshold is set to 0; the simple limiter's is not",
          { { "thresholdLimiter2Slot1", -6.0f }, { "thresholdSimpleLimiter2Slot1", -3.0f } },
          R"(<PARAMETERS parameterGroupId="NEVO_PASS1_L2" typeLimiter2Slot1="2"/>)",
          "NEVO_PASS1_L2",
          true,
          2,
          { { "thresholdLimiter2Slot1", 0.0f },
            { "typeLimiter2Slot1", 2.0f },
            { "thresholdSimpleLimiter2Slot1", -3.0f } } },
        { "without parameterGroupId the category names the group",
          {},
          R"(<PARAMETERS safety_attack="2"/>)",
          "safety_column",
          true,
          1,
          { { "safety_attack", 2.0f } } },
    };

    presettest::TemporaryFolder temporary;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new processor for each case, so locks and values from one case cannot leak into the
        // next.
        TestProcessor processor;
        for (const auto& [id, value] : c.before)
            processor.setPlain (id, value);
        // Planted right before the load, so a difference found afterwards comes from the load.
        setSentinelKeys (processor);

        // The file name is reused, and each case overwrites the text of the one before.
        const auto file = presettest::writeBytes (temporary.folder.getChildFile ("case.xml"), c.xml);
        const auto result = readParameterGroupPreset (file, c.category, processor.parameters, &processor.crossfeed);
        EXPECT_EQ (result.success, c.success) << result.errorMessage;
        EXPECT_EQ (result.parameterCount, c.count);
        // result.file stays unset whether the load succeeds or fails; a successful load puts the
        // path into the preset keys instead.
        EXPECT_EQ (result.file, juce::File());
        // The keys change exactly when the load succeeds, also when its count is 0.
        EXPECT_EQ (keysUnchanged (processor), ! c.success);

        for (const auto& [id, value] : c.after)
            EXPECT_FLOAT_EQ (processor.plain (id), value) << id;
    }
}

// Covers two ways to set nothing, told apart by their messages: a group whose parameters the file
// does not name, and a group for which no parameters are known.
TEST (PresetFileLoad, AGroupFileThatSetsNothingFailsAndLeavesThePresetKeys)
{
    presettest::TemporaryFolder temporary;
    TestProcessor processor;
    setSentinelKeys (processor);
    // Covers parameters outside the group as well, since a failed load must not touch those
    // either.
    const auto before = snapshot (processor);

    const auto file = presettest::writeBytes (temporary.folder.getChildFile ("none.xml"),
                                              R"(<PARAMETERS parameterGroupId="SAFETY_COLUMN" unrelated="1"/>)");
    const auto result = readParameterGroupPreset (file, "SAFETY_COLUMN", processor.parameters, &processor.crossfeed);
    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.parameterCount, 0);
    EXPECT_EQ (result.errorMessage, "No parameters loaded from preset file: " + file.getFullPathName());
    EXPECT_TRUE (keysUnchanged (processor));
    EXPECT_EQ (snapshot (processor), before);

    const auto noIds = presettest::writeBytes (temporary.folder.getChildFile ("graphs.xml"),
                                               R"(<GRAPHS_PRESET parameterGroupId="GRAPHS_FULL"/>)");
    // The root is called GRAPHS_PRESET and is still read; the failure comes from looking up the
    // group, so the message names the group and not the file.
    const auto graphs = readParameterGroupPreset (noIds, "GRAPHS_FULL", processor.parameters, &processor.crossfeed);
    EXPECT_FALSE (graphs.success);
    EXPECT_EQ (graphs.errorMessage, "No parameters found for group: GRAPHS_FULL");
    EXPECT_TRUE (keysUnchanged (processor));
}

// The values of a crossfeed preset go to the crossfeed tree, while the four preset keys go to the
// main tree's state. The same file is loaded first without a crossfeed tree, which must fail and
// change nothing, and then with one.
TEST (PresetFileLoad, CrossfeedPresetsGoToTheCrossfeedTreeAndNameTheMainTree)
{
    presettest::TemporaryFolder temporary;
    const auto file =
        presettest::writeBytes (temporary.folder.getChildFile ("Wide [id=0f8e3c2a-1b4d-4e5f-8a6b-7c8d9e0f1a2b].xml"),
                                R"(<PARAMETERS name="Wide" cf_enabled="0" cf_cutoff="1200" cf_wetdry="35"/>)");

    {
        TestProcessor processor;
        setSentinelKeys (processor);
        const auto before = snapshot (processor);
        // With nullptr there is no tree to take the values, and they must not end up in the main
        // one instead.
        const auto result = readParameterGroupPreset (file, "crossfeed", processor.parameters, nullptr);
        EXPECT_FALSE (result.success);
        EXPECT_EQ (result.errorMessage, "Crossfeed VTS unavailable for category: crossfeed");
        EXPECT_TRUE (keysUnchanged (processor));
        EXPECT_EQ (snapshot (processor), before);
    }

    TestProcessor processor;
    // Makes the final write of 0 a real change: a ValueTree does not call its listeners when the
    // new value equals the old one.
    processor.parameters.state.setProperty (PresetStateKeys::dirty, true, nullptr);
    PropertyRecorder recorder;
    processor.parameters.state.addListener (&recorder);

    const auto result = readParameterGroupPreset (file, "crossfeed", processor.parameters, &processor.crossfeed);
    // Taken off before the ASSERT can leave the test, because recorder is destroyed ahead of the
    // processor and the tree would keep its address.
    processor.parameters.state.removeListener (&recorder);
    ASSERT_TRUE (result.success) << result.errorMessage;
    EXPECT_EQ (result.parameterCount, 3);
    EXPECT_FLOAT_EQ (processor.plain ("cf_enabled", true), 0.0f);
    EXPECT_FLOAT_EQ (processor.plain ("cf_cutoff", true), 1200.0f);
    EXPECT_FLOAT_EQ (processor.plain ("cf_wetdry", true), 35.0f);

    // The order counts: dirty is cleared last, so whoever hears of that finds the other three keys
    // in place. The category was passed in lower case and is stored in upper case.
    const juce::StringArray expected { "currentPresetName=Wide", "currentPresetCategory=CROSSFEED",
                                       "currentPresetFilePath=" + file.getFullPathName(), "currentPresetDirty=0" };
    EXPECT_EQ (recorder.changes, expected);
}

// One file brings together the cases a full-state load has to tell apart. input is locked and
// stays at 1, safety_attack has no value and stays at 3, the OTHER element is not counted, and
// "nan" is passed over.
TEST (PresetFileLoad, FullStateFilesFollowLocksDriveRuleAndZeroMissingThresholds)
{
    presettest::TemporaryFolder temporary;
    TestProcessor processor;
    processor.setPlain ("input_lock", 1.0f);
    processor.setPlain ("input", 1.0f);
    processor.setPlain ("drive", 7.0f);
    // These three start at -6 so that a change shows. The file names just the first and gives it
    // -9; the other two are absent from it and must go to 0.
    processor.setPlain ("thresholdLimiter2Slot1", -6.0f);
    processor.setPlain ("standardThresholdL2S1", -6.0f);
    processor.setPlain ("enhancedThresholdL2S1", -6.0f);
    processor.setPlain ("safety_attack", 3.0f);

    // The raw string begins with a line break, which XML allows before the root element as long as
    // no XML declaration follows.
    const auto file = presettest::writeBytes (temporary.folder.getChildFile ("full.xml"), R"(
        <Parameters name="Full [id=0f8e3c2a-1b4d-4e5f-8a6b-7c8d9e0f1a2b]" isFactory="1">
          <PARAM id="input" value="5"/>
          <PARAM id="output" value="2"/>
          <PARAM id="output" value="4"/>
          <PARAM id="drive" value="12"/>
          <PARAM id="safety_attack"/>
          <OTHER id="safety_knee_unused" value="1"/>
          <PARAM id="typeLimiter1Slot1" value="2"/>
          <PARAM id="safety_enabled" value="nan"/>
          <PARAM id="thresholdLimiter2Slot1" value="-9"/>
        </Parameters>)");

    PropertyRecorder recorder;
    processor.parameters.state.addListener (&recorder);
    const auto result = readFullStatePreset (file, processor.parameters);
    processor.parameters.state.removeListener (&recorder);

    ASSERT_TRUE (result.success) << result.errorMessage;
    // output, drive (factory, Neutral: 0), typeLimiter1Slot1, thresholdLimiter2Slot1 and the two zeroed thresholds.
    EXPECT_EQ (result.parameterCount, 6);
    EXPECT_FLOAT_EQ (processor.plain ("input"), 1.0f);
    // The later of the two output elements wins over the 2 before it, and the pair counts once in
    // the total above.
    EXPECT_FLOAT_EQ (processor.plain ("output"), 4.0f);
    EXPECT_FLOAT_EQ (processor.plain ("drive"), 0.0f);
    EXPECT_FLOAT_EQ (processor.plain ("safety_attack"), 3.0f);
    // Not set earlier in this test, so 0 is the processor's starting value, which "nan" has left
    // in place.
    EXPECT_FLOAT_EQ (processor.plain ("safety_enabled"), 0.0f);
    EXPECT_FLOAT_EQ (processor.plain ("typeLimiter1Slot1"), 2.0f);
    EXPECT_FLOAT_EQ (processor.plain ("thresholdLimiter2Slot1"), -9.0f);
    EXPECT_FLOAT_EQ (processor.plain ("standardThresholdL2S1"), 0.0f);
    EXPECT_FLOAT_EQ (processor.plain ("enhancedThresholdL2S1"), 0.0f);

    // The [id=...] part of the name attribute is dropped before the name is stored, and the
    // category is the fixed text FULL_STATE.
    const juce::StringArray expected { "currentPresetName=Full", "currentPresetCategory=FULL_STATE",
                                       "currentPresetFilePath=" + file.getFullPathName(), "currentPresetDirty=0" };
    EXPECT_EQ (recorder.changes, expected);
}

// Calls the small decision functions directly, without a file, so an error in the drive rule or
// the category test shows up apart from the loading.
TEST (PresetFileLoad, DriveModeAndCrossfeedCategoriesAreReadAsDescribed)
{
    TestProcessor processor;
    // Each pair is the parameter's plain value and the mode it must read as. As in the group
    // cases, 0 is Baseline, 1 is Neutral and 2 is Personalized.
    for (const auto& [mode, expected] : { std::pair { 0.0f, 0 }, std::pair { 1.0f, 1 }, std::pair { 2.0f, 2 } })
    {
        processor.setPlain ("factory_drive_mode", mode);
        EXPECT_EQ (getFactoryDriveMode (processor.parameters), expected);

        const auto factory = resolveDriveOnPresetLoad (9.0f, true, processor.parameters);
        EXPECT_TRUE (factory.apply);
        // Only mode 1 alters a factory preset's drive, here from 9 to 0. apply stays true, since 0
        // is a value to set and not a reason to skip.
        EXPECT_FLOAT_EQ (factory.value, expected == 1 ? 0.0f : 9.0f);
        const auto user = resolveDriveOnPresetLoad (9.0f, false, processor.parameters);
        EXPECT_TRUE (user.apply);
        EXPECT_FLOAT_EQ (user.value, 9.0f);
    }
    // The mode is still 2 from the last round, in which the same call gave apply as true, so the
    // refusal below is due to the lock.
    processor.setPlain ("drive_lock", 1.0f);
    EXPECT_FALSE (resolveDriveOnPresetLoad (9.0f, true, processor.parameters).apply);

    // Letter case does not matter, but a longer name needs the underscore: Crossfeed_wide and
    // cf_custom match, CROSSFEEDS and a bare CF do not.
    const std::pair<const char*, bool> categories[] = {
        { "CROSSFEED", true },   { "crossfeed", true }, { "Crossfeed_wide", true }, { "cf_custom", true },
        { "CROSSFEEDS", false }, { "CF", false },       { "FULL_STATE", false },    { "", false },
    };
    for (const auto& [text, crossfeed] : categories)
        EXPECT_EQ (isCrossfeedCategory (text), crossfeed) << text;
}

// Eight files and one folder must all be refused with the parse message, even where the XML is
// well formed, as in int-min.xml. Neither reader may change a parameter, a preset key or the file.
TEST (PresetFileLoad, HostileFilesFailWithoutChangingAnythingOrTheFile)
{
    presettest::TemporaryFolder temporary;

    // Ten thousand elements are opened and none is closed, so the file is both deeply nested and
    // incomplete.
    juce::String deep;
    for (int i = 0; i < 10000; ++i)
        deep << "<a>";
    // e3 81 begins a three-byte character, but the closing quote stands where its third byte
    // should be.
    const char cutUtf8[] = "<PARAMETERS parameterGroupId=\"SAFETY_COLUMN\" name=\"\xe3\x81\" safety_attack=\"2\"/>";

    std::vector<std::pair<juce::String, juce::MemoryBlock>> files;
    // Takes the UTF-8 bytes of the text without the terminating zero, which getNumBytesAsUTF8 does
    // not count.
    const auto add = [&] (const char* fileName, const juce::String& text)
    { files.emplace_back (fileName, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())); };

    add ("not-xml.xml", "this is not XML at all");
    // The entity refers to itself twice, so expanding it would never come to an end.
    add ("entity.xml", "<?xml version=\"1.0\"?><!DOCTYPE PARAMETERS [<!ENTITY a \"&a;&a;\">]>"
                       "<PARAMETERS parameterGroupId=\"SAFETY_COLUMN\" name=\"&a;\" safety_attack=\"2\"/>");
    add ("deep.xml", "<PARAMETERS parameterGroupId=\"SAFETY_COLUMN\" safety_attack=\"2\">" + deep);
    // Goes in as raw bytes and not through add, because a juce::String is not meant to carry
    // invalid UTF-8. sizeof includes the terminating zero, hence the - 1.
    files.emplace_back ("cut.xml", juce::MemoryBlock (cutUtf8, sizeof (cutUtf8) - 1));
    // The group cases show 99999999999 being clamped for this same parameter, whereas the lowest
    // 32-bit integer makes the reader refuse the whole file, here and in the PARAM form below.
    add ("int-min.xml", "<PARAMETERS parameterGroupId=\"SOFT_COLUMN\" outputBlockSize=\"-2147483648\"/>");
    add ("full-int-min.xml", "<Parameters><PARAM id=\"outputBlockSize\" value=\"-2147483648\"/></Parameters>");
    // Differs from "1e999" in the group cases, which is passed over as infinite: an exponent this
    // long refuses the file.
    add ("exponent.xml", "<PARAMETERS parameterGroupId=\"SAFETY_COLUMN\" safety_attack=\"1e99999999999\"/>");
    add ("empty.xml", "");

    std::vector<juce::File> paths;
    for (const auto& [fileName, bytes] : files)
    {
        const auto file = temporary.folder.getChildFile (fileName);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        paths.push_back (file);
    }
    // Gives the readers a path that exists and ends in .xml but cannot be read as a file.
    const auto folderFile = temporary.folder.getChildFile ("x.xml");
    ASSERT_TRUE (folderFile.createDirectory().wasOk());
    paths.push_back (folderFile);

    for (const auto& file : paths)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        const auto bytesBefore = presettest::readBytes (file);
        const auto expectedError = "Failed to parse XML file: " + file.getFullPathName();

        TestProcessor processor;
        setSentinelKeys (processor);
        const auto before = snapshot (processor);

        const auto group = readParameterGroupPreset (file, "SAFETY_COLUMN", processor.parameters, &processor.crossfeed);
        EXPECT_FALSE (group.success);
        EXPECT_EQ (group.errorMessage, expectedError);
        // Uses the same processor as the group load, so the checks below cover both readers at
        // once.
        const auto full = readFullStatePreset (file, processor.parameters);
        EXPECT_FALSE (full.success);
        EXPECT_EQ (full.errorMessage, expectedError);

        EXPECT_EQ (snapshot (processor), before);
        EXPECT_TRUE (keysUnchanged (processor));
        EXPECT_EQ (presettest::readBytes (file), bytesBefore);
        // A file that cannot be read offers no version to count on from, so the answer is 1.
        EXPECT_EQ (readNextPresetVersion (file), 1);
    }
}

// The test above has -2147483648 and 1e99999999999 refused as parameter values; in free texts such
// as name and description the same characters must pass. The file also starts with a byte-order
// mark, which must not stop it from being read.
TEST (PresetFileLoad, ByteOrderMarkAndNumberLikeFreeTextsAreAccepted)
{
    presettest::TemporaryFolder temporary;
    // ef bb bf is the UTF-8 byte-order mark. The last escape ends at the <, which is not a hex
    // digit.
    const std::string withMark = "\xef\xbb\xbf<PARAMETERS name=\"-2147483648\" description=\"1e99999999999\" "
                                 "parameterGroupId=\"SAFETY_COLUMN\" safety_attack=\"2\"/>";
    const auto file = temporary.folder.getChildFile ("mark.xml");
    ASSERT_TRUE (file.replaceWithData (withMark.data(), withMark.size()));

    const auto xml = readPresetXml (file);
    // xml is dereferenced next, so a refused file has to end the test here.
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("name"), "-2147483648");

    TestProcessor processor;
    // No crossfeed tree is needed, because SAFETY_COLUMN is not a crossfeed category.
    const auto result = readParameterGroupPreset (file, "SAFETY_COLUMN", processor.parameters, nullptr);
    EXPECT_TRUE (result.success) << result.errorMessage;
    EXPECT_FLOAT_EQ (processor.plain ("safety_attack"), 2.0f);
    EXPECT_EQ (processor.parameters.state.getProperty (PresetStateKeys::name).toString(), "-2147483648");
}

// Tries the size limit from both sides: 200 << 10 is 204800 bytes and must be read, 300 << 10 is
// 307200 and must be refused. Both files are built the same way, so length alone makes the
// difference.
TEST (PresetFileLoad, AFileBeyondAQuarterMegabyteIsRefusedAndOneBelowIsRead)
{
    presettest::TemporaryFolder temporary;
    for (const auto& [bytes, read] :
         { std::pair { (size_t) 200 << 10, true }, std::pair { (size_t) 300 << 10, false } })
    {
        const std::string head = "<PARAMETERS name=\"Long\" parameterGroupId=\"SAFETY_COLUMN\" safety_attack=\"2\">";
        const std::string tail = "</PARAMETERS>";
        std::string text = head;
        // Each round adds the 8 bytes of <a>t</a>, and the 8 in the condition keeps room for them,
        // so the finished text ends just below the wanted size. The elements stand side by side,
        // so nesting depth plays no part.
        while (text.size() + tail.size() + 8 < bytes)
            text += "<a>t</a>";
        text += tail;
        const auto file = temporary.folder.getChildFile ("long.xml");
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

        EXPECT_EQ (readPresetXml (file) != nullptr, read) << bytes << " bytes";
        EXPECT_EQ (presettest::readBytes (file).size(), text.size()) << "the file stays as it was";
    }
}
