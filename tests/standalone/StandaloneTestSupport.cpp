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
    if (auto* callback = std::exchange (currentCallback, nullptr))
        callback->audioDeviceStopped();
}

juce::StringArray FakeAudioDeviceType::getDeviceNames (bool) const
{
    return offersDevice ? juce::StringArray { "Test device" } : juce::StringArray();
}

juce::AudioIODevice* FakeAudioDeviceType::createDevice (const juce::String& outputName, const juce::String& inputName)
{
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
    addParameter (gain = new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f));
}

RecordingProcessor::~RecordingProcessor() { *alive = false; }

void RecordingProcessor::prepareToPlay (double sampleRate, int blockSize)
{
    ++prepareCalls;
    lastPreparedRate = sampleRate;
    lastPreparedBlock = blockSize;
}

void RecordingProcessor::releaseResources() { ++releaseCalls; }

void RecordingProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    lastBlockChannels = buffer.getNumChannels();
    lastBlockSamples = buffer.getNumSamples();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        if (channel < maxRecordedChannels && buffer.getNumSamples() > 0)
        {
            lastInputFirstSample[(size_t) channel] = samples[0];
            lastInputLastSample[(size_t) channel] = samples[buffer.getNumSamples() - 1];
        }
        juce::FloatVectorOperations::add (samples, (float) (channel + 1), buffer.getNumSamples());
    }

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

    return hasEditor() ? new FixedSizeEditor (*this, editorSize) : nullptr;
}

void RecordingProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    const auto value = gain->get();
    destination.replaceAll (&value, sizeof (value));
}

void RecordingProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    ++setStateCalls;
    lastSetStateSize = sizeInBytes;

    float value = 0.0f;
    if (sizeInBytes == (int) sizeof (value))
    {
        std::memcpy (&value, data, sizeof (value));
        *gain = value;
    }
}

//==============================================================================
ScratchFolder::ScratchFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getNonexistentChildFile ("orvalent-standalone-test", {}, false))
{
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder() { folder.deleteRecursively(); }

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

ScopedLogCapture::ScopedLogCapture() : previous (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

ScopedLogCapture::~ScopedLogCapture() { juce::Logger::setCurrentLogger (previous); }

bool hasDisplay() { return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty(); }
} // namespace standalonetest
