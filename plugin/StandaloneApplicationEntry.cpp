// The standalone program's application object; JUCE's standalone wrapper supplies main().
// Compiled into the standalone target only, so programs that link the shared code keep their own entry.
#include "standalone/CustomStandaloneFilterApp.h"

#include <csignal>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
void exitOnTerm (int) { _exit (0); }

// A copy of this program started as the web view's engine is ended with SIGTERM when it is slow to quit,
// and the web view then waits for a normal exit: the engine turns SIGTERM into one.
[[maybe_unused]] const bool engineExitsOnTerm = []
{
    std::ifstream file ("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline (file, argument, '\0');)
        arguments.push_back (argument);
    if (arguments.size() < 2 || arguments[1] != "--juce-gtkwebkitfork-child")
        return false;
    std::signal (SIGTERM, exitOnTerm);
    return true;
}();
} // namespace

JUCE_CREATE_APPLICATION_DEFINE (CustomStandaloneFilterApp)
