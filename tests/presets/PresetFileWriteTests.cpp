/*
 * Checks how presets are saved to disk: the bytes and attribute order of the XML, which file a
 * save goes to, and what is left behind when a write fails. Tests that save through
 * writeFullStatePreset or writeParameterGroupPreset work in the user directories handed out by
 * PresetGroupDirectories, which they share, so uniqueName keeps their presets apart. Tests of the
 * target choice and of the plain file write start from hand-made files in a TemporaryFolder.
 * Results are read back with JUCE's parser and in places with Python's, so a mistake shared by
 * JUCE's writer and reader would still show.
 */
#include "PresetTestSupport.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "presets/PresetFolders.h"
#include "presets/PresetGroupTable.h"

#include <gtest/gtest.h>

namespace
{
// Appends the first 8 hex digits of a fresh UUID. A save under a name already in the folder takes
// over that file and raises its version, so a fixed name would make version checks depend on
// earlier saves.
juce::String uniqueName (const juce::String& stem) { return stem + " " + juce::Uuid().toString().substring (0, 8); }

// The real target folder of writeFullStatePreset, not a temporary one, so it may already hold
// files from other tests.
juce::File fullStateFolder() { return PresetGroupDirectories::getInstance().getUserDirectoryForGroup ("FULL_STATE"); }

// Returns null when the file is missing or is not well-formed XML, so a caller that dereferences
// the result directly relies on a successful save just before.
std::unique_ptr<juce::XmlElement> parse (const juce::File& file) { return juce::parseXML (file); }

/** Rewrites one root attribute of a preset file (removes it for an empty value). */
void editRootAttribute (const juce::File& file, const juce::String& name, const juce::String& value)
{
    auto xml = parse (file);
    // ASSERT_ macros leave only the function they stand in, which must return void. A failure here
    // is recorded, but the calling test carries on.
    ASSERT_NE (xml, nullptr);
    if (value.isEmpty())
        xml->removeAttribute (name);
    else
        xml->setAttribute (name, value);
    ASSERT_TRUE (writePresetXmlFile (*xml, file));
}

// Sorted, case-sensitively, because the order of a directory listing is not fixed and callers
// compare or search the result.
juce::StringArray visibleXmlFiles (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : findPresetFilesIn (folder))
        names.add (file.getFileName());
    names.sort (false);
    return names;
}

/** Every entry of the folder, hidden ones included. */
int countEntries (const juce::File& folder)
{
    // The flags leave out ignoreHiddenFiles, so dot files count too. The count is not recursive: a
    // subfolder is one entry whatever it contains.
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");
}

const char* const headerStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
} // namespace

