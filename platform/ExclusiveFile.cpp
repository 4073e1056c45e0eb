/*
 * Creates and moves files without taking over a name already in use, leaving that decision to the
 * operating system where it offers a single step for it. Outside Windows both creating functions
 * share one exclusive open: one closes the descriptor at once, the other hands it to a stream that
 * owns it. The move tries a kernel rename, then a hard link, then a plain check and move.
 */
#include "platform/ExclusiveFile.h"

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace platform
{
#if ! JUCE_WINDOWS
namespace
{
/** Writes straight into one open descriptor, which it closes. */
class DescriptorOutputStream : public juce::OutputStream
{
public:
    explicit DescriptorOutputStream (int fileDescriptor) : descriptor (fileDescriptor) {}
    ~DescriptorOutputStream() override { ::close (descriptor); }

    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t numBytes) override
    {
        auto* bytes = static_cast<const char*> (data);
        // One call may take fewer bytes than asked, so the loop moves on by what was written: of
        // 10 bytes, a first call taking 6 leaves 4 for the next, and position ends 10 higher.
        // After a failure the part already written stays in the file and in position.
        while (numBytes > 0)
        {
            const auto written = ::write (descriptor, bytes, numBytes);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            bytes += written;
            numBytes -= (size_t) written;
            position += written;
        }
        return true;
    }

private:
    int descriptor;
    juce::int64 position = 0;
};

int openExclusively (const juce::File& file)
{
    // O_EXCL makes the test and the creation one step. O_CLOEXEC keeps the descriptor out of
    // programs this process starts, and the process's umask may narrow 0644.
    return ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}
} // namespace
#endif

bool createFileExclusively (const juce::File& file)
{
    if (file == juce::File())
        return false;

#if JUCE_WINDOWS
    const auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle (handle);
    return true;
#else
    const auto descriptor = openExclusively (file);
    if (descriptor < 0)
        return false; // EEXIST: someone else was first; anything else: not creatable here
    ::close (descriptor);
    return true;
#endif
}

std::unique_ptr<juce::OutputStream> createFileExclusivelyForWriting (const juce::File& file)
{
    if (file == juce::File())
        return nullptr;

#if JUCE_WINDOWS
    if (! createFileExclusively (file))
        return nullptr;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return nullptr;
    return stream;
#else
    const auto descriptor = openExclusively (file);
    if (descriptor < 0)
        return nullptr;
    return std::make_unique<DescriptorOutputStream> (descriptor);
#endif
}

bool moveFileWithoutReplacing (const juce::File& source, const juce::File& target)
{
    if (source == juce::File() || target == juce::File())
        return false;

#if JUCE_LINUX
    const auto from = source.getFullPathName(), to = target.getFullPathName();
    constexpr unsigned int renameNoReplace = 1; // RENAME_NOREPLACE
    if (::syscall (SYS_renameat2, AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), renameNoReplace) == 0)
        return true;
    // Only a kernel without the call (ENOSYS) or a refused flag (EINVAL) leads on to the hard
    // link. Other errors end here, such as EXDEV when the target lies on another file system.
    if (errno != ENOSYS && errno != EINVAL)
        return false; // EEXIST: the name is taken

    // A file system without that flag: a hard link never replaces either.
    if (::link (from.toRawUTF8(), to.toRawUTF8()) == 0)
    {
        ::unlink (from.toRawUTF8());
        return true;
    }
    if (errno == EEXIST)
        return false;
#endif
    // Reached on other platforms, and on Linux where no hard link can be made, for example for a
    // folder. moveFileTo replaces an existing target, so the test must come before it; here the
    // two are separate steps.
    return ! target.exists() && source.moveFileTo (target);
}

juce::int64 getProcessId()
{
#if JUCE_WINDOWS
    return (juce::int64) GetCurrentProcessId();
#else
    return (juce::int64)::getpid();
#endif
}
} // namespace platform
