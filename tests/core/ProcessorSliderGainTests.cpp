#include "CrossfeedEngineRig.h"
#include "PreparedProcessor.h"
#include "ProcessorTestSupport.h"
#include "core/AnalysisTaps.h"
#include "core/AudioPipeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// The INPUT and OUTPUT sliders of the meter row ("input" and "output", -20 .. +20 dB): what is heard,
// what the meters beside them read, the bypass, and the product state's ways of setting them.

namespace
{
using testsupport::PreparedProcessor;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int glideSamples = 960; // 20 ms at 48 kHz
constexpr int latencyAt48k = 36;

/** A sine of the given peak level in dBFS, the right channel a little higher in pitch. */
struct Tone
{
    float peakDb;
    double hz = 1000.0;

    float operator() (int n, int channel) const
    {
        const auto f = hz * (channel == 0 ? 1.0 : 1.25);
        return juce::Decibels::decibelsToGain (peakDb) *
               (float) std::sin (juce::MathConstants<double>::twoPi * f * (double) n / sampleRate);
    }
};

/** What a run gave: the output of both channels and the metering ring's frames of its last block. */
struct Rendered
{
    std::vector<std::vector<float>> output { {}, {} };
    std::vector<MeteringFrame> lastMeterFrames;
    std::vector<std::vector<float>> lastInput { {}, {} };
};

/** Plays the signal from position on for the given frames in blocks, reading the metering ring as a meter does. */
template <typename Signal>
void play (PreparedProcessor& processor, const Signal& signal, int& position, int frames, Rendered& into)
{
    auto& ring = processor->getAnalysisTaps().getMeteringRing();
    for (const auto end = position + frames; position < end; position += blockSize)
    {
        auto block = testsupport::makeBlock (2, blockSize, position, signal);
        for (int c = 0; c < 2; ++c)
            into.lastInput[(size_t) c].assign (block.getReadPointer (c), block.getReadPointer (c) + blockSize);

        processor.process (block);
        for (int c = 0; c < 2; ++c)
            into.output[(size_t) c].insert (into.output[(size_t) c].end(), block.getReadPointer (c),
                                            block.getReadPointer (c) + blockSize);

        into.lastMeterFrames.resize ((size_t) ring.getNumAvailable (0));
        ring.read (0, into.lastMeterFrames.data(), (int) into.lastMeterFrames.size());
    }
}

/** A crossfeed setting of a run: a switch of the crossfeed tree and its plain value. */
struct CrossfeedSwitch
{
    const char* id = nullptr;
    float value = 0.0f;
};

/** A fresh processor with the sliders set as a user sets them, playing the signal for the given frames. */
template <typename Signal>
Rendered render (float inputDb, float outputDb, const Signal& signal, int frames, CrossfeedSwitch crossfeed = {})
{
    PreparedProcessor processor (sampleRate, blockSize);
    if (crossfeed.id != nullptr)
    {
        auto* parameter = processor->getCrossfeedParameters().getParameter (crossfeed.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (crossfeed.value));
    }
    processor.setParameter ("input", inputDb);
    processor.setParameter ("output", outputDb);
    Rendered rendered;
    int position = 0;
    play (processor, signal, position, frames, rendered);
    return rendered;
}

/** RMS level of both channels together over the last frames, in dB. */
double levelDb (const Rendered& rendered, int lastFrames)
{
    double sum = 0.0;
    for (const auto& channel : rendered.output)
        for (auto i = channel.size() - (size_t) lastFrames; i < channel.size(); ++i)
            sum += (double) channel[i] * channel[i];
    return 10.0 * std::log10 (sum / (2.0 * lastFrames));
}

/** The largest change from one sample to the next within [from, to) of either channel. */
float largestStep (const std::vector<std::vector<float>>& output, size_t from, size_t to)
{
    float largest = 0.0f;
    for (const auto& channel : output)
        for (auto i = juce::jmax ((size_t) 1, from); i < to; ++i)
            largest = juce::jmax (largest, std::abs (channel[i] - channel[i - 1]));
    return largest;
}
} // namespace

