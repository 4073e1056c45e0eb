/*
 * Runs a plug-in processor on an audio device. The device manager calls audioDeviceAboutToStart(),
 * the block callback and audioDeviceStopped(), while other methods swap, prepare or release the
 * processor beside them; callbackLock keeps the two sides apart, and isPrepared says whether
 * blocks may reach the processor. The constructor creates the processor before opening the device,
 * because its buses decide the channel counts, then restores the saved state and calls
 * startPlaying(). Audio passes from the device's inputs, unless muted, through processingBuffer
 * and back to its outputs.
 */
#include "standalone/CustomStandalonePluginHolder.h"

#include "core/AudioFlowWatch.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/editor/InterfaceHooks.h"

#include <limits>

namespace
{
// Provisional format for a new processor; prepareProcessorForDevice() replaces it with the
// device's real rate and block size.
constexpr double firstSampleRateHz = 44100.0;
constexpr int firstBlockSizeSamples = 512;
constexpr int minimumDeviceBufferSamples = 512;
constexpr double sampleRateToleranceHz = 1.0;
constexpr int midiDeviceScanIntervalMs = 500;

int mainBusChannels (const juce::AudioProcessor& processor, bool isInput)
{
    if (auto* bus = processor.getBus (isInput, 0))
        return juce::jmax (0, bus->getNumberOfChannels());
    return 0;
}

// Gives the channel count for processing, never below 2: a mono main bus (1) gives 2, a
// six-channel one 6, and a null processor 2. The main bus's default layout decides, not its
// current one; without a main bus in that direction the processor's totals do.
int processorChannelsForDevice (const juce::AudioProcessor* processor, bool isInput)
{
    if (processor == nullptr)
        return 2;

    const auto channels = [&]
    {
        if (auto* bus = processor->getBus (isInput, 0))
            return bus->getDefaultLayout().size();
        return isInput ? processor->getTotalNumInputChannels() : processor->getTotalNumOutputChannels();
    }();

    return juce::jmax (2, channels);
}

bool namesAnyDevice (const juce::XmlElement& deviceSetup)
{
    for (const auto* attribute : { "audioDeviceName", "audioInputDeviceName", "audioOutputDeviceName" })
        if (deviceSetup.getStringAttribute (attribute).isNotEmpty())
            return true;
    return false;
}

CustomStandalonePluginHolder::Options
makeOptions (const juce::String& preferredDefaultDeviceName,
             const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions, bool autoOpenMidiDevices)
{
    CustomStandalonePluginHolder::Options options;
    options.preferredDefaultDeviceName = preferredDefaultDeviceName;
    options.preferredSetupOptions = preferredSetupOptions;
    options.autoOpenMidiDevices = autoOpenMidiDevices;
    return options;
}
} // namespace

//==============================================================================
CustomStandalonePluginHolder::CustomStandalonePluginHolder (
    const juce::String& preferredDefaultDeviceName, const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetup,
    bool shouldAutoOpenMidiDevices)
    : CustomStandalonePluginHolder (makeOptions (preferredDefaultDeviceName, preferredSetup, shouldAutoOpenMidiDevices))
{
}

