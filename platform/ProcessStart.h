#pragma once

#include <optional>

namespace platform
{
/** Seconds since this process started, by the system's own record of its start (10 ms steps on Linux);
    nothing where the system does not tell. Any thread. */
std::optional<double> getSecondsSinceProcessStart();
} // namespace platform
