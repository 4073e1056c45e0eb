// Window tests need an X display. When the test program runs without one, it starts its own Xvfb
// (before JUCE looks for a display) and stops it at exit; without Xvfb those tests are skipped.
// Like JUCE does for a real application, X errors are ignored rather than ending the program (a
// display without a window manager lacks atoms that JUCE sets properties with).
#include <csignal>
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
bool isListingTests()
{
    std::ifstream commandLine ("/proc/self/cmdline", std::ios::binary);
    const std::string arguments ((std::istreambuf_iterator<char> (commandLine)), std::istreambuf_iterator<char>());
    return arguments.find ("--gtest_list_tests") != std::string::npos;
}

void ignoreXErrors()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    if (auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto* setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (library, "XSetErrorHandler")))
            setErrorHandler ([] (void*, void*) { return 0; });
}

class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        ignoreXErrors();

        const auto* display = std::getenv ("DISPLAY");
        if ((display != nullptr && *display != '\0') || isListingTests())
            return;

        int pipeEnds[2];
        if (pipe (pipeEnds) != 0)
            return;

        server = fork();
        if (server == 0)
        {
            close (pipeEnds[0]);
            if (auto* quiet = std::fopen ("/dev/null", "w"))
            {
                dup2 (fileno (quiet), STDOUT_FILENO);
                dup2 (fileno (quiet), STDERR_FILENO);
            }
            const auto fd = std::to_string (pipeEnds[1]);
            execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                    (char*) nullptr);
            _exit (127);
        }

        close (pipeEnds[1]);
        if (server < 0)
        {
            close (pipeEnds[0]);
            return;
        }

        // Xvfb writes its display number once it accepts connections.
        char number[16] = {};
        const auto length = read (pipeEnds[0], number, sizeof (number) - 1);
        close (pipeEnds[0]);

        if (length <= 0)
        {
            stop();
            return;
        }

        std::string name = ":" + std::string (number, (size_t) length);
        while (! name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        setenv ("DISPLAY", name.c_str(), 1);
    }

    ~PrivateDisplay() { stop(); }

private:
    void stop()
    {
        if (server <= 0)
            return;
        kill (server, SIGTERM);
        waitpid (server, nullptr, 0);
        server = -1;
    }

    pid_t server = -1;
};

PrivateDisplay privateDisplay;
} // namespace
