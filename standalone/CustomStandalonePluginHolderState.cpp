/*
 * Saves and loads the processor state and the device set-up, in the program's own state files and
 * in files the user picks. A save or load command goes from the picker or the system's chooser to
 * a handler that drops a cancelled pick, then to the method that writes or reads the file and
 * shows an alert on failure. Loaded bytes are checked before they reach the processor. The place
 * where the next chooser starts is kept in the window state file, with refusedPick overriding it
 * while the program runs.
 */
#include "standalone/CustomStandalonePluginHolder.h"

#include "core/CheckedFile.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"

namespace
{
juce::String localText (const char* key) { return LocaleManager::getInstance().translate (key); }

StateChunkVerdict checkState (const juce::AudioProcessor* processor, const juce::MemoryBlock& data)
{
    // Empty data is turned away for every kind of processor, ahead of the type test, so
    // loadStateFromFile never hands a processor zero bytes.
    if (data.isEmpty())
        return StateChunkVerdict::empty;

    // Another processor (a test's) judges its own state when it is restored.
    if (dynamic_cast<const NEVOLimiterAudioProcessor*> (processor) == nullptr)
        return StateChunkVerdict::usable;

    return NEVOLimiterAudioProcessor::checkStateChunk (data.getData(), (int) data.getSize());
}

/** The message that says why a file read whole is not loaded; null when it is loaded. */
const char* refusalMessageKey (StateChunkVerdict verdict)
{
    switch (verdict)
    {
        case StateChunkVerdict::usable: return nullptr;
        case StateChunkVerdict::empty: return "standalone_options_load_empty_message";
        case StateChunkVerdict::otherKind: return "standalone_options_load_not_state_message";
        case StateChunkVerdict::damaged: return "standalone_options_load_damaged_message";
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler can warn
    // when an added one is not handled.
    return "standalone_options_load_not_state_message";
}

/** The message that says why a file was not read; null when it was. */
const char* refusalMessageKey (platform::FileReadRefusal why)
{
    switch (why)
    {
        case platform::FileReadRefusal::none: return nullptr;
        case platform::FileReadRefusal::tooLarge: return "standalone_options_load_too_large_message";
        case platform::FileReadRefusal::missing:
        case platform::FileReadRefusal::notRegularFile:
        // These three reasons share one message; only an oversized file gets its own.
        case platform::FileReadRefusal::unreadable: break;
    }
    return "standalone_options_load_unreadable_message";
}
} // namespace

StateSaveResult CustomStandalonePluginHolder::savePluginState()
{
    if (processor == nullptr)
        return StateSaveResult::saved;

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // Written without a comparison and without updating lastAutosavedPluginState, so the next
    // autosave may write the same bytes again.
    return stateFiles->writePluginState (state);
}

StateSaveResult CustomStandalonePluginHolder::saveAudioDeviceState()
{
    // A file that cannot be read is kept as "<name>.bad".
    return stateFiles->writeStateXml (stateFiles->getAudioDeviceStateFile(), *createAudioDeviceStateXml());
}

std::unique_ptr<juce::XmlElement> CustomStandalonePluginHolder::createAudioDeviceStateXml()
{
    auto element = deviceManager.createStateXml();

    // Without an explicit device set-up only the mute switch is kept, under a root that the device
    // manager does not take for a set-up (an empty "DEVICESETUP" would close the device at the next
    // start instead of opening the default one).
    if (element == nullptr)
        element = std::make_unique<juce::XmlElement> ("AUDIODEVICESTATE");

    // Set on whichever root was made, so flipping the switch alone changes the XML text and
    // autosaveAudioDeviceState sees a difference to write.
    element->setAttribute ("shouldMuteInput", (bool) shouldMuteInput.getValue() ? 1 : 0);
    return element;
}

//==============================================================================
juce::File CustomStandalonePluginHolder::getLastFile() const
{
    // A pick that could not be loaded wins over the stored path. Example: file A loads and is
    // stored, then file B is refused; the next chooser starts at B while the window state file
    // still names A.
    if (refusedPick != juce::File())
        return refusedPick;

    // When no XML comes back, or it lacks the attribute, the documents folder below is used.
    if (auto element = StandaloneStateFiles::readXml (stateFiles->getWindowStateFile()))
        if (element->hasAttribute ("lastStateFile"))
        {
            const auto path = element->getStringAttribute ("lastStateFile");
            // juce::File expects an absolute path, so anything else stored here becomes an empty
            // file.
            return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
        }

    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

void CustomStandalonePluginHolder::setLastFile (const juce::FileChooser& chooser) { setLastFile (chooser.getResult()); }

void CustomStandalonePluginHolder::setLastFile (const juce::File& file)
{
    // Must be cleared, or getLastFile would keep returning the refused file instead of the path
    // stored here.
    refusedPick = juce::File();
    const auto path = file.getFullPathName();
    // A failure is only logged and not returned, so it does not stop the save or load that called
    // this.
    if (stateFiles->updateWindowState ([&] (juce::XmlElement& element)
                                       { element.setAttribute ("lastStateFile", path); }) == StateSaveResult::failed)
        juce::Logger::writeToLog ("Orvalent Crossfeed 2: could not write " +
                                  stateFiles->getWindowStateFile().getFullPathName());
}

juce::String CustomStandalonePluginHolder::getFilePatternForSuffix (const juce::String& fileSuffix)
{
    if (fileSuffix.isEmpty())
        return {};
    // Both "abc" and ".abc" give "*.abc".
    return fileSuffix.startsWithChar ('.') ? "*" + fileSuffix : "*." + fileSuffix;
}

void CustomStandalonePluginHolder::askUserToSaveState (const juce::String& fileSuffix)
{
    // A picker that was passed in replaces the system's chooser completely; it gets no suffix
    // pattern.
    if (stateFilePicker)
    {
        stateFilePicker (true, getLastFile(), [this] (const juce::File& file) { saveStateToPickedFile (file); });
        return;
    }

    // Held in a member because launchAsync returns at once and the chooser has to live until its
    // callback has run.
    stateFileChooser = std::make_unique<juce::FileChooser> (localText ("standalone_options_save_title"), getLastFile(),
                                                            getFilePatternForSuffix (fileSuffix));
    stateFileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                       juce::FileBrowserComponent::warnAboutOverwriting,
                                   [this] (const juce::FileChooser& chooser) { saveStateToChosenFile (chooser); });
}

void CustomStandalonePluginHolder::askUserToLoadState (const juce::String& fileSuffix)
{
    if (stateFilePicker)
    {
        stateFilePicker (false, getLastFile(), [this] (const juce::File& file) { loadStateFromPickedFile (file); });
        return;
    }

    stateFileChooser = std::make_unique<juce::FileChooser> (localText ("standalone_options_load_title"), getLastFile(),
                                                            getFilePatternForSuffix (fileSuffix));
    stateFileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                   [this] (const juce::FileChooser& chooser) { loadStateFromChosenFile (chooser); });
}

