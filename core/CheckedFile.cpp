/*
 * Turns files and text from outside into bytes, XML or JSON, refusing bad input with an empty
 * result instead of an error. Bytes come from the platform's capped read; XML then passes a text
 * check before the framework's parser and a walk over its attributes after it, while JSON goes
 * through its own scanner. No state is kept between calls. A caller that got nothing can move the
 * entry aside, which works on the path alone and doesn't repeat the read.
 */
#include "core/CheckedFile.h"

#include "core/StateChunkReader.h"
#include "platform/RegularFileRead.h"
#include "presets/JsonTextScan.h"

#include <sys/stat.h>

#include <cstdio>
#include <limits>

namespace CheckedFile
{
namespace
{
/** The text of the bytes without a leading byte-order mark, when it is non-empty, fits a string and is
    well-formed UTF-8. */
std::optional<juce::String> utf8Text (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    // The casts matter where char is signed: 0xef would otherwise be negative and never match.
    if (size >= 3 && (juce::uint8) data[0] == 0xef && (juce::uint8) data[1] == 0xbb && (juce::uint8) data[2] == 0xbf)
    {
        data += 3;
        size -= 3;
    }
    // Tested after the mark is removed, so a file of just those three bytes counts as empty. The
    // upper limit keeps the cast to int below from overflowing.
    if (size == 0 || size > (size_t) std::numeric_limits<int>::max() || ! StateChunk::isValidUtf8 (data, size))
        return std::nullopt;
    return juce::String::fromUTF8 (data, (int) size);
}

bool hasSafeNumberTexts (const juce::XmlElement& element, const juce::StringArray& freeTextAttributes, int depth)
{
    // Checked before the children are visited, so this limit also bounds the recursion.
    if (depth > StateChunk::maxXmlDepth)
        return false;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (! freeTextAttributes.contains (element.getAttributeName (i)) &&
            ! StateChunk::isNumberTextSafe (element.getAttributeValue (i)))
            return false;

    for (const auto* child : element.getChildIterator())
        if (! hasSafeNumberTexts (*child, freeTextAttributes, depth + 1))
            return false;

    return true;
}
} // namespace

bool hasEntry (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info
    {
    };
    // lstat describes the link itself, so a link to a folder counts as an entry while a real
    // folder doesn't.
    return path.isNotEmpty() && ::lstat (path.toRawUTF8(), &info) == 0 && ! S_ISDIR (info.st_mode);
}

std::optional<juce::MemoryBlock> readBytes (const juce::File& file, size_t maxBytes)
{
    return platform::readRegularFile (file, maxBytes);
}

std::optional<juce::MemoryBlock> readBytes (const juce::File& file, size_t maxBytes, platform::FileReadRefusal& refusal)
{
    return platform::readRegularFile (file, maxBytes, refusal);
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::MemoryBlock& bytes, const juce::StringArray& freeTextAttributes)
{
    const auto text = utf8Text (bytes);
    return text.has_value() ? parseXml (*text, freeTextAttributes) : nullptr;
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, const juce::StringArray& freeTextAttributes)
{
    // This must precede the parser; the number check below needs the parsed tree, so it can only
    // follow.
    if (text.isEmpty() || ! StateChunk::isXmlTextSafeToParse (text))
        return {};
    auto element = juce::parseXML (text);
    if (element == nullptr || ! hasSafeNumberTexts (*element, freeTextAttributes, 0))
        return {};
    return element;
}

std::unique_ptr<juce::XmlElement> readXml (const juce::File& file, size_t maxBytes,
                                           const juce::StringArray& freeTextAttributes)
{
    const auto bytes = readBytes (file, maxBytes);
    return bytes.has_value() ? parseXml (*bytes, freeTextAttributes) : nullptr;
}

juce::var parseJson (const juce::MemoryBlock& bytes)
{
    juce::var parsed;
    return JsonText::parse (bytes, parsed) ? parsed : juce::var();
}

juce::var parseJson (const juce::String& text)
{
    return parseJson (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

juce::var readJsonObject (const juce::File& file, size_t maxBytes)
{
    const auto bytes = readBytes (file, maxBytes);
    if (! bytes.has_value())
        return {};
    auto parsed = parseJson (*bytes);
    // A root that is an array or a plain value has no dynamic object and comes back void.
    return parsed.getDynamicObject() != nullptr ? parsed : juce::var();
}

juce::File keepRefused (const juce::File& file, const juce::String& suffix)
{
    if (! hasEntry (file))
        return {};

    auto aside = file.getSiblingFile (file.getFileName() + suffix);
    // With "a.xml" and ".bad" the names tried are a.xml.bad, a.xml-2.bad and so on to
    // a.xml-1000.bad. The link test catches dangling links, which exists() reports as absent;
    // rename would silently replace one.
    for (int number = 2; aside.exists() || aside.isSymbolicLink(); ++number)
    {
        if (number > 1000)
            return {};
        aside = file.getSiblingFile (file.getFileName() + "-" + juce::String (number) + suffix);
    }

    // rename moves the entry itself: a link or pipe is never opened or followed.
    if (std::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) != 0)
        return {};
    std::fprintf (stderr, "%s could not be read; it was kept as %s\n", file.getFileName().toRawUTF8(),
                  aside.getFullPathName().toRawUTF8());
    return aside;
}
} // namespace CheckedFile
