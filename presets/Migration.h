#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Migration
{
/** Outcome of one run. */
struct Result
{
    int migrated = 0;
    int skipped = 0;
    int failed = 0;
    /** Free for the run function; nothing here reads them. */
    int reservedCount = 0;
    bool reservedFlag = false;
    std::vector<std::string> messages;
};

using ProgressCallback = std::function<void (int done, int total)>;

/** Handed to a run: the callback is moved in and never called by the registry. */
struct Progress
{
    int done = 0;
    int total = 0;
    ProgressCallback onProgress;
};

/** A condition that blocks a run while unmet. */
struct Precondition
{
    /** Empty counts as met. */
    std::function<bool()> isMet;
    const char* messageKey = nullptr;
    const char* actionKey = nullptr;
    /** The resolving button exists only when actionKey and action are both set. */
    std::function<void()> action;
};

/** One entry a definition offers for picking in the dialog. */
struct Item
{
    std::string id;
    std::string label;
    const char* subtitleKey = nullptr;
    std::string groupLabel;
    std::string groupKey;
    bool selectable = true;
    const char* lockedReasonKey = nullptr;
    bool selectedByDefault = true;
    bool hasCopyOption = false;
    bool keepCopyByDefault = false;
};

/** What the user picked: everything, or the ids (in display order). */
struct Selection
{
    bool all = false;
    std::vector<std::string> ids;
    std::vector<std::string> keepCopyIds;
};

/** One registered migration. Kind 0 runs silently, 1 automatically and shown, any other only by hand. */
struct Definition
{
    std::string id;
    const char* titleKey = nullptr;
    const char* descriptionKey = nullptr;
    int kind = 0;
    /** 1: the run holds the store's shared lock. */
    int lockMode = 0;
    std::vector<Precondition> preconditions;
    /** Pending only while this returns more than 0; never pending without it. */
    std::function<int()> pendingCount;
    std::function<Result (Progress&)> run;
    std::function<std::vector<Item>()> listItems;
    std::function<Result (Progress&, const Selection&)> runSelected;
    const char* actionKey = nullptr;
    std::function<void (std::function<void (bool)>)> syncFirst;
};

/** Where completion records, the log and the cross-instance lock are kept. */
class Store
{
public:
    virtual ~Store() = default;
    virtual bool hasCompleted (const std::string& id) = 0;
    virtual void markCompleted (const std::string& id, const Result& result) = 0;
    virtual void appendLog (const std::string& text) = 0;
    virtual bool tryAcquireLock() = 0;
    virtual void releaseLock() = 0;
};

/**
    The records shared by every product of the family, in <company data folder>/shared/state:
    "migrations.json" (completion records), "migrations.log" (CR LF lines) and "migrations.lock" (held
    for a lockMode 1 run; stale after 10 minutes by its modification time). Every read-change-write runs
    under a short named inter-process lock and a process-wide mutex. A records file that cannot be read
    is moved aside as "migrations.json.corrupt-<ms>" before a new record is written; only a missing file
    counts as empty. Without a data root nothing is written. Any thread.
*/
class FileStore : public Store
{
public:
    explicit FileStore (juce::String productNameToUse);

    bool hasCompleted (const std::string& id) override;
    void markCompleted (const std::string& id, const Result& result) override;
    void appendLog (const std::string& text) override;
    /** Takes the shared lock unless another holder's lock is younger than 10 minutes. A stale lock is
        renamed aside before ours is created exclusively, so two instances breaking it cannot both win. */
    bool tryAcquireLock() override;
    /** Removes the lock only when it carries this store's owner token. */
    void releaseLock() override;

    /** The state folder, created when missing; empty without a data root. */
    juce::File getStateDirectory() const;
    /** The parsed records, or void when the file is missing or unreadable. */
    juce::var readCompletedRecords() const;
    const juce::String& getProductName() const noexcept { return productName; }
    /** Process id and a random number, written into the lock this store takes. */
    const juce::String& getOwnerToken() const noexcept { return ownerToken; }

    /** Writes a JSON file's text: by default through a hidden temporary file that then replaces the
        target. Replaceable so that a failing write can be tried. */
    std::function<bool (const juce::File&, const juce::String&)> writeText;
    /** The clock a lock's age is read against, in milliseconds; replaceable for tests. */
    std::function<juce::int64()> currentMillis;

    static constexpr double staleLockMinutes = 10.0;

private:
    juce::String productName, ownerToken;
};

/** The store's timestamp of a time: local, with milliseconds and the UTC offset ("Z" at offset 0),
    formatted from integers whatever the process's numeric locale. */
juce::String formatTimestamp (juce::Time time);

/**
    The migrations of this product: which are pending and ready, running them one at a time, and
    telling listeners. Definitions and the store are set up before the first refresh and never removed.
    Runs come from the message thread; the lists and the listeners are guarded, so readers and
    notifications may come from any thread (listeners are called on the notifying thread, unlocked).
*/
class Registry
{
public:
    using Listener = std::function<void()>;

    struct Status
    {
        const Definition* definition = nullptr;
        int pendingCount = 0;
        std::vector<const Precondition*> unmet;
        bool isReady() const noexcept { return unmet.empty(); }
    };

    struct CompletedRun
    {
        std::string id;
        Result result;
    };

    Registry() = default;

    void setStore (std::shared_ptr<Store> newStore) { store = std::move (newStore); }
    Store* getStore() const noexcept { return store.get(); }

    /** Appends a definition; before the first refresh only. */
    void registerDefinition (Definition definition) { definitions.push_back (std::move (definition)); }
    size_t getNumDefinitions() const noexcept { return definitions.size(); }

    /** The first definition with that id, or null. */
    const Definition* findItem (const std::string& id) const;

    /** Ready silent definitions first, then ready announced ones; manual ones never. Results dropped. */
    void runPendingMigrations();
    /** Rebuilds the status list; notifies when it changed. */
    void refreshStatus();

    /** Runs one definition now. A refusal (another run going on, the shared lock held elsewhere) comes
        back as the single message; a run that throws comes back with failed 1 and its message, logged
        but not recorded as completed. */
    Result execute (const Definition& definition, ProgressCallback callback, const Selection* selection);
    /** Runs a pending, ready definition with everything. */
    Result runById (const std::string& id, ProgressCallback callback);
    /** Runs a pending, ready definition for a selection. */
    Result runByIdWithSelection (const std::string& id, const Selection& selection, ProgressCallback callback);

    std::vector<Status> getStatus() const;
    std::vector<CompletedRun> getCompletedRuns() const;
    size_t getNumCompletedRuns() const;
    /** True while a run is going on. */
    bool isRunning() const noexcept { return running.load(); }

    /** Over the entries whose kind is not 0. */
    int pendingVisibleCount() const;
    bool hasPendingVisible() const;
    bool hasRunnableVisible() const;

    /** Stores the callback under the next id (1, 2, 3 ...) and returns the id. */
    int addListener (Listener listener);
    void removeListener (int id);
    /** Calls every listener of a copy of the map in id order, unlocked. */
    void notifyListeners();

    /** Host hooks the processor's context reaches; the registry itself never calls them. */
    std::function<void()> onRegistryChanged;
    juce::ChangeBroadcaster changeBroadcaster;

private:
    const Status* findStatusLocked (const std::string& id) const;
    Result refusal (const std::string& id, const std::string& text) const;
    Result runReady (const std::string& id, const Selection* selection, ProgressCallback callback);

    std::deque<Definition> definitions; // stable addresses: the status points into it
    mutable std::mutex listsLock;
    std::vector<Status> status;
    std::vector<CompletedRun> completedRuns;
    std::shared_ptr<Store> store;
    std::map<int, Listener> listeners;
    int nextListenerId = 1;
    std::atomic<bool> running { false };
};

/** Context the processor hands to the registration: identity and the host hooks a definition may use. */
struct Context
{
    juce::String productName;
    bool isDesktop = true;

    std::function<bool()> hasValidSession;
    std::function<void()> notifyRegistryObserver;
    std::function<void()> runWithoutCompletion;
    std::function<void (std::function<void (bool)>)> runCompletionWithFailure;
    std::function<void()> broadcastRegistryChange;
    std::function<juce::var (const juce::String&)> getStateProperty;
    std::function<void (const juce::String&, const juce::var&)> setStateProperty;
    std::function<int (const juce::String&)> getChoiceIndex;
    std::function<void (const juce::String&, int)> setChoiceIndex;
    std::function<bool()> profileSyncSucceededSinceStart;
};

/** Installs the file store for the context's product and defines the "migration_needs_desktop"
    precondition. Registers no definition. */
void registerAllMigrations (Registry& registry, const Context& context);
} // namespace Migration
