#include "presets/Migration.h"

#include "platform/DataFolders.h"

namespace Migration
{
juce::File FileStore::getStateDirectory() const
{
    // Without a data root there is no folder to use: never fall back to the file-system root.
    const auto company = getCompanyDataFolder();
    if (company == juce::File())
        return {};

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
    const auto file = folder.getChildFile ("migrations.json");
    if (! file.existsAsFile())
        return {};
    return juce::JSON::parse (file.loadFileAsString());
}

bool FileStore::hasCompleted (const std::string& id)
{
    const auto records = readCompletedRecords();
    if (auto* object = records.getDynamicObject())
        return object->hasProperty (juce::Identifier (juce::String (id)));
    return false;
}

void FileStore::markCompleted (const std::string& id, const Result& result)
{
    if (getStateDirectory() == juce::File())
        return;

    auto records = readCompletedRecords();
    if (records.getDynamicObject() == nullptr)
        records = juce::var (new juce::DynamicObject());

    auto* record = new juce::DynamicObject();
    record->setProperty ("completedAt", juce::Time::getCurrentTime().toISO8601 (true));
    record->setProperty ("product", productName);
    record->setProperty ("migrated", result.migrated);
    record->setProperty ("skipped", result.skipped);
    record->setProperty ("failed", result.failed);
    records.getDynamicObject()->setProperty (juce::Identifier (juce::String (id)), juce::var (record));

    const auto text = juce::JSON::toString (records).replace ("\r\n", "\n").replace ("\n", "\r\n");
    juce::TemporaryFile temp (getStateDirectory().getChildFile ("migrations.json"), juce::TemporaryFile::useHiddenFile);
    if (temp.getFile().replaceWithText (text, false, false, nullptr))
        temp.overwriteTargetFileWithTemporary();
}

void FileStore::appendLog (const std::string& text)
{
    if (getStateDirectory() == juce::File())
        return;
    const auto line =
        juce::Time::getCurrentTime().toISO8601 (true) + " [" + productName + "] " + juce::String (text) + "\r\n";
    getStateDirectory().getChildFile ("migrations.log").appendText (line, false, false, nullptr);
}

bool FileStore::tryAcquireLock()
{
    if (getStateDirectory() == juce::File())
        return false;
    const auto lockFile = getStateDirectory().getChildFile ("migrations.lock");
    if (lockFile.existsAsFile())
        return false;

    auto* object = new juce::DynamicObject();
    object->setProperty ("product", productName);
    object->setProperty ("acquiredAt", juce::Time::getCurrentTime().toISO8601 (true));
    return lockFile.replaceWithText (juce::JSON::toString (juce::var (object)));
}

void FileStore::releaseLock()
{
    if (getStateDirectory() == juce::File())
        return;
    getStateDirectory().getChildFile ("migrations.lock").deleteFile();
}

std::optional<Item> Registry::findItem (const std::string& id) const
{
    for (const auto& item : items)
        if (item.id == id)
            return item;
    return std::nullopt;
}

std::vector<std::string> Registry::unmetPreconditions (const Item& item) const
{
    std::vector<std::string> unmet;
    for (const auto& name : item.preconditions)
    {
        const auto found = preconditions.find (name);
        if (found == preconditions.end() || ! found->second || ! found->second())
            unmet.push_back (name);
    }
    return unmet;
}

bool Registry::isCompleted (const std::string& id) const
{
    const auto found = completed.find (id);
    return found != completed.end() && found->second;
}

void Registry::rebuildStatus()
{
    for (const auto& item : items)
        if (! isCompleted (item.id))
            completed[item.id] = store != nullptr && store->hasCompleted (item.id);

    std::vector<StatusEntry> fresh;
    for (const auto& item : items)
    {
        if (isCompleted (item.id))
            continue;
        const auto count = item.countPending ? item.countPending() : 1;
        if (count > 0)
            fresh.push_back ({ item, count, unmetPreconditions (item) });
    }

    const juce::ScopedLock sl (lock);
    status = std::move (fresh);
}

void Registry::refreshStatus()
{
    // One rebuild at a time; a run going on rebuilds and notifies at its end anyway.
    if (running.exchange (true))
        return;
    rebuildStatus();
    running = false;
    notifyListeners();
}

void Registry::runPendingMigrations()
{
    if (items.empty() || running.exchange (true))
        return;

    rebuildStatus();

    for (int kind = 0; kind <= 1; ++kind)
    {
        for (const auto& item : items)
        {
            if (item.kind != kind || isCompleted (item.id) || ! unmetPreconditions (item).empty() || ! item.run)
                continue;

            const auto result = item.run();
            completed[item.id] = true;
            {
                const juce::ScopedLock sl (lock);
                runResults.push_back ({ item.id, result.migrated, result.skipped, result.failed, result.message });
            }
            if (store != nullptr)
            {
                store->markCompleted (item.id, result);
                if (result.message.isNotEmpty())
                    store->appendLog (item.id + ": " + result.message.toStdString());
            }
            notifyListeners();
        }
    }

    rebuildStatus();
    running = false;

    notifyListeners();
    if (onRegistryChanged)
        onRegistryChanged();
    changeBroadcaster.sendChangeMessage();
}

std::vector<StatusEntry> Registry::getStatusList() const
{
    const juce::ScopedLock sl (lock);
    return status;
}

std::vector<RunRecord> Registry::getRunResults() const
{
    const juce::ScopedLock sl (lock);
    return runResults;
}

size_t Registry::getNumRunResults() const
{
    const juce::ScopedLock sl (lock);
    return runResults.size();
}

int Registry::addListener (Listener listener)
{
    const juce::ScopedLock sl (lock);
    const auto id = nextListenerId++;
    listeners[id] = std::move (listener);
    return id;
}

void Registry::removeListener (int id)
{
    const juce::ScopedLock sl (lock);
    listeners.erase (id);
}

void Registry::notifyListeners()
{
    std::vector<Listener> copies;
    {
        const juce::ScopedLock sl (lock);
        for (const auto& [id, listener] : listeners)
            if (listener)
                copies.push_back (listener);
    }
    for (const auto& listener : copies)
        listener();
}

void registerAllMigrations (Registry& registry, const Context& context)
{
    registry.setStore (std::make_shared<FileStore> (context.productName));
    const auto needsDesktop = context.isDesktop;
    registry.addPrecondition ("migration_needs_desktop", [needsDesktop] { return needsDesktop; });
}
} // namespace Migration
