#include "presets/PresetDeletionRecord.h"

#include "core/CheckedFile.h"

#include "presets/PresetFileFormat.h"
#include "presets/PresetFolders.h"
#include "presets/SharedJsonFile.h"

#include "platform/InterProcessLock.h"

namespace
{
// The lock file (below /var/tmp on Linux) that every program of the family shares for the record.
constexpr const char* recordLockName = "Orvalent.preset_deletions.lock";
// The record grows by some eighty bytes per deletion and one member of "deleted_at": the JSON scan takes
// 16384 deletions (JsonText::maxObjectMembers), some 1.3 MB, well within the cap.
constexpr auto maxRecordBytes = (juce::int64) CheckedFile::recordFileCap;

/** Reads the record: true with the object, or true with void when there is no record; false when
    something unreadable is there. */
bool readRecord (const juce::File& record, juce::var& content)
{
    return SharedJsonFile::readObject (record, content, maxRecordBytes) != SharedJsonFile::Read::unreadable;
}

/** The record's read-change-write; the caller holds the record's lock. */
bool appendWhileLocked (const juce::File& record, const juce::String& uuid, const PresetDeletionRecord::Hooks& hooks)
{
    if (record.exists() && ! record.existsAsFile())
        return false; // a folder in the record's place: nothing can be written there

    juce::var content;
    if (! readRecord (record, content) && ! SharedJsonFile::moveAside (record))
        return false;

    if (hooks.whileLocked)
        hooks.whileLocked();

    auto object = content.getDynamicObject() != nullptr ? content : juce::var (new juce::DynamicObject());
    auto* properties = object.getDynamicObject();

    auto uuids = properties->getProperty ("deleted_uuids");
    if (! uuids.isArray())
        uuids = juce::Array<juce::var>();

    for (const auto& element : *uuids.getArray())
        if (element.toString() == uuid)
            return true;

    uuids.append (uuid);
    properties->setProperty ("deleted_uuids", uuids);

    auto deletedAt = properties->getProperty ("deleted_at");
    if (deletedAt.getDynamicObject() == nullptr)
        deletedAt = juce::var (new juce::DynamicObject());
    deletedAt.getDynamicObject()->setProperty (uuid, juce::String (juce::Time::currentTimeMillis()));
    properties->setProperty ("deleted_at", deletedAt);

    // Written only as what this reader takes back: laid out again, a record read near the cap can grow past it
    // (then it stays as it was, and this deletion goes unrecorded, instead of being set aside at the next read).
    const auto text = SharedJsonFile::toText (object);
    if ((juce::int64) text.getNumBytesAsUTF8() > maxRecordBytes)
        return false;

    record.getParentDirectory().createDirectory();
    return SharedJsonFile::writeText (record, text);
}
} // namespace

juce::File getPresetDeletionRecordFile()
{
    const auto shared = getSharedDataDirectory();
    return shared == juce::File() ? juce::File() : shared.getChildFile ("preset_deletions.json");
}

bool recordPresetDeletion (const juce::File& presetFile)
{
    const auto xml = readPresetXml (presetFile);
    const auto uuid = xml != nullptr ? xml->getStringAttribute ("preset_uuid") : juce::String();
    return uuid.isEmpty() || appendPresetDeletion (uuid);
}

bool appendPresetDeletion (const juce::String& uuid) { return PresetDeletionRecord::append (uuid, {}); }

namespace PresetDeletionRecord
{
bool append (const juce::String& uuid, const Hooks& hooks)
{
    const auto record = getPresetDeletionRecordFile();
    if (uuid.isEmpty() || record == juce::File())
        return false;

    bool appended = false;
    const auto locked = platform::runWithInterProcessLock (
        recordLockName, [&] { appended = appendWhileLocked (record, uuid, hooks); }, hooks.onWaiting, lockTimeoutMs);
    return locked && appended;
}
} // namespace PresetDeletionRecord