// Pins the full-state format down to its bytes: declaration, line ends, attribute order, parameter
// order and header values. A change in the writer that merely reorders attributes fails here.
TEST (PresetFileWrite, FullStateFileHasTheDeclarationCrLfTheHeaderInOrderAndSortedParams)
{
    presettest::TestProcessor processor;
    processor.setPlain ("input", 3.5f);
    processor.setPlain ("typeLimiter2Slot1", 2.0f);

    const auto name = uniqueName ("Bytes");
    // The clock is read on both sides of the save, so the stored millisecond timestamp can be
    // checked against a closed range instead of an exact value.
    const auto before = juce::Time::currentTimeMillis();
    const auto result = writeFullStatePreset (name, {}, processor.parameters);
    const auto after = juce::Time::currentTimeMillis();
    ASSERT_TRUE (result.success) << result.errorMessage;
    EXPECT_TRUE (result.errorMessage.isEmpty());

    // Only the full-state ids that the tree holds, in the list's byte order.
    juce::StringArray expectedIds;
    for (const auto& id : buildFullStateParameterIds())
        if (processor.parameters.getParameter (juce::String (id)) != nullptr)
            expectedIds.add (juce::String (id));
    EXPECT_EQ (result.parameterCount, expectedIds.size());
    // Guards against an empty pass: if the tree held none of the listed ids, the count and order
    // checks would agree on nothing.
    ASSERT_GT (expectedIds.size(), 10);

    const auto bytes = presettest::readBytes (result.file);
    // With a start position of 0, rfind can match only at the very beginning, so this is a "starts
    // with" test. A byte order mark would push the declaration to offset 3 and give npos.
    EXPECT_EQ (bytes.rfind (headerStart, 0), 0u) << "no BOM, the declaration first";
    EXPECT_TRUE (presettest::hasOnlyCrLfLineEnds (bytes));

    // The expected text has the root tag, then the root's attribute names in file order, then one
    // line for each PARAM element. Attribute values are not in it and are checked separately
    // below.
    juce::String expectedDescription = "Parameters\n"
                                       "name,description,category,parameterGroupId,isFactory,version,"
                                       "client_updated_at,preset_uuid\n";
    for (const auto& id : expectedIds)
        expectedDescription << "PARAM " << id << "\n";
    EXPECT_EQ (presettest::describeWithPython (result.file), expectedDescription);

    const auto xml = parse (result.file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("name"), name);
    EXPECT_EQ (xml->getStringAttribute ("description"), "User full state preset");
    EXPECT_EQ (xml->getStringAttribute ("category"), "FULL_STATE");
    EXPECT_EQ (xml->getStringAttribute ("parameterGroupId"), "FULL_STATE");
    EXPECT_EQ (xml->getStringAttribute ("isFactory"), "0");
    EXPECT_EQ (xml->getStringAttribute ("version"), "1");
    const auto updated = xml->getStringAttribute ("client_updated_at");
    // containsOnly is also true for an empty string, but a missing timestamp still fails on the
    // next line, since it reads as 0 and is less than the start time.
    EXPECT_TRUE (updated.containsOnly ("0123456789"));
    EXPECT_GE (updated.getLargeIntValue(), before);
    EXPECT_LE (updated.getLargeIntValue(), after);

    const auto uuid = xml->getStringAttribute ("preset_uuid");
    EXPECT_TRUE (isValidUuidText (uuid));
    // The canonical file name joins the preset name and its UUID, and the UUID must be the same
    // one that is stored inside the file.
    EXPECT_EQ (result.file, fullStateFolder().getChildFile (name + " [id=" + uuid + "].xml"));

    for (const auto* param : xml->getChildIterator())
    {
        EXPECT_EQ (param->getNumAttributes(), 2);
        EXPECT_EQ (param->getAttributeName (0), "id");
        EXPECT_EQ (param->getAttributeName (1), "value");
    }
    // Exact comparison is fine here, as 3.5 and 2 have exact binary forms and lose nothing on the
    // way through float, text and double.
    EXPECT_EQ (xml->getChildByAttribute ("id", "input")->getDoubleAttribute ("value"), 3.5);
    EXPECT_EQ (xml->getChildByAttribute ("id", "typeLimiter2Slot1")->getDoubleAttribute ("value"), 2.0);
    // Compares two counts rather than expecting a fixed number, because other tests save into this
    // folder too. A hidden or differently named leftover raises only the second count.
    EXPECT_EQ (visibleXmlFiles (fullStateFolder()).size(), countEntries (fullStateFolder()))
        << "a temporary file was left behind";
}

// Repeats the save with the plugin's own parameter tree instead of the test processor's, then
// loads the file back to show that writer and reader agree.
TEST (PresetFileWrite, ProductProcessorRoundTripsThroughAFullStateFile)
{
    const std::unique_ptr<NEVOLimiterAudioProcessor> processor (new NEVOLimiterAudioProcessor());
    ASSERT_NE (processor, nullptr);
    auto& parameters = processor->getMainParameters();
    auto* threshold = parameters.getParameter ("threshold");
    auto* limiterType = parameters.getParameter ("typeLimiter1Slot1");
    ASSERT_NE (threshold, nullptr);
    ASSERT_NE (limiterType, nullptr);
    // setValueNotifyingHost takes a normalised value from 0 to 1, so the plain value has to go
    // through the parameter's own range first.
    threshold->setValueNotifyingHost (threshold->convertTo0to1 (-12.0f));
    limiterType->setValueNotifyingHost (limiterType->convertTo0to1 (3.0f));

    const auto saved = writeFullStatePreset (uniqueName ("Product"), "Everything", parameters);
    ASSERT_TRUE (saved.success) << saved.errorMessage;

    // Not every id in the full-state list has to exist in the tree. The expected count is taken
    // from those that do, so the test survives a list that is longer than the tree.
    int present = 0;
    for (const auto& id : buildFullStateParameterIds())
        present += parameters.getParameter (juce::String (id)) != nullptr ? 1 : 0;
    EXPECT_EQ (saved.parameterCount, present);

    const auto described = juce::StringArray::fromLines (presettest::describeWithPython (saved.file).trimEnd());
    ASSERT_GE (described.size(), 2);
    EXPECT_EQ (described[0], "Parameters");
    // The first two lines are the root tag and the attribute names, so what remains is one line
    // for each saved parameter.
    EXPECT_EQ (described.size() - 2, present);

    // Both parameters go back to their defaults before loading. Without this they would still hold
    // -12 and 3, and the checks below would pass even if the load changed nothing.
    threshold->setValueNotifyingHost (threshold->getDefaultValue());
    limiterType->setValueNotifyingHost (limiterType->getDefaultValue());
    const auto loaded = readFullStatePreset (saved.file, parameters);
    ASSERT_TRUE (loaded.success) << loaded.errorMessage;
    EXPECT_FLOAT_EQ (threshold->convertFrom0to1 (threshold->getValue()), -12.0f);
    EXPECT_FLOAT_EQ (limiterType->convertFrom0to1 (limiterType->getValue()), 3.0f);
    EXPECT_EQ (parameters.state.getProperty ("currentPresetCategory").toString(), "FULL_STATE");
}

