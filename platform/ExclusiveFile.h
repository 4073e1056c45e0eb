#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace platform
{
/** Creates the file only when nothing of that name exists, in one step of the file system (unlike
    juce::File::create, which tests first and creates after). True when this call created it (empty);
    false when something of that name already existed or the file could not be created. Any thread. */
bool createFileExclusively (const juce::File& file);

/** Creates the file as createFileExclusively does (a symbolic link of that name counts as taken) and returns a
    stream that writes into the file this call created, whatever happens to the name meanwhile; null when the
    name was taken or the file could not be created. Writes are unbuffered. Any thread. */
std::unique_ptr<juce::OutputStream> createFileExclusivelyForWriting (const juce::File& file);

/** Renames source to target only while nothing of the target's name exists, in one step where the file system
    allows it, so a file that appears there meanwhile is never replaced. False when the target's name is taken
    or the rename failed (source is then left as it was). Any thread. */
bool moveFileWithoutReplacing (const juce::File& source, const juce::File& target);

/** The operating system's id of this process. */
juce::int64 getProcessId();
} // namespace platform
