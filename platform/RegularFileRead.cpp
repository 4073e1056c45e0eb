/*
 * Reads a whole regular file into memory without waiting on a pipe or device and without going
 * past a byte cap. The path is checked first, then what was opened is checked again, and the cap
 * is applied both to the reported size and to the bytes that really arrive. The shorter overload
 * calls the longer one and drops the reason.
 */
#include "platform/RegularFileRead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes)
{
    FileReadRefusal ignored {};
    return readRegularFile (file, maxBytes, ignored);
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes, FileReadRefusal& refusal)
{
    const auto refuse = [&refusal] (FileReadRefusal why) -> std::optional<juce::MemoryBlock>
    {
        refusal = why;
        return std::nullopt;
    };

    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return refuse (FileReadRefusal::missing);

    struct stat info
    {
    };
    // stat needs no read permission on the file itself, so EACCES here means a folder on the way
    // is closed; an unreadable file is caught by open.
    if (::stat (path.toRawUTF8(), &info) != 0)
        return refuse (errno == EACCES ? FileReadRefusal::unreadable : FileReadRefusal::missing);
    if (! S_ISREG (info.st_mode) || info.st_size < 0)
        return refuse (FileReadRefusal::notRegularFile);
    if ((size_t) info.st_size > maxBytes)
        return refuse (FileReadRefusal::tooLarge);

    // O_NONBLOCK keeps open from waiting for a writer if a pipe has taken the file's place since
    // stat.
    const auto descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return refuse (errno == ENOENT ? FileReadRefusal::missing : FileReadRefusal::unreadable);

    // The entry may have been replaced since the check: what was opened must still be a regular file.
    struct stat opened
    {
    };
    if (::fstat (descriptor, &opened) != 0 || ! S_ISREG (opened.st_mode))
    {
        ::close (descriptor);
        return refuse (FileReadRefusal::notRegularFile);
    }

    juce::MemoryBlock bytes;
    char buffer[65536];
    for (;;)
    {
        const auto got = ::read (descriptor, buffer, sizeof (buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            ::close (descriptor);
            return refuse (FileReadRefusal::unreadable);
        }
        if (got == 0)
        {
            ::close (descriptor);
            refusal = FileReadRefusal::none;
            return bytes;
        }
        // With a cap of 100000, a file that grew to 131072 bytes can pass with its first 65536 and
        // fail here on the next; nothing of it is returned.
        if (bytes.getSize() + (size_t) got > maxBytes)
        {
            ::close (descriptor);
            return refuse (FileReadRefusal::tooLarge);
        }
        bytes.append (buffer, (size_t) got);
    }
}
} // namespace platform
