/*
 * Connects the autosave to the state it keeps. The processor watch and the device manager's change
 * message only mark an item as changed; the item's writer then takes a fresh snapshot and compares
 * it with the last one written before it touches the disk. Items must be added before changes are
 * noted, as their ids are -1 until then.
 */
#include "standalone/CustomStandalonePluginHolder.h"

void CustomStandalonePluginHolder::addAutosaveItems()
{
    pluginStateItem = autosave.addItem ("plugin_state.bin", [this] { return autosavePluginState(); });
    audioDeviceStateItem = autosave.addItem ("audio_device_state.xml", [this] { return autosaveAudioDeviceState(); });
}

void CustomStandalonePluginHolder::watchProcessor()
{
    if (processor != nullptr)
        processorWatch =
            std::make_unique<ProcessorStateWatch> (*processor, [this] { autosave.noteChanged (pluginStateItem); });
}

void CustomStandalonePluginHolder::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &deviceManager)
        autosave.noteChanged (audioDeviceStateItem);
}

StateSaveResult CustomStandalonePluginHolder::autosavePluginState()
{
    if (processor == nullptr)
        return StateSaveResult::saved;

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // An unchanged state is still written when its file is gone.
    if (state == lastAutosavedPluginState && stateFiles->getPluginStateFile().existsAsFile())
        return StateSaveResult::saved;

    const auto result = stateFiles->writePluginState (state);
    // A failed write leaves the remembered state alone, so the same state is tried again on the
    // next call.
    if (result == StateSaveResult::saved)
        lastAutosavedPluginState.swapWith (state);
    return result;
}

StateSaveResult CustomStandalonePluginHolder::autosaveAudioDeviceState()
{
    const auto file = stateFiles->getAudioDeviceStateFile();
    const auto element = createAudioDeviceStateXml();
    auto text = element->toString();
    if (text == lastAutosavedAudioDeviceState && file.existsAsFile())
        return StateSaveResult::saved;

    const auto result = stateFiles->writeStateXml (file, *element);
    if (result == StateSaveResult::saved)
        lastAutosavedAudioDeviceState = std::move (text);
    return result;
}