// A preset's identity is its name within the folder: saving the name again updates the same file,
// keeps its UUID and adds one to its version.
TEST (PresetFileWrite, SavingTheSameNameAgainKeepsUuidAndFileAndCountsVersions)
{
    presettest::TestProcessor processor;
    const auto name = uniqueName ("Twice");

    const auto first = writeFullStatePreset (name, "first", processor.parameters);
    ASSERT_TRUE (first.success);
    const auto uuid = parse (first.file)->getStringAttribute ("preset_uuid");

    const auto second = writeFullStatePreset (name, "second", processor.parameters);
    ASSERT_TRUE (second.success);
    EXPECT_EQ (second.file, first.file);
    EXPECT_EQ (parse (second.file)->getStringAttribute ("preset_uuid"), uuid);
    EXPECT_EQ (parse (second.file)->getStringAttribute ("version"), "2");
    EXPECT_EQ (parse (second.file)->getStringAttribute ("description"), "second");

    // Pairs of the stored version and the one the next save must write. Leading digits count and
    // the rest is ignored, so "7 and more" gives 8. Text without a leading number starts again at
    // 1, as does a negative one: "-5" gives 1, not -4. Values beyond the int range are held at
    // 2147483647 and must not wrap round to a negative number.
    const std::pair<const char*, const char*> versions[] = {
        { "", "1" }, // no version
        { "41", "42" },
        { "7 and more", "8" },
        { "not a number", "1" },
        { "-5", "1" },
        { "2147483646", "2147483647" },
        { "2147483647", "2147483647" }, // stops at the largest int
        { "99999999999", "2147483647" },
    };
    for (const auto& [stored, next] : versions)
    {
        // Overwrites the version left by the previous round, so the rows do not depend on their
        // order. An empty string removes the attribute altogether.
        editRootAttribute (first.file, "version", stored);
        const auto saved = writeFullStatePreset (name, {}, processor.parameters);
        ASSERT_TRUE (saved.success);
        EXPECT_EQ (saved.file, first.file);
        EXPECT_EQ (parse (saved.file)->getStringAttribute ("version"), next) << "stored '" << stored << "'";
    }
    EXPECT_EQ (visibleXmlFiles (fullStateFolder()).indexOf (first.file.getFileName()) >= 0, true);
}

// A stored UUID is reused exactly as written, including its letter case, as long as it is valid.
// The file name follows the stored text, so changing the attribute by hand makes the next save
// move the file.
TEST (PresetFileWrite, AnUpperCaseStoredUuidIsKeptAndAnInvalidOneReplaced)
{
    presettest::TestProcessor processor;
    const auto name = uniqueName ("Case");
    const auto first = writeFullStatePreset (name, {}, processor.parameters);
    ASSERT_TRUE (first.success);

    const auto upper = parse (first.file)->getStringAttribute ("preset_uuid").toUpperCase();
    editRootAttribute (first.file, "preset_uuid", upper);
    const auto kept = writeFullStatePreset (name, {}, processor.parameters);
    ASSERT_TRUE (kept.success);
    EXPECT_EQ (parse (kept.file)->getStringAttribute ("preset_uuid"), upper);
    EXPECT_EQ (kept.file.getFileName(), name + " [id=" + upper + "].xml");

    // Still 36 characters with 32 hex digits and four dashes, but the first dash is one place too
    // late, giving groups of 9, 3, 4, 4 and 12. A check that only looked at length and allowed
    // characters would accept it.
    const juce::String misplaced ("0f8e3c2a1-b4d-4e5f-8a6b-7c8d9e0f1a2b");
    editRootAttribute (kept.file, "preset_uuid", misplaced);
    const auto renewed = writeFullStatePreset (name, {}, processor.parameters);
    ASSERT_TRUE (renewed.success);
    const auto newUuid = parse (renewed.file)->getStringAttribute ("preset_uuid");
    EXPECT_TRUE (isValidUuidText (newUuid));
    EXPECT_NE (newUuid, misplaced);
    EXPECT_EQ (renewed.file.getFileName(), name + " [id=" + newUuid + "].xml");
    EXPECT_FALSE (kept.file.exists()) << "the old file moved to the new canonical name";
}

