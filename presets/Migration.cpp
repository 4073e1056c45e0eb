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

bool Registry::isReady (const Item& item) const
{
    if (completed.count (item.id) != 0 && completed.at (item.id))
        return false;
    for (const auto& name : item.preconditions)
    {
        const auto found = preconditions.find (name);
        if (found == preconditions.end() || ! found->second || ! found->second())
            return false;
    }
    return true;
}

void Registry::runPendingMigrations()
{
    if (items.empty() || running)
        return;

    running = true;
    for (const auto& item : items)
        completed[item.id] = store != nullptr && store->hasCompleted (item.id);

    for (int kind = 0; kind <= 1; ++kind)
    {
        for (const auto& item : items)
        {
            if (item.kind != kind || ! isReady (item) || ! item.run)
                continue;

            const auto result = item.run();
            completed[item.id] = true;
            if (store != nullptr)
            {
                store->markCompleted (item.id, result);
                if (result.message.isNotEmpty())
                    store->appendLog (item.id + ": " + result.message.toStdString());
            }
        }
    }
    running = false;

    if (onRegistryChanged)
        onRegistryChanged();
    changeBroadcaster.sendChangeMessage();
}

void registerAllMigrations (Registry& registry, const Context& context)
{
    registry.setStore (std::make_shared<FileStore> (context.productName));
    const auto needsDesktop = context.isDesktop;
    registry.addPrecondition ("migration_needs_desktop", [needsDesktop] { return needsDesktop; });
}
} // namespace Migration
