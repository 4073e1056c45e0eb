#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace platform
{
/** The bytes of a regular file of at most maxBytes, read once. Anything else is refused without being
    opened: a missing file, a folder, pipe, device or socket, a link that loops or dangles, a file larger
    than maxBytes (also one that grows past it while it is read). */
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes);
} // namespace platform
