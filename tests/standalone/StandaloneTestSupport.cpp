#include "StandaloneTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace standalonetest
{
//==============================================================================
FakeAudioDevice::FakeAudioDevice (double sampleRate, int bufferSize, int numInputs, int numOutputs)
    : juce::AudioIODevice ("Test device", "Test"), sampleRateHz (sampleRate), bufferSizeSamples (bufferSize),
      inputs (numInputs), outputs (numOutputs)
{
}

juce::StringArray FakeAudioDevice::getOutputChannelNames()
{
    juce::StringArray names;
    for (int i = 0; i < outputs; ++i)
        names.add ("Out " + juce::String (i + 1));
    return names;
}

juce::StringArray FakeAudioDevice::getInputChannelNames()
{
    juce::StringArray names;
    for (int i = 0; i < inputs; ++i)
        names.add ("In " + juce::String (i + 1));
    return names;
}

// A rate or buffer size of zero or less keeps the current value, and the empty string returned
// means success, so opening never fails.
juce::String FakeAudioDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                    double sampleRate, int bufferSize)
{
    opened = true;
    activeInputs = inputChannels;
    activeOutputs = outputChannels;
    if (sampleRate > 0.0)
        sampleRateHz = sampleRate;
    if (bufferSize > 0)
        bufferSizeSamples = bufferSize;
    return {};
}

void FakeAudioDevice::start (juce::AudioIODeviceCallback* callback)
{
    currentCallback = callback;
    if (callback != nullptr)
        callback->audioDeviceAboutToStart (this);
}

void FakeAudioDevice::stop()
{
    // The pointer is cleared before the call, so a second stop, even one made from inside the
    // callback, does not report the end twice.
    if (auto* callback = std::exchange (currentCallback, nullptr))
        callback->audioDeviceStopped();
}

juce::StringArray FakeAudioDeviceType::getDeviceNames (bool) const
{
    // The same list is given for inputs and outputs.
    return offersDevice ? juce::StringArray { "Test device" } : juce::StringArray();
}

juce::AudioIODevice* FakeAudioDeviceType::createDevice (const juce::String& outputName, const juce::String& inputName)
{
    // One matching name is enough, so a device for output only or input only can be made too. The
    // caller owns the object returned.
    if (! offersDevice || (outputName != "Test device" && inputName != "Test device"))
        return nullptr;
    return new FakeAudioDevice();
}

//==============================================================================
RecordingProcessor::RecordingProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // addParameter takes ownership; gain stays valid for as long as the processor lives.
    addParameter (gain = new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f));
}

// Lets a test see that the processor is gone without touching the processor itself.
RecordingProcessor::~RecordingProcessor() { *alive = false; }

void RecordingProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ++prepareCalls;
    lastPreparedRate = sampleRate;
    lastPreparedBlock = samplesPerBlock;
}

void RecordingProcessor::releaseResources() { ++releaseCalls; }

void RecordingProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    lastBlockChannels = buffer.getNumChannels();
    lastBlockSamples = buffer.getNumSamples();

    // The samples are recorded before the block is changed. Then channel 0 is raised by 1 and
    // channel 1 by 2, so an input of 0.1 leaves channel 0 as 1.1 and 0.2 leaves channel 1 as 2.2,
    // and swapped or skipped channels show.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        // Without the size check an empty block would read the sample before its start.
        if (channel < maxRecordedChannels && buffer.getNumSamples() > 0)
        {
            lastInputFirstSample[(size_t) channel] = samples[0];
            lastInputLastSample[(size_t) channel] = samples[buffer.getNumSamples() - 1];
        }
        juce::FloatVectorOperations::add (samples, (float) (channel + 1), buffer.getNumSamples());
    }

    // Counted last, so that a test waiting for this number finds the values of the block already
    // recorded.
    processCalls.fetch_add (1);
}

juce::AudioProcessorEditor* RecordingProcessor::createEditor()
{
    struct FixedSizeEditor : juce::AudioProcessorEditor
    {
        FixedSizeEditor (juce::AudioProcessor& owner, juce::Point<int> size) : juce::AudioProcessorEditor (owner)
        {
            setSize (size.x, size.y);
        }
    };

    if (! hasEditor())
        return nullptr;

    // Runs a test's own code at the moment when the editor has been asked for but does not exist
    // yet.
    if (whileBuildingEditor)
        whileBuildingEditor();
    return new FixedSizeEditor (*this, editorSize);
}

void RecordingProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // The whole state is the raw bytes of one float.
    const auto value = gain->get();
    destination.replaceAll (&value, sizeof (value));
}

void RecordingProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Each call is counted, also one with a wrong size, which then leaves the gain untouched.
    ++setStateCalls;
    lastSetStateSize = sizeInBytes;

    float value = 0.0f;
    if (sizeInBytes == (int) sizeof (value))
    {
        // Copied byte by byte, as the data need not be aligned for a float.
        std::memcpy (&value, data, sizeof (value));
        *gain = value;
    }
}

