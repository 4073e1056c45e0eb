/*
 * Measures what the input and output gains do to the sound by playing a two-channel test tone
 * through a processor and comparing RMS levels in dB. Each expected change is relative to a
 * reference processor left at its defaults, so whatever the crossfeed itself does to the level
 * cancels out. One group of cases sets the gains through host parameters of the built bundle,
 * another by reading preset files into a processor created in the test, with lock parameters set
 * beforehand. A further case compares the bundle at its defaults with the bare engine, byte for
 * byte.
 */
#include "PreparedProcessor.h"
#include "core/CrossfeedEngineRig.h"
#include "plugin/Vst3TestHost.h"
#include "presets/PresetFileService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

// The INPUT and OUTPUT sliders ("Input" and "Output" to a host) as they are heard: through the built
// bundle in a host, and set by presets under their locks.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// 48 blocks of 512 samples are 24576 samples, 0.512 s at 48 kHz. The last 16 blocks, 8192 samples
// per channel or about 0.17 s, are the ones measured.
constexpr int renderedBlocks = 48; // about half a second: the crossfeed's regulation has settled
constexpr int measuredBlocks = 16; // the level is read over the last of them
// Peak level of the sine, not its RMS: an amplitude of about 0.501.
constexpr double toneDb = -6.0;

// Takes the sample index from the start of the stream, not of the block, so the sine runs on
// without a phase jump at block edges.
float tone (int n, int channel)
{
    const auto hz = channel == 0 ? 1000.0 : 1250.0;
    return (float) (std::pow (10.0, toneDb / 20.0) *
                    std::sin (juce::MathConstants<double>::twoPi * hz * (double) n / sampleRate));
}

/** Plays the tone through the processor in blocks; returns the RMS level of the last blocks in dB. */
double playToneLevelDb (juce::AudioProcessor& processor)
{
    // processBlock overwrites this buffer with its output, so the tone is written afresh before
    // each call.
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    double sum = 0.0;
    for (int b = 0; b < renderedBlocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (c, i, tone (b * blockSize + i, c));
        processor.processBlock (block, midi);
        if (b >= renderedBlocks - measuredBlocks)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    sum += (double) block.getSample (c, i) * block.getSample (c, i);
    }
    // The sum holds squares, hence 10 and not 20 times the logarithm. It is divided by the number
    // of values added: 2 channels * 16 blocks * 512 samples = 16384.
    return 10.0 * std::log10 (sum / (2.0 * measuredBlocks * blockSize));
}

class SliderGainInHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing bundle is
        // reported once, with its path.
        ASSERT_TRUE (vst3test::getBundle().isDirectory()) << vst3test::getBundle().getFullPathName();
    }

    /** A new instance of the bundle with the named host parameters set to plain values in dB, prepared. */
    std::unique_ptr<juce::AudioPluginInstance> instanceWith (const std::vector<std::pair<const char*, float>>& settings)
    {
        auto instance = vst3test::createInstance (sampleRate, blockSize);
        // Google Test's ASSERT macros need a function returning void, so a failed creation is
        // passed back as a null pointer, which the callers assert on.
        if (instance == nullptr)
            return {};
        for (const auto& [name, decibels] : settings)
        {
            const auto index = vst3test::findParameter (*instance, name);
            EXPECT_GE (index, 0) << name;
            // Maps -20..+20 dB linearly onto the host's 0..1: -20 dB gives 0, -8 dB gives 0.3, 0
            // dB gives 0.5 and +5 dB gives 0.625. An unknown name has already failed the check
            // above and is skipped, so no parameter is indexed with -1.
            if (index >= 0)
                instance->getParameters()[index]->setValueNotifyingHost ((decibels + 20.0f) / 40.0f);
        }
        instance->prepareToPlay (sampleRate, blockSize);
        return instance;
    }
};
} // namespace

TEST_F (SliderGainInHost, AToneComesOutAsManyDecibelsLowerAsTheHostSetsInputOrOutput)
{
    struct Case
    {
        const char* label;
        std::vector<std::pair<const char*, float>> settings;
        double expectedChangeDb;
    };

    const Case cases[] = {
        { "Input at -20 dB", { { "Input", -20.0f } }, -20.0 },
        { "Output at -20 dB", { { "Output", -20.0f } }, -20.0 },
        { "Input at -8 dB, Output at +5 dB", { { "Input", -8.0f }, { "Output", 5.0f } }, -3.0 },
    };

    auto reference = instanceWith ({});
    ASSERT_NE (reference, nullptr);
    const auto referenceDb = playToneLevelDb (*reference);
    // A sine's RMS lies 3.0103 dB below its peak, so about -9.01 dB is expected, give or take 1
    // dB.
    EXPECT_NEAR (referenceDb, toneDb - 3.0103, 1.0) << "the crossfeed keeps the tone's level about where it was";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto instance = instanceWith (c.settings);
        ASSERT_NE (instance, nullptr);
        // Gains in series add in decibels: -8 and +5 must give -3. Both renders start at sample 0
        // and measure the same stretch of tone, which allows the tight 0.02 dB tolerance.
        EXPECT_NEAR (playToneLevelDb (*instance) - referenceDb, c.expectedChangeDb, 0.02);
    }
}