CustomStandalonePluginHolder::CustomStandalonePluginHolder (Options options)
    : autoOpenMidiDevices (options.autoOpenMidiDevices), processorFactory (std::move (options.createProcessor)),
      stateFilePicker (std::move (options.pickStateFile)),
      stateFiles (options.stateFiles != nullptr ? std::move (options.stateFiles)
                                                : StandaloneStateFiles::createForDataRoot())
{
    // The program makes its processors here, not through the plug-in's entry point: the interface's hooks go
    // in first.
    installInterfaceHooks();
    if (! processorFactory)
        processorFactory = [] { return std::make_unique<NEVOLimiterAudioProcessor>(); };

    stateFiles->ensureStateFolderExists();
    // The autosave items are added before the first write to shouldMuteInput, whose valueChanged()
    // passes audioDeviceStateItem to the autosave.
    addAutosaveItems();

    shouldMuteInput.addListener (this);
    // Starts muted: reloadAudioDeviceState() replaces this with the saved switch, and a missing or
    // unreadable file leaves it muted.
    shouldMuteInput = true;

    createProcessor();

    // The product's state file passes the processor's own chunk checks before it is restored.
    if (dynamic_cast<NEVOLimiterAudioProcessor*> (processor.get()) != nullptr)
        stateFiles->setPluginStateCheck (
            [] (const void* data, size_t numBytes)
            {
                // isReadableStateChunk() is given an int, so a larger size is turned away before
                // the cast could wrap it.
                return numBytes <= (size_t) std::numeric_limits<int>::max() &&
                       NEVOLimiterAudioProcessor::isReadableStateChunk (data, (int) numBytes);
            });

    if (options.preferredSetupOptions != nullptr)
        preferredSetupOptions =
            std::make_unique<juce::AudioDeviceManager::AudioDeviceSetup> (*options.preferredSetupOptions);

    const auto audioInputRequired = mainBusChannels (*processor, true) > 0;

    if (options.prepareDeviceManager)
        options.prepareDeviceManager (deviceManager);

    // The callback is in place before the device opens, so its start reaches
    // audioDeviceAboutToStart(), which prepares the processor.
    deviceManager.addAudioCallback (this);
    deviceManager.addMidiInputDeviceCallback ({}, &midiCollector);

    reloadAudioDeviceState (audioInputRequired, options.preferredDefaultDeviceName, preferredSetupOptions.get());
    deviceManager.addChangeListener (this);
    reloadPluginState();
    startPlaying();

    if (autoOpenMidiDevices)
        startTimer (midiDeviceScanIntervalMs);
}

CustomStandalonePluginHolder::~CustomStandalonePluginHolder()
{
    // The settings dialog is owned by the modal manager but uses our device manager: close it first.
    if (auto* dialog = settingsDialog.getComponent())
        delete dialog;

    stopTimer();
    deviceManager.removeChangeListener (this);
    // The processor is deleted while the device may still be calling: callbackLock guards the
    // removal, and later blocks find processor null and stay silent.
    releaseProcessor();
    deleteProcessor();
    juce::Logger::writeToLog ("Orvalent Crossfeed 2: " + juce::String (getNumProcessedBlocks()) +
                              " audio blocks processed");

    if (saveAudioDeviceState() == StateSaveResult::failed)
        juce::Logger::writeToLog ("Orvalent Crossfeed 2: could not write " +
                                  stateFiles->getAudioDeviceStateFile().getFullPathName());

    deviceManager.removeMidiInputDeviceCallback ({}, &midiCollector);
    deviceManager.removeAudioCallback (this);
}

//==============================================================================
void CustomStandalonePluginHolder::createProcessor()
{
    // The factory has to return a processor, never null. The set-up is done on the new object
    // before the lock is taken, so the device thread waits only for the release of the old one and
    // the pointer exchange.
    auto fresh = processorFactory();
    fresh->disableNonMainBuses();
    fresh->setRateAndBufferSizeDetails (firstSampleRateHz, firstBlockSizeSamples);
    // A device may stop sending blocks without a stop of its own: the meters then rest after the stall time.
    if (auto* product = dynamic_cast<NEVOLimiterAudioProcessor*> (fresh.get()))
        product->getAudioFlowWatch().setWatchesStalls (true);

    processorHasPotentialFeedbackLoop = mainBusChannels (*fresh, true) > 0 && mainBusChannels (*fresh, false) > 0;

    // Declared outside the locked block, so the old processor's destructor runs when the method
    // returns and not while the device thread is waiting. The watch is reset before the processor
    // it belongs to is replaced.
    std::unique_ptr<juce::AudioProcessor> previous;
    processorWatch.reset();
    {
        const juce::ScopedLock lock (callbackLock);
        releasePreparedProcessor();
        previous = std::exchange (processor, std::move (fresh));
    }
    watchProcessor();
}

