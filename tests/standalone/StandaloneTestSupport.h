#pragma once

#include "core/NEVOLimiterAudioProcessor.h"
#include "standalone/CustomStandalonePluginHolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace standalonetest
{
//==============================================================================
/** An audio device that never runs a thread: the test calls its callback. */
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (double sampleRate = 48000.0, int bufferSize = 256, int numInputs = 2, int numOutputs = 2);

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 64, 128, 256, 512, 1024 }; }
    int getDefaultBufferSize() override { return 256; }
    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double sampleRate,
                       int bufferSize) override;
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return currentCallback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSizeSamples; }
    double getCurrentSampleRate() override { return sampleRateHz; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    double sampleRateHz;
    int bufferSizeSamples;

private:
    int inputs, outputs;
    bool opened = false;
    juce::BigInteger activeInputs, activeOutputs;
    juce::AudioIODeviceCallback* currentCallback = nullptr;
};

/** A device type ("Test" unless named otherwise) with one device, or none. */
class FakeAudioDeviceType : public juce::AudioIODeviceType
{
public:
    explicit FakeAudioDeviceType (bool hasDevice = true, const juce::String& typeName = "Test")
        : juce::AudioIODeviceType (typeName), offersDevice (hasDevice)
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override;
    int getDefaultDeviceIndex (bool) const override { return offersDevice ? 0 : -1; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr && offersDevice ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override;

private:
    bool offersDevice;
};

//==============================================================================
/**
    A stereo processor that records what the holder does with it. Its block processing adds
    (channel + 1) to every sample, so the outputs show which processor channel they came from.
    It allocates nothing while processing.
*/
class RecordingProcessor : public juce::AudioProcessor
{
public:
    static constexpr int maxRecordedChannels = 8;

    RecordingProcessor();
    ~RecordingProcessor() override;

    const juce::String getName() const override { return "Recording"; }
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    /** Without an editor size the processor has no editor (the window shows the generic one). */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return ! editorSize.isOrigin(); }
    juce::Point<int> editorSize;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    /** The state is the gain parameter's value as four bytes. */
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioParameterFloat* gain = nullptr;

    int prepareCalls = 0;
    int releaseCalls = 0;
    double lastPreparedRate = 0.0;
    int lastPreparedBlock = 0;
    std::atomic<int> processCalls { 0 };
    int lastBlockChannels = 0;
    int lastBlockSamples = 0;
    std::array<float, maxRecordedChannels> lastInputFirstSample {};
    std::array<float, maxRecordedChannels> lastInputLastSample {};
    int setStateCalls = 0;
    int lastSetStateSize = -1;

    /** Called on the message thread while the editor is built, before it exists. */
    std::function<void()> whileBuildingEditor;

    /** Set false by the destructor of every RecordingProcessor; shared with the test. */
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};

//==============================================================================
/**
    The product's processor with a small plain editor in place of the product's own. It counts the
    blocks that reach its processing while it is suspended and, when asked, makes its suspended
    re-prepare (a full reset) wait until the device thread has passed one block.
*/
class WatchedProductProcessor : public NEVOLimiterAudioProcessor
{
public:
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using NEVOLimiterAudioProcessor::processBlock;
    juce::AudioProcessorEditor* createEditor() override;

    /** The device thread's side: call before running a block; true when the block must come out
        silent because a suspended re-prepare waits for it. */
    bool isBlockWanted() const noexcept { return blockWanted.load(); }
    /** The device thread's side: the wanted block has passed. */
    void reportWantedBlock();

    bool waitForOneBlockWhileSuspended = false;
    int suspendedPrepares = 0;       ///< message thread
    int suspendedPreparesServed = 0; ///< ... whose block arrived in time
    std::atomic<int> blocksProcessedWhileSuspended { 0 };

private:
    std::atomic<bool> blockWanted { false };
    juce::WaitableEvent blockPassed;
};

//==============================================================================
/** Device-side buffers for one direct call of the holder's audio callback. The outputs start as
    garbage (7.0), so a block that writes nothing shows. */
struct DeviceBlock
{
    static constexpr float garbage = 7.0f;

    DeviceBlock (int numInputs, int numOutputs, int numSamples);

    void run (CustomStandalonePluginHolder& holder, int numSamples, bool passInputs = true);

    std::vector<std::vector<float>> inputs, outputs;
    std::vector<const float*> inputPointers;
    std::vector<float*> outputPointers;
};

//==============================================================================
/** A fresh folder below the test program's temporary HOME, deleted at the end of its scope. */
struct ScratchFolder
{
    ScratchFolder();
    ~ScratchFolder();
    juce::File folder;
};

/** Holder options for tests: a recording processor, the "Test" device type and state files in the
    given folder. The processor made last is reported through lastProcessor. */
CustomStandalonePluginHolder::Options makeTestOptions (const juce::File& stateFolder, bool withDevice = true,
                                                       RecordingProcessor** lastProcessor = nullptr,
                                                       juce::Point<int> editorSize = {});

/** State files whose temporary-file stream fails after the first byte (as on a full disk). */
class FailingStateFiles : public StandaloneStateFiles
{
public:
    using StandaloneStateFiles::StandaloneStateFiles;
    int openedStreams = 0;

protected:
    std::unique_ptr<juce::OutputStream> openTemporaryFileStream (const juce::File& temporaryFile) override;
};

/** Collects the log lines written while it lives. */
struct ScopedLogCapture : private juce::Logger
{
    ScopedLogCapture();
    ~ScopedLogCapture() override;
    juce::StringArray lines;

private:
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::Logger* previous;
};

/** True when windows can be opened (a display exists; the test program starts Xvfb when it can). */
bool hasDisplay();

} // namespace standalonetest

#define SKIP_WITHOUT_DISPLAY()                                                                                         \
    if (! standalonetest::hasDisplay())                                                                                \
        GTEST_SKIP() << "needs a display (install xvfb to run this test); DISPLAY="                                    \
                     << juce::SystemStats::getEnvironmentVariable ("DISPLAY", "(unset)");
