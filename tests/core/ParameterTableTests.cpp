/*
 * Compares each row of the reference table with the code that repeats its numbers: the main and
 * crossfeed parameter trees, the crossfeed store, the modulation rules and the default-constructed
 * snapshot and block. A row's isCrossfeed() decides which tree and which store it is checked
 * against, and its identifier is the key for each lookup. Fixed or minimum counts guard the loops,
 * since a loop that skips its rows would otherwise pass. The fixture builds a new processor for
 * each test, while the modulation and default tests need none.
 */
#include "ParameterTable.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "core/ParameterSnapshot.h"
#include "dsp/CrossfeedModulation.h"
#include "dsp/CrossfeedParameterManager.h"
#include "dsp/CrossfeedParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

// Every row of the reference table against what the trees, the crossfeed store and modulation rules
// and the snapshot make of it.

namespace
{
class ParameterTable : public ::testing::Test
{
protected:
    // A fresh processor for each test: the range test moves every parameter.
    void SetUp() override { processor = new NEVOLimiterAudioProcessor(); }
    // The pointer is static, so it outlives the fixture object; setting it to null keeps a deleted
    // processor from being reached by a later use.
    void TearDown() override
    {
        delete processor;
        processor = nullptr;
    }

    // Valid only between SetUp and TearDown. A tree without the identifier gives null, which
    // callers check before use.
    static juce::RangedAudioParameter* parameterOf (const parametertable::Row& row)
    {
        auto& tree = row.isCrossfeed() ? processor->getCrossfeedParameters() : processor->getMainParameters();
        return tree.getParameter (row.identifier);
    }

    static NEVOLimiterAudioProcessor* processor;
};

NEVOLimiterAudioProcessor* ParameterTable::processor = nullptr;

// The result points into the shared table and needs no release; an identifier without a row gives
// null.
const CrossfeedParameterRow* crossfeedRowOf (const std::string& identifier)
{
    for (const auto& row : crossfeedParameterRows)
        if (row.id.view() == identifier)
            return &row;
    return nullptr;
}

/** The plain value a block field holds, as a float. */
float blockValue (const CrossfeedParameterBlock& block, const CrossfeedParameterRow& row)
{
    // A row names its block field by member pointer. A null realField means that the value lives
    // in wholeField, which must then be set.
    return row.realField != nullptr ? (float) (block.*row.realField).load() : (float) (block.*row.wholeField).load();
}

// Relative for large values and absolute for small ones: a value of 1000 may be off by 0.001, a
// value of 0.2 by 0.000001.
float tolerance (float value) { return 1e-6f * std::max (1.0f, std::abs (value)); }
} // namespace

TEST_F (ParameterTable, EveryTreeHasTheRangeDefaultAndStepOfItsRow)
{
    const auto& rows = parametertable::getAllRows();
    ASSERT_EQ (rows.size(), 285u);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.identifier);
        auto* parameter = parameterOf (row);
        ASSERT_NE (parameter, nullptr);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.minimum);
        EXPECT_FLOAT_EQ (range.end, row.maximum);
        // A row interval of zero stands for a step of 1 in the tree.
        EXPECT_FLOAT_EQ (range.interval, row.interval > 0.0f ? row.interval : 1.0f);
        // A positive skewCentre names the plain value that must lie in the middle of the
        // normalised range, so the resulting position is checked instead of the skew factor.
        if (row.skewCentre > 0.0f)
            EXPECT_NEAR (range.convertTo0to1 (row.skewCentre), 0.5f, 1e-6f);
        else
            EXPECT_FLOAT_EQ (range.skew, row.skew);

        // A float holds its default as given until first set, not snapped to the step (a few lie off the grid).
        auto* floating = dynamic_cast<juce::AudioParameterFloat*> (parameter);
        // Other parameter types have no such plain value to read, so their normalised default is
        // converted back.
        const auto defaultPlain =
            floating != nullptr ? floating->get() : parameter->convertFrom0to1 (parameter->getDefaultValue());
        // Normalising and converting back loses precision in proportion to the larger end of the
        // range. For -100 to 0 the allowance is four float epsilons times 100, about 0.00005.
        const auto roundTrip = 4.0f * std::numeric_limits<float>::epsilon() *
                               std::max ({ 1.0f, std::abs (row.minimum), std::abs (row.maximum) });
        EXPECT_NEAR (defaultPlain, row.defaultValue, roundTrip);
    }
}