TEST_F (SliderGainInHost, AtTheirDefaultsTheBundleSoundsAsTheCrossfeedEngineAloneBitForBit)
{
    // A whole number of blocks, so the last copy ends exactly at the end of the input.
    constexpr int frames = 40 * blockSize;
    std::vector<std::vector<float>> input (2, std::vector<float> (frames));
    std::mt19937 random (11);
    std::uniform_real_distribution<float> uniform (-0.7f, 0.7f);
    for (auto& channel : input)
        for (auto& sample : channel)
            sample = uniform (random);

    EngineRig rig;
    rig.engine->prepare (sampleRate, blockSize);
    auto instance = instanceWith ({});
    ASSERT_NE (instance, nullptr);

    // Both sides process in place, so each gets its own copy of the same input block.
    juce::AudioBuffer<float> hosted (2, blockSize), alone (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < frames; start += blockSize)
    {
        for (int c = 0; c < 2; ++c)
        {
            hosted.copyFrom (c, 0, input[(size_t) c].data() + start, blockSize);
            alone.copyFrom (c, 0, input[(size_t) c].data() + start, blockSize);
        }
        instance->processBlock (hosted, midi);
        rig.engine->process (alone);

        // memcmp compares bit patterns, so even 0.0 against -0.0 would fail. The assertion stops
        // at the first differing block.
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (std::memcmp (hosted.getReadPointer (c), alone.getReadPointer (c), sizeof (float) * blockSize), 0)
                << "channel " << c << ", block from sample " << start;
    }
}

//==============================================================================
TEST (SliderGainPresets, APresetThatSetsTheSlidersIsHeardUnderTheirLocks)
{
    struct Case
    {
        const char* label;
        const char* xml;
        bool fullState;
        std::vector<std::pair<const char*, float>> before; // plain values set first
        double expectedChangeDb;
    };

    const Case cases[] = {
        { "meter group preset, INPUT -20 dB",
          R"(<PARAMETERS parameterGroupId="METER_CONTAINER" input="-20"/>)",
          false,
          {},
          -20.0 },
        { "meter group preset, OUTPUT -20 dB",
          R"(<PARAMETERS parameterGroupId="METER_CONTAINER" output="-20"/>)",
          false,
          {},
          -20.0 },
        { "full state preset, INPUT -10 dB and OUTPUT -10 dB",
          R"(<Parameters><PARAM id="input" value="-10"/><PARAM id="output" value="-10"/></Parameters>)",
          true,
          {},
          -20.0 },
        { "meter group preset under the INPUT lock: only OUTPUT -6 dB is heard",
          R"(<PARAMETERS parameterGroupId="METER_CONTAINER" input="-20" output="-6"/>)",
          false,
          { { "input_lock", 1.0f } },
          -6.0 },
        { "full state preset under the OUTPUT lock: only INPUT -4 dB is heard",
          R"(<Parameters><PARAM id="input" value="-4"/><PARAM id="output" value="-20"/></Parameters>)",
          true,
          { { "output_lock", 1.0f } },
          -4.0 },
    };

    testsupport::PreparedProcessor reference (sampleRate, blockSize);
    const auto referenceDb = playToneLevelDb (*reference);

    const juce::TemporaryFile presetFile (".xml");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new processor per case, so gains and locks from one case do not carry over into the
        // next.
        testsupport::PreparedProcessor processor (sampleRate, blockSize);
        // Locks must be set before the preset is read. With input_lock at 1, the preset's input of
        // -20 has to be ignored and its output of -6 applied, which gives the expected -6 dB.
        for (const auto& [id, value] : c.before)
            processor.setParameter (id, value);

        ASSERT_TRUE (presetFile.getFile().replaceWithText (c.xml));
        auto& parameters = processor->getMainParameters();
        const auto result = c.fullState ? readFullStatePreset (presetFile.getFile(), parameters)
                                        : readParameterGroupPreset (presetFile.getFile(), "METER_CONTAINER", parameters,
                                                                    processor->getCrossfeedParameterTree());
        ASSERT_TRUE (result.success) << result.errorMessage;

        EXPECT_NEAR (playToneLevelDb (*processor) - referenceDb, c.expectedChangeDb, 0.02);
    }
}
