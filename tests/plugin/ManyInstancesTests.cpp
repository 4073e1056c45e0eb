#include "plugin/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

// Many instances in one process, as in a session with the plug-in on every track: they share the
// process-wide services (task dispatchers, theme and locale managers) and must come and go in any order.

namespace
{
constexpr int numInstances = 16;
constexpr int numAudioThreads = 4;
constexpr int instanceBlockSize = 128;
constexpr int blocksPerInstance = 200;
constexpr double sampleRates[] = { 44100.0, 48000.0, 88200.0, 96000.0 };

/** Processes noise through each instance of the slice, block by block in turn; returns the first bad sample. */
juce::String processInTurn (const std::vector<juce::AudioPluginInstance*>& slice, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> block (2, instanceBlockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < blocksPerInstance; ++i)
        for (auto* instance : slice)
        {
            vst3test::fillBlock (block, vst3test::Signal::noise, (juce::int64) i * instanceBlockSize, random);
            instance->processBlock (block, midi);
            if (auto bad = vst3test::findBadSample (block, false); bad.isNotEmpty())
                return instance->getName() + " block " + juce::String (i) + ": " + bad;
        }
    return {};
}
} // namespace

TEST (Vst3ManyInstances, SixteenProcessTogetherAndGoInRandomOrder)
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    for (int i = 0; i < numInstances; ++i)
    {
        const auto rate = sampleRates[(size_t) i % std::size (sampleRates)];
        auto instance = vst3test::createInstance (rate, instanceBlockSize);
        ASSERT_NE (instance, nullptr) << "instance " << i;
        instance->prepareToPlay (rate, instanceBlockSize);
        instances.push_back (std::move (instance));
    }

    std::vector<juce::String> problems (numAudioThreads);
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < numAudioThreads; ++t)
        {
            std::vector<juce::AudioPluginInstance*> slice;
            for (int i = t; i < numInstances; i += numAudioThreads)
                slice.push_back (instances[(size_t) i].get());
            threads.emplace_back ([slice, t, &problems] { problems[(size_t) t] = processInTurn (slice, 100 + t); });
        }
        std::atomic<bool> done { false };
        std::thread joiner (
            [&]
            {
                for (auto& thread : threads)
                    thread.join();
                done = true;
            });
        while (! done.load())
            testsupport::pumpMessages (5);
        joiner.join();
    }
    for (int t = 0; t < numAudioThreads; ++t)
        EXPECT_EQ (problems[(size_t) t], "") << "audio thread " << t;

    // Every instance still reports its own rate's latency to the host.
    for (int i = 0; i < numInstances; ++i)
    {
        const auto expected = vst3test::expectedDefaultLatency (sampleRates[(size_t) i % std::size (sampleRates)]);
        EXPECT_EQ (vst3test::waitForHostLatency (*instances[(size_t) i], expected), expected) << "instance " << i;
    }

    std::mt19937 shuffle (20240611);
    std::shuffle (instances.begin(), instances.end(), shuffle);
    while (! instances.empty())
    {
        instances.back()->releaseResources();
        instances.pop_back();
        testsupport::pumpMessages (5);
    }

    // The shared services come back for the next instance after the last one has gone.
    auto next = vst3test::createInstance (48000.0, instanceBlockSize);
    ASSERT_NE (next, nullptr);
    next->prepareToPlay (48000.0, instanceBlockSize);
    EXPECT_EQ (processInTurn ({ next.get() }, 7), "");
}
