#include "plugin/PendingWork.h"
#include "plugin/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <vector>

// The VST3 at every sample rate a host may pick, with every block size a host commonly sends and with
// blocks of varying size: noise, silence, a full-scale square and denormals in, clean numbers out, and
// the latency the crossfeed gives for the rate reported to the host.

namespace
{
using vst3test::Signal;

constexpr double gridSampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

/** One way of cutting the stream into blocks: a fixed size, or sizes varying up to the prepared maximum. */
struct BlockPlan
{
    int maximumBlockSize;
    bool varying;

    juce::String describe() const
    {
        return varying ? "blocks varying up to " + juce::String (maximumBlockSize)
                       : "blocks of " + juce::String (maximumBlockSize);
    }

    /** Block sizes for one signal; varying plans include an empty block, as some hosts send to flush. */
    std::vector<int> blockSizes (juce::Random& random) const
    {
        constexpr int minimumSamplesPerSignal = 2048;
        constexpr int minimumBlocksPerSignal = 4;
        const auto total = juce::jmax (minimumSamplesPerSignal, minimumBlocksPerSignal * maximumBlockSize);

        std::vector<int> sizes;
        if (varying)
            sizes.push_back (0);
        for (int done = 0; done < total;)
        {
            const auto size = varying ? random.nextInt ({ 1, maximumBlockSize + 1 }) : maximumBlockSize;
            sizes.push_back (size);
            done += size;
        }
        if (varying)
            sizes.push_back (maximumBlockSize);
        return sizes;
    }
};

const BlockPlan blockPlans[] = { { 1, false },   { 32, false },   { 64, false },   { 256, false },
                                 { 512, false }, { 1000, false }, { 4096, false }, { 1000, true } };

/** Runs one signal through the instance in the plan's blocks; returns the first bad output sample found. */
juce::String processSignal (juce::AudioPluginInstance& instance, const BlockPlan& plan, Signal signal,
                            bool subnormalsAreBad)
{
    juce::Random random (0x5eed + (int) signal);
    juce::AudioBuffer<float> block (2, plan.maximumBlockSize);
    juce::MidiBuffer midi;
    juce::int64 position = 0;

    for (const auto size : plan.blockSizes (random))
    {
        block.setSize (2, size, false, false, true);
        vst3test::fillBlock (block, signal, position, random);
        instance.processBlock (block, midi);
        position += size;

        if (auto bad = vst3test::findBadSample (block, subnormalsAreBad); bad.isNotEmpty())
            return bad + " in the block starting at sample " + juce::String (position - size);
    }
    return {};
}

class ProcessingGrid : public ::testing::TestWithParam<double>
{
};
} // namespace

TEST_P (ProcessingGrid, CleanOutputAndTheCrossfeedLatencyAtEveryBlockSize)
{
    const auto sampleRate = GetParam();
    auto instance = vst3test::createInstance (sampleRate, 512);
    ASSERT_NE (instance, nullptr);

    const auto expectedLatency = vst3test::expectedDefaultLatency (sampleRate);
    for (const auto& plan : blockPlans)
    {
        SCOPED_TRACE (juce::String (sampleRate) + " Hz, " + plan.describe());
        instance->prepareToPlay (sampleRate, plan.maximumBlockSize);
        EXPECT_EQ (vst3test::waitForHostLatency (*instance, expectedLatency), expectedLatency);

        for (const auto signal : { Signal::noise, Signal::silence, Signal::fullScaleSquare })
            EXPECT_EQ (processSignal (*instance, plan, signal, true), "") << vst3test::getName (signal);

        // Denormal input: no NaN or Inf here; DenormalInputLeavesNoSubnormalOutput checks for subnormals.
        EXPECT_EQ (processSignal (*instance, plan, Signal::denormals, false), "") << "denormals";
        instance->releaseResources();
    }
}

TEST_P (ProcessingGrid, DenormalInputLeavesNoSubnormalOutput)
{
    SKIP_UNTIL_LANDED (crossfeedEngine, "the crossfeed engine: its stand-in passes the denormals through");

    const auto sampleRate = GetParam();
    auto instance = vst3test::createInstance (sampleRate, 512);
    ASSERT_NE (instance, nullptr);

    for (const auto& plan : { BlockPlan { 64, false }, BlockPlan { 1000, true } })
    {
        SCOPED_TRACE (juce::String (sampleRate) + " Hz, " + plan.describe());
        instance->prepareToPlay (sampleRate, plan.maximumBlockSize);
        EXPECT_EQ (processSignal (*instance, plan, Signal::noise, true), "") << "noise";
        EXPECT_EQ (processSignal (*instance, plan, Signal::denormals, true), "") << "denormals";
        instance->releaseResources();
    }
}

INSTANTIATE_TEST_SUITE_P (SampleRates, ProcessingGrid, ::testing::ValuesIn (gridSampleRates),
                          [] (const ::testing::TestParamInfo<double>& rate)
                          { return std::to_string ((int) rate.param) + "Hz"; });
