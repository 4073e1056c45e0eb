#include "platform/ExternalOpener.h"

#include <cerrno>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
std::mutex launcherMutex;
ExternalOpener::Launcher testLauncher;

/**
    Starts the program detached, without a shell: an intermediate child starts it and exits at once, so the
    program belongs to init, which reaps it, and this process never holds a finished child. The program's exec
    failure comes back through a pipe closed on a successful exec. Only async-signal-safe calls after the fork.
*/
bool startDetached (const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
        return false;
    std::vector<std::string> storage;
    for (const auto& argument : arguments)
        storage.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& argument : storage)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    int report[2];
    if (pipe2 (report, O_CLOEXEC) != 0)
        return false;

    const auto child = fork();
    if (child < 0)
    {
        close (report[0]);
        close (report[1]);
        return false;
    }
    if (child == 0)
    {
        close (report[0]);
        const auto program = fork();
        if (program == 0)
        {
            execvp (argv[0], argv.data());
            const int error = errno;
            [[maybe_unused]] const auto written = write (report[1], &error, sizeof (error));
            _exit (127);
        }
        _exit (program < 0 ? 1 : 0);
    }

    close (report[1]);
    int status = 0;
    while (waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }
    int error = 0;
    ssize_t got;
    while ((got = read (report[0], &error, sizeof (error))) < 0 && errno == EINTR)
    {
    }
    close (report[0]);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0 && got == 0;
}

/** Starts the program and waits up to three seconds for it to succeed; one that takes longer is stopped and
    reaped, so no finished child stays behind. */
bool runToSuccess (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    if (! process.start (arguments, 0))
        return false;
    if (process.waitForProcessToFinish (3000))
        return process.getExitCode() == 0;
    process.kill();
    process.waitForProcessToFinish (1000);
    return false;
}

bool launchProgram (const juce::StringArray& arguments, bool waitForSuccess)
{
    {
        const std::lock_guard<std::mutex> guard (launcherMutex);
        if (testLauncher)
            return testLauncher (arguments);
    }
    return waitForSuccess ? runToSuccess (arguments) : startDetached (arguments);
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
