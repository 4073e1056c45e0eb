/*
 * Compares stored chunks and a stored parameter list from the test data folder with what a newly
 * made processor exposes and writes. One test checks parameter identifiers, version hints and
 * their order. The other parses a chunk with the framework, restores it into a fresh processor,
 * compares the parameters by identifier and then compares the newly saved bytes with the stored
 * ones.
 */
#include "ProcessorTestSupport.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>

// Chunks and the host's parameter list written by earlier builds: they load and save back unchanged.

using namespace coretest;

namespace
{
juce::File savedFile (const char* name) { return juce::File (testpaths::dataDir).getChildFile (name); }

juce::MemoryBlock savedChunk (juce::AudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

// The processor owns the parameters, so the map may not outlive it. Parameters without a range are
// left out.
std::map<juce::String, juce::RangedAudioParameter*> parametersById (juce::AudioProcessor& processor)
{
    std::map<juce::String, juce::RangedAudioParameter*> byId;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            byId[ranged->getParameterID()] = ranged;
    return byId;
}

/** Every "PARAM" element below the element, at any depth. */
void collectParams (const juce::XmlElement& element, std::vector<const juce::XmlElement*>& found)
{
    for (const auto* child : element.getChildIterator())
    {
        if (child->hasTagName ("PARAM"))
            found.push_back (child);
        // The search descends because the PARAM elements sit two levels down, inside a tree
        // element below the root.
        collectParams (*child, found);
    }
}
} // namespace

TEST (SavedStateFiles, TheHostSeesTheSameParameterIdsAndVersionHints)
{
    auto processor = makeProcessor();
    // Trimming matters: a final newline would become an extra empty entry. An unreadable file
    // gives an empty text and fails the size check.
    const auto expected =
        juce::StringArray::fromLines (savedFile ("host-parameter-ids.txt").loadFileAsString().trimEnd());
    ASSERT_EQ (expected.size(), 285);

    juce::StringArray actual;
    for (auto* parameter : processor->getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            actual.add (withId->getParameterID() + " " + juce::String (withId->getVersionHint()));
    EXPECT_EQ (actual, expected);
}

TEST (SavedStateFiles, ACheckedInChunkLoadsEveryValueAndSavesBackByteForByte)
{
    for (const auto* name : { "state-defaults.chunk", "state-every-parameter.chunk" })
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock chunk;
        ASSERT_TRUE (savedFile (name).loadFileAsData (chunk));
        const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        ASSERT_NE (xml, nullptr);
        std::vector<const juce::XmlElement*> params;
        collectParams (*xml, params);
        // Without this count, a chunk holding fewer values would pass the loop below.
        ASSERT_EQ (params.size(), 285u);

        auto processor = makeProcessor();
        processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        testsupport::pumpMessages (5);

        const auto byId = parametersById (*processor);
        for (const auto* param : params)
        {
            const auto id = param->getStringAttribute ("id");
            const auto found = byId.find (id);
            ASSERT_NE (found, byId.end()) << id;
            const auto* parameter = found->second;
            // The value went through the normalised range and back, so a few units of rounding are
            // tolerated here, but not in the byte comparison.
            EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()),
                             (float) param->getDoubleAttribute ("value"))
                << id;
        }
        EXPECT_EQ (savedChunk (*processor), chunk);
    }
}
