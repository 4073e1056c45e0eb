#pragma once

#include "platform/DataFolders.h"
#include "presets/Migration.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace migrationtest
{
/** A definition of that kind whose pending count stays at the number given; its run returns nothing. */
inline Migration::Definition definition (const std::string& id, int kind, int pending)
{
    Migration::Definition d;
    d.id = id;
    d.kind = kind;
    d.pendingCount = [pending] { return pending; };
    d.run = [] (Migration::Progress&) { return Migration::Result {}; };
    return d;
}

inline Migration::Result result (int migrated, std::vector<std::string> messages)
{
    Migration::Result r;
    r.migrated = migrated;
    r.messages = std::move (messages);
    return r;
}

/** Writes down every store call in order. */
struct RecordingStore : Migration::Store
{
    bool hasCompleted (const std::string& id) override
    {
        calls.push_back ("has " + id);
        return false;
    }
    void markCompleted (const std::string& id, const Migration::Result& r) override
    {
        calls.push_back ("mark " + id + " " + std::to_string (r.migrated));
    }
    void appendLog (const std::string& text) override { calls.push_back ("log " + text); }
    bool tryAcquireLock() override
    {
        calls.push_back ("lock");
        return true;
    }
    void releaseLock() override { calls.push_back ("release"); }

    std::vector<std::string> calls;
};

inline juce::File stateFolder() { return getCompanyDataFolder().getChildFile ("shared/state"); }

/** An empty state folder. */
inline void resetState()
{
    stateFolder().deleteRecursively();
    stateFolder().createDirectory();
}

inline juce::String logText() { return stateFolder().getChildFile ("migrations.log").loadFileAsString(); }

/** A lock of another instance whose file was last written that long ago (negative: in the future). */
inline juce::File writeForeignLock (juce::RelativeTime age)
{
    const auto lock = stateFolder().getChildFile ("migrations.lock");
    lock.replaceWithText (
        "{\r\n  \"product\": \"Other Product\",\r\n  \"acquiredAt\": \"2026-01-01T00:00:00.000Z\",\r\n"
        "  \"owner\": \"1-foreign\"\r\n}");
    lock.setLastModificationTime (juce::Time::getCurrentTime() - age);
    return lock;
}

/** Stops the store's clock at the foreign lock's own time plus its age: the file system keeps whole seconds
    and a slow run takes more, so a lock one second short of stale would otherwise go stale during the test. */
inline void holdClockAtAge (Migration::FileStore& store, const juce::File& lock, juce::RelativeTime age)
{
    const auto at = lock.getLastModificationTime().toMilliseconds() + age.inMilliseconds();
    store.currentMillis = [at] { return at; };
}
} // namespace migrationtest
