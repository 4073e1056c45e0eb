/*
 * Finds the user's download folder from the environment and the desktop's user-dirs.dirs file, and
 * can create it. The lookup goes from the home folder to the configuration folder, then to the
 * first usable line of that file, then to a fixed name below home. An empty juce::File passes
 * through both functions as the sign that there is no folder.
 */
#include "platform/DownloadsFolder.h"

#include <cstdlib>

namespace
{
juce::String environmentPath (const char* name)
{
    const auto* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

/** The folder a user-dirs.dirs value names: "$HOME/..." or an absolute path, in double quotes. */
juce::File folderFromUserDirsValue (juce::String value, const juce::File& home)
{
    value = value.trim();
    // The length is tested too because a lone quote both starts and ends with one.
    if (value.length() < 2 || ! value.startsWithChar ('"') || ! value.endsWithChar ('"'))
        return {};
    value = value.substring (1, value.length() - 1);

    if (value == "$HOME")
        return home;
    // For "$HOME/Media/In" the six characters of "$HOME/" are cut and Media/In is taken below
    // home.
    if (value.startsWith ("$HOME/"))
        return home.getChildFile (value.substring (6));
    // No other variable is expanded: a value that still holds "$" is dropped and the caller goes
    // on to the next line.
    if (value.startsWithChar ('/') && ! value.containsChar ('$'))
        return juce::File (value);
    return {};
}
} // namespace

juce::File platform::getDownloadsFolder()
{
    const auto homePath = environmentPath ("HOME");
    if (homePath.isEmpty() || ! juce::File::isAbsolutePath (homePath))
        return {};
    const juce::File home (homePath);

    auto configPath = environmentPath ("XDG_CONFIG_HOME");
    const auto config =
        juce::File::isAbsolutePath (configPath) ? juce::File (configPath) : home.getChildFile (".config");

    juce::StringArray lines;
    config.getChildFile ("user-dirs.dirs").readLines (lines);
    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();
        if (trimmed.startsWith ("XDG_DOWNLOAD_DIR="))
            if (const auto folder = folderFromUserDirsValue (trimmed.fromFirstOccurrenceOf ("=", false, false), home);
                folder != juce::File())
                return folder;
    }
    return home.getChildFile ("Downloads");
}

juce::File platform::ensureDownloadsFolder()
{
    const auto folder = getDownloadsFolder();
    if (folder == juce::File())
        return {};
    if (folder.isDirectory() || folder.createDirectory().wasOk())
        return folder.isDirectory() ? folder : juce::File();
    return {};
}
