#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

/**
    Reads files from outside the program (shared settings, themes, records any program of the family may
    write, or a user may damage) before the framework's parsers see them: the file must be a regular file
    within its size cap, the text well-formed UTF-8, nested at most StateChunk::maxXmlDepth levels and free
    of document type declarations. A refused file counts as missing; keepRefused moves it aside so that a
    later save never replaces its bytes.
*/
namespace CheckedFile
{
/** The cap of the product's small settings files (theme, graph layout settings). */
constexpr size_t settingsFileCap = 1 << 20;

/** The file's bytes when it is a regular file of at most maxBytes; nothing otherwise. */
std::optional<juce::MemoryBlock> readBytes (const juce::File& file, size_t maxBytes);

/** The XML element of the bytes (a leading byte-order mark skipped) when the text is safe to parse and
    parses; null otherwise. */
std::unique_ptr<juce::XmlElement> parseXml (const juce::MemoryBlock& bytes);

/** The same for text that is already a string (a value stored inside another file or a host's state). */
std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text);

/** readBytes then parseXml. */
std::unique_ptr<juce::XmlElement> readXml (const juce::File& file, size_t maxBytes);

/** Moves an entry that could not be read to "<name>.bad" beside it (a free numbered name when that is
    taken, so an older copy stays), never opening it; a folder is left where it is. Returns where it went,
    or an empty file when nothing was moved. */
juce::File keepRefused (const juce::File& file);
} // namespace CheckedFile
