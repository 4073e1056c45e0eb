/*
 * Runs Migration::FileStore on real files in the state folder and checks what it leaves on disk: a
 * records file keyed by migration id, a text log and a lock file. A test prepares these files,
 * drives the store directly or through a Registry, then reads them back. The folder is shared
 * between tests, so those that depend on its contents start with resetState. The lock goes from
 * tryAcquireLock to releaseLock and belongs to one owner token; the last test lets two processes
 * compete for it.
 */
#include "TestPaths.h"
#include "IsolatedHome.h"
#include "MigrationTestSupport.h"
#include "PresetTestSupport.h"
#include "platform/ExclusiveFile.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace migrationtest;

namespace
{
juce::File recordsFile() { return stateFolder().getChildFile ("migrations.json"); }
juce::File lockFile() { return stateFolder().getChildFile ("migrations.lock"); }

juce::Array<juce::File> corruptCopies()
{
    return stateFolder().findChildFiles (juce::File::findFiles, false, "migrations.json.corrupt-*");
}

/** Sets TZ for one test; the C library reads it again at once. */
struct ScopedTimeZone
{
    // The member is initialised before the body runs, so tzset already sees the new zone.
    explicit ScopedTimeZone (const char* zone) : variable ("TZ", std::string (zone)) { tzset(); }
    ~ScopedTimeZone() { tzset(); }
    testsupport::ScopedEnvironmentVariable variable;
};
} // namespace

TEST (MigrationFileStore, TimestampsAreLocalWithMillisecondsAndTheOffset)
{
    struct Case
    {
        const char* zone;
        const char* expected;
    };
    // POSIX zone strings count hours west of Greenwich, so the sign flips: CET-1 prints as +01:00
    // and NST+3:30 as -03:30. A zero offset prints as Z.
    const Case cases[] = {
        { "UTC0", "2026-03-01T14:05:09.250Z" },
        { "CET-1", "2026-03-01T14:05:09.250+01:00" },
        { "NST+3:30", "2026-03-01T14:05:09.007-03:30" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.zone);
        const ScopedTimeZone zone (c.zone);
        // Months count from zero, so 2 is March. The last argument makes the fields local time,
        // which is why the zone must be set first. The 7 ms case shows the padding to three
        // digits.
        const juce::Time time (2026, 2, 1, 14, 5, 9, juce::String (c.expected).contains (".007") ? 7 : 250, true);
        EXPECT_EQ (Migration::formatTimestamp (time), c.expected);
    }
}