//==============================================================================
void WatchedProductProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (isSuspended())
    {
        ++suspendedPrepares;
        if (waitForOneBlockWhileSuspended)
        {
            // The event is reset before the request is published; the other way round, a signal
            // arriving in between would be wiped out and the wait would run its full 5 seconds.
            blockPassed.reset();
            blockWanted.store (true);
            if (blockPassed.wait (5000))
                ++suspendedPreparesServed;
            // Withdraws the request when the wait has timed out; after a served one the flag is
            // already false.
            blockWanted.store (false);
        }
    }

    // The product's own preparation starts only after the wait, so a requested block passes before
    // it.
    NEVOLimiterAudioProcessor::prepareToPlay (sampleRate, samplesPerBlock);
}

void WatchedProductProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Suspension does not stop a direct call to processBlock; the caller has to respect it. This
    // counts the blocks for which that did not happen.
    if (isSuspended())
        blocksProcessedWhileSuspended.fetch_add (1);

    NEVOLimiterAudioProcessor::processBlock (buffer, midi);
}

juce::AudioProcessorEditor* WatchedProductProcessor::createEditor()
{
    // Takes the place of the product's editor, so these tests do not depend on its interface.
    struct PlainEditor : juce::AudioProcessorEditor
    {
        explicit PlainEditor (juce::AudioProcessor& owner) : juce::AudioProcessorEditor (owner) { setSize (480, 320); }
    };
    return new PlainEditor (*this);
}

void WatchedProductProcessor::reportWantedBlock()
{
    // Cleared before the signal: the woken thread may ask for another block at once, and that new
    // request must not be erased here.
    blockWanted.store (false);
    blockPassed.signal();
}

//==============================================================================
DeviceBlock::DeviceBlock (int numInputs, int numOutputs, int numSamples)
    : inputs ((size_t) numInputs, std::vector<float> ((size_t) numSamples)),
      outputs ((size_t) numOutputs, std::vector<float> ((size_t) numSamples, garbage))
{
    // Channel 1 at sample 10 holds 0.2 + 0.01 = 0.21. The outputs start out filled with garbage,
    // so a channel the holder fails to write is noticed.
    for (size_t channel = 0; channel < inputs.size(); ++channel)
    {
        // Input channel c carries 0.1 * (c + 1), with a ramp so first and last samples differ.
        for (size_t i = 0; i < inputs[channel].size(); ++i)
            inputs[channel][i] = 0.1f * (float) (channel + 1) + 0.001f * (float) i;
        // The pointers stay valid because the sample vectors already have their final size.
        inputPointers.push_back (inputs[channel].data());
    }
    for (auto& output : outputs)
        outputPointers.push_back (output.data());
}

// Without inputs the array is null but the channel count stays the same, so the holder has to cope
// with that pair. numSamples must not exceed the size given to the constructor.
void DeviceBlock::run (CustomStandalonePluginHolder& holder, int numSamples, bool passInputs)
{
    const juce::AudioIODeviceCallbackContext context {};
    holder.audioDeviceIOCallbackWithContext (passInputs ? inputPointers.data() : nullptr, (int) inputs.size(),
                                             outputPointers.data(), (int) outputs.size(), numSamples, context);
}

//==============================================================================
ScratchFolder::ScratchFolder()
    // HOME is a fresh folder per test program (TestMain), so parallel programs never share one.
    : folder (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                  .getNonexistentChildFile ("orvalent-standalone-test", {}, false))
{
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder() { folder.deleteRecursively(); }

// The factory runs later, when the holder asks for its processor, so the variable behind
// lastProcessor must still exist then. It receives a pointer that owns nothing.
CustomStandalonePluginHolder::Options makeTestOptions (const juce::File& stateFolder, bool withDevice,
                                                       RecordingProcessor** lastProcessor, juce::Point<int> editorSize)
{
    CustomStandalonePluginHolder::Options options;
    options.createProcessor = [lastProcessor, editorSize]
    {
        auto processor = std::make_unique<RecordingProcessor>();
        processor->editorSize = editorSize;
        if (lastProcessor != nullptr)
            *lastProcessor = processor.get();
        return processor;
    };
    // The type is registered even without a device: a manager that already has a type does not add
    // those of the platform, so real hardware stays out of the test.
    options.prepareDeviceManager = [withDevice] (juce::AudioDeviceManager& manager)
    { manager.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> (withDevice)); };
    options.stateFiles = std::make_shared<StandaloneStateFiles> (stateFolder);
    return options;
}

std::unique_ptr<juce::OutputStream> FailingStateFiles::openTemporaryFileStream (const juce::File& temporaryFile)
{
    struct FailingStream : juce::FileOutputStream
    {
        using juce::FileOutputStream::FileOutputStream;
        // The single byte leaves a started temporary file behind, as a disk that fills up during a
        // save would.
        bool write (const void* data, size_t numBytes) override
        {
            // Writes one byte, then reports the disk full.
            if (numBytes > 0)
                juce::FileOutputStream::write (data, 1);
            return false;
        }
    };

    ++openedStreams;
    return std::make_unique<FailingStream> (temporaryFile);
}

// The logger found here is put back by the destructor, so nested captures have to end in reverse
// order.
ScopedLogCapture::ScopedLogCapture() : previous (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

ScopedLogCapture::~ScopedLogCapture() { juce::Logger::setCurrentLogger (previous); }

bool hasDisplay() { return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty(); }
} // namespace standalonetest
