#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
/** Creates the file only when nothing of that name exists, in one step of the file system (unlike
    juce::File::create, which tests first and creates after). True when this call created it (empty);
    false when something of that name already existed or the file could not be created. Any thread. */
bool createFileExclusively (const juce::File& file);

/** The operating system's id of this process. */
juce::int64 getProcessId();
} // namespace platform