TEST (PresetFileWrite, AHandRenamedFullStateFileIsFoundByNameAndMovedBack)
{
    presettest::TestProcessor processor;
    const auto name = uniqueName ("Renamed");
    const auto first = writeFullStatePreset (name, {}, processor.parameters);
    ASSERT_TRUE (first.success);

    // The new file name contains neither the preset name nor the bracketed id, so the next save
    // can find the preset only through the name attribute inside the file. The fresh UUID avoids a
    // clash with an existing file.
    const auto renamed = fullStateFolder().getChildFile ("renamed by hand " + juce::Uuid().toString() + ".xml");
    ASSERT_TRUE (first.file.moveFileTo (renamed));

    const auto second = writeFullStatePreset (name, {}, processor.parameters);
    ASSERT_TRUE (second.success);
    EXPECT_EQ (second.file, first.file);
    EXPECT_FALSE (renamed.exists());
    // Version 2 shows that the renamed file was read and continued. A save that had missed it
    // would have started at 1.
    EXPECT_EQ (parse (second.file)->getStringAttribute ("version"), "2");
}

// The canonical path is occupied by a file with the same UUID but another preset name. The
// full-state rule treats that file as foreign, so the save stays with the file where the name was
// found.
TEST (PresetFileWrite, FullStateRuleNeverReplacesAnotherPresetAtTheCanonicalName)
{
    presettest::TemporaryFolder temporary;
    const auto folder = temporary.folder;
    const juce::String uuid ("0f8e3c2a-1b4d-4e5f-8a6b-7c8d9e0f1a2b");
    presettest::writeBytes (folder.getChildFile ("hand.xml"),
                            "<PARAMETERS name=\"Mine\" preset_uuid=\"" + uuid + "\" version=\"3\"/>");
    const auto canonical = folder.getChildFile ("Mine [id=" + uuid + "].xml");
    presettest::writeBytes (canonical, "<PARAMETERS name=\"Someone else\" preset_uuid=\"" + uuid + "\"/>");

    const auto target = chooseFullStatePresetTarget (folder, "Mine");
    EXPECT_EQ (target.uuid, uuid);
    EXPECT_EQ (target.file, folder.getChildFile ("hand.xml"));
    // An empty replacedFile means that nothing is to be deleted after the write. The group rule
    // differs here: for it, an equal UUID is enough to write over the canonical file.
    EXPECT_EQ (target.replacedFile, juce::File());
    EXPECT_EQ (parse (canonical)->getStringAttribute ("name"), "Someone else");
}

