#include "ParameterTable.h"
#include "plugin/Vst3TestHost.h"

#include <gtest/gtest.h>

// The state chunk as a host keeps it: saved by one instance, restored into another (also one running at
// another sample rate), and restored twice. Host values go in unsnapped; what must come back is what the
// plug-in makes of them, worked out from the parameter table.

namespace
{
using parametertable::Row;

constexpr float valueTolerance = 1.0e-6f;

/** The plug-in's own state (the "NEVOLimiterState" XML) inside a host chunk, as text; empty when missing. */
juce::String getPluginStateText (const juce::MemoryBlock& hostChunk)
{
    const auto hostState = juce::AudioProcessor::getXmlFromBinary (hostChunk.getData(), (int) hostChunk.getSize());
    if (hostState == nullptr)
        return {};

    juce::MemoryBlock componentState;
    if (auto* component = hostState->getChildByName ("IComponent"))
        componentState.fromBase64Encoding (component->getAllSubText());

    const auto pluginState =
        juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
    return pluginState != nullptr ? pluginState->toString() : juce::String();
}

juce::MemoryBlock saveState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock chunk;
    instance.getStateInformation (chunk);
    return chunk;
}

void restoreState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& chunk)
{
    instance.setStateInformation (chunk.getData(), (int) chunk.getSize());
    testsupport::pumpMessages (50);
}

/** Host values for every parameter: random, with `backgroundStyle` kept off index 10 (the one index a
    first restore upgrades). */
std::vector<float> makeRandomHostValues (juce::Random& random)
{
    const auto& rows = parametertable::getRows();
    const auto backgroundStyle = parametertable::indexOf ("backgroundStyle");

    std::vector<float> values;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto value = random.nextFloat();
        while ((int) i == backgroundStyle && juce::roundToInt (value * (float) (rows[i].numChoices - 1)) == 10)
            value = random.nextFloat();
        values.push_back (value);
    }
    return values;
}

/** The crossfeed latency rule: 0 with the engine off, 1 bypassed or in host-rate mode, else by rate. */
int crossfeedLatency (double sampleRate, bool enabled, bool bypassed, int targetRateIndex)
{
    if (! enabled)
        return 0;
    if (bypassed || targetRateIndex <= 0)
        return 1;
    return vst3test::expectedDefaultLatency (sampleRate);
}

class StateChunk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (parametertable::getRows().size(), 286u) << "parameter table not found";

        // One valid restore first, so that the chunk carries the revision markers and no upgrade runs later.
        source = vst3test::createInstance (44100.0, 512);
        ASSERT_NE (source, nullptr);
        ASSERT_EQ (source->getParameters().size(), (int) parametertable::getRows().size());
        source->prepareToPlay (44100.0, 512);
        restoreState (*source, saveState (*source));

        juce::Random random (20240611);
        hostValues = makeRandomHostValues (random);
        const auto& parameters = source->getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            parameters[i]->setValueNotifyingHost (hostValues[(size_t) i]);

        chunk = saveState (*source);
        ASSERT_GT (chunk.getSize(), 0u);
        ASSERT_TRUE (getPluginStateText (chunk).startsWith ("<?xml")) << "no plug-in state in the chunk";
    }

    /** Every parameter of the instance holds what the plug-in makes of the randomised host value. */
    void expectRandomisedValues (juce::AudioPluginInstance& instance)
    {
        const auto& rows = parametertable::getRows();
        const auto& parameters = instance.getParameters();
        ASSERT_EQ (parameters.size(), (int) rows.size());
        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto& row = rows[(size_t) i];
            EXPECT_NEAR (parameters[i]->getValue(), row.snappedNormalised (hostValues[(size_t) i]), valueTolerance)
                << "parameter " << i << " " << row.identifier << ", host value " << hostValues[(size_t) i];
        }
    }

    float snappedValue (const std::string& identifier) const
    {
        const auto index = parametertable::indexOf (identifier);
        return parametertable::getRows()[(size_t) index].snappedNormalised (hostValues[(size_t) index]);
    }

    std::unique_ptr<juce::AudioPluginInstance> source;
    std::vector<float> hostValues;
    juce::MemoryBlock chunk;
};
} // namespace

TEST_F (StateChunk, RestoresIntoAFreshInstanceIdentically)
{
    auto restored = vst3test::createInstance (44100.0, 512);
    ASSERT_NE (restored, nullptr);
    restored->prepareToPlay (44100.0, 512);
    restoreState (*restored, chunk);

    expectRandomisedValues (*restored);
    EXPECT_EQ (getPluginStateText (saveState (*restored)), getPluginStateText (chunk));
}

TEST_F (StateChunk, RestoringTheSameChunkTwiceChangesNothing)
{
    auto restored = vst3test::createInstance (44100.0, 512);
    ASSERT_NE (restored, nullptr);
    restored->prepareToPlay (44100.0, 512);

    restoreState (*restored, chunk);
    const auto afterFirst = saveState (*restored);
    restoreState (*restored, chunk);
    const auto afterSecond = saveState (*restored);

    expectRandomisedValues (*restored);
    EXPECT_EQ (getPluginStateText (afterSecond), getPluginStateText (afterFirst));
    EXPECT_EQ (afterSecond, afterFirst);
}

TEST_F (StateChunk, RestoresIntoAnInstanceRunningAtAnotherRate)
{
    constexpr double otherRate = 96000.0;
    constexpr int blockSize = 256;
    auto restored = vst3test::createInstance (otherRate, blockSize);
    ASSERT_NE (restored, nullptr);
    restored->prepareToPlay (otherRate, blockSize);
    restoreState (*restored, chunk);

    expectRandomisedValues (*restored);
    EXPECT_EQ (getPluginStateText (saveState (*restored)), getPluginStateText (chunk));

    // The restored settings drive the latency at the new rate, and the host hears of it.
    const auto expected =
        crossfeedLatency (otherRate, snappedValue ("cf_enabled") > 0.5f, snappedValue ("cf_bypass") > 0.5f,
                          juce::roundToInt (snappedValue ("cf_targetSampleRate") * 2.0f));
    EXPECT_EQ (vst3test::waitForHostLatency (*restored, expected), expected);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (7);
    for (int i = 0; i < 50; ++i)
    {
        vst3test::fillBlock (block, vst3test::Signal::noise, i * blockSize, random);
        restored->processBlock (block, midi);
        ASSERT_EQ (vst3test::findBadSample (block, false), "") << "block " << i;
    }
}
