#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    Hands addresses and downloaded files to the desktop without a shell: every program is started
    with an argument vector, so no text from outside is ever parsed as a command line.

    Only https:// addresses without quotes, blanks or control characters are opened (xdg-open), and
    only "mailto:" with a plain address. A file is revealed by the file manager's D-Bus ShowItems
    call (the folder opens with the file selected; the file itself is never started), else the
    folder is opened with xdg-open. Any thread.
*/
namespace ExternalOpener
{
/** Starts a program with these arguments (the first is the program); true when it started. */
using Launcher = std::function<bool (const juce::StringArray& arguments)>;

/** True for an https:// address with a host, made only of plain ASCII address characters (no quote, blank,
    backslash, "$", backtick or control character). */
bool isSafeWebAddress (const juce::String& url);

/** True for an address of letters, digits and ".-_+" around one "@", with a dotted domain. */
bool isSafeMailAddress (const juce::String& address);

/** Opens a safe https:// address in the default browser; false (nothing started) for any other text. */
bool openWebAddress (const juce::String& url);

/** Opens a new message to a safe e-mail address ("mailto:") in the default mail program. */
bool openMailAddress (const juce::String& address);

/** Shows an existing file in the file manager with the file selected; never runs it. */
bool revealFile (const juce::File& file);

/** The argument vectors the functions above would start, tried in order (tests and diagnostics). */
juce::Array<juce::StringArray> revealCommands (const juce::File& file);

/** Starts a program from its argument vector (the first is the program), never through a shell, detached: it
    never stays behind as a finished child of this process. True when it started. Goes through the test
    launcher when one is set. */
bool startProgram (const juce::StringArray& arguments);

/** Replaces the launcher (tests); an empty function restores the real one. */
void setLauncherForTesting (Launcher launcher);
} // namespace ExternalOpener
