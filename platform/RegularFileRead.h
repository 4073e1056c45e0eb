#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace platform
{
/** Why readRegularFile gave no bytes. */
enum class FileReadRefusal
{
    none,
    missing,        ///< no entry at the path, or a link that loops or dangles
    notRegularFile, ///< a folder, pipe, device or socket
    tooLarge,       ///< a regular file larger than the cap (also one that grew past it while it was read)
    unreadable      ///< a regular file that could not be opened or read (permissions, an I/O error)
};

/** The bytes of a regular file of at most maxBytes, read once. Anything else is refused without being
    opened: a missing file, a folder, pipe, device or socket, a link that loops or dangles, a file larger
    than maxBytes (also one that grows past it while it is read). */
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes);

/** The same, saying in refusal why nothing was read (none when the bytes came). */
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes, FileReadRefusal& refusal);
} // namespace platform