TEST (ProcessorSliderGains, AToneComesOutAsManyDecibelsLowerOrHigherAsTheSlidersAreSet)
{
    struct Case
    {
        const char* label;
        float toneDb;
        float inputDb, outputDb;
        double expectedChangeDb;
        CrossfeedSwitch crossfeed {};
    };

    const Case cases[] = {
        { "INPUT at -20 dB", -6.0f, -20.0f, 0.0f, -20.0 },
        { "OUTPUT at -20 dB", -6.0f, 0.0f, -20.0f, -20.0 },
        { "both at -10 dB", -6.0f, -10.0f, -10.0f, -20.0 },
        { "INPUT at +12 dB", -20.0f, 12.0f, 0.0f, 12.0 },
        { "OUTPUT at +20 dB", -20.0f, 0.0f, 20.0f, 20.0 },
        { "INPUT at +6 dB, OUTPUT at -3.5 dB", -20.0f, 6.0f, -3.5f, 2.5 },
        // The sliders act whatever the crossfeed does.
        { "INPUT at -20 dB, crossfeed off", -6.0f, -20.0f, 0.0f, -20.0, { "cf_enabled", 0.0f } },
        { "OUTPUT at -20 dB, crossfeed bypassed", -6.0f, 0.0f, -20.0f, -20.0, { "cf_bypass", 1.0f } },
    };

    constexpr int frames = 48 * blockSize; // about half a second: the crossfeed's regulation has settled
    constexpr int measuredFrames = 16 * blockSize;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const Tone tone { c.toneDb };
        const auto reference = render (0.0f, 0.0f, tone, frames, c.crossfeed);
        const auto gained = render (c.inputDb, c.outputDb, tone, frames, c.crossfeed);

        EXPECT_NEAR (levelDb (gained, measuredFrames) - levelDb (reference, measuredFrames), c.expectedChangeDb, 0.02);

        // The meter beside each slider reads the level after its gain: the input taps get the input times
        // the INPUT gain, the output taps what is heard.
        const auto inputGain = juce::Decibels::decibelsToGain (c.inputDb);
        ASSERT_EQ (gained.lastMeterFrames.size(), (size_t) blockSize);
        const auto lastBlock = (size_t) (frames - blockSize);
        for (size_t i = 0; i < (size_t) blockSize; ++i)
        {
            const auto& f = gained.lastMeterFrames[i];
            ASSERT_EQ (f.inputLeft, gained.lastInput[0][i] * inputGain) << "frame " << i;
            ASSERT_EQ (f.inputRight, gained.lastInput[1][i] * inputGain) << "frame " << i;
            ASSERT_EQ (f.outputLeft, gained.output[0][lastBlock + i]) << "frame " << i;
            ASSERT_EQ (f.outputRight, gained.output[1][lastBlock + i]) << "frame " << i;
        }
    }
}

TEST (ProcessorSliderGains, AtZeroDecibelsTheOutputIsTheCrossfeedEnginesBitForBit)
{
    // Noise with a loud stretch, so the regulation and its limiter have work; about a second in whole blocks.
    constexpr int frames = 93 * blockSize;
    std::vector<std::vector<float>> input (2, std::vector<float> (frames));
    std::mt19937 random (3);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (auto& channel : input)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = uniform (random) * (i >= 20000 && i < 24000 ? 3.0f : 1.0f);
    const auto signal = [&input] (int n, int channel) { return input[(size_t) channel][(size_t) n]; };

    // The engine alone, as the pipeline hands it the same 512-frame blocks.
    EngineRig rig;
    rig.engine->prepare (sampleRate, blockSize);
    std::vector<std::vector<float>> engineOutput (2);
    for (int start = 0; start < frames; start += blockSize)
    {
        auto block = testsupport::makeBlock (2, blockSize, start, signal);
        rig.engine->process (block);
        for (int c = 0; c < 2; ++c)
            engineOutput[(size_t) c].insert (engineOutput[(size_t) c].end(), block.getReadPointer (c),
                                             block.getReadPointer (c) + block.getNumSamples());
    }

    struct Case
    {
        const char* label;
        int changeAt;     // a block boundary; -1 for none
        int backAt;       // where OUTPUT returns to 0 dB
        size_t equalFrom; // from here on the output must equal the engine's
    };

    const Case cases[] = {
        { "both sliders at their defaults", -1, -1, 0 },
        { "OUTPUT to -6 dB and back: equal again once the glide back ends", 10 * blockSize, 30 * blockSize,
          30 * blockSize + glideSamples },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PreparedProcessor processor (sampleRate, blockSize);
        Rendered rendered;
        int position = 0;
        while (position < frames)
        {
            if (position == c.changeAt)
                processor.setParameter ("output", -6.0f);
            if (position == c.backAt)
                processor.setParameter ("output", 0.0f);
            play (processor, signal, position, blockSize, rendered);
        }

        if (c.changeAt >= 0)
            ASSERT_NE (rendered.output[0][(size_t) c.changeAt + 100], engineOutput[0][(size_t) c.changeAt + 100])
                << "the change was heard";

        for (size_t ch = 0; ch < 2; ++ch)
            for (auto i = c.equalFrom; i < engineOutput[ch].size(); ++i)
                ASSERT_EQ (std::memcmp (&rendered.output[ch][i], &engineOutput[ch][i], sizeof (float)), 0)
                    << "channel " << ch << " sample " << i << ": " << rendered.output[ch][i] << " against "
                    << engineOutput[ch][i];
    }
}

