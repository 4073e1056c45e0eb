#include "platform/ExclusiveFile.h"

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform
{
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
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false; // EEXIST: someone else was first; anything else: not creatable here
    ::close (descriptor);
    return true;
#endif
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
