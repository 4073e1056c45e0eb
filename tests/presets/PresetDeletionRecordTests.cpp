/*
 * Checks the JSON record of deleted preset UUIDs: what an append writes, when it leaves the file
 * untouched, and what happens when the file cannot be read or written again. Each test clears the
 * record first, because they all work on the one path that getPresetDeletionRecordFile gives.
 * Results are compared as raw bytes, which shows any rewrite, or through Python, so that a second
 * JSON reader judges the output and not the code that wrote it.
 */
#include "TestPaths.h"
#include "PresetTestSupport.h"
#include "TestSupport.h"
#include "presets/PresetDeletionRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
/** Removes the record and everything moved aside beside it. */
juce::File freshRecord()
{
    const auto record = getPresetDeletionRecordFile();
    record.getParentDirectory().createDirectory();
    // The trailing * takes the record and its moved-aside copies together. Folders are included,
    // as one test puts a folder in the record's place.
    for (const auto& file : record.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false,
                                                                        "preset_deletions.json*"))
        file.deleteRecursively();
    return record;
}

// Unreadable records that were moved aside, found by their suffix; an empty array means that
// nothing was.
juce::Array<juce::File> corruptRecordCopies()
{
    const auto record = getPresetDeletionRecordFile();
    return record.getParentDirectory().findChildFiles (juce::File::findFiles, false, "preset_deletions.json.corrupt-*");
}

/** Python's reading of the record: member names in order, the UUIDs, and for each deleted_at value its
    JSON type and whether it is all digits. */
juce::String describeRecord()
{
    // A time stored as a JSON number would have no isdigit and stop the script with an error, so a
    // line ending in "str True" stands for a string of digits.
    return presettest::runPython ("import sys, json\n"
                                  "record = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                                  "print(','.join(record.keys()))\n"
                                  "print(','.join(record['deleted_uuids']))\n"
                                  "for key, value in record['deleted_at'].items():\n"
                                  "    print(key, type(value).__name__, value.isdigit())\n",
                                  { getPresetDeletionRecordFile().getFullPathName() });
}

// Contains letters, so its upper-case form is a different string; uuidB is digits only and would
// not serve for that.
const juce::String uuidA ("0f8e3c2a-1b4d-4e5f-8a6b-7c8d9e0f1a2b");
const juce::String uuidB ("11111111-2222-4333-8444-555555555555");
} // namespace

// A true result means that the UUID is in the record, not that the file was written: the repeated
// append succeeds without changing a byte.
TEST (PresetDeletionRecord, RecordsEachUuidOnceWithDigitStringTimesAndCrLfLines)
{
    const auto record = freshRecord();
    // Lower bound for the stored time; the clock read at the end of the test is the upper one.
    const auto before = juce::Time::currentTimeMillis();

    EXPECT_TRUE (appendPresetDeletion (uuidA));
    EXPECT_TRUE (appendPresetDeletion (uuidA.toUpperCase())); // differs in case: recorded as well
    const auto bytes = presettest::readBytes (record);

    EXPECT_TRUE (appendPresetDeletion (uuidA));
    EXPECT_EQ (presettest::readBytes (record), bytes) << "a UUID already held leaves the file as it was";

    EXPECT_TRUE (presettest::hasOnlyCrLfLineEnds (bytes));
    EXPECT_NE (bytes.find ("\r\n"), std::string::npos);
    // bytes[0] below needs a file that is not empty, so a shorter one ends the test here.
    ASSERT_GE (bytes.size(), 3u);
    EXPECT_EQ (bytes[0], '{') << "no byte-order mark";

    // Both spellings appear in the order they were appended, in the list as well as among the keys
    // of deleted_at.
    EXPECT_EQ (describeRecord(), "deleted_uuids,deleted_at\n" + uuidA + "," + uuidA.toUpperCase() + "\n" + uuidA +
                                     " str True\n" + uuidA.toUpperCase() + " str True\n");

    const auto stored = juce::JSON::parse (record);
    // Present-day milliseconds since 1970 do not fit in 32 bits, so the string is read as a 64-bit
    // number.
    const auto time = stored["deleted_at"][juce::Identifier (uuidA)].toString().getLargeIntValue();
    EXPECT_GE (time, before);
    EXPECT_LE (time, juce::Time::currentTimeMillis());
}

