/*
 * Checks how web addresses, mail addresses and files are handed to desktop programs, and how the
 * downloads folder is found. A RecordingLauncher takes the place of real program starts and keeps
 * each argument list, so the tests can compare exactly what would have run. The folder test points
 * the home directory at a temporary one and writes its own user-dirs.dirs there. The last test
 * puts the real launcher back and starts programs on the system.
 */
#include "platform/DownloadsFolder.h"
#include "platform/ExternalOpener.h"

#include "IsolatedHome.h"
#include "RecordingLauncher.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

namespace
{
using testsupport::RecordingLauncher;

// A shell would give meaning to quotes, semicolons and $() in an address or file name; a plain
// argument list passes them on as text. Both the program name and a "-c" anywhere in the list are
// looked for.
void expectNoShell (const juce::Array<juce::StringArray>& started)
{
    for (const auto& arguments : started)
    {
        EXPECT_FALSE (arguments[0] == "sh" || arguments[0] == "bash" || arguments[0].endsWith ("/sh")) << arguments[0];
        EXPECT_FALSE (arguments.contains ("-c"));
    }
}
} // namespace

TEST (ExternalOpener, AcceptsOnlyPlainHttpsAddresses)
{
    struct Case
    {
        const char* url;
        bool safe;
    };
    // Only https passes, and an address with a doubtful character is refused whole, not escaped:
    // "%20" is accepted where a bare blank is not. The last cases concern the host: one that
    // starts with a hyphen, one behind a user name, and none at all.
    for (const auto& c :
         { Case { "https://www.orvalent.example/", true }, Case { "https://files.example/setup.exe?x=1&y=%20", true },
           Case { "http://www.orvalent.example/", false }, Case { "file:///etc/passwd", false },
           Case { "javascript:alert(1)", false }, Case { "https://a.example/\"; rm -rf ~", false },
           Case { "https://a.example/it's", false }, Case { "https://a.example/a b", false },
           Case { "https://a.example/a\tb", false }, Case { "https://a.example/a\nb", false },
           Case { "https://a.example/$(touch pwned)", false }, Case { "https://a.example/`id`", false },
           Case { "https://a.example/a\\b", false }, Case { "https://-a.example/", false },
           Case { "https://user@a.example/", false }, Case { "https:///path", false }, Case { "", false } })
        EXPECT_EQ (ExternalOpener::isSafeWebAddress (c.url), c.safe) << c.url;

    // 0x7f is the delete control character, which lies above the printable ASCII range, so a test
    // for characters below the blank alone would let it through.
    EXPECT_FALSE (
        ExternalOpener::isSafeWebAddress (juce::String ("https://a.example/") + juce::String::charToString (0x7f)));
    // The bytes c2 a0 are the UTF-8 form of a no-break space, which looks like a blank but is not
    // ASCII.
    EXPECT_FALSE (ExternalOpener::isSafeWebAddress (juce::String::fromUTF8 ("https://a.example/\xc2\xa0x")));
}

TEST (ExternalOpener, OpensSafeAddressesByArgumentVectorAndNothingElse)
{
    // Must exist before the first open call. Nothing hands it to ExternalOpener here; constructing
    // it is what puts it in place.
    RecordingLauncher launcher;
    EXPECT_TRUE (ExternalOpener::openWebAddress ("https://www.orvalent.example/download"));
    EXPECT_FALSE (ExternalOpener::openWebAddress ("https://a.example/\"$(touch pwned)\""));
    EXPECT_FALSE (ExternalOpener::openWebAddress ("http://a.example/"));
    EXPECT_TRUE (ExternalOpener::openMailAddress ("support@orvalent.example"));
    // In a mailto address a question mark starts header fields such as the subject, so it may not
    // come in with the recipient.
    EXPECT_FALSE (ExternalOpener::openMailAddress ("a@b.example?subject=x"));
    EXPECT_FALSE (ExternalOpener::openMailAddress ("-oProxyCommand@x.example"));

    // Six calls leave two starts: the four refused ones never reach the launcher.
    ASSERT_EQ (launcher.started.size(), 2);
    EXPECT_EQ (launcher.started[0], juce::StringArray ({ "xdg-open", "https://www.orvalent.example/download" }));
    EXPECT_EQ (launcher.started[1], juce::StringArray ({ "xdg-open", "mailto:support@orvalent.example" }));
    expectNoShell (launcher.started);
}

