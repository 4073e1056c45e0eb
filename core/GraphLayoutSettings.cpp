#include "core/GraphLayoutSettings.h"

#include "core/CheckedFile.h"
#include "core/StateChunkReader.h"
#include "platform/DataFolders.h"
#include "platform/InterProcessLock.h"

namespace
{
// Names the lock file (below /var/tmp on Linux) that every process of the family shares.
constexpr const char* settingsLockName = "Orvalent.graph_layout.settings.lock";
// Two layouts of a few kilobytes and a switch: a file far larger is not one of ours.
constexpr size_t maxSettingsBytes = 256 * 1024;

/** True when an element inside follows text in its parent. The framework's properties reader writes a
    stored element back as single-line text, and there such an element reads a missing line end. */
bool hasElementAfterText (const juce::XmlElement& element)
{
    bool afterText = false;
    for (const auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
            afterText = true;
        else if (afterText || hasElementAfterText (*child))
            return true;
    }
    return false;
}

bool holdsValueTheReaderCannotWrite (const juce::XmlElement& settings)
{
    for (const auto* value : settings.getChildWithTagNameIterator ("VALUE"))
    {
        if (const auto* stored = value->getFirstChildElement(); stored != nullptr && hasElementAfterText (*stored))
            return true;
        // A saved file parses each text value as XML again, and some texts never end that parse (a processing
        // instruction before text inside an element).
        if (! StateChunk::isXmlTextSafeToParse (value->getStringAttribute ("val")))
            return true;
    }
    return false;
}

enum class SettingsRead
{
    missing,
    read,
    refused
};

/** Reads the settings file once; refused when something is there that the framework's reader must not see. */
SettingsRead readSettings (const juce::File& file, juce::MemoryBlock& bytes)
{
    if (! CheckedFile::hasEntry (file))
        return SettingsRead::missing;
    auto read = CheckedFile::readBytes (file, maxSettingsBytes);
    if (! read.has_value())
        return SettingsRead::refused;
    if (read->isEmpty())
        return SettingsRead::missing;

    const auto settings = CheckedFile::parseXml (*read);
    // Another root is not a settings file: the framework's reader would take it for empty and save over it.
    if (settings == nullptr || ! settings->hasTagName ("PROPERTIES") || holdsValueTheReaderCannotWrite (*settings))
        return SettingsRead::refused;

    bytes.swapWith (*read);
    return SettingsRead::read;
}
} // namespace

namespace GraphLayoutSettings
{
bool access (const std::function<void (juce::PropertiesFile&)>& readOrChange, const std::function<void()>& onWaiting)
{
    bool saved = false;
    const auto locked = platform::runWithInterProcessLock (
        settingsLockName,
        [&]
        {
            // Held from before the file is read until after it is saved. The file is read once, and the
            // framework's reader sees only the checked bytes: a private copy beside the file, which replaces
            // the file when something changed. A refused file is moved aside first and counts as missing; when
            // it cannot be moved (or a folder is in its place), nothing is saved.
            const auto settingsFile = getGraphLayoutSettingsFile();
            juce::MemoryBlock bytes;
            const auto read = readSettings (settingsFile, bytes);
            if (settingsFile.isDirectory() ||
                (read == SettingsRead::refused && CheckedFile::keepRefused (settingsFile) == juce::File()))
            {
                juce::PropertiesFile nowhere (juce::File(), getGraphLayoutSettingsOptions());
                readOrChange (nowhere);
                saved = ! nowhere.needsToBeSaved();
                return;
            }

            const juce::TemporaryFile copy (settingsFile, juce::TemporaryFile::useHiddenFile);
            if (read == SettingsRead::read && ! copy.getFile().replaceWithData (bytes.getData(), bytes.getSize()))
                return;

            juce::PropertiesFile file (copy.getFile(), getGraphLayoutSettingsOptions());
            readOrChange (file);
            saved = ! file.needsToBeSaved() || (file.save() && copy.overwriteTargetFileWithTemporary());
        },
        onWaiting);
    return locked && saved;
}

juce::var getValue (const juce::String& key)
{
    juce::var value;
    access (
        [&] (juce::PropertiesFile& file)
        {
            if (file.containsKey (key))
                value = file.getValue (key);
        });
    return value;
}

void setValue (const juce::String& key, const juce::var& value)
{
    access ([&] (juce::PropertiesFile& file) { file.setValue (key, value); });
}

void removeValue (const juce::String& key)
{
    access ([&] (juce::PropertiesFile& file) { file.removeValue (key); });
}
} // namespace GraphLayoutSettings

juce::File getGraphLayoutSettingsFile()
{
    const auto stateFolder = getProductDataFolder().getChildFile ("state");
    if (stateFolder.getFullPathName().isEmpty() || ! stateFolder.isDirectory())
        stateFolder.createDirectory();
    return stateFolder.getChildFile ("graph_layout.settings");
}

juce::PropertiesFile::Options getGraphLayoutSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "NEVOLimiterBeta";
    options.filenameSuffix = ".settings";
    options.folderName = getGraphLayoutSettingsFile().getParentDirectory().getFullPathName();
    return options;
}

void resetGraphLayoutSettings (juce::AudioProcessorValueTreeState& state)
{
    for (const auto* key : { GraphLayoutSettings::fullLayoutKey, GraphLayoutSettings::splitLayoutKey })
    {
        if (state.state.hasProperty (key))
            state.state.removeProperty (key, nullptr);

        GraphLayoutSettings::removeValue (key);
    }
}