TEST (PresetFileWrite, GroupRuleHandlesEveryPlaceOfTheSameNameFile)
{
    const juce::String uuid ("0f8e3c2a-1b4d-4e5f-8a6b-7c8d9e0f1a2b");
    const juce::String other ("11111111-2222-4333-8444-555555555555");
    const auto canonicalName = "Mine [id=" + uuid + "].xml";
    // Builds the smallest file the target choice needs: a name to match and a UUID to compare.
    const auto preset = [] (const juce::String& name, const juce::String& id)
    { return "<PARAMETERS name=\"" + name + "\" preset_uuid=\"" + id + "\"/>"; };

    {
        // No same-name file: the canonical file with a new UUID.
        presettest::TemporaryFolder temporary;
        const auto target = chooseGroupPresetTarget (temporary.folder, "Mine");
        EXPECT_TRUE (isValidUuidText (target.uuid));
        EXPECT_EQ (target.file.getFileName(), "Mine [id=" + target.uuid + "].xml");
    }
    {
        // Renamed by hand, canonical name free: moved back.
        presettest::TemporaryFolder temporary;
        const auto hand = presettest::writeBytes (temporary.folder.getChildFile ("hand.xml"), preset ("Mine", uuid));
        // The move happens while the target is being chosen, before any write. The canonical file
        // therefore already exists here and the hand-named one is gone.
        const auto target = chooseGroupPresetTarget (temporary.folder, "Mine");
        EXPECT_EQ (target.file, temporary.folder.getChildFile (canonicalName));
        EXPECT_TRUE (target.file.existsAsFile());
        EXPECT_FALSE (hand.exists());
        EXPECT_EQ (target.replacedFile, juce::File());
    }
    {
        // Canonical name taken by another preset: the same-name file is written in place.
        presettest::TemporaryFolder temporary;
        const auto hand = presettest::writeBytes (temporary.folder.getChildFile ("hand.xml"), preset ("Mine", uuid));
        // The file name carries the preset's UUID, but the attribute inside holds a different one.
        // The content decides whose file it is, not the name.
        presettest::writeBytes (temporary.folder.getChildFile (canonicalName), preset ("Other", other));
        const auto target = chooseGroupPresetTarget (temporary.folder, "Mine");
        EXPECT_EQ (target.file, hand);
        EXPECT_EQ (target.replacedFile, juce::File());
    }
    {
        // Canonical file of the same preset: it is written, the same-name file goes only afterwards.
        presettest::TemporaryFolder temporary;
        const auto hand = presettest::writeBytes (temporary.folder.getChildFile ("hand.xml"), preset ("Mine", uuid));
        const auto canonical =
            presettest::writeBytes (temporary.folder.getChildFile (canonicalName), preset ("Old name", uuid));
        // Two files now carry the same UUID. The canonical one becomes the write target and
        // hand.xml is only noted in replacedFile, so the user's current data stays on disk until
        // the new file is complete.
        const auto target = chooseGroupPresetTarget (temporary.folder, "Mine");
        EXPECT_EQ (target.file, canonical);
        EXPECT_EQ (target.replacedFile, hand);
        EXPECT_TRUE (hand.existsAsFile()) << "nothing is deleted before the write";

        juce::XmlElement xml ("PARAMETERS");
        xml.setAttribute ("name", "Mine");
        // writePresetXml takes the whole target, not just a path, because it also removes
        // replacedFile once the write has succeeded.
        ASSERT_TRUE (writePresetXml (xml, target));
        EXPECT_FALSE (hand.exists());
        EXPECT_EQ (parse (canonical)->getStringAttribute ("name"), "Mine");
    }
}

TEST (PresetFileWrite, AFailedGroupWriteKeepsTheOldSameNameFileAndLeavesNoExtraFile)
{
    presettest::TemporaryFolder temporary;
    const juce::String uuid ("0f8e3c2a-1b4d-4e5f-8a6b-7c8d9e0f1a2b");
    const auto oldText = "<PARAMETERS name=\"Mine\" preset_uuid=\"" + uuid + "\" attack=\"1\"/>";
    const auto hand = presettest::writeBytes (temporary.folder.getChildFile ("hand.xml"), oldText);
    const auto canonical = presettest::writeBytes (temporary.folder.getChildFile ("Mine [id=" + uuid + "].xml"),
                                                   "<PARAMETERS name=\"Old\" preset_uuid=\"" + uuid + "\"/>");

    const auto target = chooseGroupPresetTarget (temporary.folder, "Mine");
    // The rest of the test needs this exact case, in which hand.xml is due for deletion after the
    // write. With any other target its survival would prove nothing.
    ASSERT_EQ (target.file, canonical);

    // Another program puts a folder in the canonical file's place before the write.
    ASSERT_TRUE (canonical.deleteFile());
    // create() also makes missing parent folders, so the canonical path becomes a directory with a
    // file in it. A directory that is not empty cannot be replaced by a file, which forces the
    // write to fail.
    ASSERT_TRUE (canonical.getChildFile ("inside").create().wasOk());

    juce::XmlElement xml ("PARAMETERS");
    xml.setAttribute ("name", "Mine");
    EXPECT_FALSE (writePresetXml (xml, target));
    // Compares the whole text, so hand.xml must be neither deleted nor rewritten.
    EXPECT_EQ (hand.loadFileAsString(), oldText);
    EXPECT_EQ (visibleXmlFiles (temporary.folder), juce::StringArray { "hand.xml" });
    // The two entries are hand.xml and the blocking folder; the file inside that folder is not
    // counted. A leftover temporary file would make three, even a hidden one.
    EXPECT_EQ (countEntries (temporary.folder), 2) << "a temporary file was left behind";
}

