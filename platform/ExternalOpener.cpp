#include "platform/ExternalOpener.h"

#include <memory>
#include <mutex>
#include <vector>

namespace
{
std::mutex launcherMutex;
ExternalOpener::Launcher testLauncher;
std::vector<std::unique_ptr<juce::ChildProcess>> startedProcesses;

/** Starts the program without a shell. Finished children are reaped on the next start. */
bool launchProgram (const juce::StringArray& arguments, bool waitForSuccess)
{
    {
        const std::lock_guard<std::mutex> guard (launcherMutex);
        if (testLauncher)
            return testLauncher (arguments);
    }

    auto process = std::make_unique<juce::ChildProcess>();
    if (! process->start (arguments, 0))
        return false;

    if (waitForSuccess)
        return process->waitForProcessToFinish (3000) && process->getExitCode() == 0;

    const std::lock_guard<std::mutex> guard (launcherMutex);
    startedProcesses.erase (std::remove_if (startedProcesses.begin(), startedProcesses.end(),
                                            [] (const auto& p) { return ! p->isRunning(); }),
                            startedProcesses.end());
    startedProcesses.push_back (std::move (process));
    return true;
}

/** A file:// URI with everything but unreserved characters and "/" percent-encoded: no quote or comma survives. */
juce::String fileUri (const juce::File& file)
{
    juce::String uri ("file://");
    const auto path = file.getFullPathName().toStdString();
    for (const auto c : path)
    {
        const auto byte = (unsigned char) c;
        if (juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar) byte) && byte < 0x80)
            uri << (char) byte;
        else if (byte == '/' || byte == '.' || byte == '-' || byte == '_' || byte == '~')
            uri << (char) byte;
        else
            uri << "%" << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
    }
    return uri;
}
} // namespace

bool ExternalOpener::startProgram (const juce::StringArray& arguments) { return launchProgram (arguments, false); }

bool ExternalOpener::isSafeWebAddress (const juce::String& url)
{
    // Plain ASCII address characters only: no quote, blank, backslash, "$", backtick or control character.
    static const char* allowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:/?#[]@!&()*+,;=%";
    if (! url.startsWith ("https://") || url.length() > 4096 || ! url.containsOnly (allowed))
        return false;

    const auto host =
        url.substring (8).upToFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("?", false, false);
    return host.isNotEmpty() && ! host.startsWith ("-") && ! host.containsChar ('@');
}

bool ExternalOpener::isSafeMailAddress (const juce::String& address)
{
    static const char* allowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_+";
    const auto local = address.upToFirstOccurrenceOf ("@", false, false);
    const auto domain = address.fromFirstOccurrenceOf ("@", false, false);
    return address.length() <= 254 && local.isNotEmpty() && ! local.startsWith ("-") && domain.contains (".") &&
           local.containsOnly (allowed) && domain.containsOnly (allowed) && ! domain.startsWith (".") &&
           ! domain.endsWith (".");
}

bool ExternalOpener::openWebAddress (const juce::String& url)
{
    if (! isSafeWebAddress (url))
        return false;
    return launchProgram ({ "xdg-open", url }, false);
}

bool ExternalOpener::openMailAddress (const juce::String& address)
{
    if (! isSafeMailAddress (address))
        return false;
    return launchProgram ({ "xdg-open", "mailto:" + address }, false);
}

juce::Array<juce::StringArray> ExternalOpener::revealCommands (const juce::File& file)
{
    return { juce::StringArray { "gdbus", "call", "--session", "--timeout", "2", "--dest",
                                 "org.freedesktop.FileManager1", "--object-path", "/org/freedesktop/FileManager1",
                                 "--method", "org.freedesktop.FileManager1.ShowItems", "['" + fileUri (file) + "']",
                                 "''" },
             juce::StringArray { "xdg-open", fileUri (file.getParentDirectory()) } };
}

bool ExternalOpener::revealFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    const auto commands = revealCommands (file);
    return launchProgram (commands[0], true) || launchProgram (commands[1], false);
}

void ExternalOpener::setLauncherForTesting (Launcher launcher)
{
    const std::lock_guard<std::mutex> guard (launcherMutex);
    testLauncher = std::move (launcher);
}