TEST (PresetDeletionRecord, AFullRecordIsWrittenWholeWithCrLfLines)
{
    // Fifty thousand deletions, each on a line of its own: the line ends are changed in one pass.
    const auto record = freshRecord();
    constexpr int numDeleted = 50000;
    juce::Array<juce::var> uuids;
    for (int i = 0; i < numDeleted; ++i)
        uuids.add ("u" + juce::String (i));
    // The juce::var made from it below takes ownership by reference count, so it is not deleted
    // here.
    auto* object = new juce::DynamicObject();
    object->setProperty ("deleted_uuids", uuids);
    ASSERT_TRUE (record.replaceWithText (juce::JSON::toString (juce::var (object))));

    EXPECT_TRUE (appendPresetDeletion (uuidA));

    const auto bytes = presettest::readBytes (record);
    EXPECT_TRUE (presettest::hasOnlyCrLfLineEnds (bytes));
    const auto stored = juce::JSON::parse (record);
    ASSERT_TRUE (stored["deleted_uuids"].isArray());
    // 50000 seeded entries and the new one make 50001, with the new one last, at index 50000.
    EXPECT_EQ (stored["deleted_uuids"].getArray()->size(), numDeleted + 1);
    EXPECT_EQ (stored["deleted_uuids"][numDeleted].toString(), uuidA);
}

// The list alone decides whether a UUID is held; a missing time is not filled in later.
TEST (PresetDeletionRecord, AUuidHeldWithoutItsTimeIsNotWrittenAgain)
{
    const auto record = freshRecord();
    // Written on one line, a layout the writer does not use, so even a rewrite with the same
    // content would change the bytes.
    presettest::writeBytes (record, "{\"deleted_uuids\": [\"" + uuidA + "\"], \"deleted_at\": {}}");
    const auto bytes = presettest::readBytes (record);

    EXPECT_TRUE (appendPresetDeletion (uuidA));
    EXPECT_EQ (presettest::readBytes (record), bytes);
}

// A record that parses to an object is mended in place and not moved aside. The text under
// deleted_uuids gives way to an array at the same position, deleted_at is added at the end, and
// the other members are kept.
TEST (PresetDeletionRecord, AStringListBecomesAnArrayAndOtherMembersStayInOrder)
{
    const auto record = freshRecord();
    presettest::writeBytes (record, R"({"owner": "another program", "deleted_uuids": "not a list", "count": 3})");

    EXPECT_TRUE (appendPresetDeletion (uuidA));
    EXPECT_EQ (describeRecord(), "owner,deleted_uuids,count,deleted_at\n" + uuidA + "\n" + uuidA + " str True\n");
    EXPECT_EQ (juce::JSON::parse (record)["owner"].toString(), "another program");
    EXPECT_TRUE (corruptRecordCopies().isEmpty());
}

// None of these contents can serve as a record, although the array and the thirty-digit number are
// valid JSON. The append must still succeed, with the old bytes kept under another name.
TEST (PresetDeletionRecord, AnUnreadableRecordIsMovedAsideAndANewOneStarted)
{
    // 10485760 opening brackets: a reader that called itself once per bracket would run out of
    // stack.
    const std::string deepArrays (10 * 1024 * 1024, '[');
    // In the last entry the string ends after two bytes of a character whose first byte, e3,
    // announces three.
    const std::pair<const char*, std::string> cases[] = {
        { "not JSON", "this is not JSON" },
        { "ten megabytes of [", deepArrays },
        { "thirty-digit number", R"({"deleted_uuids": [], "n": 123456789012345678901234567890})" },
        { "an array, not an object", "[1, 2, 3]" },
        { "cut UTF-8", "{\"deleted_uuids\": [\"\xe3\x81\"]}" },
    };

    for (const auto& [label, content] : cases)
    {
        SCOPED_TRACE (label);
        // Also clears the copy left by the case before; otherwise the count of 1 below would grow
        // with each round.
        const auto record = freshRecord();
        ASSERT_TRUE (record.replaceWithData (content.data(), content.size()));
        const auto bytes = presettest::readBytes (record);

        EXPECT_TRUE (appendPresetDeletion (uuidB));

        const auto aside = corruptRecordCopies();
        ASSERT_EQ (aside.size(), 1);
        EXPECT_TRUE (
            aside[0].getFileName().fromFirstOccurrenceOf ("corrupt-", false, false).containsOnly ("0123456789"));
        EXPECT_EQ (presettest::readBytes (aside[0]), bytes) << "the old record is kept as it was";
        EXPECT_EQ (describeRecord(), "deleted_uuids,deleted_at\n" + uuidB + "\n" + uuidB + " str True\n");
    }
    freshRecord();
}

