// A second process for the preset library tests.
//   append <uuid> <markers folder>: appends the UUID to the deletion record; leaves "waiting" in the
//       markers folder when it finds the record's lock taken by someone else.
//   folders <group id>...: creates the preset folders as the preset panel does and prints the user
//       folder of each group id, one per line.
#include "presets/PresetDeletionRecord.h"
#include "presets/PresetFolders.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::String mode (argv[1]);

    if (mode == "append" && argc == 4)
    {
        const juce::File markers { juce::String (argv[3]) };
        PresetDeletionRecord::Hooks hooks;
        hooks.onWaiting = [&] { markers.getChildFile ("waiting").create(); };
        return PresetDeletionRecord::append (juce::String (argv[2]), hooks) ? 0 : 1;
    }

    if (mode == "folders")
    {
        const auto& directories = PresetGroupDirectories::getInstance();
        directories.createMissingDirectories();
        ensureGraphsPresetDirectories();
        ensureColorPresetDirectories();
        ensureCrossfeedPresetDirectories();

        for (int i = 2; i < argc; ++i)
            std::cout << directories.getUserDirectoryForGroup (juce::String (argv[i])).getFullPathName() << "\n";
        return 0;
    }

    return 2;
}
