#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    The machine-wide graph-layout settings, "graph_layout.settings" in the product's state folder,
    shared by every instance and every deliverable. Keys: "graph_layout_full", "graph_layout_split"
    (the last used layouts) and "new_instance_layout" (1: new instances start with empty graphs).

    Every access opens the file, reads or changes it, saves and closes it while holding one named
    inter-process lock, so instances that write different keys at the same time keep each other's.
*/
namespace GraphLayoutSettings
{
inline constexpr const char* fullLayoutKey = "graph_layout_full";
inline constexpr const char* splitLayoutKey = "graph_layout_split";
inline constexpr const char* newInstanceLayoutKey = "new_instance_layout";

/** Runs the access on the opened file under the lock and saves what it changed. Any thread;
    returns false when the lock could not be taken (the access did not run) or a change could not be
    saved. A file that cannot be read counts as empty and is moved aside as "<name>.bad". When another
    process holds the lock, onWaiting is called once before this one waits for it. */
bool access (const std::function<void (juce::PropertiesFile&)>& readOrChange,
             const std::function<void()>& onWaiting = {});

/** The stored text of the key; void when the file does not hold it. */
juce::var getValue (const juce::String& key);
void setValue (const juce::String& key, const juce::var& value);
void removeValue (const juce::String& key);
} // namespace GraphLayoutSettings

/** The settings file; creates the "state" folder when it is missing. */
juce::File getGraphLayoutSettingsFile();

/** The options the settings file is opened with. */
juce::PropertiesFile::Options getGraphLayoutSettingsOptions();

/** Removes both layouts from the tree state's state tree and from the settings file;
    "new_instance_layout" stays. */
void resetGraphLayoutSettings (juce::AudioProcessorValueTreeState& state);
