#include "PreparedProcessor.h"

#include "core/CrossfeedParameterListener.h"
#include "dsp/CrossfeedCore.h"
#include "dsp/CrossfeedParameterManager.h"
#include "dsp/CrossfeedProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using testsupport::PreparedProcessor;

namespace
{
constexpr int hostBlockFrames = 512;
constexpr double pi = 3.14159265358979323846;

/** A 1 kHz sine at -23 dBFS in both channels, which BS.1770 reads as -23 LUFS. */
juce::AudioBuffer<float> stereoTone (double sampleRate, double seconds)
{
    const auto frames = (int) std::llround (seconds * sampleRate);
    const auto amplitude = std::pow (10.0, -23.0 / 20.0);
    juce::AudioBuffer<float> tone (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const auto cycles = std::fmod ((double) i * 1000.0 / sampleRate, 1.0);
        const auto sample = (float) (amplitude * std::sin (2.0 * pi * cycles));
        tone.setSample (0, i, sample);
        tone.setSample (1, i, sample);
    }
    return tone;
}

/** Runs the signal through a freshly prepared processor (all defaults) in host blocks of 512 frames. */
juce::AudioBuffer<float> processedByTheProcessor (const juce::AudioBuffer<float>& input, double sampleRate)
{
    PreparedProcessor processor (sampleRate, hostBlockFrames);
    auto output = input;
    for (int start = 0; start < output.getNumSamples(); start += hostBlockFrames)
    {
        const auto n = juce::jmin (hostBlockFrames, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, n);
        processor.process (block);
    }
    return output;
}

/**
    What the processor produced for finite input before it learnt to guard against non-finite
    samples: every host sample converted to double as it is, the crossfeed core run on chunks of
    512 frames with the default settings and denormals flushed, the result converted back to float.
*/
juce::AudioBuffer<float> processedByTheCoreAsItWas (const juce::AudioBuffer<float>& input, double sampleRate)
{
    const juce::ScopedNoDenormals noDenormals;
    std::unique_ptr<NEVOLimiterAudioProcessor> owner (new NEVOLimiterAudioProcessor());
    CrossfeedParameterManager manager;
    pullCrossfeedParameters (manager, owner->getCrossfeedParameters());
    const auto parameters = CrossfeedProcessor::coreParametersFrom (manager.getLiveBlock());

    auto core = std::make_unique<CrossfeedCoreState>();
    initialiseCrossfeedCore (*core);
    std::vector<double> in (2 * hostBlockFrames), out (2 * hostBlockFrames);
    auto output = input;
    for (int start = 0; start < input.getNumSamples(); start += hostBlockFrames)
    {
        const auto n = juce::jmin (hostBlockFrames, input.getNumSamples() - start);
        for (int i = 0; i < n; ++i)
        {
            in[(size_t) i] = (double) input.getSample (0, start + i);
            in[(size_t) (n + i)] = (double) input.getSample (1, start + i);
        }
        int rows = 0;
        runCrossfeedCore (*core, in.data(), n, sampleRate, parameters, out.data(), rows);
        for (int i = 0; i < rows; ++i)
        {
            output.setSample (0, start + i, (float) out[(size_t) i]);
            output.setSample (1, start + i, (float) out[(size_t) (rows + i)]);
        }
    }
    releaseCrossfeedCore (*core);
    return output;
}

/** The first frame at which the two buffers differ in any bit, or -1 when they are identical. */
int firstDifferentFrame (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            if (std::memcmp (a.getReadPointer (channel, i), b.getReadPointer (channel, i), sizeof (float)) != 0)
                return i;
    return -1;
}
} // namespace

// One bad sample in the left channel of a long tone: the crossfeed filters must not keep it.
TEST (ProcessorNonFiniteInput, OneBadSampleLeavesTheOutputFiniteAndBackOnTrackWithinASecond)
{
    constexpr double toneSeconds = 20.0, badSampleSeconds = 10.7;
    struct Case
    {
        const char* name;
        float value;
    };
    const Case cases[] = { { "NaN", std::numeric_limits<float>::quiet_NaN() },
                           { "+Inf", std::numeric_limits<float>::infinity() },
                           { "-Inf", -std::numeric_limits<float>::infinity() } };

    for (const auto rate : { 44100.0, 96000.0 })
    {
        const auto tone = stereoTone (rate, toneSeconds);
        const auto clean = processedByTheProcessor (tone, rate);
        const auto badFrame = (int) std::llround (badSampleSeconds * rate);
        const auto settledFrame = badFrame + (int) rate;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + " at " + std::to_string ((int) rate) + " Hz");
            auto input = tone;
            input.setSample (0, badFrame, c.value);
            const auto output = processedByTheProcessor (input, rate);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (output.getSample (channel, i)))
                        << "channel " << channel << ", frame " << i;

            double largestDifference = 0.0;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = settledFrame; i < output.getNumSamples(); ++i)
                    largestDifference = std::max (largestDifference, (double) std::abs (output.getSample (channel, i) -
                                                                                        clean.getSample (channel, i)));
            EXPECT_LE (largestDifference, 1.0e-3) << "from 1 s after the bad sample";
        }
    }
}

