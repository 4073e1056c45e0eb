#pragma once

#include <cstddef>

/** The largest single allocation any thread asks for between start and stop; the core test program's
    counting allocator keeps it. Sanitizer builds keep their own allocator: isAvailable is false there. */
namespace allocationwatch
{
bool isAvailable() noexcept;
void start() noexcept;
std::size_t stop() noexcept;
} // namespace allocationwatch