void CustomStandalonePluginHolder::deleteProcessor()
{
    processorWatch.reset();
    autosave.discard (pluginStateItem);

    std::unique_ptr<juce::AudioProcessor> previous;
    {
        const juce::ScopedLock lock (callbackLock);
        releasePreparedProcessor();
        previous = std::move (processor);
    }
}

void CustomStandalonePluginHolder::reloadPluginState()
{
    if (processor == nullptr)
        return;

    juce::MemoryBlock data;
    // A missing or refused file leaves the processor as it was created; a missing one isn't
    // logged, since a first start has no file yet.
    switch (stateFiles->readPluginState (data))
    {
        case StateReadResult::missing: return;
        case StateReadResult::refused:
            juce::Logger::writeToLog ("Orvalent Crossfeed 2: ignoring unreadable " +
                                      stateFiles->getPluginStateFile().getFullPathName());
            return;
        case StateReadResult::read:
            processor->setStateInformation (data.getData(), (int) data.getSize());
            juce::Logger::writeToLog ("Orvalent Crossfeed 2: restored the processor state (" +
                                      juce::String ((juce::int64) data.getSize()) + " bytes)");
            return;
    }
}

void CustomStandalonePluginHolder::startPlaying()
{
    // Releasing first clears isPrepared, which forces a full prepare even at an unchanged rate and
    // block size; with no device open the processor stays released.
    const juce::ScopedLock lock (callbackLock);
    releasePreparedProcessor();
    prepareProcessorForDevice (deviceManager.getCurrentAudioDevice());
}

void CustomStandalonePluginHolder::releaseProcessor()
{
    const juce::ScopedLock lock (callbackLock);
    releasePreparedProcessor();
}

// Callers hold callbackLock. A second call in a row does nothing to the processor, because
// isPrepared is already false.
void CustomStandalonePluginHolder::releasePreparedProcessor()
{
    if (processor != nullptr && isPrepared)
        processor->releaseResources();

    isPrepared = false;
    preparedSampleRate = 0.0;
    preparedBlockSize = 0;
}

