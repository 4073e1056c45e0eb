/*
 * Drives the migration registry through its public calls: definitions are registered, a refresh
 * turns their pending counts and preconditions into a status list, and runs are started by id, by
 * selection or as one pass over what is pending. Some tests plug in a recording store, whose call
 * list shows the exact order of logging and marking; others use a file store and look at the lock,
 * log and completion files in the state folder. The definitions' lambdas capture locals of the
 * test, so a run reports back what it did and a changed local alters what the next refresh sees.
 */
#include "MigrationTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace migrationtest;

// The context's session hook counts its calls, so the zero at the end shows that neither
// registration nor an empty pass asked for a session.
TEST (MigrationRegistry, RegistrationInstallsAStoreAndRunsNothing)
{
    Migration::Registry registry;
    Migration::Context context;
    context.productName = "Orvalent Crossfeed 2";
    int hookCalls = 0;
    // Counts and answers in one step: the first call makes hookCalls 1, and 1 > 0 is true.
    context.hasValidSession = [&hookCalls] { return ++hookCalls > 0; };

    Migration::registerAllMigrations (registry, context);
    ASSERT_NE (dynamic_cast<Migration::FileStore*> (registry.getStore()), nullptr);
    EXPECT_EQ (registry.getNumDefinitions(), 0u);

    int notified = 0;
    registry.addListener ([&] { ++notified; });
    registry.runPendingMigrations();
    EXPECT_EQ (hookCalls, 0);
    EXPECT_EQ (notified, 0) << "no definitions: nothing changes, nobody hears of it";
    EXPECT_TRUE (registry.getStatus().empty());
    EXPECT_TRUE (registry.getCompletedRuns().empty());
    EXPECT_FALSE (stateFolder().getChildFile ("migrations.json").exists());
}

