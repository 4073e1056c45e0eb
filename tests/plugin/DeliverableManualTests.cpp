/*
 * Checks what is shipped beside the built modules: the manual folders must match the sources in
 * the repository, and the standalone program must be able to act as its own web view process. For
 * the second check the test plays the parent. It spawns the program with two pipes, reads the raw
 * window id, then exchanges length-prefixed JSON commands to load a page and quit. Reads and the
 * wait for the exit have time limits, so a silent child fails the test instead of blocking it.
 */
#include "TestPaths.h"
#include "Vst3TestHost.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// The file count in expectManualFolder is written out as 7 and has to change together with this
// list.
const juce::StringArray manualCodes { "en", "ru", "jp", "pt", "de", "es", "fr" };

juce::File manualSources()
{
    // testpaths::dataDir is <repository>/tests/plugin/data.
    return juce::File (testpaths::dataDir)
        .getParentDirectory()
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile ("resources/manual");
}

void expectManualFolder (const juce::File& folder)
{
    ASSERT_TRUE (folder.isDirectory()) << folder.getFullPathName();
    // The count catches surplus files, which the loop over the expected names would not notice.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 7);
    for (const auto& code : manualCodes)
    {
        const auto name = "Crossfeed_UserManual_" + code + "_Embed.html";
        EXPECT_TRUE (folder.getChildFile (name).hasIdenticalContentTo (manualSources().getChildFile (name))) << name;
    }
}

/** Reads exactly the bytes within the time; false on a timeout, an error or the end of the pipe. */
bool readExactly (int fd, void* destination, size_t size, int timeoutMs)
{
    auto* bytes = static_cast<char*> (destination);
    // One deadline covers the whole request, however many reads it takes. The counter is 32 bits
    // wide and wraps; the unsigned subtraction below still gives the right remainder, for example
    // 0x10 - 0xfffffff0 = 32 ms.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    size_t done = 0;
    while (done < size)
    {
        const auto left = (int) (end - juce::Time::getMillisecondCounter());
        pollfd pfd { fd, POLLIN, 0 };
        if (left <= 0 || poll (&pfd, 1, left) <= 0)
            return false;
        // Asks only for the bytes still missing, so the start of the next message stays in the
        // pipe.
        const auto got = read (fd, bytes + done, size - done);
        if (got <= 0)
        {
            if (got < 0 && errno == EINTR)
                continue;
            return false;
        }
        done += (size_t) got;
    }
    return true;
}

/** One command as the web view's parent sends it: the length, then the JSON text. */
void sendCommand (int fd, const juce::String& json)
{
    // The length counts UTF-8 bytes, not characters, and leaves out the terminating zero.
    const auto length = (size_t) json.getNumBytesAsUTF8();
    ASSERT_EQ (write (fd, &length, sizeof (length)), (ssize_t) sizeof (length));
    ASSERT_EQ (write (fd, json.toRawUTF8(), length), (ssize_t) length);
}

/** The next command from the child, as JSON text; empty on a timeout. */
juce::String receiveCommand (int fd, int timeoutMs)
{
    size_t length = 0;
    // Lengths above 1048576 are refused before anything is allocated, so a stream that is out of
    // step cannot demand a huge buffer. The result is then empty, as it is on a timeout.
    if (! readExactly (fd, &length, sizeof (length), timeoutMs) || length > 1 << 20)
        return {};
    juce::HeapBlock<char> text (length + 1, true);
    if (! readExactly (fd, text.get(), length, timeoutMs))
        return {};
    return juce::String::fromUTF8 (text.get(), (int) length);
}
} // namespace

TEST (DeliverableManual, EachModuleHasTheManualBesideIt)
{
    expectManualFolder (vst3test::getBundle().getChildFile ("Contents/x86_64-linux/manual"));
    expectManualFolder (juce::File (testpaths::standaloneProgram).getSiblingFile ("manual"));
}

