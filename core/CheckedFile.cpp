#include "core/CheckedFile.h"

#include "core/StateChunkReader.h"
#include "platform/RegularFileRead.h"

#include <cstdio>
#include <limits>

namespace CheckedFile
{
std::optional<juce::MemoryBlock> readBytes (const juce::File& file, size_t maxBytes)
{
    return platform::readRegularFile (file, maxBytes);
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    if (size >= 3 && (juce::uint8) data[0] == 0xef && (juce::uint8) data[1] == 0xbb && (juce::uint8) data[2] == 0xbf)
    {
        data += 3;
        size -= 3;
    }
    if (size == 0 || size > (size_t) std::numeric_limits<int>::max() || ! StateChunk::isValidUtf8 (data, size))
        return {};
    return parseXml (juce::String::fromUTF8 (data, (int) size));
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
{
    if (text.isEmpty() || ! StateChunk::isXmlTextSafeToParse (text))
        return {};
    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> readXml (const juce::File& file, size_t maxBytes)
{
    const auto bytes = readBytes (file, maxBytes);
    return bytes.has_value() ? parseXml (*bytes) : nullptr;
}

juce::File keepRefused (const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto isLink = file.isSymbolicLink();
    if (path.isEmpty() || (! file.exists() && ! isLink) || (file.isDirectory() && ! isLink))
        return {};

    auto aside = file.getSiblingFile (file.getFileName() + ".bad");
    for (int number = 2; aside.exists() || aside.isSymbolicLink(); ++number)
    {
        if (number > 1000)
            return {};
        aside = file.getSiblingFile (file.getFileName() + ".bad-" + juce::String (number));
    }

    // rename moves the entry itself: a link or pipe is never opened or followed.
    if (std::rename (path.toRawUTF8(), aside.getFullPathName().toRawUTF8()) != 0)
        return {};
    std::fprintf (stderr, "%s could not be read; it was kept as %s\n", file.getFileName().toRawUTF8(),
                  aside.getFullPathName().toRawUTF8());
    return aside;
}
} // namespace CheckedFile