TEST (ExternalOpener, RevealsThroughTheFileManagerElseOpensTheFolder)
{
    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE (folder.createDirectory());
    // The name holds a single quote, double quotes, a comma and blanks, the characters that could
    // end or split an entry in the list passed to gdbus.
    const auto file = folder.getChildFile ("it's a \"setup\", 1.exe");
    ASSERT_TRUE (file.replaceWithText ("x"));

    {
        // With true the launcher reports success, so the first program is enough and no fallback
        // follows.
        RecordingLauncher launcher (true);
        EXPECT_TRUE (ExternalOpener::revealFile (file));
        ASSERT_EQ (launcher.started.size(), 1);
        const auto& call = launcher.started[0];
        EXPECT_EQ (call[0], "gdbus");
        EXPECT_TRUE (call.contains ("org.freedesktop.FileManager1.ShowItems"));
        // The list of files is the last argument but one, as ShowItems takes a startup id after
        // it.
        const auto items = call[call.size() - 2];
        EXPECT_TRUE (items.startsWith ("['file://") && items.endsWith ("']"));
        const auto uri = items.substring (2, items.length() - 2);
        EXPECT_FALSE (uri.containsAnyOf ("'\", ")) << uri;
        // Undoing the escapes must give back the exact path, which shows that the awkward
        // characters were encoded and not dropped.
        EXPECT_EQ (juce::URL::removeEscapeChars (uri.fromFirstOccurrenceOf ("file://", false, false)),
                   file.getFullPathName());
    }
    {
        RecordingLauncher launcher (false); // no file manager answers: the folder opens instead
        ExternalOpener::revealFile (file);
        ASSERT_EQ (launcher.started.size(), 2);
        EXPECT_EQ (launcher.started[1][0], "xdg-open");
        // The fallback opens the folder that holds the file, not the file itself, which as an .exe
        // might be run by whatever handles it.
        EXPECT_EQ (
            juce::URL::removeEscapeChars (launcher.started[1][1].fromFirstOccurrenceOf ("file://", false, false)),
            folder.getFullPathName());
        expectNoShell (launcher.started);
    }
    {
        RecordingLauncher launcher;
        EXPECT_FALSE (ExternalOpener::revealFile (folder.getChildFile ("missing.exe")));
        // A missing file is refused before any program is started, so the folder fallback does not
        // run either.
        EXPECT_TRUE (launcher.started.isEmpty());
    }
    folder.deleteRecursively();
}