TEST (MigrationFileStore, ARunWritesItsLogLinesThenItsRecordThenReleasesTheLock)
{
    resetState();
    const ScopedTimeZone zone ("CET-1");
    Migration::Registry registry;
    registry.setStore (std::make_shared<Migration::FileStore> ("Test Product"));

    bool lockHeldDuringRun = false;
    auto first = definition ("first", 2, 1);
    first.lockMode = 1;
    first.run = [&] (Migration::Progress&)
    {
        // The lock has to be observed from inside the run, because the file is gone again once
        // runById returns.
        lockHeldDuringRun = lockFile().existsAsFile();
        auto r = result (2, { "moved one", "moved two" });
        r.skipped = 1;
        return r;
    };
    registry.registerDefinition (first);
    auto second = definition ("second", 2, 1);
    second.run = [] (Migration::Progress&) { return result (5, {}); };
    registry.registerDefinition (second);
    registry.refreshStatus();

    registry.runById ("first", {});
    EXPECT_TRUE (lockHeldDuringRun);
    EXPECT_FALSE (lockFile().exists());

    // Splitting at the line feed alone keeps each carriage return visible, and the final line end
    // yields the empty third entry.
    const auto lines = juce::StringArray::fromTokens (logText(), "\n", {});
    ASSERT_EQ (lines.size(), 3) << logText();
    EXPECT_TRUE (lines[0].endsWith (" [Test Product] first: moved one\r"));
    EXPECT_TRUE (lines[1].endsWith (" [Test Product] first: moved two\r"));
    EXPECT_TRUE (lines[2].isEmpty());

    registry.runById ("second", {});
    registry.runById ("first", {}); // re-recorded: keeps its place

    const auto text = recordsFile().loadFileAsString();
    // The first line feed must belong to the first CR LF pair. A file with no line end fails too,
    // since -1 differs from -1 + 1.
    EXPECT_EQ (text.indexOf ("\n"), text.indexOf ("\r\n") + 1);
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CR LF";

    // Python reads keys in file order and parses every timestamp with its local offset.
    const auto script =
        "import json, sys, datetime\n"
        "records = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "print(list(records))\n"
        "for key, value in records.items():\n"
        "    print(key, list(value), value['migrated'], value['skipped'], value['failed'], value['product'])\n"
        "    print(datetime.datetime.fromisoformat(value['completedAt']).utcoffset())\n"
        "for line in open(sys.argv[2], encoding='utf-8', newline=''):\n"
        "    print(datetime.datetime.fromisoformat(line.split(' ')[0]).utcoffset())\n";
    // Each record prints its offset once. The log adds four more: two messages from each run of
    // first, and none from second, whose message list is empty.
    EXPECT_EQ (presettest::runPython (script, { recordsFile().getFullPathName(),
                                                stateFolder().getChildFile ("migrations.log").getFullPathName() }),
               "['first', 'second']\n"
               "first ['completedAt', 'product', 'migrated', 'skipped', 'failed'] 2 1 0 Test Product\n"
               "1:00:00\n"
               "second ['completedAt', 'product', 'migrated', 'skipped', 'failed'] 5 0 0 Test Product\n"
               "1:00:00\n"
               "1:00:00\n1:00:00\n1:00:00\n1:00:00\n");
}

TEST (MigrationFileStore, HasCompletedDependsOnlyOnThePresenceOfTheId)
{
    struct Case
    {
        const char* name;
        const char* content; // null: no file
        bool expected;
    };
    // A null value still counts as completed, and ids are compared with their case. One store
    // serves all cases while the file changes under it, so an answer remembered from an earlier
    // case would fail.
    const Case cases[] = {
        { "missing file", nullptr, false },
        { "empty array", "[]", false },
        { "absent id", "{\"other\": {}}", false },
        { "null value", "{\"id\": null}", true },
        { "record", "{\"id\": {\"completedAt\": \"x\"}}", true },
        { "other case", "{\"ID\": null}", false },
    };

    Migration::FileStore store ("Test Product");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        resetState();
        if (c.content != nullptr)
            presettest::writeBytes (recordsFile(), c.content);
        EXPECT_EQ (store.hasCompleted ("id"), c.expected);
    }
}

TEST (MigrationFileStore, TheStateFolderIsMadeOnFirstUse)
{
    getCompanyDataFolder().getChildFile ("shared").deleteRecursively();
    Migration::FileStore store ("Test Product");
    EXPECT_FALSE (store.hasCompleted ("id"));
    EXPECT_TRUE (stateFolder().isDirectory());
}

