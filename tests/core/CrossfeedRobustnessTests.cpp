/*
 * Drives the crossfeed engine through a test rig and checks two promises: extreme input leaves the
 * output and the gain trace finite, and a NaN or infinite input sample has the same effect as a
 * zero. The first test writes the parameters, prepares the engine and streams generated blocks
 * through it, without preparing again between signals. The second feeds two fresh rigs the same
 * noise, one with a bad sample and one with a zero in its place, and compares their outputs frame
 * by frame.
 */
#include "CrossfeedEngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace
{
enum class Signal
{
    zeros,
    hugeSquare,
    denormals,
    randomExtremes
};

const char* signalName (Signal s)
{
    switch (s)
    {
        case Signal::zeros: return "zeros";
        case Signal::hugeSquare: return "+-1e5";
        case Signal::denormals: return "denormals";
        case Signal::randomExtremes: return "random extremes";
    }
    return "";
}

// Overwrites every sample of the buffer. Only randomExtremes draws from the generator, so its
// values depend on how many blocks were filled before, and a single case run alone gets other
// numbers.
void fill (juce::AudioBuffer<float>& buffer, Signal signal, std::mt19937& random)
{
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    // Drawing the exponent evenly gives each power of ten the same weight, from about the smallest
    // subnormal float up to 1e5. An even draw of the value itself would hardly ever give a tiny
    // one.
    std::uniform_real_distribution<float> exponent (-45.0f, 5.0f);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            float v = 0.0f;
            switch (signal)
            {
                case Signal::zeros: break;
                // Integer division makes runs of seven equal frames: in channel 0 frames 0 to 6
                // are +1e5 and 7 to 13 are -1e5, while channel 1 has the opposite sign throughout.
                case Signal::hugeSquare: v = ((i / 7 + ch) % 2 == 0) ? 1.0e5f : -1.0e5f; break;
                case Signal::denormals:
                    // Steps through 1 to 1000 times the smallest subnormal, about 1.4e-45 to
                    // 1.4e-42, so each value stays far below the smallest normal float.
                    v = std::numeric_limits<float>::denorm_min() * (float) (1 + i % 1000) * (ch == 0 ? 1.0f : -1.0f);
                    break;
                case Signal::randomExtremes:
                    // The size comes from one draw and the sign from the other. The minimum holds
                    // the cap at 1e5 should the power round slightly above it.
                    v = std::copysign (std::min (1.0e5f, std::pow (10.0f, exponent (random))), unit (random));
                    break;
            }
            buffer.setSample (ch, i, v);
        }
}

/** One parameter setting: every parameter at its default, then the given ones moved to an end. */
struct Setting
{
    std::string name;
    // Parameter ids to move to normalised 0 and 1. An id in neither list takes its default, and
    // atStart wins if an id is in both.
    juce::StringArray atStart, atEnd;
};

// Gives three settings for the whole set plus two for each id. A single moved parameter is tried
// with the others at their defaults, so combinations of a few moved parameters are not covered.
std::vector<Setting> everyParameterAtBothEnds()
{
    const auto& ids = CrossfeedProcessor::getParameterIds();
    std::vector<Setting> settings { { "defaults", {}, {} }, { "all at start", ids, {} }, { "all at end", {}, ids } };
    for (const auto& id : ids)
    {
        settings.push_back ({ (id + " at start").toStdString(), juce::StringArray (id), {} });
        settings.push_back ({ (id + " at end").toStdString(), {}, juce::StringArray (id) });
    }
    return settings;
}
} // namespace