// Copies one limiter slot's settings into a preset for the other slot. The two directions differ:
// towards slot two a zero threshold and an enabled flag are added, giving five values, while
// towards slot one there are three.
TEST (PresetFileWrite, SyncedSlotOneCopyTakesSlotOneValuesZeroThresholdsAndEnablesSlotTwo)
{
    presettest::TestProcessor processor;
    // The two slots hold different values throughout, so a copy that read the wrong slot would
    // show, for instance as 77 instead of 33.
    processor.setPlain ("typeLimiter1Slot1", 2.0f);
    processor.setPlain ("typeLimiter2Slot1", 3.0f);
    processor.setPlain ("attackSimpleLimiter1Slot1", 33.0f);
    processor.setPlain ("attackSimpleLimiter2Slot1", 77.0f);
    processor.setPlain ("releaseSimpleLimiter1Slot1", 120.0f);
    processor.setPlain ("releaseSimpleLimiter2Slot1", 240.0f);

    const auto name = uniqueName ("Synced");
    // The target group is given in lower case on purpose. The folder and the category,
    // parameterGroupId and lookupId attributes must still use the upper-case form.
    const auto toSlotTwo = writeParameterGroupPreset (name, "SIMPLE_L1", "simple_l2", processor.parameters);
    ASSERT_TRUE (toSlotTwo.success) << toSlotTwo.errorMessage;
    EXPECT_EQ (toSlotTwo.file.getParentDirectory(),
               PresetGroupDirectories::getInstance().getUserDirectoryForGroup ("SIMPLE_L2"));
    EXPECT_EQ (toSlotTwo.parameterCount, 5);
    EXPECT_TRUE (presettest::hasOnlyCrLfLineEnds (presettest::readBytes (toSlotTwo.file)));
    // Unlike a full-state file, a group preset has the root tag PARAMETERS and keeps its values as
    // root attributes, after the header and under the target slot's ids. It has no PARAM children.
    EXPECT_EQ (presettest::describeWithPython (toSlotTwo.file),
               "PARAMETERS\n"
               "name,description,category,parameterGroupId,isFactory,version,client_updated_at,syncedFrom,lookupId,"
               "preset_uuid,typeLimiter2Slot1,attackSimpleLimiter2Slot1,releaseSimpleLimiter2Slot1,"
               "thresholdSimpleLimiter2Slot1,enabledSimpleLimiter2Slot1\n");

    const auto slotTwo = parse (toSlotTwo.file);
    EXPECT_EQ (slotTwo->getStringAttribute ("description"), "User SIMPLE_L2 preset (synced)");
    EXPECT_EQ (slotTwo->getStringAttribute ("category"), "SIMPLE_L2");
    EXPECT_EQ (slotTwo->getStringAttribute ("parameterGroupId"), "SIMPLE_L2");
    EXPECT_EQ (slotTwo->getStringAttribute ("syncedFrom"), "SIMPLE_L1");
    EXPECT_EQ (slotTwo->getStringAttribute ("lookupId"), "SIMPLE_L2");
    EXPECT_EQ (slotTwo->getStringAttribute ("isFactory"), "0");
    EXPECT_EQ (slotTwo->getStringAttribute ("typeLimiter2Slot1"), "2");
    EXPECT_DOUBLE_EQ (slotTwo->getDoubleAttribute ("attackSimpleLimiter2Slot1"), 33.0);
    EXPECT_DOUBLE_EQ (slotTwo->getDoubleAttribute ("releaseSimpleLimiter2Slot1"), 120.0);
    // The fallback of -1 tells a missing attribute from a stored zero; the usual fallback of 0
    // would hide the difference.
    EXPECT_DOUBLE_EQ (slotTwo->getDoubleAttribute ("thresholdSimpleLimiter2Slot1", -1.0), 0.0);
    EXPECT_EQ (slotTwo->getStringAttribute ("enabledSimpleLimiter2Slot1"), "1");

    const auto toSlotOne = writeParameterGroupPreset (name, "SIMPLE_L2", "SIMPLE_L1", processor.parameters);
    ASSERT_TRUE (toSlotOne.success) << toSlotOne.errorMessage;
    EXPECT_EQ (toSlotOne.parameterCount, 3);
    const auto slotOne = parse (toSlotOne.file);
    EXPECT_EQ (slotOne->getStringAttribute ("typeLimiter1Slot1"), "3");
    // The 77 comes from the live slot-two parameter. The slot-two preset saved above under the
    // same name holds 33, so the copy reads the parameter tree and not that file.
    EXPECT_DOUBLE_EQ (slotOne->getDoubleAttribute ("attackSimpleLimiter1Slot1"), 77.0);
    EXPECT_DOUBLE_EQ (slotOne->getDoubleAttribute ("releaseSimpleLimiter1Slot1"), 240.0);
    EXPECT_EQ (slotOne->getStringAttribute ("syncedFrom"), "SIMPLE_L2");

    // Saved again: same file and UUID, next version.
    const auto again = writeParameterGroupPreset (name, "SIMPLE_L1", "SIMPLE_L2", processor.parameters);
    ASSERT_TRUE (again.success);
    EXPECT_EQ (again.file, toSlotTwo.file);
    EXPECT_EQ (parse (again.file)->getStringAttribute ("version"), "2");
    // slotTwo was parsed before this save and still holds the first file's content in memory, so
    // this compares the old UUID with the new one.
    EXPECT_EQ (parse (again.file)->getStringAttribute ("preset_uuid"), slotTwo->getStringAttribute ("preset_uuid"));
}

