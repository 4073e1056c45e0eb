#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Migration
{
struct Result
{
    int migrated = 0;
    int skipped = 0;
    int failed = 0;
    juce::String message;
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

/** Records kept in the shared state folder of the company data root. */
class FileStore : public Store
{
public:
    explicit FileStore (juce::String productNameToUse) : productName (std::move (productNameToUse)) {}

    bool hasCompleted (const std::string& id) override;
    void markCompleted (const std::string& id, const Result& result) override;
    void appendLog (const std::string& text) override;
    bool tryAcquireLock() override;
    void releaseLock() override;

    juce::File getStateDirectory() const;
    juce::var readCompletedRecords() const;
    const juce::String& getProductName() const noexcept { return productName; }

private:
    juce::String productName;
};

/** What the host hands the registration: identity and the hooks a migration may call. */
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
    std::function<void()> reservedHook10;
    std::function<void()> reservedHook11;
    std::function<void()> reservedHook12;
};

/** One migration step of stored data. */
struct Item
{
    std::string id;
    int kind = 0;
    std::vector<std::string> preconditions;
    std::function<Result()> run;
    /** How many entries wait for this item; null counts one while the item has not run. */
    std::function<int()> countPending;
};

/** An item with pending work: its pending count and the preconditions it still misses. */
struct StatusEntry
{
    Item item;
    int pendingCount = 0;
    std::vector<std::string> unmetPreconditions;
};

/** What one run of an item reported. */
struct RunRecord
{
    std::string itemId;
    int migrated = 0;
    int skipped = 0;
    int failed = 0;
    juce::String message;
};

/**
    The migrations of this product and their status. Items, preconditions and the store are set up on
    the message thread; the status, the run results and the listeners may be read and changed on any
    thread, and listeners are called on the thread that notifies.
*/
class Registry
{
public:
    using Listener = std::function<void()>;

    Registry() = default;

    void setStore (std::shared_ptr<Store> newStore) { store = std::move (newStore); }
    Store* getStore() const noexcept { return store.get(); }

    void addPrecondition (const std::string& name, std::function<bool()> check)
    {
        preconditions[name] = std::move (check);
    }
    void registerItem (Item item) { items.push_back (std::move (item)); }
    size_t getNumItems() const noexcept { return items.size(); }

    /** The item with that id, or none. */
    std::optional<Item> findItem (const std::string& id) const;

    /** Refreshes the status list, runs every ready item (no unmet precondition) of kind 0, then of
        kind 1, each run appending a record, refreshes the status list again and notifies the
        listeners. Nothing when no item is registered or a run is going on. */
    void runPendingMigrations();

    /** Rebuilds the status list from the items and the store, then notifies the listeners; nothing while a
        run or another rebuild is going on (a run notifies at its end). */
    void refreshStatus();

    /** One entry per item with pending work, in registration order. */
    std::vector<StatusEntry> getStatusList() const;
    /** One record per executed item, oldest first; it only grows. */
    std::vector<RunRecord> getRunResults() const;
    size_t getNumRunResults() const;

    /** Stores the callback under the next id and returns the id. */
    int addListener (Listener listener);
    void removeListener (int id);
    /** Calls every listener on this thread (none of them under a lock). */
    void notifyListeners();

    std::function<void()> onRegistryChanged;
    juce::ChangeBroadcaster changeBroadcaster;

private:
    std::vector<std::string> unmetPreconditions (const Item& item) const;
    bool isCompleted (const std::string& id) const;
    void rebuildStatus();

    std::vector<Item> items;
    std::map<std::string, bool> completed;
    std::map<std::string, std::function<bool()>> preconditions;
    std::shared_ptr<Store> store;
    std::atomic<bool> running { false };

    juce::CriticalSection lock;
    std::vector<StatusEntry> status;
    std::vector<RunRecord> runResults;
    std::map<int, Listener> listeners;
    int nextListenerId = 0;
};

/** Installs the store for the context's product and the "migration_needs_desktop" precondition. */
void registerAllMigrations (Registry& registry, const Context& context);
} // namespace Migration
