#pragma once

#include "presets/PresetFileService.h"
#include "presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <utility>

/** What the preset actions ask of the window they serve: notices, the overwrite question, warnings. */
class PresetActionDialogs
{
public:
    virtual ~PresetActionDialogs() = default;

    virtual void showNotice (const juce::String& title, const juce::String& message) = 0;
    /** Asks whether to replace a preset; answer (true) goes ahead. The answer may come later, or never. */
    virtual void askToOverwrite (const juce::String& title, const juce::String& message,
                                 const juce::String& confirmText, const juce::String& cancelText,
                                 std::function<void (bool)> answer) = 0;
    virtual void showLoadWarning (const juce::String& title, const juce::String& message) = 0;
};

/**
    Saving, resaving, deleting and loading presets of the types the preset library lists, with every
    check, question and report going through a PresetActionDialogs. The list itself is the caller's:
    onListChanged runs after every change of the preset files. Message thread.
*/
class PresetActions
{
public:
    using PresetInfo = PresetPanelRecords::PresetInfo;

    PresetActions (juce::AudioProcessorValueTreeState& mainParameters, PresetActionDialogs& dialogs);

    /** After a preset file was written, moved or deleted. */
    std::function<void()> onListChanged;
    /** Deletes a preset file; true on success. File::deleteFile when empty. */
    std::function<bool (const juce::File&)> deleteFileStep;
    /** The crossfeed parameter tree of crossfeed presets; null when the processor offers none. */
    juce::AudioProcessorValueTreeState* crossfeedParameters = nullptr;

    /** The group codes a save may produce: the ones whose folders the library lists. */
    static bool isOfferedGroup (const juce::String& groupCode);

    /** The save dialog's answer: name checks, then the save of the type. */
    void save (const juce::String& name, const juce::String& typeCode, const juce::String& description,
               bool useColumn1);
    /** Folder checks and the overwrite question, then the write. */
    void saveFullState (const juce::String& name, const juce::String& description);
    void saveGraphs (const juce::String& name, const juce::String& description, const juce::String& groupId);
    void saveParameterGroup (const juce::String& name, const juce::String& groupId, const juce::String& description);
    /** The writes, each reported by a notice. */
    void writeFullState (const juce::String& name, const juce::String& description);
    void writeGraphs (const juce::String& name, const juce::String& description, bool splitPanel);
    void writeParameterGroup (const juce::String& name, const juce::String& groupId, const juce::String& description);

    /** Rewrites a user preset with the current state, keeping its file, name and UUID. */
    void resave (const PresetInfo& entry);

    /** Why an entry may not be deleted (title and message keys); empty keys when it may. */
    static std::pair<juce::String, juce::String> deleteRefusal (const PresetInfo& entry);
    /** Records the deletion and deletes the file (and a limiter column's twin); false, reported, when
        the file stays. */
    bool deletePreset (const PresetInfo& entry);

    /** Loads an entry's file by its type: full state, graph layout or parameter group; a colour preset is refused
        unread. */
    PresetFileResult load (const PresetInfo& entry);

    /** The file's preset_uuid when it is valid UUID text, else empty. */
    static juce::String readValidPresetUuid (const juce::File& file);

private:
    void listChanged();
    void writeOrAskOverwrite (const juce::File& folder, const juce::String& prefixKey, const juce::String& name,
                              std::function<void()> write);
    juce::AudioProcessorValueTreeState* sourceStateForGroup (const juce::String& groupId);

    juce::AudioProcessorValueTreeState& parameters;
    PresetActionDialogs& dialogs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetActions)
    JUCE_DECLARE_NON_COPYABLE (PresetActions)
};
