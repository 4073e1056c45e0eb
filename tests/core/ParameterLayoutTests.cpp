/*
 * Compares the parameters a host sees with a reference table, position by position, and then pins
 * down counts, order and special values. The host's list has the 261 parameters of the main tree
 * first and the 24 of the crossfeed tree after them, and table positions count from 1 across both.
 * The suite shares one processor and its tests only read from it; the checks of defaults depend on
 * that. The final test needs no processor and looks at the id list built from the preset groups.
 */
#include "ParameterTable.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "presets/PresetGroupTable.h"

#include <gtest/gtest.h>

namespace
{
class ParameterLayout : public ::testing::Test
{
protected:
    // Runs once for the suite, not before each test, so the many parameters are built only once.
    static void SetUpTestSuite() { processor = new NEVOLimiterAudioProcessor(); }
    static void TearDownTestSuite()
    {
        delete processor;
        processor = nullptr;
    }

    static NEVOLimiterAudioProcessor* processor;
};

// A static member that is not inline needs this definition outside the class.
NEVOLimiterAudioProcessor* ParameterLayout::processor = nullptr;
} // namespace

TEST_F (ParameterLayout, MainTreeMatchesTheReferenceTableRowByRow)
{
    const auto table = parametertable::getMainRows();
    ASSERT_EQ (table.size(), 261u);

    const auto& all = processor->getParameters();
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& row = table[i];
        SCOPED_TRACE ("position " + std::to_string (row.position) + " " + row.identifier);
        // Positions have to run from 1 without a gap, as the row index is also the index into the
        // host's list.
        ASSERT_EQ (row.position, (int) i + 1);

        // The base class offers neither the id nor the range, so the cast is needed before either
        // can be compared.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (all[(int) i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID().toStdString(), row.identifier);
        // The argument is the greatest length wanted; 1000 is large enough that no name is cut.
        EXPECT_EQ (ranged->getName (1000).toStdString(), row.name);
        // The main tree uses hint 0 and the crossfeed tree hint 1. Some plug-in formats derive
        // order or identity from it, so a change can affect saved host sessions.
        EXPECT_EQ (ranged->getVersionHint(), 0);
        EXPECT_EQ (ranged->isAutomatable(), row.isAutomatable());
        EXPECT_EQ (ranged->isMetaParameter(), row.isMeta());
        // Compares pointers: looking the id up in the tree has to give the very object the host
        // has at this position.
        EXPECT_EQ (processor->getMainParameters().getParameter (row.identifier), ranged);
        EXPECT_TRUE (ranged->getLabel().isEmpty());

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.minimum);
        EXPECT_FLOAT_EQ (range.end, row.maximum);

        // The letter from the table selects the expected class, and the cast in each branch proves
        // that the parameter really has it.
        switch (row.baseClass())
        {
            case 'F':
            {
                auto* p = dynamic_cast<juce::AudioParameterFloat*> (ranged);
                ASSERT_NE (p, nullptr);
                // On-grid defaults may come back with the grid's float rounding; the off-grid ones are
                // checked exactly in SkewedAndOffGridValuesConvertAsDesigned.
                EXPECT_NEAR (p->get(), row.defaultValue, 1e-6f * std::max (1.0f, std::abs (row.defaultValue)));
                // These two have a finer step and are left out of the check for a linear range.
                // The conversion of outputLimiterRelease is checked in a test of its own below.
                const auto skewed =
                    row.identifier == "outputLimiterRelease" || row.identifier == "softSafetyLimiterReleaseMVP2";
                EXPECT_FLOAT_EQ (range.interval, skewed ? 0.0001f : 0.01f);
                if (! skewed)
                    EXPECT_FLOAT_EQ (range.skew, 1.0f);
                break;
            }
            case 'I':
            {
                auto* p = dynamic_cast<juce::AudioParameterInt*> (ranged);
                ASSERT_NE (p, nullptr);
                EXPECT_EQ (p->get(), (int) row.defaultValue);
                EXPECT_FLOAT_EQ (range.interval, 1.0f);
                break;
            }
            case 'B':
            {
                auto* p = dynamic_cast<juce::AudioParameterBool*> (ranged);
                ASSERT_NE (p, nullptr);
                // The table holds each default as a number, so a switch counts as on above 0.5.
                EXPECT_EQ (p->get(), row.defaultValue > 0.5f);
                break;
            }
            case 'C':
            {
                auto* p = dynamic_cast<juce::AudioParameterChoice*> (ranged);
                ASSERT_NE (p, nullptr);
                EXPECT_EQ (p->getIndex(), (int) row.defaultValue);
                // Has to stop the test on a mismatch, because the loop below indexes the table's
                // choices with this count.
                ASSERT_EQ (p->choices.size(), (int) row.choices.size());
                for (int c = 0; c < p->choices.size(); ++c)
                    EXPECT_EQ (p->choices[c].toStdString(), row.choices[(size_t) c]);
                break;
            }
            default: FAIL() << "unknown kind " << row.parameterClass;
        }
    }
}