// Finite input of every kind, however extreme, comes out exactly as before the guard existed.
TEST (ProcessorNonFiniteInput, FiniteInputGivesBitIdenticalOutput)
{
    constexpr double seconds = 3.0;
    const float extremes[] = { std::numeric_limits<float>::max(),
                               -std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::denorm_min(),
                               -std::numeric_limits<float>::min(),
                               -0.0f,
                               1.0e30f,
                               -1.0e-30f,
                               1.0f };

    for (const auto rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (std::to_string ((int) rate) + " Hz");

        // The tone with a noise floor, a stretch of tiny values and, between them, a few extreme samples.
        auto input = stereoTone (rate, seconds);
        std::uint32_t random = 12345;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                random = random * 1664525u + 1013904223u;
                const auto noise = ((float) (random >> 8) / 16777216.0f - 0.5f) * 0.01f;
                const auto tiny = i > (int) rate && i < (int) (1.2 * rate);
                input.setSample (channel, i, tiny ? noise * 1.0e-36f : input.getSample (channel, i) + noise);
            }
        for (int k = 0; k < (int) std::size (extremes); ++k)
            input.setSample (k % 2, (int) (1.5 * rate) + 997 * k, extremes[k]);

        const auto output = processedByTheProcessor (input, rate);
        const auto expected = processedByTheCoreAsItWas (input, rate);
        EXPECT_EQ (firstDifferentFrame (output, expected), -1);
    }
}

namespace nonfinitepaths
{
/** Where the block goes: the bypass parameter, the crossfeed switch, or the host's own bypass. */
struct PathCase
{
    const char* name;
    bool bypass;
    bool crossfeedEnabled;
    bool hostBypass;
};

/** Runs the signal through a freshly prepared processor on that path, in host blocks of 512 frames. */
juce::AudioBuffer<float> processedOnPath (const juce::AudioBuffer<float>& input, const PathCase& path)
{
    PreparedProcessor processor (48000.0, hostBlockFrames);
    processor.setParameter ("bypass", path.bypass ? 1.0f : 0.0f);
    processor->getCrossfeedParameters()
        .getParameter ("cf_enabled")
        ->setValueNotifyingHost (path.crossfeedEnabled ? 1.0f : 0.0f);

    auto output = input;
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += hostBlockFrames)
    {
        const auto n = juce::jmin (hostBlockFrames, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, n);
        if (path.hostBypass)
            processor->processBlockBypassed (block, midi);
        else
            processor.process (block);
    }
    return output;
}
} // namespace nonfinitepaths

// On the paths that do not pass the crossfeed filters a bad sample used to come out as it went in, one
// delay later; on every path it comes out as the silence it enters as.
TEST (ProcessorNonFiniteInput, OnEveryPathABadSampleComesOutAsSilence)
{
    using nonfinitepaths::PathCase;
    const PathCase paths[] = {
        { "bypass on", true, true, false },
        { "crossfeed off", false, false, false },
        { "bypass on, crossfeed off", true, false, false },
        { "host bypass", false, true, true },
        { "crossfeed on", false, true, false },
    };
    const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() };

    const auto tone = stereoTone (48000.0, 0.25);
    for (const auto& path : paths)
    {
        // The bad sample sits in the first block and, one block later, next to a block boundary.
        for (const auto badFrame : { 5, 2 * hostBlockFrames - 3 })
        {
            auto silenced = tone;
            silenced.setSample (0, badFrame, 0.0f);
            const auto expected = nonfinitepaths::processedOnPath (silenced, path);

            for (const auto value : badValues)
            {
                SCOPED_TRACE (std::string (path.name) + ", " + std::to_string (value) + " at frame " +
                              std::to_string (badFrame));
                auto input = tone;
                input.setSample (0, badFrame, value);
                const auto output = nonfinitepaths::processedOnPath (input, path);

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < output.getNumSamples(); ++i)
                        ASSERT_TRUE (std::isfinite (output.getSample (channel, i)))
                            << "channel " << channel << ", frame " << i;
                EXPECT_EQ (firstDifferentFrame (output, expected), -1);
            }
        }
    }
}
