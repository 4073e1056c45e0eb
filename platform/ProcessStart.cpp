#include "platform/ProcessStart.h"

#include <fstream>
#include <iterator>
#include <string>

#if defined(__linux__)
#include <ctime>
#include <unistd.h>
#endif

std::optional<double> platform::getSecondsSinceProcessStart()
{
#if defined(__linux__)
    // Field 22 of /proc/self/stat: the start time in clock ticks since boot. The command name (field 2) may hold
    // spaces, so fields are counted after its closing parenthesis.
    std::ifstream file ("/proc/self/stat");
    const std::string stat ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    const auto nameEnd = stat.rfind (')');
    if (nameEnd == std::string::npos)
        return std::nullopt;

    std::size_t position = nameEnd + 2;
    for (int field = 3; field < 22 && position != std::string::npos; ++field)
    {
        position = stat.find (' ', position);
        if (position != std::string::npos)
            ++position;
    }
    if (position == std::string::npos)
        return std::nullopt;

    const auto ticksPerSecond = sysconf (_SC_CLK_TCK);
    timespec now {};
    if (ticksPerSecond <= 0 || clock_gettime (CLOCK_BOOTTIME, &now) != 0)
        return std::nullopt;

    const auto startSeconds = std::stod (stat.substr (position)) / (double) ticksPerSecond;
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec - startSeconds;
#else
    return std::nullopt;
#endif
}
