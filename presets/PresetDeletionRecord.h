#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The record of deleted user presets, "preset_deletions.json" in the family's shared folder: the UUID
    of every deleted preset ("deleted_uuids", in order, each once) and its deletion time in epoch
    milliseconds as a digit string ("deleted_at"). Every program of the family appends to it, so the
    read-modify-write runs under a named inter-process lock (and a process-wide mutex, since the
    file lock belongs to the process). A record that cannot be read is moved aside as
    "preset_deletions.json.corrupt-<ms>" rather than overwritten; only a missing record starts empty.
*/

/** BASE/shared/preset_deletions.json; empty without a data root. */
juce::File getPresetDeletionRecordFile();

/** Records the preset_uuid of a preset file about to be deleted. True when the file holds no UUID
    (nothing to record), or the record holds the UUID afterwards. */
bool recordPresetDeletion (const juce::File& presetFile);

/** Adds the UUID with the current time. True when it was added or the record already held it; false
    for an empty UUID, without a data root, when the lock could not be had in time, or when the record
    could not be moved aside or written (the old record then stays as it was). */
bool appendPresetDeletion (const juce::String& uuid);

namespace PresetDeletionRecord
{
/** How long an append waits for another program's lock before it gives up. */
constexpr int lockTimeoutMs = 10000;

struct Hooks
{
    /** Called once when another process holds the lock, before this one waits for it. */
    std::function<void()> onWaiting;
    /** Called under the lock after the record has been read, before it is written. */
    std::function<void()> whileLocked;
};

/** appendPresetDeletion with hooks into its locked section. */
bool append (const juce::String& uuid, const Hooks& hooks);
} // namespace PresetDeletionRecord