TEST_F (ParameterLayout, CountsAndOrderSeenByHosts)
{
    const auto& all = processor->getParameters();
    // 261 parameters of the main tree plus 24 of the crossfeed tree.
    ASSERT_EQ (all.size(), 285);

    int notAutomatable = 0, meta = 0;
    // Counts the main tree only, which takes up the first 261 places.
    for (int i = 0; i < 261; ++i)
    {
        notAutomatable += all[i]->isAutomatable() ? 0 : 1;
        meta += all[i]->isMetaParameter() ? 1 : 0;
    }
    EXPECT_EQ (notAutomatable, 74);
    EXPECT_EQ (meta, 26);

    // Takes an index from 0, one less than the position in the table: index 256 is position 257.
    auto idAt = [&all] (int index) { return dynamic_cast<juce::RangedAudioParameter*> (all[index])->getParameterID(); };
    EXPECT_EQ (idAt (256), "enhancedPoint5Reduction");
    EXPECT_EQ (idAt (257), "current_language");
    EXPECT_EQ (idAt (258), "thresholdLimiter2Slot1");

    const auto& crossfeedIds = CrossfeedParameterManager::getParameterIds();
    ASSERT_EQ (crossfeedIds.size(), 24);
    // The crossfeed parameters follow without a gap, so number i is at index 261 + i: the first at
    // 261, the last at 284.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ (idAt (261 + i), crossfeedIds[i]) << "crossfeed parameter " << i;

    EXPECT_EQ (processor->getMainParameters().getParameter ("bypass")->getName (100), "Bypass");
    EXPECT_EQ (processor->getMainParameters().getParameter ("nav6_button")->getName (100), "TEST");
}

TEST_F (ParameterLayout, CrossfeedTreeMatchesTheReferenceTableRowByRow)
{
    // The filtered rows keep their position in the full table, so position - 1 below is still an
    // index into the host's whole list.
    std::vector<parametertable::Row> table;
    for (const auto& row : parametertable::getAllRows())
        if (row.isCrossfeed())
            table.push_back (row);
    ASSERT_EQ (table.size(), (size_t) parametertable::numCrossfeedParameters);

    const auto& all = processor->getParameters();
    auto& crossfeed = processor->getCrossfeedParameters();
    for (const auto& row : table)
    {
        SCOPED_TRACE ("position " + std::to_string (row.position) + " " + row.identifier);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (all[row.position - 1]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID().toStdString(), row.identifier);
        EXPECT_EQ (crossfeed.getParameter (row.identifier), ranged);
        EXPECT_EQ (ranged->getName (1000).toStdString(), row.name);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_EQ (ranged->isAutomatable(), row.isAutomatable());
        EXPECT_EQ (ranged->isMetaParameter(), row.isMeta());

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.minimum);
        EXPECT_FLOAT_EQ (range.end, row.maximum);
        if (row.kind == parametertable::Row::Kind::floating)
        {
            auto* p = dynamic_cast<juce::AudioParameterFloat*> (ranged);
            ASSERT_NE (p, nullptr);
            EXPECT_FLOAT_EQ (range.interval, row.interval);
            EXPECT_FLOAT_EQ (range.skew, row.skew);
            // Compared exactly, where the main tree's test allows for rounding, since some of
            // these defaults lie off the grid.
            EXPECT_EQ (p->get(), row.defaultValue);
        }
        else
        {
            auto* p = dynamic_cast<juce::AudioParameterChoice*> (ranged);
            ASSERT_NE (p, nullptr);
            EXPECT_EQ (p->getIndex(), (int) row.defaultValue);
            ASSERT_EQ (p->choices.size(), row.numChoices);
            for (int c = 0; c < p->choices.size(); ++c)
                EXPECT_EQ (p->choices[c].toStdString(), row.choices[(size_t) c]);
        }
    }
}

