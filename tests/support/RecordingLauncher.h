#pragma once

#include "platform/ExternalOpener.h"

namespace testsupport
{
/** Stands in for the desktop launcher for the life of a test: records every argument vector that would
    have been started and answers with the given result. */
class RecordingLauncher
{
public:
    explicit RecordingLauncher (bool answer = true)
    {
        ExternalOpener::setLauncherForTesting (
            [this, answer] (const juce::StringArray& arguments)
            {
                started.add (arguments);
                return answer;
            });
    }

    ~RecordingLauncher() { ExternalOpener::setLauncherForTesting ({}); }

    RecordingLauncher (const RecordingLauncher&) = delete;
    RecordingLauncher& operator= (const RecordingLauncher&) = delete;

    juce::Array<juce::StringArray> started;
};
} // namespace testsupport
