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
#include <sys/socket.h>
#include <sys/un.h>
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

        // Test programs run side by side: each takes a display number of its own (from its process
        // id) rather than letting Xvfb pick, which races.
        for (int attempt = 0; attempt < 5 && ! start (2000 + (int) (getpid() % 20000) + attempt * 20000); ++attempt)
            usleep (100000);
    }

    ~PrivateDisplay() { stop(); }

private:
    bool start (int displayNumber)
    {
        // A display number that another server holds is not ours to use.
        if (access (("/tmp/.X" + std::to_string (displayNumber) + "-lock").c_str(), F_OK) == 0)
            return false;

        const auto display = ":" + std::to_string (displayNumber);
        server = fork();
        if (server == 0)
        {
            if (auto* quiet = std::fopen ("/dev/null", "w"))
            {
                dup2 (fileno (quiet), STDOUT_FILENO);
                dup2 (fileno (quiet), STDERR_FILENO);
            }
            execlp ("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                    (char*) nullptr);
            _exit (127);
        }

        if (server < 0)
            return false;

        // Ready once its socket accepts a connection; gone if it exited (no Xvfb, display taken).
        const auto socketPath = "/tmp/.X11-unix/X" + std::to_string (displayNumber);
        for (int wait = 0; wait < 200; ++wait)
        {
            if (waitpid (server, nullptr, WNOHANG) == server)
            {
                server = -1;
                return false;
            }

            if (acceptsConnection (socketPath))
            {
                setenv ("DISPLAY", display.c_str(), 1);
                return true;
            }

            usleep (50000);
        }

        stop();
        return false;
    }

    static bool acceptsConnection (const std::string& path)
    {
        const auto fd = socket (AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0)
            return false;

        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);
        const auto connected = connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
        close (fd);
        return connected;
    }

    void stop()
    {
        if (server <= 0)
            return;
        kill (server, SIGTERM);
        bool reaped = false;
        for (int wait = 0; wait < 40 && ! reaped; ++wait)
        {
            reaped = waitpid (server, nullptr, WNOHANG) == server;
            if (! reaped)
                usleep (50000);
        }
        if (! reaped)
        {
            kill (server, SIGKILL);
            waitpid (server, nullptr, 0);
        }
        server = -1;
    }

    pid_t server = -1;
};

PrivateDisplay privateDisplay;
} // namespace