TEST (MigrationFileStore, HostileRecordsAreKeptAsideAndNeverCrashTheReader)
{
    juce::MemoryBlock cutUtf8;
    // 0xC3 opens a two-byte character whose second byte never comes; the length 6 leaves out the
    // terminator.
    cutUtf8.append ("{\"caf\xc3", 6);
    juce::MemoryBlock deep;
    deep.setSize (10 * 1024 * 1024);
    deep.fillWith ('[');

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    // [1, 2] is valid JSON, but the records need an object at the top, so it is set aside like
    // unreadable text.
    const Case cases[] = {
        { "not JSON", juce::MemoryBlock ("hello {", 7) },
        { "an array", juce::MemoryBlock ("[1, 2]", 6) },
        { "10 MB of [", deep },
        { "cut UTF-8", cutUtf8 },
    };

    Migration::FileStore store ("Test Product");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        resetState();
        ASSERT_TRUE (recordsFile().replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        EXPECT_FALSE (store.hasCompleted ("id"));
        // One copy is expected after all three calls, so the bad file must be moved aside once and
        // the fresh one then accepted.
        store.markCompleted ("id", result (1, {}));
        EXPECT_TRUE (store.hasCompleted ("id")) << "a fresh records file holds the new record";

        const auto copies = corruptCopies();
        ASSERT_EQ (copies.size(), 1);
        juce::MemoryBlock kept;
        copies[0].loadFileAsData (kept);
        EXPECT_TRUE (kept == c.bytes) << "the old bytes are kept";
        EXPECT_TRUE (logText().contains ("migrations.json could not be read and was moved aside\r\n"));
    }

    SCOPED_TRACE ("a folder in the records' place");
    resetState();
    // create also makes missing parents, so migrations.json becomes a folder here. Marking then
    // has no effect, and the folder stays in place with its content.
    ASSERT_TRUE (recordsFile().getChildFile ("inside").create().wasOk());
    EXPECT_FALSE (store.hasCompleted ("id"));
    store.markCompleted ("id", result (1, {}));
    EXPECT_FALSE (store.hasCompleted ("id"));
    EXPECT_TRUE (recordsFile().getChildFile ("inside").existsAsFile());
    EXPECT_TRUE (corruptCopies().isEmpty());
}

TEST (MigrationFileStore, OtherProductsRecordsSurviveAnUpdate)
{
    resetState();
    // mine starts as null in second place. Updating it must keep that place, while the unknown id
    // new goes to the end.
    presettest::writeBytes (recordsFile(), "{\"theirs\": {\"product\": \"Other\"}, \"mine\": null}");
    Migration::FileStore store ("Test Product");
    store.markCompleted ("mine", result (2, {}));
    store.markCompleted ("new", result (0, {}));

    const auto records = store.readCompletedRecords();
    // The pointer belongs to records, which must stay in scope while object and properties are
    // used.
    auto* object = records.getDynamicObject();
    ASSERT_NE (object, nullptr);
    const auto& properties = object->getProperties();
    ASSERT_EQ (properties.size(), 3);
    EXPECT_EQ (properties.getName (0).toString(), "theirs");
    EXPECT_EQ (properties.getName (1).toString(), "mine");
    EXPECT_EQ (properties.getName (2).toString(), "new");
    EXPECT_EQ (records["theirs"]["product"], juce::var ("Other"));
    EXPECT_EQ ((int) records["mine"]["migrated"], 2);
    EXPECT_TRUE (corruptCopies().isEmpty());
}

TEST (MigrationFileStore, TheLockByAgeAndOwner)
{
    struct Case
    {
        const char* name;
        juce::RelativeTime age;
        bool acquired;
    };
    // The limit is inclusive: a lock aged exactly 10 minutes may be taken over, one second less
    // may not. A time in the future gives a negative age and counts as still held.
    const Case cases[] = {
        { "written 10 minutes ago", juce::RelativeTime::minutes (10), true },
        { "written an hour ago", juce::RelativeTime::hours (1), true },
        { "written 9 min 59 s ago", juce::RelativeTime::minutes (9) + juce::RelativeTime::seconds (59), false },
        { "written just now", juce::RelativeTime(), false },
        { "written in the future", juce::RelativeTime::minutes (-30), false },
    };

    Migration::FileStore store ("Test Product");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        resetState();
        const auto foreignLock = writeForeignLock (c.age);
        // An age that grew while the test ran could carry the 9 min 59 s case over the limit and
        // change its result.
        holdClockAtAge (store, foreignLock, c.age);
        const auto foreign = foreignLock.loadFileAsString();

        EXPECT_EQ (store.tryAcquireLock(), c.acquired);
        const auto content = juce::JSON::parse (lockFile().loadFileAsString());
        if (c.acquired)
        {
            EXPECT_EQ (content["product"], juce::var ("Test Product"));
            EXPECT_EQ (content["owner"], juce::var (store.getOwnerToken()));
            EXPECT_TRUE (content["acquiredAt"].toString().isNotEmpty());
            store.releaseLock();
            EXPECT_FALSE (lockFile().exists());
        }
        else
        {
            EXPECT_EQ (lockFile().loadFileAsString(), foreign);
            store.releaseLock();
            EXPECT_EQ (lockFile().loadFileAsString(), foreign) << "another owner's lock survives our release";
        }
        // The pattern needs a dot after lock, so it skips the lock itself and finds only side
        // files left by the attempt.
        EXPECT_EQ (stateFolder().findChildFiles (juce::File::findFiles, false, "migrations.lock.*").size(), 0);
    }
}

