/*
 * Compares the engine's output, sample by sample, with a stored recording made from the same fixed
 * input. Each run builds a new rig, applies a case and a variant, prepares, and processes the
 * input in place in blocks of the given lengths. The recording is a flat row of floats with no
 * header, so writer and reader must walk variants, cases, channels and frames in the same order.
 * Changing the tables, the input or that order calls for a new recording.
 */
#include "TestPaths.h"
#include "CrossfeedEngineRig.h"
#include "CrossfeedLatencyCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// The engine's output for every case of the latency table, kept as little-endian float32 in
// tests/dsp/data. Run with ORVALENT_RECORD_CROSSFEED_CAPTURE=1 to write the file anew.

namespace
{
constexpr int captureFrames = 2048;

/** Noise with an impulse and a loud burst, so the rate stages and the limiter both have work. */
juce::AudioBuffer<float> captureInput()
{
    // The fixed seed gives all runs the same input, without which neither the recording nor the
    // splits could be compared.
    std::mt19937 random (42);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    juce::AudioBuffer<float> buffer (2, captureFrames);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < captureFrames; ++i)
            buffer.setSample (ch, i, uniform (random));
    buffer.setSample (0, 100, 1.0f);
    // Lifts frames 600 to 999 of the right channel from at most 0.5 to at most 1.5 in magnitude.
    buffer.applyGain (1, 600, 400, 3.0f);
    return buffer;
}

/** Settings of one capture: regulation off runs in any split; on, only in the capture's 512. */
struct Variant
{
    const char* name;
    bool regulate;
};
constexpr Variant variants[] = { { "plain", false }, { "regulated", true } };

void setUp (EngineRig& rig, const CrossfeedLatencyCase& c, const Variant& v)
{
    rig.set ("cf_targetSampleRate", (float) c.target);
    rig.set ("cf_bypass", c.bypass ? 1.0f : 0.0f);
    rig.set ("cf_enabled", c.enabled ? 1.0f : 0.0f);
    rig.set ("cf_Regulate", v.regulate ? 1.0f : 0.0f);
    rig.set ("cf_width", 2.5f);
    rig.set ("cf_focus", 1.5f);
}

juce::AudioBuffer<float> run (const CrossfeedLatencyCase& c, const Variant& v, const std::vector<int>& lengths)
{
    EngineRig rig;
    setUp (rig, c, v);
    rig.engine->prepare (c.rate, 512);

    auto buffer = captureInput();
    std::size_t next = 0;
    for (int start = 0; start < captureFrames;)
    {
        // The lengths repeat until the buffer is used up, and the last block is cut to fit: { 1,
        // 7, 511, 513, 100 } covers 1132 frames, then 1, 7 and 511 reach 1651, and the next 513
        // becomes 397.
        const auto n = juce::jmin (lengths[next++ % lengths.size()], captureFrames - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
        rig.engine->process (block);
        start += n;
    }
    return buffer;
}

juce::File captureFile() { return juce::File (testpaths::dataDir).getChildFile ("crossfeed-output-capture.f32"); }

std::size_t capturedValuesPerRun() { return (std::size_t) captureFrames * 2; }

void appendRun (juce::MemoryOutputStream& out, const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < captureFrames; ++i)
            out.writeFloat (buffer.getSample (ch, i)); // little-endian
}
} // namespace

TEST (CrossfeedOutputCapture, OutputStaysWithinAMillionthOfTheCapturedOutputInEverySplit)
{
    const std::vector<int> captureSplit { 512 };

    // A recording run does not end here: it goes on to read the new file back and holds the other
    // splits against it.
    if (std::getenv ("ORVALENT_RECORD_CROSSFEED_CAPTURE") != nullptr)
    {
        juce::MemoryOutputStream out;
        for (const auto& v : variants)
            for (const auto& c : crossfeedLatencyCases)
                appendRun (out, run (c, v, captureSplit));
        ASSERT_TRUE (captureFile().replaceWithData (out.getData(), out.getDataSize()));
    }

    juce::MemoryBlock data;
    ASSERT_TRUE (captureFile().loadFileAsData (data)) << captureFile().getFullPathName();
    const auto runs = std::size (variants) * std::size (crossfeedLatencyCases);
    // One run takes 2048 * 2 floats, or 16384 bytes. A table that gained or lost a case stops here
    // instead of being compared with another case's samples.
    ASSERT_EQ (data.getSize(), runs * capturedValuesPerRun() * sizeof (float));
    juce::MemoryInputStream in (data, false);

    const std::vector<std::vector<int>> splits { { 512 }, { 64 }, { 2048 }, { 1, 7, 511, 513, 100 }, { 333, 4096 } };

    for (const auto& v : variants)
        for (const auto& c : crossfeedLatencyCases)
        {
            // Read once per case, ahead of the split loop, so the stream stays in step with the
            // tables even where splits are skipped.
            std::vector<float> expected (capturedValuesPerRun());
            for (auto& value : expected)
                value = in.readFloat();

            for (const auto& split : splits)
            {
                if (v.regulate && split != captureSplit)
                    continue;

                SCOPED_TRACE (std::string (v.name) + ", " + c.describe() + ", first block " +
                              std::to_string (split.front()));
                const auto output = run (c, v, split);
                auto worst = 0.0;
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < captureFrames; ++i)
                        worst = std::max (worst, std::abs ((double) output.getSample (ch, i) -
                                                           expected[(std::size_t) (ch * captureFrames + i)]));
                EXPECT_LE (worst, 1.0e-6);
            }
        }
}
