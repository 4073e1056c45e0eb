#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>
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
};

/** The migrations of this product and their status. Message thread. */
class Registry
{
public:
    Registry() = default;

    void setStore (std::shared_ptr<Store> newStore) { store = std::move (newStore); }
    Store* getStore() const noexcept { return store.get(); }

    void addPrecondition (const std::string& name, std::function<bool()> check)
    {
        preconditions[name] = std::move (check);
    }
    void registerItem (Item item) { items.push_back (std::move (item)); }
    size_t getNumItems() const noexcept { return items.size(); }

    /** Runs every ready item of kind 0, then of kind 1; nothing when no item is registered. */
    void runPendingMigrations();

    std::function<void()> onRegistryChanged;
    juce::ChangeBroadcaster changeBroadcaster;

private:
    bool isReady (const Item& item) const;

    std::vector<Item> items;
    std::map<std::string, bool> completed;
    std::map<std::string, std::function<bool()>> preconditions;
    std::shared_ptr<Store> store;
    bool running = false;
};

/** Installs the store for the context's product and the "migration_needs_desktop" precondition. */
void registerAllMigrations (Registry& registry, const Context& context);
} // namespace Migration