TEST_F (ParameterTable, ValuesOutsideTheRangeStoreItsEnds)
{
    const auto& rows = parametertable::getAllRows();
    ASSERT_EQ (rows.size(), 285u);
    CrossfeedParameterManager manager;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.identifier);
        auto* parameter = parameterOf (row);
        ASSERT_NE (parameter, nullptr);
        const auto span = row.maximum - row.minimum;
        // Both values lie outside by half the span plus one: a range of 0 to 10 is tried with -6
        // and 16. The added one keeps them outside even when the span is tiny.
        const struct
        {
            float value, stored;
        } cases[] = { { row.minimum - 0.5f * span - 1.0f, row.minimum },
                      { row.maximum + 0.5f * span + 1.0f, row.maximum } };

        for (const auto& c : cases)
        {
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.value));
            EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), c.stored) << "set to " << c.value;
        }
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

        // The crossfeed store clamps its real fields to the same ends.
        if (row.isCrossfeed() && row.kind == parametertable::Row::Kind::floating)
        {
            const auto* crossfeedRow = crossfeedRowOf (row.identifier);
            ASSERT_NE (crossfeedRow, nullptr);
            for (const auto& c : cases)
            {
                // The store takes the plain value, not a normalised one, so the clamping seen here
                // is its own and not that of the parameter.
                manager.setParameter (row.identifier, c.value);
                EXPECT_FLOAT_EQ (blockValue (manager.getLiveBlock(), *crossfeedRow), c.stored) << "set to " << c.value;
            }
        }
    }
}

TEST (ParameterTableModulation, EachModulatedRangeMovesByHalfOfMaximumMinusMinimumPerUnit)
{
    int modulated = 0;
    for (const auto& row : parametertable::getAllRows())
    {
        // Rows of the main tree get a null here and are skipped along with the crossfeed rows
        // whose modulation is of another kind.
        const auto* crossfeedRow = row.isCrossfeed() ? crossfeedRowOf (row.identifier) : nullptr;
        if (crossfeedRow == nullptr || crossfeedRow->modulation != CrossfeedModulationKind::Range)
            continue;
        SCOPED_TRACE (row.identifier);
        ++modulated;

        const double minimum = row.minimum, maximum = row.maximum;
        // From the minimum, a factor moves the value by (factor - 1) * 0.5 * (maximum - minimum).
        // On a range of 0 to 10, factor 1.5 gives 2.5, factor 2 gives 5 and factor 3 gives 10;
        // factor 5 would give 20 and is held at 10.
        const struct
        {
            float factor;
            double expected;
        } cases[] = { { 1.5f, minimum + 0.25 * (maximum - minimum) },
                      { 2.0f, minimum + 0.5 * (maximum - minimum) },
                      { 3.0f, maximum },
                      { 5.0f, maximum } };
        for (const auto& c : cases)
        {
            // A new block for each factor keeps one modulation from adding to the previous one.
            CrossfeedParameterBlock block;
            (block.*crossfeedRow->realField).store (minimum);
            applyModulation (block, { { juce::String (row.identifier), c.factor } });
            EXPECT_NEAR ((block.*crossfeedRow->realField).load(), c.expected,
                         1e-6 * std::max (1.0, std::abs (c.expected)))
                << "factor " << c.factor;
        }
    }
    // Fails when a row gains or loses range modulation, and also when the lookup stops finding
    // rows.
    EXPECT_EQ (modulated, 16);
}

TEST (ParameterTableDefaults, TheSnapshotAndTheCrossfeedBlockStartAtTheDefaults)
{
    const ParameterSnapshot snapshot;
    std::map<std::string, float> snapshotFields;
    snapshot.forEachParameterField ([&] (const char* id, ParameterGroup, float value) { snapshotFields[id] = value; });
    const CrossfeedParameterBlock block;

    int checkedInSnapshot = 0;
    for (const auto& row : parametertable::getAllRows())
    {
        SCOPED_TRACE (row.identifier);
        if (row.isCrossfeed())
        {
            const auto* crossfeedRow = crossfeedRowOf (row.identifier);
            ASSERT_NE (crossfeedRow, nullptr);
            // Each crossfeed row must have a field, unlike the main rows below, which may lack
            // one.
            EXPECT_NEAR (blockValue (block, *crossfeedRow), row.defaultValue, tolerance (row.defaultValue));
            continue;
        }
        const auto found = snapshotFields.find (row.identifier);
        if (found == snapshotFields.end())
            continue;
        // Main tree rows without a snapshot field have been skipped by now, so this counts real
        // comparisons only.
        ++checkedInSnapshot;
        // A switch starts on exactly when its default is above one half, a whole number at its truncation.
        const auto expected = row.kind == parametertable::Row::Kind::boolean ? (row.defaultValue > 0.5f ? 1.0f : 0.0f)
                              : row.kind == parametertable::Row::Kind::floating ? row.defaultValue
                                                                                : std::trunc (row.defaultValue);
        EXPECT_NEAR (found->second, expected, tolerance (expected));
    }
    EXPECT_GT (checkedInSnapshot, 150);
}
