#pragma once

#include "platform/RegularFileRead.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

/**
    The one way the product reads a file or an answer from outside the program (shared settings, themes,
    presets, records any program of the family may write, a stored session, a server's answer) before
    the framework's parsers see it: a regular file within its size cap, read once; the text well-formed
    UTF-8; XML nested at most StateChunk::maxXmlDepth levels without document types, with number texts
    the framework converts without overflow; JSON nested at most JsonText::maxDepth levels with numbers
    of bounded length. A refused file counts as missing; keepRefused moves it aside so that a later save
    never replaces its bytes.
*/
namespace CheckedFile
{
/** Small settings files: theme, graph layout settings, stored session, window state. */
constexpr size_t settingsFileCap = 1 << 20;
/** Presets and the records the programs of the family share. */
constexpr size_t recordFileCap = 4 << 20;

/** True when something other than a folder is at the file's path: a file, a link (even one that loops
    or dangles), a pipe, a device or a socket. */
bool hasEntry (const juce::File& file);

/** The file's bytes when it is a regular file of at most maxBytes; nothing otherwise. A link is
    followed; a pipe, device, socket or folder is never opened. */
std::optional<juce::MemoryBlock> readBytes (const juce::File& file, size_t maxBytes);

/** The same, saying in refusal why nothing was read. */
std::optional<juce::MemoryBlock> readBytes (const juce::File& file, size_t maxBytes,
                                            platform::FileReadRefusal& refusal);

/** The XML element of the bytes (a leading byte-order mark skipped) when the text is safe to parse,
    parses, and every attribute but the free-text ones holds a number text that converts without
    overflow; null otherwise. */
std::unique_ptr<juce::XmlElement> parseXml (const juce::MemoryBlock& bytes,
                                            const juce::StringArray& freeTextAttributes = {});

/** The same for text that is already a string (a value stored inside another file or a host's state). */
std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, const juce::StringArray& freeTextAttributes = {});

/** readBytes then parseXml. */
std::unique_ptr<juce::XmlElement> readXml (const juce::File& file, size_t maxBytes,
                                           const juce::StringArray& freeTextAttributes = {});

/** The parsed JSON when the bytes pass the scan and parse; void otherwise. */
juce::var parseJson (const juce::MemoryBlock& bytes);
juce::var parseJson (const juce::String& text);

/** readBytes then parseJson, kept only when the root is an object; void otherwise. */
juce::var readJsonObject (const juce::File& file, size_t maxBytes);

/** Moves an entry that could not be read to "<name><suffix>" beside it (".bad" by default; the first
    free "<name>-N<suffix>" when that is taken, so an older copy stays), never opening or following it; a folder
    is left where it is. Returns where it went, or an empty file when nothing was moved. */
juce::File keepRefused (const juce::File& file, const juce::String& suffix = ".bad");
} // namespace CheckedFile
