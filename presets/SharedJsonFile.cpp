/*
 * Reads, renames and writes JSON records as whole files. A reader gets an outcome and an object or
 * void; a writer turns a value into text with toText and passes it to writeText, which replaces
 * the target in one step.
 */
#include "presets/SharedJsonFile.h"

#include "core/CheckedFile.h"

namespace SharedJsonFile
{
namespace
{
constexpr int writeBufferBytes = 16384;
}

Read readObject (const juce::File& file, juce::var& content, juce::int64 maxBytes)
{
    // Cleared before the first return, so a caller's old value can't survive a missing or
    // unreadable outcome.
    content = juce::var();
    if (! CheckedFile::hasEntry (file))
        return Read::missing;

    // A negative limit would wrap to a huge size_t; -1 becomes 0 instead.
    const auto parsed = CheckedFile::readJsonObject (file, (size_t) juce::jmax ((juce::int64) 0, maxBytes));
    if (parsed.isVoid())
        return Read::unreadable;

    content = parsed;
    return Read::object;
}

bool moveAside (const juce::File& file)
{
    return CheckedFile::keepRefused (file, ".corrupt-" + juce::String (juce::Time::currentTimeMillis())) !=
           juce::File();
}

juce::String withCrLf (const juce::String& text)
{
    // One pass into a growing buffer: a record holds as many lines as entries, and replacing them one by
    // one would copy the whole text for each.
    juce::MemoryOutputStream out (text.getNumBytesAsUTF8() + 256);
    char previous = 0;
    for (const auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        // "a\nb\r\n" becomes "a\r\nb\r\n", so converting twice changes nothing.
        if (*p == '\n' && previous != '\r')
            out.writeByte ('\r');
        out.writeByte (*p);
        previous = *p;
    }
    return out.toUTF8();
}

juce::String toText (const juce::var& value) { return withCrLf (juce::JSON::toString (value)); }

bool writeText (const juce::File& target, const juce::String& text)
{
    // The inner block closes the stream before the temporary file replaces the target.
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile(), writeBufferBytes);
        if (! out.openedOk() || ! out.write (text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace SharedJsonFile
