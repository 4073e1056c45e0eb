#include "platform/RegularFileRead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return std::nullopt;

    struct stat info
    {
    };
    if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size < 0 ||
        (size_t) info.st_size > maxBytes)
        return std::nullopt;

    const auto descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;

    // The entry may have been replaced since the check: what was opened must still be a regular file.
    struct stat opened
    {
    };
    if (::fstat (descriptor, &opened) != 0 || ! S_ISREG (opened.st_mode))
    {
        ::close (descriptor);
        return std::nullopt;
    }

    juce::MemoryBlock bytes;
    char buffer[65536];
    for (;;)
    {
        const auto got = ::read (descriptor, buffer, sizeof (buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || bytes.getSize() + (size_t) got > maxBytes)
        {
            const auto ok = got == 0;
            ::close (descriptor);
            if (! ok)
                return std::nullopt;
            return bytes;
        }
        bytes.append (buffer, (size_t) got);
    }
}
} // namespace platform