// Vital-style: every signal kind, every parameter at both ends of its range, at every supported
// rate and with blocks of several lengths; the output stays finite.
TEST (CrossfeedRobustness, OutputStaysFiniteForExtremeInputsAndSettingsAtEveryRate)
{
    const double rates[] = { 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
    // 512 is the length given to prepare, 1 is the shortest block there is, and 777 is longer than
    // the prepared length.
    const int blockLengths[] = { 512, 1, 300, 777 };
    const Signal signals[] = { Signal::zeros, Signal::hugeSquare, Signal::denormals, Signal::randomExtremes };
    const auto settings = everyParameterAtBothEnds();
    // The fixed seed makes a full run repeatable.
    std::mt19937 random (99);

    // One rig serves all rates and settings, so each setting has to write every parameter again or
    // values of the one before would remain.
    EngineRig rig;
    for (const double rate : rates)
    {
        for (const auto& setting : settings)
        {
            for (const auto& id : CrossfeedProcessor::getParameterIds())
            {
                auto* parameter = rig.tree->getParameter (id);
                // These are normalised values, so 0 and 1 are the two ends whatever the
                // parameter's own range is.
                const float value = setting.atStart.contains (id) ? 0.0f
                                    : setting.atEnd.contains (id) ? 1.0f
                                                                  : parameter->getDefaultValue();
                parameter->setValueNotifyingHost (value);
            }
            // Has to come after the loop, which writes cf_enabled too and sets it to 0 in "all at
            // start" and "cf_enabled at start".
            rig.set ("cf_enabled", 1.0f); // an engine that is off never touches the audio
            // The engine is prepared once for each setting. The signals then follow one another
            // directly, so the denormal blocks meet whatever the 1e5 square has left in the
            // engine.
            rig.engine->prepare (rate, 512);

            for (const auto signal : signals)
            {
                for (const int length : blockLengths)
                {
                    juce::AudioBuffer<float> buffer (2, length);
                    fill (buffer, signal, random);
                    rig.engine->process (buffer);

                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < length; ++i)
                            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)))
                                << rate << " Hz, " << setting.name << ", " << signalName (signal) << ", block "
                                << length << ", channel " << ch << ", frame " << i;
                    // The trace gets its own check, because a setting that keeps the gain out of
                    // the output would hide a bad value from the loop above.
                    for (int i = 0; i < length; ++i)
                        ASSERT_TRUE (std::isfinite (rig.engine->getGainTraceSample (0, i)));
                }
            }
        }
    }
}

// A sample that is not finite enters the engine as silence: the output is exactly that of the same
// input with a zero in its place, so nothing of it stays in the filters or the regulation.
TEST (CrossfeedRobustness, ANonFiniteInputSampleIsProcessedAsSilence)
{
    struct RateCase
    {
        double rate;
        int target;
    };
    const RateCase rates[] = { { 44100.0, 1 }, { 96000.0, 1 }, { 48000.0, 0 } };
    // The loop below writes one parameter for each row, so even the row named "defaults" carries
    // one. The rest stays as a new rig has it.
    const std::vector<std::pair<const char*, std::pair<const char*, float>>> settings = {
        { "defaults", { "cf_wetdry", 60.0f } },
        { "no regulation", { "cf_Regulate", 0.0f } },
        { "Direct", { "cf_approach", 0.0f } },
        { "core bypass", { "cf_bypass", 1.0f } },
    };
    const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() };
    // Frame 7777 lies inside a block, not on its edge: 16 blocks of 480 end at 7680, which leaves
    // it at offset 97. More than 12000 frames follow, in which a lasting effect would show.
    constexpr int frames = 20000, badFrame = 7777;

    std::mt19937 random (5);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    juce::AudioBuffer<float> input (2, frames);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < frames; ++i)
            input.setSample (ch, i, uniform (random));

    // Takes the buffer by value, so the caller's input stays intact while the engine works in
    // place on the copy.
    const auto run = [] (EngineRig& rig, juce::AudioBuffer<float> buffer)
    {
        for (int start = 0; start < frames; start += 480)
        {
            // This buffer only refers to the samples of the larger one, so what process writes
            // lands there. The last block is shorter: 41 blocks cover 19680 frames and 320 remain.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start,
                                            juce::jmin (480, frames - start));
            rig.engine->process (block);
        }
        return buffer;
    };

    for (const auto& r : rates)
        for (const auto& [settingName, setting] : settings)
            for (const auto bad : badValues)
                for (const int channel : { 0, 1 })
                {
                    SCOPED_TRACE (std::to_string ((int) r.rate) + " Hz, " + settingName + ", " + std::to_string (bad) +
                                  " in channel " + std::to_string (channel));
                    // New rigs for each case, so that no state from an earlier bad sample can
                    // reach this one.
                    EngineRig withBad, withZero;
                    for (auto* rig : { &withBad, &withZero })
                    {
                        rig->set ("cf_targetSampleRate", (float) r.target);
                        rig->set (setting.first, setting.second);
                        rig->engine->prepare (r.rate, 480);
                    }

                    // Both copies replace the same frame, so the inputs differ in that one sample
                    // only.
                    auto badInput = input, zeroInput = input;
                    badInput.setSample (channel, badFrame, bad);
                    zeroInput.setSample (channel, badFrame, 0.0f);
                    const auto out = run (withBad, badInput);
                    const auto expected = run (withZero, zeroInput);

                    // Equality is exact over all frames, before and after the bad one. A NaN in
                    // the output fails as well, since it equals nothing, not even another NaN.
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < frames; ++i)
                            ASSERT_EQ (out.getSample (ch, i), expected.getSample (ch, i))
                                << "channel " << ch << ", frame " << i;
                }
}
