/*
 * Loads the built VST3 bundle through JUCE's hosting classes and checks its description, parameter
 * list, state restore and audio output. The fixture scans the bundle before each test, and tests
 * that need a running plug-in build their own instance from the one description found. GoogleTest
 * makes a new fixture object per test, so no scan result or instance carries over.
 */
#include "TestPaths.h"
#include "TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

namespace
{
// The bundle a user installs, as the build produced it.
const juce::File bundle { testpaths::vst3Bundle };

class Vst3Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();
        format.findAllTypesForFile (descriptions, bundle.getFullPathName());
        // A fatal failure in SetUp keeps the test body from running, so the tests can read
        // descriptions[0] without checking the size.
        ASSERT_EQ (descriptions.size(), 1);
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance (double rate = 48000.0, int block = 512)
    {
        juce::String error;
        // A failed load gives a null instance and only a non-fatal failure below, so callers
        // assert on the pointer before using it.
        auto instance = format.createInstanceFromDescription (*descriptions[0], rate, block, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};
} // namespace

TEST_F (Vst3Host, ListsTheProductUnderItsOwnName)
{
    const auto& description = *descriptions[0];
    EXPECT_EQ (description.name, "Orvalent Crossfeed 2");
    EXPECT_EQ (description.manufacturerName, "Orvalent Audio");
    EXPECT_EQ (description.version, "0.9.17");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (bundle.getFileName(), "ZQ_Orvalent Crossfeed 2.vst3");
}

TEST_F (Vst3Host, ShowsEveryParameterPlusTheWrappersBypass)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto& parameters = instance->getParameters();
    // Fatal on a mismatch, because the fixed indices below reach 285, the last of 286.
    ASSERT_EQ (parameters.size(), 286);
    EXPECT_EQ (parameters[0]->getName (100), "Input");
    EXPECT_EQ (parameters[257]->getName (100), "Current Language");
    EXPECT_EQ (parameters[261]->getName (100), "Crossfeed Enabled");
    EXPECT_EQ (parameters[284]->getName (100), "Crossfeed Output Trim");
    EXPECT_EQ (parameters[285]->getName (100), "Bypass");
}

TEST_F (Vst3Host, StateRoundTripsIntoANewInstance)
{
    auto source = createInstance();
    ASSERT_NE (source, nullptr);

    // The fixed seed gives the same values on each run, so a failure can be repeated.
    juce::Random random (1234);
    const auto& parameters = source->getParameters();
    // Stops before the last parameter, the wrapper's Bypass: with 286 parameters, i runs from 0 to
    // 284 and every third one (0, 3, ... 282) is changed. The others show that untouched values
    // survive too.
    for (int i = 0; i < parameters.size() - 1; ++i)
        if (i % 3 == 0)
            parameters[i]->setValueNotifyingHost (random.nextFloat());

    juce::MemoryBlock chunk;
    source->getStateInformation (chunk);
    ASSERT_GT (chunk.getSize(), 0u);

    auto restored = createInstance();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (chunk.getData(), (int) chunk.getSize());
    testsupport::pumpMessages (50);

    const auto& restoredParameters = restored->getParameters();
    for (int i = 0; i < parameters.size() - 1; ++i)
        // The host's values are unsnapped; compare what the plug-in makes of them.
        EXPECT_EQ (restoredParameters[i]->getCurrentValueAsText(), parameters[i]->getCurrentValueAsText())
            << "parameter " << i << " " << parameters[i]->getName (100);
}

TEST_F (Vst3Host, ProcessesAudioAfterPreparing)
{
    auto instance = createInstance (44100.0, 256);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
    {
        // Processing overwrites the buffer in place, so it is refilled each time. The sample count
        // runs on across blocks (block 1 starts at 256), which keeps the sine free of jumps at
        // block edges.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, std::sin ((float) (block * 256 + i) * 0.05f) * 0.5f);
        instance->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
    instance->releaseResources();
}
