#pragma once

#include "TestPaths.h"

#include <juce_core/juce_core.h>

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

/** A program in a process of its own, with a HOME of its own (and any other variables given); its standard output,
    and its standard error when asked, is read line by line. */
class ProgramProcess
{
public:
    ProgramProcess (const juce::StringArray& arguments, const juce::File& homeFolder,
                    const juce::StringArray& extraEnvironment = {}, bool withStandardError = false)
    {
        int outputPipe[2] = {};
        if (arguments.isEmpty() || pipe (outputPipe) != 0)
            return;
        fcntl (outputPipe[0], F_SETFD, FD_CLOEXEC);
        reading = outputPipe[0];

        std::vector<const char*> argv;
        for (const auto& argument : arguments)
            argv.push_back (argument.toRawUTF8());
        argv.push_back (nullptr);

        juce::StringArray environment;
        for (auto** entry = environ; *entry != nullptr; ++entry)
            if (! juce::String (*entry).startsWith ("HOME=") && ! juce::String (*entry).startsWith ("XDG_CONFIG_HOME="))
                environment.add (*entry);
        environment.add ("HOME=" + homeFolder.getFullPathName());
        environment.add ("XDG_CONFIG_HOME=" + homeFolder.getChildFile (".config").getFullPathName());
        environment.addArray (extraEnvironment);
        std::vector<const char*> envp;
        for (const auto& entry : environment)
            envp.push_back (entry.toRawUTF8());
        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, outputPipe[1], STDOUT_FILENO);
        if (withStandardError)
            posix_spawn_file_actions_adddup2 (&actions, outputPipe[1], STDERR_FILENO);
        if (posix_spawn (&child, argv[0], &actions, nullptr, const_cast<char**> (argv.data()),
                         const_cast<char**> (envp.data())) != 0)
            child = 0;
        posix_spawn_file_actions_destroy (&actions);
        close (outputPipe[1]);
    }

    ~ProgramProcess()
    {
        if (child > 0 && ! exited)
            kill();
        if (reading >= 0)
            close (reading);
    }

    ProgramProcess (const ProgramProcess&) = delete;
    ProgramProcess& operator= (const ProgramProcess&) = delete;

    bool started() const noexcept { return child > 0; }

    /** Reads the program's output until a line holds the text; false when the limit passes or the output ends. */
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

    /** Ends the program at once, as a crash would (SIGKILL), and waits for it. */
    void kill()
    {
        if (child <= 0 || exited)
            return;
        ::kill (child, SIGKILL);
        waitpid (child, &status, 0);
        exited = true;
    }

    int exitStatus() const noexcept { return exited && WIFEXITED (status) ? WEXITSTATUS (status) : -1; }
    bool wasKilled() const noexcept { return exited && WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL; }
    const std::string& printed() const noexcept { return output; }

private:
    pid_t child = 0;
    int reading = -1;
    bool exited = false;
    int status = 0;
    std::string output;
};

/** The quit helper (the standalone's application object) in a process of its own, with a HOME of its own. */
class QuitHelperProcess : public ProgramProcess
{
public:
    QuitHelperProcess (const juce::String& mode, const juce::String& serviceBase, const juce::File& trusted,
                       const juce::File& homeFolder)
        : ProgramProcess ({ juce::String (testpaths::quitHelper), mode, serviceBase, trusted.getFullPathName() },
                          homeFolder)
    {
    }
};
} // namespace quittest