void CustomStandalonePluginHolder::saveStateToChosenFile (const juce::FileChooser& chooser)
{
    saveStateToPickedFile (chooser.getResult());
}

void CustomStandalonePluginHolder::loadStateFromChosenFile (const juce::FileChooser& chooser)
{
    loadStateFromPickedFile (chooser.getResult());
}

void CustomStandalonePluginHolder::saveStateToPickedFile (const juce::File& file)
{
    if (file == juce::File())
        return;

    // Stored before the write, so the next chooser starts here even when saving fails; loading
    // stores the path only after success.
    setLastFile (file);
    saveStateToFile (file);
}

void CustomStandalonePluginHolder::loadStateFromPickedFile (const juce::File& file)
{
    if (file == juce::File())
        return;

    // A refused file changes no file, the window state among them; the chooser still starts there next.
    if (loadStateFromFile (file))
        setLastFile (file);
    else
        refusedPick = file;
}

bool CustomStandalonePluginHolder::saveStateToFile (const juce::File& file)
{
    juce::MemoryBlock state;
    if (processor != nullptr)
        processor->getStateInformation (state);

    if (stateFiles->replaceFileContent (file, state.getData(), state.getSize()))
        return true;

    messageBox.showWarning (localText ("standalone_options_save_error_title"),
                            localText ("standalone_options_save_error_message"));
    return false;
}

bool CustomStandalonePluginHolder::loadStateFromFile (const juce::File& file)
{
    platform::FileReadRefusal readRefusal {};
    const auto data = CheckedFile::readBytes (file, maxStateFileBytes, readRefusal);
    // One null test covers both stages: a file that was not read gives the reading reason, a file
    // that was read gives the verdict on its content, and null means it can be loaded.
    const auto* refusalKey =
        data.has_value() ? refusalMessageKey (checkState (processor.get(), *data)) : refusalMessageKey (readRefusal);

    if (refusalKey == nullptr)
    {
        // The size limit of 4 << 20, or 4194304 bytes, keeps the size well within int.
        if (processor != nullptr)
            processor->setStateInformation (data->getData(), (int) data->getSize());
        return true;
    }

    // The placeholders are filled after translation, so each language can put them where it needs
    // them. Shifting the limit back by 20 bits turns 4194304 bytes into the 4 that replaces
    // "{megabytes}"; a message without a placeholder stays as it is.
    messageBox.showWarning (localText ("standalone_options_load_error_title"),
                            localText (refusalKey)
                                .replace ("{file}", file.getFileName())
                                .replace ("{megabytes}", juce::String ((int) (maxStateFileBytes >> 20))));
    return false;
}