// Each refusal must come back as id, colon and reason, with all three counters at zero. The table
// holds only the way a run gets refused; the loop checks for side effects in one place.
TEST (MigrationRegistry, RefusalsComeBackAsTheirSingleMessage)
{
    struct Case
    {
        const char* name;
        // Registers what the case needs on the fresh registry and returns the result of the
        // refused run.
        std::function<Migration::Result (Migration::Registry&)> call;
        std::string expected;
    };

    const Case cases[] = {
        { "fresh registry", [] (Migration::Registry& r) { return r.runById ("x", {}); }, "x: nothing pending" },
        { "nothing pending",
          [] (Migration::Registry& r)
          {
              auto d = definition ("id", 2, 0);
              r.registerDefinition (d);
              r.refreshStatus();
              return r.runById ("id", {});
          },
          "id: nothing pending" },
        { "two unmet preconditions",
          [] (Migration::Registry& r)
          {
              // Of the four preconditions two answer false; the empty one and the true one must
              // not be counted, hence the 2 in the expected text.
              auto d = definition ("id", 2, 1);
              d.preconditions.push_back ({ [] { return false; } });
              d.preconditions.push_back ({}); // an empty check never blocks
              d.preconditions.push_back ({ [] { return false; } });
              d.preconditions.push_back ({ [] { return true; } });
              r.registerDefinition (d);
              r.refreshStatus();
              return r.runById ("id", {});
          },
          "id: blocked by 2 precondition(s)" },
        { "nothing selected",
          [] (Migration::Registry& r)
          {
              r.registerDefinition (definition ("id", 2, 1));
              r.refreshStatus();
              // No ids are added and all is off, so the entry is pending but there is nothing to
              // hand to a run.
              Migration::Selection selection;
              selection.all = false;
              return r.runByIdWithSelection ("id", selection, {});
          },
          "id: nothing selected" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Migration::Registry registry;
        auto store = std::make_shared<RecordingStore>();
        registry.setStore (store);
        int notified = 0;
        registry.addListener ([&] { ++notified; });
        // Taking the difference later keeps the check independent of whether addListener itself
        // calls a new listener.
        const auto notifiedBefore = notified;

        const auto result = c.call (registry);
        EXPECT_EQ (result.messages, std::vector<std::string> { c.expected });
        EXPECT_EQ (result.migrated + result.skipped + result.failed, 0);
        EXPECT_TRUE (store->calls.empty()) << "nothing logged, recorded or locked";
        EXPECT_TRUE (registry.getCompletedRuns().empty());
        // The blocked and unselected cases refresh from an empty list to one entry, which is one
        // notification; a refusal that notified as well would make it 2.
        EXPECT_LE (notified - notifiedBefore, 1) << "at most the refresh's own notification";
    }
}

// The outer run calls execute from its own body, so the registry meets the second run on the same
// thread, without any timing. The refusal must leave no trace in the outer's result, log or
// completion.
TEST (MigrationRegistry, AnInnerRunIsRefusedAndTheOuterGoesOn)
{
    Migration::Registry registry;
    auto store = std::make_shared<RecordingStore>();
    registry.setStore (store);

    Migration::Result inner;
    auto outer = definition ("outer", 2, 1);
    outer.run = [&] (Migration::Progress&)
    {
        // findItem cannot give null here: this body only runs through runById, after the
        // definition has been registered.
        inner = registry.execute (*registry.findItem ("outer"), {}, nullptr);
        return result (3, { "outer done" });
    };
    registry.registerDefinition (outer);
    registry.refreshStatus();

    const auto outcome = registry.runById ("outer", {});
    EXPECT_EQ (inner.messages, std::vector<std::string> { "outer: another migration is running" });
    EXPECT_EQ (outcome.migrated, 3);
    EXPECT_EQ (outcome.messages, std::vector<std::string> { "outer done" });
    ASSERT_EQ (registry.getCompletedRuns().size(), 1u);
    // The log comes before the mark, and the 3 is the migrated count. lockMode is left at its
    // default, with which neither lock nor release appears.
    EXPECT_EQ (store->calls, (std::vector<std::string> { "log outer: outer done", "mark outer 3" }));
    EXPECT_FALSE (registry.isRunning());
}

// At 9 minutes 59 seconds the lock is one second short of stale and still counts as held. The
// refusal must come before the run's body starts.
TEST (MigrationRegistry, AFreshForeignLockRefusesALockedRunAndLeavesTheStoreAlone)
{
    // The checks for absent files at the end rely on this, as a completion file or log left by an
    // earlier test would fail them.
    resetState();
    Migration::Registry registry;
    auto store = std::make_shared<Migration::FileStore> ("Test Product");
    registry.setStore (store);
    const auto age = juce::RelativeTime::minutes (9) + juce::RelativeTime::seconds (59);
    const auto lock = writeForeignLock (age);
    // Has to follow writeForeignLock, because the held time is worked out from the lock file's own
    // modification time.
    holdClockAtAge (*store, lock, age);
    // Read before the run, so a takeover that rewrote the owner or the time would show as a
    // difference.
    const auto lockBytes = lock.loadFileAsString();

    bool ran = false;
    auto d = definition ("id", 2, 1);
    // Asks for the store's shared lock around the run.
    d.lockMode = 1;
    d.run = [&] (Migration::Progress&)
    {
        ran = true;
        return Migration::Result {};
    };
    registry.registerDefinition (d);
    registry.refreshStatus();
    int notified = 0;
    // Added after the refresh, so the notification for the newly pending entry is not counted and
    // the zero below speaks for the refusal alone.
    registry.addListener ([&] { ++notified; });

    const auto outcome = registry.runById ("id", {});
    EXPECT_EQ (outcome.messages,
               std::vector<std::string> { "id: shared migration lock held by another instance; try again" });
    EXPECT_FALSE (ran);
    EXPECT_EQ (notified, 0);
    EXPECT_EQ (lock.loadFileAsString(), lockBytes);
    EXPECT_FALSE (stateFolder().getChildFile ("migrations.json").exists());
    EXPECT_FALSE (stateFolder().getChildFile ("migrations.log").exists());
    EXPECT_FALSE (registry.isRunning());
}

// Six definitions in mixed order show that a pass goes by kind first and keeps registration order
// within a kind: 0 runs before 1, while 2 and -1 are passed over.
TEST (MigrationRegistry, SilentRunsBeforeAnnouncedAndManualNeverRunsByItself)
{
    Migration::Registry registry;
    std::vector<std::string> order;
    auto add = [&] (const std::string& id, int kind)
    {
        // Shared by the count and the run of one definition; both lambdas outlive this call, so a
        // plain local would be gone by then.
        auto done = std::make_shared<bool> (false);
        auto d = definition (id, kind, 1);
        // Drops to 0 once the run has happened. With the helper's fixed count the entry would stay
        // pending and run again in the second pass.
        d.pendingCount = [done] { return *done ? 0 : 1; };
        // id is copied, since the parameter is a reference that may end with the call, while order
        // belongs to the test and can be captured by reference.
        d.run = [&order, id, done] (Migration::Progress&)
        {
            order.push_back (id);
            *done = true;
            return Migration::Result {};
        };
        registry.registerDefinition (d);
    };
    add ("announced-a", 1);
    add ("manual", 2);
    add ("silent-a", 0);
    add ("announced-b", 1);
    add ("silent-b", 0);
    add ("manual-negative", -1);

    registry.runPendingMigrations();
    EXPECT_EQ (order, (std::vector<std::string> { "silent-a", "silent-b", "announced-a", "announced-b" }));
    registry.runPendingMigrations();
    EXPECT_EQ (order.size(), 4u);

    // Two entries are left with a count of 1 each, so the negative kind is counted as visible too.
    EXPECT_EQ (registry.pendingVisibleCount(), 2);
    EXPECT_TRUE (registry.hasPendingVisible());
    EXPECT_TRUE (registry.hasRunnableVisible());
    // The run returns an empty result, so no messages means it was accepted; a refusal would have
    // carried one.
    EXPECT_EQ (registry.runById ("manual", {}).messages.size(), 0u);
    EXPECT_EQ (order.back(), "manual");
}

// The first run closes the condition that the second depends on. Both must still run, as the pass
// gathers its ready entries before starting the first and does not ask their preconditions again.
TEST (MigrationRegistry, AReadinessIsDecidedWhenThePassCollectsIt)
{
    Migration::Registry registry;
    // Has to start as true: with false, second would be blocked at collection and the test would
    // say nothing about later changes.
    bool open = true;
    std::vector<std::string> order;
    auto first = definition ("first", 0, 1);
    first.run = [&] (Migration::Progress&)
    {
        order.push_back ("first");
        open = false; // would block "second", collected already
        return Migration::Result {};
    };
    auto second = definition ("second", 0, 1);
    second.preconditions.push_back ({ [&] { return open; } });
    second.run = [&] (Migration::Progress&)
    {
        order.push_back ("second");
        return Migration::Result {};
    };
    registry.registerDefinition (first);
    registry.registerDefinition (second);

    registry.runPendingMigrations();
    EXPECT_EQ (order, (std::vector<std::string> { "first", "second" }));
}

// Two of the four definitions reach the list. The one counting -1 and the one without a count
// function are left out, while a blocked entry is listed together with its unmet preconditions.
TEST (MigrationRegistry, StatusListsReadyAndBlockedEntriesAndTheVisibleReaders)
{
    Migration::Registry registry;
    bool signedIn = false;
    auto blocked = definition ("blocked", 1, 3);
    blocked.preconditions.push_back ({ [&] { return signedIn; }, "migration_needs_sign_in" });
    registry.registerDefinition (blocked);
    registry.registerDefinition (definition ("silent", 0, 5));
    registry.registerDefinition (definition ("never", 2, -1));
    auto withoutCount = definition ("without-count", 2, 1);
    // The registry must take a missing count as nothing pending instead of calling it.
    withoutCount.pendingCount = nullptr;
    registry.registerDefinition (withoutCount);

    registry.refreshStatus();
    auto status = registry.getStatus();
    ASSERT_EQ (status.size(), 2u);
    EXPECT_EQ (status[0].definition, registry.findItem ("blocked"));
    EXPECT_EQ (status[0].pendingCount, 3);
    // ASSERT and not EXPECT, because unmet[0] below would read past the end of an empty list.
    ASSERT_EQ (status[0].unmet.size(), 1u);
    EXPECT_STREQ (status[0].unmet[0]->messageKey, "migration_needs_sign_in");
    EXPECT_EQ (status[1].definition->id, "silent");
    // The 3 comes from the blocked entry; adding the silent one's 5 would give 8.
    EXPECT_EQ (registry.pendingVisibleCount(), 3) << "silent entries are not counted";
    EXPECT_TRUE (registry.hasPendingVisible());
    // The silent entry is ready, but only visible ones matter here, and the one in the list is
    // blocked until signedIn changes.
    EXPECT_FALSE (registry.hasRunnableVisible());

    signedIn = true;
    registry.refreshStatus();
    EXPECT_TRUE (registry.hasRunnableVisible());
    EXPECT_EQ (registry.findItem ("missing"), nullptr);
}

// Four changes to one entry give one notification each: it appears, its count goes from 2 to 3,
// its precondition stops holding, and it leaves the list at count 0. The repeated refresh in
// between finds the same list and must stay silent.
TEST (MigrationRegistry, RefreshNotifiesOnlyWhenTheListChanged)
{
    Migration::Registry registry;
    int count = 2, notified = 0;
    bool met = true;
    auto d = definition ("id", 2, 0);
    // Replaces the helper's fixed 0 with a live value that each refresh reads anew.
    d.pendingCount = [&] { return count; };
    d.preconditions.push_back ({ [&] { return met; } });
    registry.registerDefinition (d);
    registry.addListener ([&] { ++notified; });

    registry.refreshStatus();
    EXPECT_EQ (notified, 1);
    registry.refreshStatus();
    EXPECT_EQ (notified, 1);
    count = 3;
    registry.refreshStatus();
    EXPECT_EQ (notified, 2);
    met = false;
    registry.refreshStatus();
    EXPECT_EQ (notified, 3);
    count = 0;
    registry.refreshStatus();
    EXPECT_EQ (notified, 4);
}

// The second listener removes itself in the middle of a pass. The third must still be reached in
// that pass, which gives 1, 2, 3, and the next pass gives 1, 3.
TEST (MigrationRegistry, ListenerIdsCountUpAndASelfRemovingListenerHearsThatPassOnly)
{
    Migration::Registry registry;
    std::vector<int> calls;
    EXPECT_EQ (registry.addListener ([&] { calls.push_back (1); }), 1);
    // Declared before its assignment because the lambda refers to it; the id is read when the
    // listener is called, after addListener has returned it.
    int selfId = 0;
    selfId = registry.addListener (
        [&]
        {
            calls.push_back (2);
            registry.removeListener (selfId);
        });
    EXPECT_EQ (selfId, 2);
    EXPECT_EQ (registry.addListener ([&] { calls.push_back (3); }), 3);
    registry.removeListener (42); // not registered: ignored

    registry.notifyListeners();
    registry.notifyListeners();
    EXPECT_EQ (calls, (std::vector<int> { 1, 2, 3, 1, 3 }));
    EXPECT_EQ (registry.addListener ({}), 4) << "ids are never reused";
    registry.notifyListeners(); // an empty callback is skipped
}

// Both functions write to the same locals, which shows the one picked and the total it was given:
// the pending count, 7, for run, and the number of selected ids, 2, for runSelected.
TEST (MigrationRegistry, SelectionsPickRunOrRunSelected)
{
    Migration::Registry registry;
    std::string used;
    int totalSeen = -1;
    std::vector<std::string> idsSeen;
    auto d = definition ("id", 2, 7);
    d.run = [&] (Migration::Progress& progress)
    {
        used = "run";
        totalSeen = progress.total;
        return Migration::Result {};
    };
    d.runSelected = [&] (Migration::Progress& progress, const Migration::Selection& selection)
    {
        used = "runSelected";
        totalSeen = progress.total;
        idsSeen = selection.ids;
        return Migration::Result {};
    };
    registry.registerDefinition (d);
    registry.refreshStatus();

    Migration::Selection all;
    all.all = true;
    // Ids beside all must have no effect: the whole run is picked and its total stays 7, not 1.
    all.ids = { "ignored" };
    registry.runByIdWithSelection ("id", all, {});
    EXPECT_EQ (used, "run");
    EXPECT_EQ (totalSeen, 7);

    // all is left at its default, under which the ids decide; they must arrive in the same order.
    Migration::Selection some;
    some.ids = { "a", "b" };
    registry.runByIdWithSelection ("id", some, {});
    EXPECT_EQ (used, "runSelected");
    EXPECT_EQ (totalSeen, 2);
    EXPECT_EQ (idsSeen, (std::vector<std::string> { "a", "b" }));

    int progressCalls = 0;
    registry.runById ("id", [&] (int, int) { ++progressCalls; });
    EXPECT_EQ (used, "run");
    EXPECT_EQ (progressCalls, 0) << "moved in, never called by the registry";
    // One entry per run: two by selection and one by id. The count never drops from 7, so the same
    // id can be run repeatedly.
    EXPECT_EQ (registry.getCompletedRuns().size(), 3u);
}

// A run that returns with failed entries has still finished, so it is logged, marked and listed,
// unlike one that throws. The mark line ends in 0 because it carries migrated, which this run
// leaves alone, and not the 2 in failed.
TEST (MigrationRegistry, AFailingRunIsStillRecordedAsCompleted)
{
    Migration::Registry registry;
    auto store = std::make_shared<RecordingStore>();
    registry.setStore (store);
    auto d = definition ("id", 2, 1);
    d.run = [] (Migration::Progress&)
    {
        Migration::Result r;
        r.failed = 2;
        r.messages = { "two entries could not be moved" };
        return r;
    };
    registry.registerDefinition (d);
    registry.refreshStatus();

    const auto outcome = registry.runById ("id", {});
    EXPECT_EQ (outcome.failed, 2);
    EXPECT_EQ (store->calls, (std::vector<std::string> { "log id: two entries could not be moved", "mark id 0" }));
    ASSERT_EQ (registry.getCompletedRuns().size(), 1u);
    EXPECT_EQ (registry.getCompletedRuns()[0].result.messages, outcome.messages);
}

// The registry must catch what the run throws and return a result with failed at 1 and one
// message, taken from what() or, for other types, a fixed text. The id is not marked, so the
// second call gets in and can complete it.
TEST (MigrationRegistry, AThrowingRunFailsCleanlyReleasesTheLockAndAllowsTheNextRun)
{
    struct Case
    {
        const char* name;
        std::function<void()> raise;
        std::string message;
    };
    const Case cases[] = {
        { "std::exception", [] { throw std::runtime_error ("disk vanished"); }, "disk vanished" },
        { "anything else", [] { throw 42; }, "the run stopped with an unknown error" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without this, the second case would find the id already completed by the first one.
        resetState();
        Migration::Registry registry;
        registry.setStore (std::make_shared<Migration::FileStore> ("Test Product"));

        int attempts = 0;
        auto d = definition ("throws", 2, 1);
        d.lockMode = 1;
        d.run = [&] (Migration::Progress&)
        {
            // The first run throws and the second returns a migrated count of 1.
            if (++attempts == 1)
                c.raise();
            return result (1, {});
        };
        registry.registerDefinition (d);
        registry.refreshStatus();
        int notified = 0;
        registry.addListener ([&] { ++notified; });

        const auto outcome = registry.runById ("throws", {});
        EXPECT_EQ (outcome.failed, 1);
        EXPECT_EQ (outcome.messages, std::vector<std::string> { c.message });
        EXPECT_FALSE (registry.isRunning());
        EXPECT_FALSE (stateFolder().getChildFile ("migrations.lock").exists()) << "released";
        EXPECT_FALSE (registry.getStore()->hasCompleted ("throws"));
        EXPECT_TRUE (registry.getCompletedRuns().empty());
        // Compares just the end of the log, leaving open what the store writes before the product
        // name.
        EXPECT_TRUE (logText().endsWith ("[Test Product] throws: " + juce::String (c.message) + "\r\n"));
        EXPECT_GE (notified, 1);

        // Would be refused with a message if the running state or the lock had survived the throw.
        const auto second = registry.runById ("throws", {});
        EXPECT_TRUE (second.messages.empty());
        EXPECT_EQ (second.migrated, 1);
        EXPECT_TRUE (registry.getStore()->hasCompleted ("throws"));
    }
}