// Callers hold callbackLock. A processor prepared at 48000 Hz and 512 samples is kept when the
// device reports the same format again, and released and prepared anew when it reports 256
// samples. Rates within 1 Hz of each other count as equal. Without a device nothing changes.
void CustomStandalonePluginHolder::prepareProcessorForDevice (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return;

    const auto sampleRate = device->getCurrentSampleRate();
    const auto blockSize = device->getCurrentBufferSizeSamples();

    processingBuffer.setSize (juce::jmax (getNumProcessorInputChannels(), getNumProcessorOutputChannels()), blockSize);
    processingBuffer.clear();
    midiCollector.reset (sampleRate);

    if (processor != nullptr && isPrepared &&
        (blockSize != preparedBlockSize || std::abs (sampleRate - preparedSampleRate) > sampleRateToleranceHz))
        releasePreparedProcessor();

    if (processor == nullptr || isPrepared)
        return;

    // The channel counts and the format have to be in place when prepareToPlay() runs, as
    // processors commonly size their buffers from them there.
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->setPlayConfigDetails (getNumProcessorInputChannels(), getNumProcessorOutputChannels(), sampleRate,
                                     blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    isPrepared = true;
    preparedSampleRate = sampleRate;
    preparedBlockSize = blockSize;
}

void CustomStandalonePluginHolder::reloadAudioDeviceState (
    bool enableAudioInput, const juce::String& preferredDefaultDeviceName,
    const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetup)
{
    const auto file = stateFiles->getAudioDeviceStateFile();
    auto savedState = StandaloneStateFiles::readXml (file);

    // The mute switch is read before the root tag is judged, so it survives even where the set-up
    // is thrown away below; a file without the attribute means muted.
    if (savedState != nullptr)
        shouldMuteInput = savedState->getBoolAttribute ("shouldMuteInput", true);
    else if (file != juce::File() && file.existsAsFile())
        juce::Logger::writeToLog ("Orvalent Crossfeed 2: ignoring unreadable " + file.getFullPathName());

    // Only a "DEVICESETUP" root is a saved device set-up; other roots carry just the mute switch.
    // One that names no device would make the device manager close the device instead of opening
    // the default one, so only its device type is kept.
    juce::String savedTypeWithoutDevices;
    if (savedState != nullptr && ! savedState->hasTagName ("DEVICESETUP"))
        savedState.reset();
    else if (savedState != nullptr && ! namesAnyDevice (*savedState))
    {
        savedTypeWithoutDevices = savedState->getStringAttribute ("deviceType");
        savedState.reset();
    }

    auto inputs = processor != nullptr ? mainBusChannels (*processor, true) : 0;
    auto outputs = processor != nullptr ? mainBusChannels (*processor, false) : 0;
    // A MIDI effect without audio channels still asks for one output, so that a device can open
    // and its callback can drive processBlock().
    if (inputs == 0 && outputs == 0)
        outputs = processor != nullptr && processor->isMidiEffect() ? 1 : 0;

    juce::AudioDeviceManager::AudioDeviceSetup setup;
    if (preferredSetup != nullptr)
        setup = *preferredSetup;
    // A preferred size of 256, or none, is raised to 512; 1024 stays.
    setup.bufferSize = juce::jmax (setup.bufferSize, minimumDeviceBufferSamples);

    deviceManager.initialise (enableAudioInput ? inputs : 0, outputs, savedState.get(), true,
                              preferredDefaultDeviceName, &setup);

    // Restores only the type, and only if it is still offered and lists at least one output
    // device; otherwise the choice made by initialise() stays.
    if (savedTypeWithoutDevices.isNotEmpty() && savedTypeWithoutDevices != deviceManager.getCurrentAudioDeviceType())
        for (auto* type : deviceManager.getAvailableDeviceTypes())
            if (type->getTypeName() == savedTypeWithoutDevices && ! type->getDeviceNames (false).isEmpty())
                deviceManager.setCurrentAudioDeviceType (savedTypeWithoutDevices, true);
}

int CustomStandalonePluginHolder::getNumProcessorInputChannels() const
{
    return processorChannelsForDevice (processor.get(), true);
}

int CustomStandalonePluginHolder::getNumProcessorOutputChannels() const
{
    return processorChannelsForDevice (processor.get(), false);
}

//==============================================================================
void CustomStandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                                     int numInputChannels,
                                                                     float* const* outputChannelData,
                                                                     int numOutputChannels, int numSamples,
                                                                     const juce::AudioIODeviceCallbackContext&)
{
    // Outputs are cleared before any check, so each early return below leaves silence and not
    // leftover samples.
    if (outputChannelData != nullptr)
        for (int channel = 0; channel < numOutputChannels; ++channel)
            if (auto* output = outputChannelData[channel])
                juce::FloatVectorOperations::clear (output, juce::jmax (0, numSamples));

    // Taken before the processor's own lock below and held to the end of the block, so the holder
    // can't release or delete the processor while processBlock() runs.
    const juce::ScopedLock lock (callbackLock);

    if (processor == nullptr || ! isPrepared || numOutputChannels <= 0 || numSamples <= 0)
        return;

    juce::MidiBuffer midiMessages;
    // Fetched before the suspended check, so messages that arrive during a suspension are dropped
    // with their block instead of piling up.
    midiCollector.removeNextBlockOfMessages (midiMessages, numSamples);

    const auto processorInputs = getNumProcessorInputChannels();
    const auto channels = juce::jmax (processorInputs, getNumProcessorOutputChannels());

    // The last argument keeps the allocated memory when the block fits: prepared for 512 samples,
    // a block of 256 allocates nothing.
    processingBuffer.setSize (channels, numSamples, false, false, true);
    // Channels without an input, and whole blocks while muted, reach the processor as silence.
    processingBuffer.clear();

    // The processor suspends itself while it re-prepares (a full reset) under its own lock; a block
    // that arrives then stays silent.
    const juce::ScopedLock processorLock (processor->getCallbackLock());
    if (processor->isSuspended())
        return;

    if (! muteInput.load() && numInputChannels > 0 && inputChannelData != nullptr)
    {
        for (int channel = 0; channel < juce::jmin (processorInputs, numInputChannels); ++channel)
            if (auto* input = inputChannelData[channel])
                processingBuffer.copyFrom (channel, 0, input, numSamples);

        // A mono microphone feeds both of the first two channels. With two device inputs, channel
        // 1 already has its own samples.
        if (numInputChannels == 1 && processorInputs >= 2 && inputChannelData[0] != nullptr)
            processingBuffer.copyFrom (1, 0, inputChannelData[0], numSamples);
    }

    processor->processBlock (processingBuffer, midiMessages);
    processedBlocks.fetch_add (1, std::memory_order_relaxed);

    if (outputChannelData != nullptr)
        for (int channel = 0; channel < juce::jmin (processingBuffer.getNumChannels(), numOutputChannels); ++channel)
            if (auto* output = outputChannelData[channel])
                juce::FloatVectorOperations::copy (output, processingBuffer.getReadPointer (channel), numSamples);

    // Whatever processBlock() left in the buffer goes out, which includes incoming messages it
    // didn't remove.
    if (! midiMessages.isEmpty())
        if (auto* midiOutput = deviceManager.getDefaultMidiOutput())
            midiOutput->sendBlockOfMessagesNow (midiMessages);
}

void CustomStandalonePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const juce::ScopedLock lock (callbackLock);
    prepareProcessorForDevice (device);
}

void CustomStandalonePluginHolder::audioDeviceStopped()
{
    const juce::ScopedLock lock (callbackLock);
    releasePreparedProcessor();
    // Dropping the buffer frees its memory; the next start sizes it again.
    processingBuffer = juce::AudioBuffer<float>();
}

//==============================================================================
void CustomStandalonePluginHolder::timerCallback()
{
    const auto devices = juce::MidiInput::getAvailableDevices();
    if (devices == lastMidiDevices)
        return;

    // Only differences are acted on: {A, B} turning into {B, C} disables A, enables C and leaves B
    // alone, so a B that was switched off elsewhere stays off.
    for (const auto& previous : lastMidiDevices)
        if (! devices.contains (previous))
            deviceManager.setMidiInputDeviceEnabled (previous.identifier, false);

    for (const auto& device : devices)
        if (! lastMidiDevices.contains (device))
            deviceManager.setMidiInputDeviceEnabled (device.identifier, true);

    lastMidiDevices = devices;
}

void CustomStandalonePluginHolder::valueChanged (juce::Value& value)
{
    if (! value.refersToSameSourceAs (shouldMuteInput))
        return;

    const auto muted = (bool) shouldMuteInput.getValue();
    // The device thread reads this copy, since a juce::Value isn't made for use from several
    // threads.
    muteInput = muted;

    // A mute (against a loop from speakers into a microphone) is kept at once; the rest a moment later.
    if (muted)
        autosave.writeNow (audioDeviceStateItem);
    else
        autosave.noteChanged (audioDeviceStateItem);
}

juce::String CustomStandalonePluginHolder::describeAudioDevice()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
        return "no audio device open";

    return device->getTypeName() + " device \"" + device->getName() + "\" at " +
           juce::String (device->getCurrentSampleRate(), 0) + " Hz, " +
           juce::String (device->getCurrentBufferSizeSamples()) + " samples per block, input " +
           ((bool) shouldMuteInput.getValue() ? "muted" : "live");
}
