#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#pragma GCC diagnostic pop

#include <array>
#include <vector>

/**
    Calls the VST3's IAudioProcessor::process directly, as a host's audio callback does, so that a test can
    watch exactly the plug-in's part of a block. Buffers, parameter-change queues and the process context
    belong to this object and are sized in advance; a call of process() runs no host code of its own that
    allocates or locks.

    The JUCE host instance loads, sets up and activates the plug-in (prepareToPlay on the message thread);
    this object then drives the activated processor from the audio thread in place of the host's
    processBlock, which must not run at the same time.
*/
class DirectProcessCall
{
public:
    DirectProcessCall (juce::AudioPluginInstance& instanceToUse, int numChannelsToUse, int maximumBlockSize,
                       double sampleRate)
        : numChannels (numChannelsToUse), input (numChannelsToUse, maximumBlockSize),
          output (numChannelsToUse, maximumBlockSize)
    {
        struct FindProcessor : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override
            {
                if (auto* component = client.getIComponentPtr())
                    component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &found);
            }

            Steinberg::Vst::IAudioProcessor* found = nullptr;
        } visitor;
        instanceToUse.getExtensions (visitor);
        processor = visitor.found;

        context.sampleRate = sampleRate;
        context.state = Steinberg::Vst::ProcessContext::kPlaying;

        inputBus.numChannels = outputBus.numChannels = numChannels;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            inputChannels.push_back (input.getWritePointer (channel));
            outputChannels.push_back (output.getWritePointer (channel));
        }
        inputBus.channelBuffers32 = inputChannels.data();
        outputBus.channelBuffers32 = outputChannels.data();

        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.inputParameterChanges = &inputChanges;
        data.outputParameterChanges = &outputChanges;
        data.processContext = &context;
    }

    ~DirectProcessCall()
    {
        if (processor != nullptr)
            processor->release();
    }

    bool isValid() const noexcept { return processor != nullptr; }

    /** The input the next block reads; fill it before calling process(). */
    juce::AudioBuffer<float>& getInput() noexcept { return input; }
    const juce::AudioBuffer<float>& getOutput() const noexcept { return output; }

    /** Queues a parameter change (normalised value) for the next block, at its first sample. */
    void changeParameter (Steinberg::Vst::ParamID id, double value) noexcept
    {
        Steinberg::int32 index = 0;
        if (auto* queue = inputChanges.addParameterData (id, index))
            queue->addPoint (0, value, index);
    }

    /** Processes one block of the input into the output; the queued parameter changes go with it. */
    Steinberg::tresult process (int numSamples) noexcept
    {
        data.numSamples = numSamples;
        context.projectTimeSamples = position;
        const auto result = processor->process (data);
        position += numSamples;
        inputChanges.clear();
        outputChanges.clear();
        return result;
    }

private:
    /** A do-nothing reference count: these objects live as long as the caller and are never handed over. */
    template <typename Interface>
    struct Unowned : public Interface
    {
        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID requested, void** object) override
        {
            if (Steinberg::FUnknownPrivate::iidEqual (requested, Interface::iid) ||
                Steinberg::FUnknownPrivate::iidEqual (requested, Steinberg::FUnknown::iid))
            {
                *object = this;
                return Steinberg::kResultOk;
            }
            *object = nullptr;
            return Steinberg::kNoInterface;
        }

        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }
    };

    struct ValueQueue final : public Unowned<Steinberg::Vst::IParamValueQueue>
    {
        static constexpr int capacity = 16;

        Steinberg::Vst::ParamID id = 0;
        int numPoints = 0;
        std::array<Steinberg::int32, capacity> offsets {};
        std::array<Steinberg::Vst::ParamValue, capacity> values {};

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return numPoints; }

        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset,
                                                Steinberg::Vst::ParamValue& value) override
        {
            if (index < 0 || index >= numPoints)
                return Steinberg::kInvalidArgument;
            offset = offsets[(size_t) index];
            value = values[(size_t) index];
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 offset, Steinberg::Vst::ParamValue value,
                                                Steinberg::int32& index) override
        {
            if (numPoints == capacity)
                return Steinberg::kResultFalse;
            index = numPoints++;
            offsets[(size_t) index] = offset;
            values[(size_t) index] = value;
            return Steinberg::kResultTrue;
        }
    };

    struct Changes final : public Unowned<Steinberg::Vst::IParameterChanges>
    {
        static constexpr int capacity = 512;

        std::vector<ValueQueue> queues = std::vector<ValueQueue> (capacity);
        int numQueues = 0;

        void clear() noexcept
        {
            for (int i = 0; i < numQueues; ++i)
                queues[(size_t) i].numPoints = 0;
            numQueues = 0;
        }

        Steinberg::int32 PLUGIN_API getParameterCount() override { return numQueues; }

        Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
        {
            return index >= 0 && index < numQueues ? &queues[(size_t) index] : nullptr;
        }

        Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                       Steinberg::int32& index) override
        {
            for (index = 0; index < numQueues; ++index)
                if (queues[(size_t) index].id == id)
                    return &queues[(size_t) index];
            if (numQueues == capacity)
                return nullptr;
            index = numQueues++;
            queues[(size_t) index].id = id;
            return &queues[(size_t) index];
        }
    };

    const int numChannels;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    juce::AudioBuffer<float> input, output;
    std::vector<float*> inputChannels, outputChannels;
    Steinberg::Vst::AudioBusBuffers inputBus, outputBus;
    Changes inputChanges, outputChanges;
    Steinberg::Vst::ProcessContext context {};
    Steinberg::Vst::ProcessData data;
    Steinberg::int64 position = 0;
};

/** The VST3 parameter id of the plug-in's parameter with the given identifier; 0 when it has none. */
inline Steinberg::Vst::ParamID findVst3ParameterId (juce::AudioPluginInstance& instance, const juce::String& identifier)
{
    // JUCE's VST3 wrapper numbers a parameter by the hash of its identifier (kept positive for hosts that
    // need it); hosts store automation under these numbers, so they never change.
    const auto id = (Steinberg::Vst::ParamID) (identifier.hashCode() & 0x7fffffff);
    for (auto* parameter : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if ((Steinberg::Vst::ParamID) hosted->getParameterID().getLargeIntValue() == id)
                return id;
    return 0;
}

/** The VST3 parameter id of the bypass the wrapper adds for the host; 0 when there is none. */
inline Steinberg::Vst::ParamID findHostBypassId (juce::AudioPluginInstance& instance)
{
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (instance.getBypassParameter()))
        return (Steinberg::Vst::ParamID) hosted->getParameterID().getLargeIntValue();
    return 0;
}
