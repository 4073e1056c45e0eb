#include "core/GraphLayoutSettings.h"

#include "core/CheckedFile.h"
#include "platform/DataFolders.h"
#include "platform/InterProcessLock.h"

namespace
{
// Names the lock file (below /var/tmp on Linux) that every process of the family shares.
constexpr const char* settingsLockName = "Orvalent.graph_layout.settings.lock";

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
        if (const auto* stored = value->getFirstChildElement(); stored != nullptr && hasElementAfterText (*stored))
            return true;
    return false;
}

bool isPresentButUnreadable (const juce::File& file)
{
    if (! CheckedFile::hasEntry (file))
        return false;
    const auto bytes = CheckedFile::readBytes (file, CheckedFile::settingsFileCap);
    if (bytes.has_value() && bytes->isEmpty())
        return false;
    if (! bytes.has_value())
        return true;
    const auto settings = CheckedFile::parseXml (*bytes);
    // Another root is not a settings file: the framework's reader would take it for empty and save over it.
    return settings == nullptr || ! settings->hasTagName ("PROPERTIES") || holdsValueTheReaderCannotWrite (*settings);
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
            // Held from before the file is read until after it is saved. A file the framework's parser must
            // not see is moved aside first and counts as missing; one that cannot be moved is never opened.
            auto settingsFile = getGraphLayoutSettingsFile();
            if (isPresentButUnreadable (settingsFile) && CheckedFile::keepRefused (settingsFile) == juce::File())
                settingsFile = juce::File();
            juce::PropertiesFile file (settingsFile, getGraphLayoutSettingsOptions());
            readOrChange (file);
            saved = file.saveIfNeeded();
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
