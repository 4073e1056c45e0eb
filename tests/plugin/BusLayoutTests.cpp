#include "plugin/PendingWork.h"
#include "plugin/Vst3TestHost.h"

#include <gtest/gtest.h>

// Bus layouts a host may ask for. The processor keeps the framework's answer (every layout is fine), so the
// VST3 takes whatever the host sets; each layout must then process without NaN or crash.

namespace
{
using juce::AudioChannelSet;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

struct Layout
{
    const char* name;
    AudioChannelSet input, output;

    juce::AudioProcessor::BusesLayout toBusesLayout() const
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }
};

const Layout layouts[] = {
    { "stereo to stereo", AudioChannelSet::stereo(), AudioChannelSet::stereo() },
    { "mono to mono", AudioChannelSet::mono(), AudioChannelSet::mono() },
    { "mono to stereo", AudioChannelSet::mono(), AudioChannelSet::stereo() },
    { "stereo to mono", AudioChannelSet::stereo(), AudioChannelSet::mono() },
    { "disabled input to stereo", AudioChannelSet::disabled(), AudioChannelSet::stereo() },
    { "LCR to stereo", AudioChannelSet::createLCR(), AudioChannelSet::stereo() },
    { "quadraphonic", AudioChannelSet::quadraphonic(), AudioChannelSet::quadraphonic() },
    { "5.1", AudioChannelSet::create5point1(), AudioChannelSet::create5point1() },
};

/** An instance running the layout at 48 kHz; null (with a failure) when the host cannot set it. */
std::unique_ptr<juce::AudioPluginInstance> createWithLayout (const Layout& layout)
{
    auto instance = vst3test::createInstance (sampleRate, blockSize);
    if (instance == nullptr)
        return {};
    if (! instance->setBusesLayout (layout.toBusesLayout()))
    {
        ADD_FAILURE() << "the host could not set the layout";
        return {};
    }
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

/** Host buffer of the instance's channel count (the larger of its input and output count). */
juce::AudioBuffer<float> makeHostBuffer (juce::AudioProcessor& instance)
{
    return juce::AudioBuffer<float> (
        juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);
}

/** A 300 Hz sine on the input channels of the block, silence elsewhere. */
void fillInputs (juce::AudioBuffer<float>& block, int numInputs, int blockIndex)
{
    block.clear();
    for (int channel = 0; channel < juce::jmin (numInputs, block.getNumChannels()); ++channel)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (channel, i,
                             0.5f * std::sin (juce::MathConstants<float>::twoPi * 300.0f *
                                              (float) (blockIndex * blockSize + i) / (float) sampleRate));
}
} // namespace

TEST (Vst3BusLayouts, EveryLayoutIsAcceptedAndProcessesCleanly)
{
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.name);
        auto instance = createWithLayout (layout);
        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (instance->getBusesLayout(), layout.toBusesLayout());

        auto block = makeHostBuffer (*instance);
        juce::MidiBuffer midi;
        for (int i = 0; i < 40; ++i)
        {
            fillInputs (block, instance->getTotalNumInputChannels(), i);
            instance->processBlock (block, midi);
            ASSERT_EQ (vst3test::findBadSample (block), "") << "block " << i;
        }
    }
}

TEST (Vst3BusLayouts, MonoPassesUntouchedWhileTheLatencyIsReported)
{
    auto instance = createWithLayout (layouts[1]);
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (vst3test::waitForHostLatency (*instance, 36), 36);

    juce::AudioBuffer<float> block (1, blockSize), input (1, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < 40; ++i)
    {
        fillInputs (input, 1, i);
        block.makeCopyOf (input);
        instance->processBlock (block, midi);
        for (int s = 0; s < blockSize; ++s)
            ASSERT_EQ (block.getSample (0, s), input.getSample (0, s)) << "block " << i << " sample " << s;
    }
}

TEST (Vst3BusLayouts, MonoInStereoOutMatchesStereoWithASilentRight)
{
    // With one input connected, the right channel the plug-in gets is the VST3 wrapper's scratch channel,
    // still holding the previous block's right output. The plug-in clears it before the crossfeed, so the
    // output equals that of a stereo input whose right channel is silent.
    auto monoIn = createWithLayout (layouts[2]);
    auto stereoIn = createWithLayout (layouts[0]);
    ASSERT_NE (monoIn, nullptr);
    ASSERT_NE (stereoIn, nullptr);

    juce::AudioBuffer<float> monoBlock (2, blockSize), stereoBlock (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < 40; ++i)
    {
        fillInputs (monoBlock, 1, i);
        fillInputs (stereoBlock, 1, i);

        monoIn->processBlock (monoBlock, midi);
        stereoIn->processBlock (stereoBlock, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int s = 0; s < blockSize; ++s)
                ASSERT_EQ (monoBlock.getSample (channel, s), stereoBlock.getSample (channel, s))
                    << "block " << i << " channel " << channel << " sample " << s;
    }
}

TEST (Vst3BusLayouts, MonoInStereoOutCrossfeedsTheLeftIntoTheRight)
{
    SKIP_UNTIL_LANDED (crossfeedEngine, "the crossfeed engine: its stand-in leaves the right output silent");

    auto instance = createWithLayout (layouts[2]);
    ASSERT_NE (instance, nullptr);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    float rightPeak = 0.0f;
    for (int i = 0; i < 40; ++i)
    {
        fillInputs (block, 1, i);
        instance->processBlock (block, midi);
        if (i >= 20)
            rightPeak = juce::jmax (rightPeak, block.getMagnitude (1, 0, blockSize));
    }
    // A 300 Hz tone passes the crossfeed's lowpass; at the default settings it arrives well above -40 dB.
    EXPECT_GT (rightPeak, 0.5f * 0.01f);
}

TEST (Vst3BusLayouts, ADisabledInputProcessesSilence)
{
    auto instance = createWithLayout (layouts[4]);
    ASSERT_NE (instance, nullptr);

    auto block = makeHostBuffer (*instance);
    ASSERT_EQ (block.getNumChannels(), 2);
    juce::MidiBuffer midi;
    for (int i = 0; i < 40; ++i)
    {
        fillInputs (block, 2, i); // the wrapper's scratch channels hold the last output, whatever comes in
        instance->processBlock (block, midi);
        ASSERT_EQ (block.getMagnitude (0, blockSize), 0.0f) << "block " << i;
    }
}