TEST (MigrationFileStore, TwoInstancesInOneProcessHoldTheLockInTurn)
{
    resetState();
    Migration::FileStore first ("Test Product"), second ("Test Product");
    // Both stores share a process id, so the id alone could not tell them apart; the token must
    // differ after the dash.
    EXPECT_NE (first.getOwnerToken(), second.getOwnerToken());
    EXPECT_TRUE (first.getOwnerToken().startsWith (juce::String (platform::getProcessId()) + "-"));

    ASSERT_TRUE (first.tryAcquireLock());
    EXPECT_FALSE (second.tryAcquireLock());
    second.releaseLock();
    EXPECT_TRUE (lockFile().existsAsFile()) << "not second's to release";
    first.releaseLock();
    EXPECT_TRUE (second.tryAcquireLock());
    second.releaseLock();
}

TEST (MigrationFileStore, AFailedLockWriteLeavesNoLock)
{
    resetState();
    Migration::FileStore store ("Test Product");
    // The store writes its lock text through this replaceable function, so returning false acts as
    // a failed write. A lock file left behind could keep others out until it reached the age
    // limit.
    store.writeText = [] (const juce::File&, const juce::String&) { return false; };
    EXPECT_FALSE (store.tryAcquireLock());
    EXPECT_FALSE (lockFile().exists());

    Migration::FileStore other ("Test Product");
    EXPECT_TRUE (other.tryAcquireLock()) << "nobody is blocked";
    other.releaseLock();

    SCOPED_TRACE ("a folder in the lock's place");
    ASSERT_TRUE (lockFile().createDirectory());
    EXPECT_FALSE (other.tryAcquireLock());
    EXPECT_TRUE (lockFile().isDirectory());
}

TEST (MigrationFileStore, OfTwoProcessesBreakingOneStaleLockExactlyOneHoldsIt)
{
    const auto markers = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("orvalent-migration-lock-" + juce::Uuid().toString());
    ASSERT_TRUE (markers.createDirectory());

    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE (round);
        resetState();
        // Eleven minutes is past the ten-minute limit, so both processes find a lock they may
        // break.
        writeForeignLock (juce::RelativeTime::minutes (11));
        const auto go = markers.getChildFile ("go" + juce::String (round));

        juce::OwnedArray<juce::ChildProcess> racers;
        for (int i = 0; i < 2; ++i)
        {
            auto* racer = racers.add (new juce::ChildProcess());
            ASSERT_TRUE (racer->start (juce::StringArray {
                testpaths::presetHelper, "migration-lock", go.getFullPathName(),
                markers.getChildFile ("result" + juce::String (round) + "-" + juce::String (i)).getFullPathName() }));
        }
        // Created only after both processes have started, so the signal cannot appear while one is
        // still to be launched.
        ASSERT_TRUE (go.create().wasOk());

        int holders = 0;
        for (int i = 0; i < racers.size(); ++i)
        {
            ASSERT_TRUE (racers[i]->waitForProcessToFinish (120000));
            EXPECT_EQ (racers[i]->getExitCode(), 0u);
            // A missing or empty result reads as 0, so with results of 0 or 1 a sum of 1 means a
            // single process got the lock.
            holders += markers.getChildFile ("result" + juce::String (round) + "-" + juce::String (i))
                           .loadFileAsString()
                           .getIntValue();
        }
        EXPECT_EQ (holders, 1);
        // The lock outlives both processes here, and the product name shows that the winner's
        // content replaced the foreign one.
        EXPECT_EQ (juce::JSON::parse (lockFile().loadFileAsString())["product"], juce::var ("Racer"));
    }
    markers.deleteRecursively();
}
