#include "ParameterTable.h"
#include "plugin/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Parameters as hosts drive them: automation on the audio thread while two other threads set values at
// the same time, and the text a host shows turned back into a value.

namespace
{
/**
    The n-th host value of a sweep over the parameters: parameter n modulo the count, from the end when
    `backwards`; each pass over all of them sets 0, then 1, then random values.
*/
std::pair<int, float> sweepStep (int n, int numParameters, bool backwards, juce::Random& random)
{
    const auto index = n % numParameters;
    const auto pass = n / numParameters;
    const auto value = pass % 3 == 0 ? 0.0f : pass % 3 == 1 ? 1.0f : random.nextFloat();
    return { backwards ? numParameters - 1 - index : index, value };
}
} // namespace

TEST (Vst3Parameters, SetFromTheAudioThreadAndTwoOthersWhileProcessing)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64;
    constexpr int numBlocks = 3000;

    auto instance = vst3test::createInstance (sampleRate, blockSize);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (sampleRate, blockSize);
    const auto& parameters = instance->getParameters();
    ASSERT_GT (parameters.size(), 0);

    std::atomic<bool> audioDone { false };
    std::atomic<int> badBlock { -1 };
    juce::String badSample;

    std::thread audio (
        [&]
        {
            juce::Random random (1);
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            for (int i = 0; i < numBlocks && badBlock.load() < 0; ++i)
            {
                const auto [index, value] = sweepStep (i, parameters.size(), false, random);
                parameters[index]->setValue (value);
                vst3test::fillBlock (block, vst3test::Signal::noise, (juce::int64) i * blockSize, random);
                instance->processBlock (block, midi);
                if (auto bad = vst3test::findBadSample (block, false); bad.isNotEmpty())
                {
                    badSample = bad;
                    badBlock = i;
                }
            }
            audioDone = true;
        });

    // Each setter sweeps every parameter through 0, 1 and random values, one from each end, until the
    // audio is done; at least one full sweep each.
    const auto setter = [&] (bool backwards)
    {
        juce::Random random (backwards ? 3 : 2);
        for (int n = 0; ! audioDone.load() || n < 3 * parameters.size(); ++n)
        {
            const auto [index, value] = sweepStep (n, parameters.size(), backwards, random);
            parameters[index]->beginChangeGesture();
            parameters[index]->setValueNotifyingHost (value);
            parameters[index]->endChangeGesture();
        }
    };
    std::thread first (setter, false);
    std::thread second (setter, true);

    // The message loop keeps running meanwhile: the host hands the values to the plug-in's controller here.
    while (! audioDone.load())
        testsupport::pumpMessages (5);

    audio.join();
    first.join();
    second.join();
    testsupport::pumpMessages (50);

    EXPECT_EQ (badBlock.load(), -1) << badSample;
    instance->releaseResources();
}

TEST (Vst3Parameters, TextTurnsBackIntoTheSnappedValue)
{
    const auto& rows = parametertable::getRows();
    ASSERT_EQ (rows.size(), 286u) << "parameter table not found";

    auto instance = vst3test::createInstance();
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), (int) rows.size());

    juce::Random random (424242);
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = rows[(size_t) i];
        for (auto value : { 0.0f, 1.0f, 0.5f, random.nextFloat(), random.nextFloat(), random.nextFloat() })
        {
            const auto text = parameters[i]->getText (value, 1024);
            EXPECT_NEAR (parameters[i]->getValueForText (text), row.snappedNormalised (value), 1.0e-6)
                << "parameter " << i << " " << row.identifier << ": value " << value << " shown as \"" << text << "\"";
        }
    }
}

// A host lists and automates each parameter by its name: an empty one is a blank row in its parameter list
// and automation lanes.
TEST (Vst3Parameters, EveryParameterHasANameInTheHost)
{
    auto instance = vst3test::createInstance();
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();
    ASSERT_GT (parameters.size(), 0);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        const auto id = hosted != nullptr ? hosted->getParameterID() : juce::String (i);
        EXPECT_TRUE (parameters[i]->getName (128).trim().isNotEmpty()) << "parameter " << i << " (" << id << ")";
    }
}
