// A second process for the preset library tests.
//   append <uuid> <markers folder>: appends the UUID to the deletion record; leaves "waiting" in the
//       markers folder when it finds the record's lock taken by someone else.
//   migration-lock <go file> <result file>: waits until the go file exists, then tries to take the shared
//       migration lock once (never releasing it) and writes "1" or "0" into the result file.
//   folders <group id>...: creates the preset folders as the preset panel does and prints the user
//       folder of each group id, one per line.
#include "presets/Migration.h"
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

    if (mode == "migration-lock" && argc == 4)
    {
        const juce::File go { juce::String (argv[2]) }, result { juce::String (argv[3]) };
        // A start line for every racer; the parent creates it once all of them are started.
        for (int waited = 0; ! go.exists(); ++waited)
        {
            if (waited > 120000)
                return 3;
            juce::Thread::sleep (1);
        }
        Migration::FileStore store ("Racer");
        return result.replaceWithText (store.tryAcquireLock() ? "1" : "0") ? 0 : 1;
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