TEST (ProcessorSliderGains, AMovedSliderGlidesWithoutAStep)
{
    struct Case
    {
        const char* slider;
        float fromDb, toDb;
    };

    const Case cases[] = {
        { "input", 0.0f, -20.0f },  { "input", -20.0f, 20.0f },  { "input", 20.0f, 0.0f },
        { "output", 0.0f, -20.0f }, { "output", 20.0f, -20.0f }, { "output", -20.0f, 6.0f },
    };

    // Quiet enough that +20 dB on INPUT stays below the crossfeed's limiter.
    const Tone tone { -26.0f, 200.0 };
    constexpr int settleFrames = 48 * blockSize;
    constexpr int afterFrames = 8 * blockSize;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.slider) + " from " + std::to_string (c.fromDb) + " to " + std::to_string (c.toDb) +
                      " dB");
        PreparedProcessor processor (sampleRate, blockSize);
        processor.setParameter (c.slider, c.fromDb);
        Rendered rendered;
        int position = 0;
        play (processor, tone, position, settleFrames, rendered);

        // The signal's own steps at the louder of the two settings, from the steady stretch before the change.
        const auto before =
            largestStep (rendered.output, (size_t) (settleFrames - 4 * blockSize), (size_t) settleFrames);
        const auto louder = before * juce::jmax (1.0f, juce::Decibels::decibelsToGain (c.toDb - c.fromDb));

        processor.setParameter (c.slider, c.toDb);
        play (processor, tone, position, afterFrames, rendered);
        const auto during = largestStep (rendered.output, (size_t) settleFrames - 1, rendered.output[0].size());

        // The crossfeed's regulation trails a glide of the input by up to a dB for a moment.
        EXPECT_LE (during, louder * 1.12f) << "steady steps " << before;
        // The whole change at once, at the tone's peak, would step by far more than that.
        const auto jump =
            std::abs (juce::Decibels::decibelsToGain (c.toDb) - juce::Decibels::decibelsToGain (c.fromDb)) *
            juce::Decibels::decibelsToGain (tone.peakDb);
        EXPECT_GT (jump, 2.0f * louder);

        const auto& gain = std::string (c.slider) == "input" ? processor->getAudioPipeline().getInputGain()
                                                             : processor->getAudioPipeline().getOutputGain();
        EXPECT_FALSE (gain.isRamping());
        EXPECT_FLOAT_EQ (gain.getCurrentGain(), juce::Decibels::decibelsToGain (c.toDb));
    }
}

TEST (ProcessorSliderGains, TheBypassPassesTheInputWithoutTheGains)
{
    struct Case
    {
        const char* label;
        bool hostBypass;
    };

    const Case cases[] = { { "the bypass parameter", false }, { "the host's bypass", true } };
    const Tone tone { -6.0f };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PreparedProcessor processor (sampleRate, blockSize);
        processor.setParameter ("input", -20.0f);
        processor.setParameter ("output", 6.0f);
        if (! c.hostBypass)
            processor.setParameter ("bypass", 1.0f);

        auto& ring = processor->getAnalysisTaps().getMeteringRing();
        std::vector<MeteringFrame> frames (blockSize);
        juce::MidiBuffer midi;
        for (int position = 0; position < 8 * blockSize; position += blockSize)
        {
            auto block = testsupport::makeBlock (2, blockSize, position, tone);
            const auto input = block;
            if (c.hostBypass)
                processor->processBlockBypassed (block, midi);
            else
                processor->processBlock (block, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto n = position + i;
                    ASSERT_EQ (block.getSample (ch, i), n >= latencyAt48k ? tone (n - latencyAt48k, ch) : 0.0f)
                        << "channel " << ch << " sample " << n << ": the input, delayed by the latency";
                }

            // While the parameter bypasses, the meters read the input as it is heard.
            if (! c.hostBypass)
            {
                ASSERT_EQ (ring.getNumAvailable (0), blockSize);
                ring.read (0, frames.data(), blockSize);
                for (int i = 0; i < blockSize; ++i)
                {
                    ASSERT_EQ (frames[(size_t) i].inputLeft, input.getSample (0, i)) << "frame " << i;
                    ASSERT_EQ (frames[(size_t) i].outputRight, input.getSample (1, i)) << "frame " << i;
                }
            }
        }
    }
}