// The standalone program's web view runs in a copy of the program started with "--juce-gtkwebkitfork-child":
// that start must become the web view's engine process, not a second program.
TEST (DeliverableManual, TheStandaloneProgramServesAsItsOwnWebViewProcess)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (ctest runs under xvfb-run)";

    int toChild[2], fromChild[2];
    ASSERT_EQ (pipe (toChild), 0);
    ASSERT_EQ (pipe (fromChild), 0);
    // The parent's ends must not leak into the child: if it held a copy of the write end of its
    // own input, it would never see that pipe end. The other two ends stay inheritable under the
    // numbers passed as arguments.
    fcntl (toChild[1], F_SETFD, FD_CLOEXEC);
    fcntl (fromChild[0], F_SETFD, FD_CLOEXEC);

    // A fresh HOME keeps the user's settings out of the test and lets the end of the test see
    // whether the program proper started and wrote its configuration.
    const auto home =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("webchild", "");
    home.createDirectory();
    const auto program = juce::File (testpaths::standaloneProgram).getFullPathName();
    // Named variables, because argv keeps raw pointers into these strings until the spawn.
    const auto inArg = juce::String (toChild[0]), outArg = juce::String (fromChild[1]);
    const char* argv[] { program.toRawUTF8(), "--juce-gtkwebkitfork-child", inArg.toRawUTF8(), outArg.toRawUTF8(),
                         nullptr };

    juce::StringArray environment;
    for (auto** e = environ; *e != nullptr; ++e)
        if (! juce::String (*e).startsWith ("HOME="))
            environment.add (*e);
    environment.add ("HOME=" + home.getFullPathName());
    // These pointers refer to the strings in environment, which must not change from here until
    // the spawn.
    std::vector<const char*> envp;
    for (const auto& entry : environment)
        envp.push_back (entry.toRawUTF8());
    envp.push_back (nullptr);

    pid_t child = 0;
    ASSERT_EQ (
        posix_spawn (&child, argv[0], nullptr, nullptr, const_cast<char**> (argv), const_cast<char**> (envp.data())),
        0);
    // Once the parent drops its copies, a child that dies closes the last write end, and reads
    // fail at once instead of running into their timeout.
    close (toChild[0]);
    close (fromChild[1]);

    unsigned long windowId = 0;
    EXPECT_TRUE (readExactly (fromChild[0], &windowId, sizeof (windowId), 30000)) << "the child reports its window";
    EXPECT_NE (windowId, 0u);

    // A page load answered with the engine's own messages.
    sendCommand (toChild[1], R"({"cmd":"goToURL","params":{"url":"data:text/html,<p>manual</p>"}})");
    juce::String finished;
    // Both texts must be in the same command, so the end of some other page's load does not count.
    auto loadedOurPage = [&]
    { return finished.contains ("pageFinishedLoading") && finished.contains ("data:text/html"); };
    for (int i = 0; i < 20 && ! loadedOurPage(); ++i)
    {
        const auto command = receiveCommand (fromChild[0], 30000);
        if (command.isEmpty())
            break;
        if (command.contains ("pageAboutToLoad"))
        {
            // The engine asks whether it may load the page; the answer has to carry the same id.
            // An id of 42 is sent back as "decision_id":42, a bare number.
            const auto decision = juce::JSON::parse (command)["params"]["decision_id"];
            sendCommand (toChild[1],
                         R"({"cmd":"decision","params":{"decision_id":)" + decision.toString() + R"(,"allow":true}})");
        }
        finished = command;
    }
    EXPECT_TRUE (loadedOurPage()) << finished;

    sendCommand (toChild[1], R"({"cmd":"quit"})");
    // -1 does not read as a normal exit, so a child still running after 200 waits of 50 ms, about
    // 10 seconds, reaches the kill below. Starting from 0 would look like a clean exit.
    int status = -1;
    for (int i = 0; i < 200 && waitpid (child, &status, WNOHANG) == 0; ++i)
        juce::Thread::sleep (50);
    if (! WIFEXITED (status))
    {
        kill (child, SIGKILL);
        // Collects the killed child, so that no zombie process remains.
        waitpid (child, &status, 0);
        ADD_FAILURE() << "the child did not quit";
    }
    EXPECT_EQ (WEXITSTATUS (status), 0);
    close (toChild[1]);
    close (fromChild[0]);

    EXPECT_FALSE (home.getChildFile (".config/Orvalent").exists()) << "the program itself did not start";
    home.deleteRecursively();
}
