#include "presets/SharedJsonFile.h"

#include "presets/JsonTextScan.h"

namespace SharedJsonFile
{
namespace
{
constexpr int writeBufferBytes = 16384;
}

Read readObject (const juce::File& file, juce::var& content, juce::int64 maxBytes)
{
    content = juce::var();
    if (! file.existsAsFile())
        return Read::missing;

    juce::MemoryBlock data;
    juce::var parsed;
    if (file.getSize() > maxBytes || ! file.loadFileAsData (data) || ! JsonText::parse (data, parsed) ||
        parsed.getDynamicObject() == nullptr)
        return Read::unreadable;

    content = parsed;
    return Read::object;
}

bool moveAside (const juce::File& file)
{
    const auto aside = file.getParentDirectory().getNonexistentChildFile (
        file.getFileName() + ".corrupt-" + juce::String (juce::Time::currentTimeMillis()), {}, false);
    return file.moveFileTo (aside);
}

juce::String withCrLf (const juce::String& text) { return text.replace ("\r\n", "\n").replace ("\n", "\r\n"); }

juce::String toText (const juce::var& value) { return withCrLf (juce::JSON::toString (value)); }

bool writeText (const juce::File& target, const juce::String& text)
{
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