// With no UUID to record, the answer is true for a preset without one, for a missing file and for
// text that is not XML. The record is not even created until a preset with preset_uuid comes.
TEST (PresetDeletionRecord, PresetFilesWithoutUuidRecordNothing)
{
    const auto record = freshRecord();
    presettest::TemporaryFolder temporary;

    const auto noUuid = presettest::writeBytes (temporary.folder.getChildFile ("a.xml"), "<PARAMETERS name=\"a\"/>");
    EXPECT_TRUE (recordPresetDeletion (noUuid));
    EXPECT_TRUE (recordPresetDeletion (temporary.folder.getChildFile ("missing.xml")));
    EXPECT_TRUE (recordPresetDeletion (presettest::writeBytes (temporary.folder.getChildFile ("b.xml"), "not xml")));
    EXPECT_FALSE (record.exists());

    const auto withUuid = presettest::writeBytes (temporary.folder.getChildFile ("c.xml"),
                                                  "<PARAMETERS name=\"c\" preset_uuid=\"" + uuidA + "\"/>");
    EXPECT_TRUE (recordPresetDeletion (withUuid));
    EXPECT_EQ (describeRecord(), "deleted_uuids,deleted_at\n" + uuidA + "\n" + uuidA + " str True\n");

    // Handed straight to the append, a missing UUID is a failure.
    EXPECT_FALSE (appendPresetDeletion ({}));
}

// A folder must not be treated like an unreadable record: the append fails, nothing is moved aside
// and the folder keeps its contents.
TEST (PresetDeletionRecord, AFolderInTheRecordsPlaceFailsAndStays)
{
    const auto record = freshRecord();
    // create also makes missing parent folders, which turns the record's own path into a folder.
    ASSERT_TRUE (record.getChildFile ("inside").create().wasOk());

    EXPECT_FALSE (appendPresetDeletion (uuidA));
    EXPECT_TRUE (record.getChildFile ("inside").existsAsFile());
    EXPECT_TRUE (corruptRecordCopies().isEmpty());
    // The folder would otherwise go on blocking appends to this path after the test.
    freshRecord();
}

// The overlap is forced: while the first append holds the lock, the hook starts a second process
// and waits until it reports that it is waiting. Had both read the same old record, the later
// write would drop the other's UUID.
TEST (PresetDeletionRecord, TwoProcessesAppendingAtOnceAreBothRecorded)
{
    freshRecord();
    const auto markers = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("orvalent-deletions-" + juce::Uuid().toString());
    ASSERT_TRUE (markers.createDirectory());

    // Lives outside the hook, because the process can finish only after the first append has let
    // go of the lock.
    juce::ChildProcess secondProcess;
    bool started = false, secondWasWaiting = false;

    PresetDeletionRecord::Hooks hooks;
    hooks.whileLocked = [&]
    {
        // The record has been read; the second process now reads it as well unless the lock holds it off.
        started = secondProcess.start (
            juce::StringArray { testpaths::presetHelper, "append", uuidB, markers.getFullPathName() });
        // The && skips the wait when the process did not start.
        secondWasWaiting =
            started && testsupport::pumpUntil ([&] { return markers.getChildFile ("waiting").exists(); }, 20000);
    };
    EXPECT_TRUE (PresetDeletionRecord::append (uuidA, hooks));

    ASSERT_TRUE (started);
    EXPECT_TRUE (secondWasWaiting) << "the second process found the lock taken";
    // Waiting for the exit inside the hook would leave each process waiting for the other.
    ASSERT_TRUE (secondProcess.waitForProcessToFinish (20000));
    EXPECT_EQ (secondProcess.getExitCode(), 0u);

    EXPECT_EQ (describeRecord(), "deleted_uuids,deleted_at\n" + uuidA + "," + uuidB + "\n" + uuidA + " str True\n" +
                                     uuidB + " str True\n");
    markers.deleteRecursively();
    freshRecord();
}

TEST (PresetDeletionRecord, ARecordThatWouldOutgrowItsCapWhenWrittenAgainStaysAsItWas)
{
    // Compact nested arrays the reader takes, which the writer's layout (a line and an indent per element) would
    // blow up past the cap: the record is not rewritten, so the next read still takes it.
    std::string content = R"({"a":{"a":{"a":{"a":{"a":{"a":{"a":{"a":{"a":{"a":[)";
    // 900 << 10 is 921600 bytes, and each round adds 4, which makes about 230000 small arrays.
    while (content.size() < (900 << 10))
        content += "[1],";
    // The last element has no comma after it, and the ten braces close the ten objects opened
    // above, so the text is valid JSON.
    content += "[1]]}}}}}}}}}}";
    const auto record = freshRecord();
    ASSERT_TRUE (record.replaceWithData (content.data(), content.size()));

    EXPECT_FALSE (appendPresetDeletion (uuidA));
    EXPECT_EQ (presettest::readBytes (record), content);
    EXPECT_TRUE (corruptRecordCopies().isEmpty());
    EXPECT_FALSE (appendPresetDeletion (uuidB)) << "read again, it is still the same record";
    EXPECT_TRUE (corruptRecordCopies().isEmpty());
}