TEST_F (ParameterLayout, SkewedAndOffGridValuesConvertAsDesigned)
{
    auto* release = processor->getMainParameters().getParameter ("outputLimiterRelease");
    // The value 0.8 belongs to the middle of the control. The way back gets a wider tolerance, as
    // its result is also snapped to the 0.0001 step.
    EXPECT_NEAR (release->convertTo0to1 (0.8f), 0.5f, 1e-6f);
    EXPECT_NEAR (release->convertFrom0to1 (0.5f), 0.8f, 1e-4f);

    // The id has to name a float parameter of the given tree, because the result of the cast is
    // used directly.
    auto floatValue = [this] (juce::AudioProcessorValueTreeState& tree, const char* id)
    { return dynamic_cast<juce::AudioParameterFloat*> (tree.getParameter (id))->get(); };

    auto& crossfeed = processor->getCrossfeedParameters();
    // Exact comparisons, because rounding these defaults to a grid would change them: cf_input has
    // to read about -4.47e-7, not 0.
    EXPECT_EQ (floatValue (processor->getMainParameters(), "safety_attack"), 0.0001f);
    EXPECT_EQ (floatValue (crossfeed, "cf_input"), -4.4703484e-7f);
    EXPECT_EQ (floatValue (crossfeed, "cf_output"), -4.4703484e-7f);
    EXPECT_EQ (floatValue (crossfeed, "cf_rms_smoother"), 0.90000004f);
    // Widened to double, the value shows which float is meant: the one just above the nearest
    // float to 0.9, which is about 0.89999998.
    EXPECT_EQ ((double) floatValue (crossfeed, "cf_rms_smoother"), 0.9000000357627869);

    // getValue gives the normalised position between 0 and 1, not the plain value, so these lines
    // check range, skew and default together.
    EXPECT_NEAR (crossfeed.getParameter ("cf_cutoff")->getValue(), 0.291913f, 1e-6f);
    EXPECT_NEAR (crossfeed.getParameter ("cf_highshelf")->getValue(), 0.3414f, 1e-4f);
    EXPECT_NEAR (crossfeed.getParameter ("cf_wetdry")->getValue(), 0.6f, 1e-6f);
}

TEST_F (ParameterLayout, CrossfeedTreeHasItsOwnIdentityAndMetaChoices)
{
    auto& crossfeed = processor->getCrossfeedParameters();
    // The type name becomes the root tag when the state is written as XML, so it is part of the
    // saved format.
    EXPECT_EQ (crossfeed.state.getType().toString(), "CrossfeedVTS");

    const juce::StringArray metaIds { "cf_enabled", "cf_insertion_point", "cf_approach", "cf_targetSampleRate" };
    for (const auto& id : CrossfeedParameterManager::getParameterIds())
    {
        SCOPED_TRACE (id.toStdString());
        auto* parameter = crossfeed.getParameter (id);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_TRUE (parameter->isAutomatable());
        // Works both ways: the four listed ids must be meta parameters and the others must not be.
        EXPECT_EQ (parameter->isMetaParameter(), metaIds.contains (id));
    }
}

TEST (FullStateParameterIds, IsTheSortedUniqueUnionOfTheGroupLists)
{
    const auto& ids = buildFullStateParameterIds();
    EXPECT_EQ (ids.size(), 153u);
    EXPECT_TRUE (std::is_sorted (ids.begin(), ids.end()));
    // adjacent_find sees only equal neighbours, which is enough to rule out duplicates once the
    // list is sorted.
    EXPECT_EQ (std::adjacent_find (ids.begin(), ids.end()), ids.end());
    // binary_search gives a valid answer only on a sorted list, so a failure of the order check
    // above can bring failures here too.
    for (const auto* mood : { "mobile_mood_smooth", "mobile_mood_balanced", "mobile_mood_aggressive",
                              "useMathFunctions", "globalNavButton", "enhancedPoint5Reduction" })
        EXPECT_TRUE (std::binary_search (ids.begin(), ids.end(), std::string (mood))) << mood;
}