// Each failure must return its own message with the group id in upper case. The plain name "x" is
// enough, since none of these calls gets as far as leaving a preset.
TEST (PresetFileWrite, SyncedCopyFailuresNameTheirCause)
{
    presettest::TestProcessor processor;

    const auto noIds = writeParameterGroupPreset ("x", "SIMPLE_L1", "graphs_full", processor.parameters);
    EXPECT_FALSE (noIds.success);
    EXPECT_EQ (noIds.errorMessage, "No parameters found for target group: GRAPHS_FULL");
    EXPECT_EQ (noIds.file, juce::File());

    // None of the soft legacy group's parameters exists in this tree.
    const auto nothingSaved = writeParameterGroupPreset ("x", "SOFT_MVP2", "SOFT_LEGACY", processor.parameters);
    EXPECT_FALSE (nothingSaved.success);
    EXPECT_EQ (nothingSaved.errorMessage, "No parameters saved for synced preset: SOFT_LEGACY");
    EXPECT_EQ (visibleXmlFiles (PresetGroupDirectories::getInstance().getUserDirectoryForGroup ("SOFT_LEGACY")).size(),
               0);

    // A file where the target folder should be.
    const auto folder = PresetGroupDirectories::getInstance().getUserDirectoryForGroup ("ENHANCED_L2");
    // The directory has to go first, because a file can take this path only when no folder is
    // there.
    folder.deleteRecursively();
    presettest::writeBytes (folder, "blocks the folder");
    const auto noFolder = writeParameterGroupPreset ("x", "ENHANCED_L1", "ENHANCED_L2", processor.parameters);
    EXPECT_FALSE (noFolder.success);
    EXPECT_EQ (noFolder.errorMessage, "Could not create target directory for: ENHANCED_L2");
    EXPECT_EQ (folder.loadFileAsString(), "blocks the folder");
    // Clears the blocking file from the shared location, so that later saves to this group can
    // create their folder again.
    folder.deleteFile();
}

TEST (PresetFileWrite, AFailedWriteLeavesNoVisibleFileAndTheTargetUntouched)
{
    presettest::TemporaryFolder temporary;
    const auto target = temporary.folder.getChildFile ("x.xml");
    // Creating a file below x.xml turns the target path into a directory that is not empty, so the
    // finished file cannot be put in its place.
    ASSERT_TRUE (target.getChildFile ("inside.txt").create().wasOk());

    juce::XmlElement xml ("PARAMETERS");
    xml.setAttribute ("name", "x");
    EXPECT_FALSE (writePresetXmlFile (xml, target));
    EXPECT_TRUE (target.getChildFile ("inside.txt").existsAsFile());
    // The single entry is the x.xml directory itself. Any temporary file from the failed attempt
    // would raise the count.
    EXPECT_EQ (countEntries (temporary.folder), 1);
}