TEST (ProcessorSliderGains, LeavingTheBypassFadesToTheGainsAsTheyAreSet)
{
    const Tone tone { -6.0f };
    // Long enough for the regulation, which starts when the bypass ends, to settle as the reference's has.
    constexpr int frames = 96 * blockSize;
    constexpr int measuredFrames = 16 * blockSize;
    const auto reference = render (-20.0f, 0.0f, tone, frames);

    PreparedProcessor processor (sampleRate, blockSize);
    processor.setParameter ("bypass", 1.0f);
    Rendered rendered;
    int position = 0;
    play (processor, tone, position, 8 * blockSize, rendered);

    // Set while bypassed: not heard until the bypass ends, then without a glide of its own.
    processor.setParameter ("input", -20.0f);
    play (processor, tone, position, 8 * blockSize, rendered);
    EXPECT_FALSE (processor->getAudioPipeline().getInputGain().isRamping());
    // 1920 frames hold whole periods of both channels' tones; a sine's RMS is 3.01 dB below its peak.
    EXPECT_NEAR (levelDb (rendered, 1920), -6.0 - 3.0103, 0.01) << "still the input's level";

    processor.setParameter ("bypass", 0.0f);
    play (processor, tone, position, frames - position, rendered);
    EXPECT_NEAR (levelDb (rendered, measuredFrames), levelDb (reference, measuredFrames), 0.02);
}

TEST (ProcessorSliderGains, UndoRedoAndTheCompareSlotsReachTheAudio)
{
    PreparedProcessor processor (sampleRate, blockSize);
    auto& state = processor->getProductState();
    const auto expectGainsAfterABlock = [&processor] (float inputDb, float outputDb, const char* label)
    {
        auto block = testsupport::makeBlock (2, blockSize, 0, Tone { -6.0f });
        processor.process (block);
        const auto& pipeline = processor->getAudioPipeline();
        EXPECT_FLOAT_EQ (pipeline.getInputGain().getTargetGain(), juce::Decibels::decibelsToGain (inputDb)) << label;
        EXPECT_FLOAT_EQ (pipeline.getOutputGain().getTargetGain(), juce::Decibels::decibelsToGain (outputDb)) << label;
    };

    processor.setParameter ("input", -20.0f);
    processor.setParameter ("output", 6.0f);
    state.record ("Parameter edit");
    expectGainsAfterABlock (-20.0f, 6.0f, "edited");

    ASSERT_TRUE (processor->undoProductState());
    expectGainsAfterABlock (0.0f, 0.0f, "undone");
    ASSERT_TRUE (processor->redoProductState());
    expectGainsAfterABlock (-20.0f, 6.0f, "redone");

    ASSERT_TRUE (state.storeCompareSlot (1, "B"));
    processor.setParameter ("input", 3.0f);
    processor.setParameter ("output", -12.0f);
    expectGainsAfterABlock (3.0f, -12.0f, "edited after storing slot B");
    ASSERT_TRUE (state.recallCompareSlot (1));
    expectGainsAfterABlock (-20.0f, 6.0f, "slot B recalled");
}

TEST (ProcessorSliderGains, APrepareTakesTheSettingsOfARestoredStateAtOnce)
{
    auto source = testsupport::makeProcessor();
    coretest::mainParameter (*source, "input").setValueNotifyingHost (0.25f);  // -10 dB
    coretest::mainParameter (*source, "output").setValueNotifyingHost (0.75f); // +10 dB
    juce::MemoryBlock chunk;
    source->getStateInformation (chunk);

    // As a host that restores the session before it starts playing: no fade in from 0 dB.
    auto processor = testsupport::makeProcessor();
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    testsupport::pumpMessages();
    testsupport::prepare (*processor, sampleRate, blockSize);

    const auto& pipeline = processor->getAudioPipeline();
    EXPECT_FALSE (pipeline.getInputGain().isRamping());
    EXPECT_FALSE (pipeline.getOutputGain().isRamping());
    EXPECT_FLOAT_EQ (pipeline.getInputGain().getCurrentGain(), juce::Decibels::decibelsToGain (-10.0f));
    EXPECT_FLOAT_EQ (pipeline.getOutputGain().getCurrentGain(), juce::Decibels::decibelsToGain (10.0f));
}
