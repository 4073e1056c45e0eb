#pragma once

#include "standalone/AsyncAlertSlot.h"
#include "standalone/ProcessorStateWatch.h"
#include "standalone/StandaloneStateFiles.h"
#include "standalone/StateAutosave.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <memory>

/**
    Runs the processor on the computer's audio hardware: owns the audio device manager and the
    processor, and is the device's audio callback, so every device block passes through the
    processor and back to the device. Keeps the input-mute switch and restores and saves the
    device set-up and the processor state through the state files.

    Threads: the audio callbacks come from the device's thread and take callbackLock for the
    whole block, and the processor's own callback lock around its processing, which stays silent
    while the processor is suspended (lock order: device manager, holder, processor); everything
    else runs on the message thread. The processor is only replaced or deleted under callbackLock
    and only while nothing is prepared.
*/
class CustomStandalonePluginHolder : public juce::AudioIODeviceCallback,
                                     private juce::Timer,
                                     private juce::Value::Listener,
                                     private juce::ChangeListener
{
public:
    using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;
    using StateFilePicker =
        std::function<void (bool saving, const juce::File& startAt, std::function<void (const juce::File&)> picked)>;

    /** What the program passes in, and what tests replace. */
    struct Options
    {
        juce::String preferredDefaultDeviceName;
        const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr;
        bool autoOpenMidiDevices = false;

        /** Makes the processor; empty: the product's processor. */
        ProcessorFactory createProcessor;

        /** Runs before the device is opened, e.g. to offer only certain device types. */
        std::function<void (juce::AudioDeviceManager&)> prepareDeviceManager;

        /** Where the state files live; null: the product's state folder. */
        std::shared_ptr<StandaloneStateFiles> stateFiles;

        /** Picks the file of the save (saving true) and load commands, starting at the given file,
            and calls back with it (an empty file when cancelled); empty: the system's file chooser. */
        StateFilePicker pickStateFile;
    };

    CustomStandalonePluginHolder (const juce::String& preferredDefaultDeviceName,
                                  const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                  bool autoOpenMidiDevices);
    explicit CustomStandalonePluginHolder (Options options);
    ~CustomStandalonePluginHolder() override;

    //==============================================================================
    /** Makes a fresh processor with its defaults, 44100 Hz and 512 samples as first configuration. */
    void createProcessor();
    /** Takes the processor out under the lock and deletes it after the lock is released. */
    void deleteProcessor();
    void reloadPluginState();
    void startPlaying();
    void releaseProcessor();

    /** The caller holds callbackLock. */
    void prepareProcessorForDevice (juce::AudioIODevice* device);
    void reloadAudioDeviceState (bool enableAudioInput, const juce::String& preferredDefaultDeviceName,
                                 const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions);

    int getNumProcessorInputChannels() const;
    int getNumProcessorOutputChannels() const;

    //==============================================================================
    StateSaveResult savePluginState();
    StateSaveResult saveAudioDeviceState();
    /** The device set-up with the input-mute switch, as "audio_device_state.xml" holds it. */
    std::unique_ptr<juce::XmlElement> createAudioDeviceStateXml();

    /** Writes the kept state a short time after it changes (the processor state, the device set-up and
        the input switch; the window adds its position). A mute is written at once. */
    StateAutosave& getAutosave() noexcept { return autosave; }
    int getPluginStateAutosaveItem() const noexcept { return pluginStateItem; }
    int getAudioDeviceStateAutosaveItem() const noexcept { return audioDeviceStateItem; }

    juce::File getLastFile() const;
    void setLastFile (const juce::FileChooser& chooser);
    void setLastFile (const juce::File& file);
    void askUserToSaveState (const juce::String& fileSuffix = {});
    void askUserToLoadState (const juce::String& fileSuffix = {});
    void saveStateToChosenFile (const juce::FileChooser& chooser);
    void loadStateFromChosenFile (const juce::FileChooser& chooser);
    /** What the two handlers do with the picked file; an empty file (cancelled) does nothing. */
    void saveStateToPickedFile (const juce::File& file);
    void loadStateFromPickedFile (const juce::File& file);

    /** The chooser handlers' work on the picked file. A file that holds no state the processor can take
        whole (not this program's state, damaged, empty, over maxStateFileBytes, unreadable) changes
        nothing and gets an alert that names it and says why. */
    bool saveStateToFile (const juce::File& file);
    bool loadStateFromFile (const juce::File& file);

    /** The largest state file that is read. */
    static constexpr size_t maxStateFileBytes = 4 << 20;

    /** The chooser's file pattern: all files for an empty suffix, else "*.suffix". */
    static juce::String getFilePatternForSuffix (const juce::String& fileSuffix);

    void showAudioSettingsDialog();

    /** The open Audio/MIDI settings dialog, if any; it refers to the device manager, so the holder
        closes it before it goes. */
    juce::Component::SafePointer<juce::Component> settingsDialog;

    //==============================================================================
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    //==============================================================================
    bool isProcessorPrepared() const noexcept { return isPrepared; }
    double getPreparedSampleRate() const noexcept { return preparedSampleRate; }
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }
    juce::uint64 getNumProcessedBlocks() const noexcept { return processedBlocks.load (std::memory_order_relaxed); }
    StandaloneStateFiles& getStateFiles() noexcept { return *stateFiles; }
    AsyncAlertSlot& getMessageBox() noexcept { return messageBox; }

    /** One line about the open audio device, for the log. */
    juce::String describeAudioDevice();

    class SettingsComponent;

    //==============================================================================
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    bool processorHasPotentialFeedbackLoop = true;
    std::atomic<bool> muteInput { true };
    juce::Value shouldMuteInput;
    juce::AudioBuffer<float> processingBuffer;
    juce::MidiMessageCollector midiCollector;
    juce::CriticalSection callbackLock;

private:
    void timerCallback() override;
    void valueChanged (juce::Value& value) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void releasePreparedProcessor();
    void addAutosaveItems();
    void watchProcessor();
    /** The autosave's writers: they write only what differs from what they wrote last. */
    StateSaveResult autosavePluginState();
    StateSaveResult autosaveAudioDeviceState();

    bool isPrepared = false;
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;
    const bool autoOpenMidiDevices;
    std::unique_ptr<juce::AudioDeviceManager::AudioDeviceSetup> preferredSetupOptions;
    juce::Array<juce::MidiDeviceInfo> lastMidiDevices;
    std::unique_ptr<juce::FileChooser> stateFileChooser;
    juce::File refusedPick; // the file picked last when it could not be loaded
    AsyncAlertSlot messageBox;

    ProcessorFactory processorFactory;
    StateFilePicker stateFilePicker;
    std::shared_ptr<StandaloneStateFiles> stateFiles;
    std::atomic<juce::uint64> processedBlocks { 0 };

    StateAutosave autosave;
    int pluginStateItem = -1, audioDeviceStateItem = -1;
    std::unique_ptr<ProcessorStateWatch> processorWatch;
    juce::MemoryBlock lastAutosavedPluginState;
    juce::String lastAutosavedAudioDeviceState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomStandalonePluginHolder)
};
