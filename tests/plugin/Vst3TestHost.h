#pragma once

#include "TestPaths.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <map>
#include <memory>

/**
    Hosting helpers shared by the conformance tests: they load the VST3 bundle the build produced (the
    file a user installs) through JUCE's VST3 hosting code, the way a host does, and check what comes out.
    Everything here runs on the test program's message thread unless a function says otherwise.
*/
namespace vst3test
{
/** The bundle a user installs, as the build produced it. */
inline juce::File getShippedBundle() { return juce::File { testpaths::vst3Bundle }; }

/** The same module with the editor probe (orvalentEditorProbe) exported, for the tests that read its editors. */
inline juce::File getProbeBundle() { return juce::File { testpaths::probeVst3Bundle }; }

namespace detail
{
inline bool& probeBundleChosen()
{
    static bool chosen = false;
    return chosen;
}
} // namespace detail

/** Makes the instances made from now on come from the probe bundle (true) or the shipped one (false). */
inline void hostTheProbeBundle (bool probe) { detail::probeBundleChosen() = probe; }

/** The bundle this program hosts: the shipped one unless hostTheProbeBundle was called. */
inline juce::File getBundle() { return detail::probeBundleChosen() ? getProbeBundle() : getShippedBundle(); }

/** The hosted bundle's one plug-in description, read once per bundle. */
inline const juce::PluginDescription* getDescription()
{
    static std::map<juce::String, std::unique_ptr<juce::PluginDescription>> descriptions;
    const auto path = getBundle().getFullPathName();
    auto found = descriptions.find (path);
    if (found == descriptions.end())
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, path);
        found = descriptions
                    .emplace (path, types.size() == 1 ? std::make_unique<juce::PluginDescription> (*types[0]) : nullptr)
                    .first;
    }
    return found->second.get();
}

/** A new instance as a host makes one; null (with a test failure) when the bundle does not load. */
inline std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = 48000.0, int blockSize = 512)
{
    const auto* description = getDescription();
    if (description == nullptr)
    {
        ADD_FAILURE() << "the bundle lists no single plug-in: " << getBundle().getFullPathName();
        return {};
    }

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

/** Host-visible parameter index by display name; -1 when no parameter has it. */
inline int findParameter (juce::AudioProcessor& instance, const juce::String& name)
{
    const auto& parameters = instance.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i]->getName (100) == name)
            return i;
    return -1;
}

//==============================================================================
/** Latency the crossfeed reports with its default settings (engine on, target rate mode 1), per rate. */
inline int expectedDefaultLatency (double sampleRate)
{
    static const std::map<int, int> latencyByRate { { 22050, 1 },  { 44100, 36 }, { 48000, 36 }, { 88200, 14 },
                                                    { 96000, 14 }, { 176400, 1 }, { 192000, 1 } };
    const auto found = latencyByRate.find (juce::roundToInt (sampleRate));
    return found != latencyByRate.end() ? found->second : 1;
}

/** Pumps the message loop until the host has been told the latency; returns what the host sees last. */
inline int waitForHostLatency (juce::AudioProcessor& instance, int expected)
{
    testsupport::pumpUntil ([&] { return instance.getLatencySamples() == expected; });
    return instance.getLatencySamples();
}

//==============================================================================
/** The test signals of the processing checks. */
enum class Signal
{
    noise,
    silence,
    fullScaleSquare,
    denormals
};

inline const char* getName (Signal signal)
{
    switch (signal)
    {
        case Signal::noise: return "noise";
        case Signal::silence: return "silence";
        case Signal::fullScaleSquare: return "full-scale square";
        case Signal::denormals: return "denormals";
    }
    return "?";
}

/** Fills every channel of the block; `position` is the signal's running sample count. */
inline void fillBlock (juce::AudioBuffer<float>& block, Signal signal, juce::int64 position, juce::Random& random)
{
    constexpr int squarePeriodSamples = 100;
    constexpr float denormalStep = 1.0e-39f; // seven steps stay below the smallest normal float, 1.18e-38

    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* samples = block.getWritePointer (channel);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto n = position + i;
            switch (signal)
            {
                case Signal::noise: samples[i] = random.nextFloat() * 2.0f - 1.0f; break;
                case Signal::silence: samples[i] = 0.0f; break;
                case Signal::fullScaleSquare:
                    samples[i] = (n / (squarePeriodSamples / 2)) % 2 == 0 ? 1.0f : -1.0f;
                    break;
                case Signal::denormals:
                    samples[i] = (float) ((n + channel) % 7 + 1) * denormalStep * (n % 2 == 0 ? 1.0f : -1.0f);
                    break;
            }
        }
    }
}

/** Describes the first NaN, infinite or subnormal sample of the block; empty when there is none. */
inline juce::String findBadSample (const juce::AudioBuffer<float>& block, bool subnormalsAreBad = true)
{
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const auto* samples = block.getReadPointer (channel);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto kind = std::fpclassify (samples[i]);
            if (kind == FP_NAN || kind == FP_INFINITE || (subnormalsAreBad && kind == FP_SUBNORMAL))
                return "channel " + juce::String (channel) + " sample " + juce::String (i) + " is " +
                       juce::String (samples[i]) + (kind == FP_SUBNORMAL ? " (subnormal)" : "");
        }
    }
    return {};
}
} // namespace vst3test