TEST (DownloadsFolder, ReadsTheUserDirsLineElseHomeDownloadsAndNeedsAHome)
{
    const juce::TemporaryFile homeName;
    const auto home = homeName.getFile();
    ASSERT_TRUE (home.createDirectory());
    const testsupport::ScopedHome scopedHome (home.getFullPathName().toStdString());
    const auto* previousConfig = std::getenv ("XDG_CONFIG_HOME");
    // Copied into a string because the pointer from getenv may no longer be valid once the
    // environment changes.
    const std::string savedConfig = previousConfig != nullptr ? previousConfig : "";
    // This variable would move the place where user-dirs.dirs is looked for away from .config in
    // the temporary home.
    unsetenv ("XDG_CONFIG_HOME");

    // No user-dirs.dirs exists yet, so this is the plain fallback.
    EXPECT_EQ (platform::getDownloadsFolder(), home.getChildFile ("Downloads"));

    const auto dirs = home.getChildFile (".config/user-dirs.dirs");
    ASSERT_TRUE (dirs.getParentDirectory().createDirectory());
    struct Case
    {
        const char* line;
        juce::File expected;
    };
    // The first two lines are usable: $HOME is replaced by the home directory and an absolute path
    // is taken as it stands. A relative path, another variable and a commented line each fall back
    // to Downloads in the home directory.
    for (const auto& c : { Case { "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"", home.getChildFile ("Téléchargements") },
                           Case { "XDG_DOWNLOAD_DIR=\"/srv/downloads\"", juce::File ("/srv/downloads") },
                           Case { "XDG_DOWNLOAD_DIR=relative/path", home.getChildFile ("Downloads") },
                           Case { "XDG_DOWNLOAD_DIR=\"$OTHER/x\"", home.getChildFile ("Downloads") },
                           Case { "# XDG_DOWNLOAD_DIR=\"/commented\"", home.getChildFile ("Downloads") } })
    {
        // The desktop entry comes first so that a reader which took the first line, whatever its
        // key, would fail.
        dirs.replaceWithText (juce::String ("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n") + juce::String::fromUTF8 (c.line) +
                              "\n");
        EXPECT_EQ (platform::getDownloadsFolder(), c.expected) << c.line;
    }

    dirs.replaceWithText ("XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");
    // Nothing before this creates Incoming, so the directory found next was made by this call.
    EXPECT_EQ (platform::ensureDownloadsFolder(), home.getChildFile ("Incoming"));
    EXPECT_TRUE (home.getChildFile ("Incoming").isDirectory());

    {
        const testsupport::ScopedHome noHome (std::nullopt);
        // Without a home directory the answer is the empty File, not a guess, and there is nothing
        // to create.
        EXPECT_EQ (platform::getDownloadsFolder(), juce::File());
        EXPECT_EQ (platform::ensureDownloadsFolder(), juce::File());
    }
    {
        const testsupport::ScopedHome relativeHome (std::string ("relative/home"));
        // A relative home would make the result depend on the current directory, so it counts as
        // none.
        EXPECT_EQ (platform::getDownloadsFolder(), juce::File());
    }

    if (! savedConfig.empty())
        setenv ("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    home.deleteRecursively();
}

namespace
{
/** The states ("R", "S", "Z", ...) of this process's children, read from /proc. */
juce::StringArray stateOfChildren()
{
    juce::StringArray states;
    const auto self = juce::String ((int) getpid());
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        // "pid (name) state ppid ...": the name may hold blanks, so read after its closing bracket.
        const auto fields = juce::StringArray::fromTokens (
            entry.getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (")", false, false), true);
        if (fields.size() > 1 && fields[1] == self)
            states.add (fields[0]);
    }
    return states;
}
} // namespace

TEST (ExternalOpener, AStartedProgramNeverStaysBehindAsAChild)
{
    // An empty launcher brings back the real one; the calls below have to start actual processes.
    ExternalOpener::setLauncherForTesting ({});
    const auto before = stateOfChildren().size();
    ASSERT_TRUE (ExternalOpener::startProgram ({ "true" }));
    // Still running when the check below is made, while "true" ends almost at once, so both kinds
    // are covered.
    ASSERT_TRUE (ExternalOpener::startProgram ({ "sleep", "0.5" }));
    // Both run on as children of init: this process has no child of theirs to reap, finished or running.
    EXPECT_EQ (stateOfChildren().size(), before) << stateOfChildren().joinIntoString (" ");

    // The start of a program that does not exist has to be reported to the caller as a failure,
    // and so has an empty list, which names no program.
    EXPECT_FALSE (ExternalOpener::startProgram ({ "/nonexistent/orvalent-no-such-program" }));
    EXPECT_FALSE (ExternalOpener::startProgram ({}));
    EXPECT_EQ (stateOfChildren().size(), before) << stateOfChildren().joinIntoString (" ");
}
