/*
 * Runs a product's pending migrations one at a time and keeps their records, log and run lock in a
 * state folder shared between programs. The registry asks its definitions for pending counts,
 * publishes the result as a status list and executes from that list; a finished run goes through
 * the store into the log and records, then the status is rebuilt and listeners are told. Two locks
 * are at work: a short named one around a single change to the state files, and a lock file that
 * stays for the whole of a lockMode 1 run. The store and the definitions have to be in place
 * before the first refresh, since status entries point into the definitions.
 */
#include "presets/Migration.h"

#include "core/CheckedFile.h"

#include "presets/SharedJsonFile.h"

#include "platform/DataFolders.h"
#include "platform/ExclusiveFile.h"
#include "platform/InterProcessLock.h"

#include <algorithm>
#include <exception>

namespace Migration
{
namespace
{
// Serialises every change of the state files among the programs of the family (and this process).
constexpr const char* stateLockName = "Orvalent.migration_state.lock";
constexpr int stateLockTimeoutMs = 10000;
// A records file is a few hundred bytes per migration; anything near this size is not one.
constexpr auto maxRecordsBytes = (juce::int64) CheckedFile::recordFileCap;
constexpr int logBufferBytes = 16384;

juce::String twoDigits (int value) { return juce::String (value).paddedLeft ('0', 2); }

// Callers in this file ignore the return value. They start from a result that means failure, such
// as acquired = false, so an action that never got the lock reads as not done.
bool runLocked (const std::function<void()>& action)
{
    return platform::runWithInterProcessLock (stateLockName, action, {}, stateLockTimeoutMs);
}

juce::String utf8 (const std::string& text) { return juce::String::fromUTF8 (text.data(), (int) text.size()); }

juce::String makeOwnerToken()
{
    // Each half goes through uint32 first: a negative nextInt widened straight to 64 bits would
    // fill the upper half with ones and, in the low part, wipe out the high one. The process id in
    // front keeps tokens of programs running at the same time apart.
    auto& random = juce::Random::getSystemRandom();
    const auto high = (juce::uint64) (juce::uint32) random.nextInt();
    const auto low = (juce::uint64) (juce::uint32) random.nextInt();
    return juce::String (platform::getProcessId()) + "-" +
           juce::String::toHexString ((juce::int64) ((high << 32) | low));
}
} // namespace

juce::String formatTimestamp (juce::Time time)
{
    // Time::toISO8601 prints the seconds with the C library's %f, which follows LC_NUMERIC.
    juce::String text;
    // JUCE counts months from 0, hence the + 1. The fixed widths keep the parts aligned: 5 March
    // 2024, 7:08:09 and 42 ms gives 2024-03-05T07:08:09.042 before the offset.
    text << juce::String (time.getYear()).paddedLeft ('0', 4) << "-" << twoDigits (time.getMonth() + 1) << "-"
         << twoDigits (time.getDayOfMonth()) << "T" << twoDigits (time.getHours()) << ":"
         << twoDigits (time.getMinutes()) << ":" << twoDigits (time.getSeconds()) << "."
         << juce::String (time.getMilliseconds()).paddedLeft ('0', 3);

    const auto offsetMinutes = time.getUTCOffsetSeconds() / 60;
    if (offsetMinutes == 0)
        return text + "Z";

    // The sign is written separately, so the division has to work on the magnitude. An offset of
    // -12600 s is -210 minutes and gives "-03:30"; dividing -210 itself would put a minus into
    // both the hours and the minutes.
    const auto magnitude = std::abs (offsetMinutes);
    text << (offsetMinutes < 0 ? "-" : "+") << twoDigits (magnitude / 60) << ":" << twoDigits (magnitude % 60);
    return text;
}

//==============================================================================
FileStore::FileStore (juce::String productNameToUse)
    : productName (std::move (productNameToUse)), ownerToken (makeOwnerToken())
{
    // Both hooks get working defaults here, so a store is usable as constructed. The write sites
    // still test writeText, because a caller may replace it with an empty function.
    writeText = [] (const juce::File& target, const juce::String& text)
    { return SharedJsonFile::writeText (target, text); };
    currentMillis = [] { return juce::Time::currentTimeMillis(); };
}

juce::File FileStore::getStateDirectory() const
{
    // Without a data root there is no folder to use: never fall back to the file-system root.
    const auto company = getCompanyDataFolder();
    if (company == juce::File())
        return {};

    // Asking for the folder creates it, so even a plain read such as hasCompleted can leave an
    // empty state folder behind. The result of the creation is not checked here; a failure shows
    // up when a file in it is opened or written.
    auto folder = company.getChildFile ("shared").getChildFile ("state");
    if (! folder.exists())
        folder.createDirectory();
    return folder;
}

juce::var FileStore::readCompletedRecords() const
{
    const auto folder = getStateDirectory();
    if (folder == juce::File())
        return {};
    juce::var records;
    // The read status is dropped on purpose of the return type: a missing and an unreadable file
    // both come back as void. markCompleted does its own read because it must tell the two apart.
    SharedJsonFile::readObject (folder.getChildFile ("migrations.json"), records, maxRecordsBytes);
    return records;
}

bool FileStore::hasCompleted (const std::string& id)
{
    // No record, no file and an unreadable file all answer false. The registry does not consult
    // this when it builds its status; there, pendingCount alone decides.
    const auto records = readCompletedRecords();
    if (auto* object = records.getDynamicObject())
        return object->hasProperty (juce::Identifier (utf8 (id)));
    return false;
}

void FileStore::markCompleted (const std::string& id, const Result& result)
{
    const auto folder = getStateDirectory();
    if (folder == juce::File() || id.empty())
        return;

    // The whole read, change and write happens under one lock. If the read were outside it, two
    // programs could start from the same records and the later write would drop the other's entry.
    const auto file = folder.getChildFile ("migrations.json");
    bool movedAside = false;
    runLocked (
        [&]
        {
            if (file.exists() && ! file.existsAsFile())
                return; // a folder in its place: nothing can be written there

            juce::var records;
            const auto read = SharedJsonFile::readObject (file, records, maxRecordsBytes);
            if (read == SharedJsonFile::Read::unreadable)
            {
                // Other products' records live here too: keep the bytes rather than overwrite them.
                if (! SharedJsonFile::moveAside (file))
                    return;
                movedAside = true;
            }
            // Reached with void after a missing file or one just moved aside; either way the
            // record starts from a new empty object.
            if (records.getDynamicObject() == nullptr)
                records = juce::var (new juce::DynamicObject());

            auto* record = new juce::DynamicObject();
            record->setProperty ("completedAt", formatTimestamp (juce::Time::getCurrentTime()));
            record->setProperty ("product", productName);
            record->setProperty ("migrated", result.migrated);
            record->setProperty ("skipped", result.skipped);
            record->setProperty ("failed", result.failed);
            // A second completion under the same id replaces the earlier entry, so the file holds
            // the latest run for each id. The var takes shared ownership of the record object,
            // which needs no delete.
            records.getDynamicObject()->setProperty (juce::Identifier (utf8 (id)), juce::var (record));

            if (writeText)
                writeText (file, SharedJsonFile::toText (records));
        });

    // Logged after the locked action has ended, because appendLog takes the same named lock
    // itself.
    if (movedAside)
        appendLog ("migrations.json could not be read and was moved aside");
}

void FileStore::appendLog (const std::string& text)
{
    const auto folder = getStateDirectory();
    if (folder == juce::File())
        return;

    const auto line = SharedJsonFile::withCrLf (formatTimestamp (juce::Time::getCurrentTime()) + " [" + productName +
                                                "] " + utf8 (text) + "\n");
    // Appends of several processes must not interleave: the same short lock as the records.
    runLocked (
        [&]
        {
            // JUCE opens an existing file with the position at its end, so the write appends. If
            // the file can't be opened the line is dropped silently; logging does not make a run
            // fail.
            juce::FileOutputStream out (folder.getChildFile ("migrations.log"), logBufferBytes);
            if (out.openedOk())
                out.write (line.toRawUTF8(), line.getNumBytesAsUTF8());
        });
}

bool FileStore::tryAcquireLock()
{
    const auto folder = getStateDirectory();
    if (folder == juce::File())
        return false;

    // This file, not the named lock, marks a run in progress. The named lock covers just the check
    // and creation below and is given back before the migration starts.
    const auto lockFile = folder.getChildFile ("migrations.lock");
    bool acquired = false;
    runLocked (
        [&]
        {
            if (lockFile.existsAsFile())
            {
                const auto written = lockFile.getLastModificationTime().toMilliseconds();
                // Milliseconds to minutes: a lock written 540000 ms ago is 9 minutes old and still
                // counts as held, one written 660000 ms ago is 11 and is broken. A time in the
                // future gives a negative age, which is also below the limit.
                const auto ageMinutes = (double) (currentMillis() - written) * 0.001 / 60.0;
                if (ageMinutes < staleLockMinutes)
                    return; // fresh, or written in the future

                // Stale: rename it aside (one step), so no one deletes a lock another instance just made.
                const auto aside = folder.getNonexistentChildFile (
                    "migrations.lock.stale-" + juce::String (juce::Time::currentTimeMillis()), {}, false);
                if (! lockFile.moveFileTo (aside))
                    return;
                aside.deleteFile();
            }

            // Exclusive creation fails if a file is already there, so winning it is what makes the
            // lock ours. The content is written afterwards.
            if (! platform::createFileExclusively (lockFile))
                return;

            auto* object = new juce::DynamicObject();
            object->setProperty ("product", productName);
            object->setProperty ("acquiredAt", formatTimestamp (juce::Time::getCurrentTime()));
            // The token is what releaseLock compares. Without it this store could not recognise
            // its own lock and would leave the file in place.
            object->setProperty ("owner", ownerToken);

            acquired = writeText && writeText (lockFile, SharedJsonFile::toText (juce::var (object)));
            if (! acquired)
                lockFile.deleteFile(); // ours, but unreadable: it would block everyone for 10 minutes
        });
    return acquired;
}

void FileStore::releaseLock()
{
    const auto folder = getStateDirectory();
    if (folder == juce::File())
        return;

    const auto lockFile = folder.getChildFile ("migrations.lock");
    runLocked (
        [&]
        {
            juce::var content;
            // If the lock was judged stale and taken over during a long run, the file now carries
            // another token and must stay. The read is capped at 65536 bytes; anything that does
            // not parse as an object is left alone too.
            if (SharedJsonFile::readObject (lockFile, content, 64 * 1024) == SharedJsonFile::Read::object &&
                content.getProperty ("owner", {}).toString() == ownerToken)
                lockFile.deleteFile();
        });
}

//==============================================================================
const Definition* Registry::findItem (const std::string& id) const
{
    for (const auto& definition : definitions)
        if (definition.id == id)
            return &definition;
    return nullptr;
}

// The counts and conditions are caller-supplied functions, so they run before listsLock is taken.
// One that calls back into a getter such as getStatus would otherwise lock the same non-recursive
// mutex twice.
void Registry::refreshStatus()
{
    std::vector<Status> fresh;
    for (const auto& definition : definitions)
    {
        if (! definition.pendingCount)
            continue;
        const auto count = definition.pendingCount();
        if (count <= 0)
            continue;

        // The entry keeps pointers to the definition and its preconditions. They stay valid
        // because the deque does not move its elements when definitions are appended and none is
        // removed.
        Status entry { &definition, count, {} };
        for (const auto& precondition : definition.preconditions)
            if (precondition.isMet && ! precondition.isMet())
                entry.unmet.push_back (&precondition);
        fresh.push_back (std::move (entry));
    }

    bool changed = false;
    {
        const std::scoped_lock sl (listsLock);
        // Sizes are compared first, so the loop below can index both lists with the same i. The
        // comparison has to come before the move, which replaces the old list.
        changed = fresh.size() != status.size();
        for (size_t i = 0; ! changed && i < fresh.size(); ++i)
            changed = fresh[i].definition != status[i].definition || fresh[i].pendingCount != status[i].pendingCount ||
                      fresh[i].unmet.size() != status[i].unmet.size();
        status = std::move (fresh);
    }

    if (changed)
        notifyListeners();
}

void Registry::runPendingMigrations()
{
    refreshStatus();

    for (const auto kind : { 0, 1 })
    {
        // The ids are collected before anything runs, since execute rebuilds the status list. The
        // next kind reads a fresh list, so an automatic migration that became ready through a
        // silent one is picked up in the same call.
        std::vector<std::string> ids;
        for (const auto& entry : getStatus())
            if (entry.definition->kind == kind && entry.isReady())
                ids.push_back (entry.definition->id);

        for (const auto& id : ids)
            if (const auto* definition = findItem (id))
                execute (*definition, {}, nullptr);
    }
}

Result Registry::execute (const Definition& definition, ProgressCallback callback, const Selection* selection)
{
    // The exchange tests and sets in one step, so of two callers arriving together just one sees
    // false and goes on. This return comes before the guard exists, so it leaves the other run's
    // flag alone.
    if (running.exchange (true))
        return refusal (definition.id, "another migration is running");

    // A copy of the shared pointer keeps this store alive until the guard has released its lock,
    // even if setStore installs another meanwhile.
    const auto currentStore = store;
    bool lockHeld = false;

    // Whatever happens below, the lock goes back and the next run may start.
    struct RunGuard
    {
        // The guard holds a reference to lockHeld, not its value, because the lock is taken after
        // the guard is made. When the lock is refused, held is still false: the flag is cleared
        // but releaseLock is not called.
        std::atomic<bool>& runningFlag;
        Store* lockStore;
        bool& held;
        ~RunGuard()
        {
            if (held && lockStore != nullptr)
                lockStore->releaseLock();
            runningFlag = false;
        }
    };

    Result result;
    bool completed = false;
    {
        const RunGuard guard { running, currentStore.get(), lockHeld };

        if (definition.lockMode == 1 && currentStore != nullptr)
        {
            if (! currentStore->tryAcquireLock())
                return refusal (definition.id, "shared migration lock held by another instance; try again");
            lockHeld = true;
        }

        Progress progress;
        // The count is asked again now rather than taken from the status, which may be older. This
        // call is outside the try block, so an exception from it reaches the caller, with the
        // guard still cleaning up.
        progress.total = definition.pendingCount ? definition.pendingCount() : 0;
        progress.onProgress = std::move (callback);

        try
        {
            if (selection != nullptr && ! selection->all && definition.runSelected)
            {
                // For a partial pick the total is the number of chosen ids: 3 picked out of 10
                // pending gives 3.
                progress.total = (int) selection->ids.size();
                result = definition.runSelected (progress, *selection);
            }
            else if (definition.run)
            {
                result = definition.run (progress);
            }
            // Means that the run returned without throwing, not that it had no failures. A result
            // with failed above 0 is still recorded as completed, with its counts.
            completed = true;
        }
        catch (const std::exception& e)
        {
            result = {};
            result.failed = 1;
            result.messages.push_back (e.what());
        }
        catch (...)
        {
            result = {};
            result.failed = 1;
            result.messages.push_back ("the run stopped with an unknown error");
        }

        if (currentStore != nullptr)
        {
            // Log and record are written inside the guard's scope, so for a lockMode 1 run the
            // shared lock is still held until both are done.
            for (const auto& message : result.messages)
                currentStore->appendLog (definition.id + ": " + message);
            if (completed)
                currentStore->markCompleted (definition.id, result);
        }
    }

    if (completed)
    {
        const std::scoped_lock sl (listsLock);
        completedRuns.push_back ({ definition.id, result });
    }

    // By now the guard has cleared the running flag, so listeners see isRunning() as false. They
    // are told even when the status did not change, because completedRuns may have grown; when it
    // did change they are called twice.
    refreshStatus();
    notifyListeners();
    return result;
}

Result Registry::refusal (const std::string& id, const std::string& text) const
{
    // The counters stay at 0, so a refusal differs from a run that did nothing just by its
    // message.
    Result result;
    result.messages.push_back (id + ": " + text);
    return result;
}

const Registry::Status* Registry::findStatusLocked (const std::string& id) const
{
    for (const auto& entry : status)
        if (entry.definition->id == id)
            return &entry;
    return nullptr;
}

Result Registry::runReady (const std::string& id, const Selection* selection, ProgressCallback callback)
{
    const Definition* definition = nullptr;
    size_t unmet = 0;
    {
        // The lock covers just the lookup. It must be free before execute, which takes it again to
        // add the completed run and refresh the status.
        const std::scoped_lock sl (listsLock);
        if (const auto* entry = findStatusLocked (id))
        {
            definition = entry->definition;
            unmet = entry->unmet.size();
        }
    }

    if (definition == nullptr)
        return refusal (id, "nothing pending");
    // Pending and unmet come from the last refresh; the conditions are not asked again here.
    if (unmet > 0)
        return refusal (id, "blocked by " + std::to_string (unmet) + " precondition(s)");
    if (selection != nullptr && ! selection->all && selection->ids.empty())
        return refusal (id, "nothing selected");

    return execute (*definition, std::move (callback), selection);
}

Result Registry::runById (const std::string& id, ProgressCallback callback)
{
    return runReady (id, nullptr, std::move (callback));
}

Result Registry::runByIdWithSelection (const std::string& id, const Selection& selection, ProgressCallback callback)
{
    return runReady (id, &selection, std::move (callback));
}

std::vector<Registry::Status> Registry::getStatus() const
{
    const std::scoped_lock sl (listsLock);
    return status;
}

std::vector<Registry::CompletedRun> Registry::getCompletedRuns() const
{
    const std::scoped_lock sl (listsLock);
    return completedRuns;
}

size_t Registry::getNumCompletedRuns() const
{
    const std::scoped_lock sl (listsLock);
    return completedRuns.size();
}

int Registry::pendingVisibleCount() const
{
    const std::scoped_lock sl (listsLock);
    int count = 0;
    for (const auto& entry : status)
        if (entry.definition->kind != 0)
            count += entry.pendingCount;
    return count;
}

bool Registry::hasPendingVisible() const
{
    const std::scoped_lock sl (listsLock);
    return std::any_of (status.begin(), status.end(), [] (const Status& s) { return s.definition->kind != 0; });
}

bool Registry::hasRunnableVisible() const
{
    const std::scoped_lock sl (listsLock);
    return std::any_of (status.begin(), status.end(),
                        [] (const Status& s) { return s.definition->kind != 0 && s.isReady(); });
}

int Registry::addListener (Listener listener)
{
    const std::scoped_lock sl (listsLock);
    const auto id = nextListenerId++;
    listeners[id] = std::move (listener);
    return id;
}

void Registry::removeListener (int id)
{
    const std::scoped_lock sl (listsLock);
    listeners.erase (id);
}

void Registry::notifyListeners()
{
    // Calling from a copy lets a listener add or remove listeners without deadlock or a broken
    // iteration. A listener removed while this loop runs can still get this one call, so what it
    // captures has to outlive that.
    std::map<int, Listener> copies;
    {
        const std::scoped_lock sl (listsLock);
        copies = listeners;
    }
    for (const auto& [id, listener] : copies)
        if (listener)
            listener();
}

//==============================================================================
void registerAllMigrations (Registry& registry, const Context& context)
{
    registry.setStore (std::make_shared<FileStore> (context.productName));

    // For definitions that run only in desktop hosts; none is registered in this build.
    Precondition needsDesktop;
    // The flag is captured by value, so the condition does not depend on the context still
    // existing when it is asked.
    needsDesktop.isMet = [isDesktop = context.isDesktop] { return isDesktop; };
    needsDesktop.messageKey = "migration_needs_desktop";
    juce::ignoreUnused (needsDesktop);
}
} // namespace Migration
