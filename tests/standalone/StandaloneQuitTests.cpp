#include "LocalHttpServer.h"
#include "StandaloneTestSupport.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quittest
{
using Clock = std::chrono::steady_clock;

/** The quit helper (the standalone's application object) in a process of its own, with a HOME of its own. */
class QuitHelperProcess
{
public:
    QuitHelperProcess (const juce::String& mode, const juce::String& serviceBase, const juce::File& trusted,
                       const juce::File& homeFolder)
    {
        int output[2] = {};
        if (pipe (output) != 0)
            return;
        fcntl (output[0], F_SETFD, FD_CLOEXEC);
        reading = output[0];

        const juce::String program (testpaths::quitHelper);
        const auto trustedPath = trusted.getFullPathName();
        const char* argv[] { program.toRawUTF8(), mode.toRawUTF8(), serviceBase.toRawUTF8(), trustedPath.toRawUTF8(),
                             nullptr };

        juce::StringArray environment;
        for (auto** entry = environ; *entry != nullptr; ++entry)
            if (! juce::String (*entry).startsWith ("HOME="))
                environment.add (*entry);
        environment.add ("HOME=" + homeFolder.getFullPathName());
        std::vector<const char*> envp;
        for (const auto& entry : environment)
            envp.push_back (entry.toRawUTF8());
        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, output[1], STDOUT_FILENO);
        if (posix_spawn (&child, argv[0], &actions, nullptr, const_cast<char**> (argv),
                         const_cast<char**> (envp.data())) != 0)
            child = 0;
        posix_spawn_file_actions_destroy (&actions);
        close (output[1]);
    }

    ~QuitHelperProcess()
    {
        if (child > 0 && ! exited)
        {
            kill (child, SIGKILL);
            waitpid (child, nullptr, 0);
        }
        if (reading >= 0)
            close (reading);
    }

    bool started() const noexcept { return child > 0; }

    /** Reads the helper's output until a line holds the text; false when the limit passes or the output ends. */
    bool waitForLine (const std::string& text, int limitMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds (limitMs);
        for (;;)
        {
            if (output.find (text + "\n") != std::string::npos)
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd descriptor { reading, POLLIN, 0 };
            if (poll (&descriptor, 1, (int) left) <= 0)
                continue;
            char buffer[512];
            const auto n = read (reading, buffer, sizeof (buffer));
            if (n <= 0)
                return output.find (text + "\n") != std::string::npos;
            output.append (buffer, (size_t) n);
        }
    }

    /** Waits up to the limit for the process to end; true when it did. */
    bool waitForExit (int limitMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds (limitMs);
        while (! exited)
        {
            if (waitpid (child, &status, WNOHANG) == child)
                exited = true;
            else if (Clock::now() > end)
                return false;
            else
                usleep (2000);
        }
        return true;
    }

    int exitStatus() const noexcept { return exited && WIFEXITED (status) ? WEXITSTATUS (status) : -1; }
    const std::string& printed() const noexcept { return output; }

private:
    pid_t child = 0;
    int reading = -1;
    bool exited = false;
    int status = 0;
    std::string output;
};

struct QuitCase
{
    const char* mode;
    /** The installer's answer: where the download stands when the quit comes. */
    testsupport::ScriptedAnswer answer;
};

testsupport::ScriptedAnswer slowInstaller()
{
    testsupport::ScriptedAnswer answer;
    answer.body = std::string (4 << 20, 'i');
    answer.pieceBytes = 16384;
    answer.pausePerPieceMs = 500;
    return answer;
}

testsupport::ScriptedAnswer silentServer()
{
    testsupport::ScriptedAnswer answer;
    answer.delayMs = 60000;
    answer.body = "late";
    return answer;
}

testsupport::ScriptedAnswer smallInstaller()
{
    testsupport::ScriptedAnswer answer;
    answer.body = std::string (300000, 'i');
    return answer;
}
} // namespace quittest

TEST (StandaloneQuit, QuitsWithinASecondDuringAndAfterAnUpdateDownload)
{
    SKIP_WITHOUT_DISPLAY();

    const quittest::QuitCase cases[] = {
        { "during", quittest::silentServer() },
        { "during", quittest::slowInstaller() },
        { "after", quittest::smallInstaller() },
    };

    for (const auto& c : cases)
    {
        testsupport::TrustedTlsServer trusted;
        auto& server = trusted.server();
        server.setAnswer ("/files/setup.bin", c.answer);
        testsupport::ScriptedAnswer release;
        release.headers = { { "Content-Type", "application/json" } };
        release.body = R"({"current_version":"99.0.0","release_date":"2030-01-01","release_notes":{"en":["New"]},)"
                       R"("download_urls":{"linux":")" +
                       server.url ("/files/setup.bin").toStdString() + "\"}}";
        server.setAnswer ("/crossfeed/version/", release);
        const juce::TemporaryFile trustFile (".pem");
        ASSERT_TRUE (trustFile.getFile().replaceWithText (trusted.authority().certificatePem()));
        const juce::TemporaryFile home;
        ASSERT_TRUE (home.getFile().createDirectory());

        quittest::QuitHelperProcess helper (c.mode, server.origin() + "/", trustFile.getFile(), home.getFile());
        ASSERT_TRUE (helper.started()) << c.mode;
        ASSERT_TRUE (helper.waitForLine ("quit requested", 60000)) << c.mode << ": " << helper.printed();
        const auto quitAt = quittest::Clock::now();
        const auto quit = helper.waitForExit (1000);
        const auto seconds = std::chrono::duration<double> (quittest::Clock::now() - quitAt).count();
        EXPECT_TRUE (quit) << c.mode << ": still running " << seconds << " s after the quit request";
        if (quit)
            EXPECT_EQ (helper.exitStatus(), 0) << c.mode;
        EXPECT_EQ (helper.printed().find ("download failed"), std::string::npos) << c.mode;
        if (std::string (c.mode) == "after")
            EXPECT_TRUE (home.getFile().getChildFile ("Downloads/setup.bin").existsAsFile()) << helper.printed();
        home.getFile().deleteRecursively();
    }
}
