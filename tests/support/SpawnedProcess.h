#pragma once

#include <juce_core/juce_core.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

extern char** environ;

namespace testsupport
{
/**
    Runs a program and reads its standard output, as juce::ChildProcess does, but through posix_spawn: the
    child runs no code of this process before it execs, so a lock another thread holds at that moment (the
    sanitizers' allocator, say) cannot hang it, as it can after a plain fork.
*/
class SpawnedProcess
{
public:
    SpawnedProcess() = default;
    SpawnedProcess (const SpawnedProcess&) = delete;
    SpawnedProcess& operator= (const SpawnedProcess&) = delete;

    ~SpawnedProcess()
    {
        if (readEnd >= 0)
            close (readEnd);
        if (pid > 0 && ! finished)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    /** Starts the program with its standard output (and standard error too, when asked) read by this side. */
    bool start (const juce::StringArray& arguments, bool withStandardError = false)
    {
        if (arguments.isEmpty() || pid > 0)
            return false;
        int fds[2];
        if (pipe (fds) != 0)
            return false;

        std::vector<std::string> strings;
        for (const auto& a : arguments)
            strings.push_back (a.toStdString());
        std::vector<char*> argv;
        for (auto& s : strings)
            argv.push_back (s.data());
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addclose (&actions, fds[0]);
        posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
        if (withStandardError)
            posix_spawn_file_actions_adddup2 (&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose (&actions, fds[1]);
        const auto result = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);
        close (fds[1]);
        if (result != 0)
        {
            close (fds[0]);
            pid = 0;
            return false;
        }
        readEnd = fds[0];
        return true;
    }

    /** Everything the program writes until it closes its output or the time runs out. */
    juce::String readAllProcessOutput (int timeoutMs = 60000)
    {
        juce::MemoryOutputStream out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        char buffer[4096];
        while (readEnd >= 0 && std::chrono::steady_clock::now() < deadline)
        {
            pollfd descriptor { readEnd, POLLIN, 0 };
            if (poll (&descriptor, 1, 100) <= 0)
                continue;
            const auto n = read (readEnd, buffer, sizeof (buffer));
            if (n <= 0)
                break;
            out.write (buffer, (size_t) n);
        }
        return out.toUTF8();
    }

    /** Waits for the program to end; false when it is still running after the time given. */
    bool waitForProcessToFinish (int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (pid > 0 && ! finished)
        {
            int status = 0;
            const auto done = waitpid (pid, &status, WNOHANG);
            if (done == pid)
            {
                finished = true;
                exitCode = WIFEXITED (status) ? (juce::uint32) WEXITSTATUS (status) : 255u;
                break;
            }
            if (done < 0 || std::chrono::steady_clock::now() >= deadline)
                return false;
            juce::Thread::sleep (5);
        }
        return finished;
    }

    /** The exit code once the program has ended (255 when a signal ended it). */
    juce::uint32 getExitCode() const noexcept { return exitCode; }

private:
    pid_t pid = 0;
    int readEnd = -1;
    bool finished = false;
    juce::uint32 exitCode = 255;
};
} // namespace testsupport