TEST (PresetFileWrite, ParameterValuesAreWrittenByKind)
{
    presettest::TestProcessor processor;
    auto& parameters = processor.parameters;
    processor.setPlain ("safety_enabled", 1.0f);
    processor.setPlain ("outputBlockSize", 1000.0f);
    processor.setPlain ("typeLimiter1Slot1", 3.0f);
    processor.setPlain ("safety_attack", 2.5f);

    juce::XmlElement element ("PARAMETERS");
    // Whole values must come out without a decimal part, "1000" and not "1000.0", while 2.5 keeps
    // its fraction. An enabled switch is written as "1", not as "true".
    for (const auto* id : { "safety_enabled", "outputBlockSize", "typeLimiter1Slot1", "safety_attack" })
        EXPECT_TRUE (writeParameterValueAttribute (parameters.getParameter (id), id, &element)) << id;

    EXPECT_EQ (element.getStringAttribute ("safety_enabled"), "1");
    EXPECT_EQ (element.getStringAttribute ("outputBlockSize"), "1000");
    EXPECT_EQ (element.getStringAttribute ("typeLimiter1Slot1"), "3");
    EXPECT_EQ (element.getStringAttribute ("safety_attack"), "2.5");

    // A missing parameter or a missing element gives false instead of a crash, so a caller can
    // pass on a lookup result without checking it first.
    EXPECT_FALSE (writeParameterValueAttribute (nullptr, "x", &element));
    EXPECT_FALSE (writeParameterValueAttribute (parameters.getParameter ("drive"), "drive", nullptr));
}

TEST (PresetFileWrite, AwkwardNamesAreSavedUnderSafeFileNamesAndKeptInTheFile)
{
    presettest::TestProcessor processor;

    // Each of the 120 characters lies between U+3042 and U+3091 and takes three bytes in UTF-8.
    // The name is 360 bytes long, more than a file name may have on common file systems.
    juce::String japanese;
    for (int i = 0; i < 120; ++i)
        japanese << juce::String::charToString ((juce::juce_wchar) (0x3042 + (i % 80)));

    // Each preset name with the file stem it must give. A blank name falls back to "Preset", runs
    // of spaces shrink to one, leading dots go, and characters such as ?, quotes and angle
    // brackets become underscores, while & and the apostrophe stay. The long name is cut to 66
    // characters: 198 bytes plus 46 for the id part and extension make 244, within the limit of
    // 255.
    const std::pair<juce::String, juce::String> cases[] = {
        { "  \t ", "Preset" },
        { "a  b?", "a b_" },
        { "..x", "x" },
        { japanese, japanese.substring (0, 66) },
        { "quote \" and <tag> & 'apostrophe'", "quote _ and _tag_ & 'apostrophe'" },
    };

    for (const auto& [name, fileStem] : cases)
    {
        SCOPED_TRACE (name.toStdString());
        const auto saved = writeFullStatePreset (name, {}, processor.parameters);
        ASSERT_TRUE (saved.success) << saved.errorMessage;

        const auto uuid = parse (saved.file)->getStringAttribute ("preset_uuid");
        EXPECT_EQ (saved.file.getFileName(), fileStem + " [id=" + uuid + "].xml");
        EXPECT_LE (saved.file.getFileName().getNumBytesAsUTF8(), 255u);
        EXPECT_FALSE (saved.file.getFileName().startsWithChar ('.'));
        // Only the file name is altered. The attribute must return the original text, including
        // the leading blanks and the characters cut from the long name.
        EXPECT_EQ (parse (saved.file)->getStringAttribute ("name"), name);

        // Python prints the name as hex of its UTF-8 bytes, so the console's encoding cannot
        // distort it; "..x" becomes 2e2e78. The tab in the first case matters here: XML parsers
        // turn a literal tab in an attribute into a space, so it survives only if written as a
        // character reference.
        const auto pythonName =
            presettest::runPython ("import sys, xml.etree.ElementTree as ET\n"
                                   "print(ET.parse(sys.argv[1]).getroot().get('name').encode('utf-8').hex())\n",
                                   { saved.file.getFullPathName() });
        // A group size of 0 makes JUCE write the hex without spaces, matching Python's form, and
        // trim removes the line end that print adds.
        EXPECT_EQ (pythonName.trim(), juce::String::toHexString (name.toRawUTF8(), (int) name.getNumBytesAsUTF8(), 0));

        // Saved again under the same name: the same file.
        const auto again = writeFullStatePreset (name, {}, processor.parameters);
        EXPECT_EQ (again.file, saved.file);
    }
}
