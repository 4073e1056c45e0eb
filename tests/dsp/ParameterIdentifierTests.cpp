/*
 * Checks that a typed parameter identifier behaves like its text wherever a string is expected,
 * with case taken into account. A second test compares identifiers with strings and stores a
 * parameter through the manager while allocations and locks are counted.
 */
#include "AllocationCounter.h"
#include "dsp/CrossfeedParameterManager.h"
#include "dsp/CrossfeedParameterTable.h"

#include <gtest/gtest.h>

// Typed identifiers stand in for their text, and matching one against a string costs no allocation.

namespace
{
struct IdentifierCase
{
    ParameterIdentifier id;
    const char* text;
    const char* otherCase; // the same letters in another case: a different identifier
};

const IdentifierCase identifierCases[] = {
    { ParamId::cfRegulate, "cf_Regulate", "cf_regulate" },
    { ParamId::cfTargetSampleRate, "cf_targetSampleRate", "cf_targetsamplerate" },
    { ParamId::cfOutTrim, "cf_OutTrim", "CF_OUTTRIM" },
};

// The parameter types of these two helpers force the implicit conversion from an identifier, to a
// String here and to a StringRef below.
bool takesString (const juce::String& text, const char* expected) { return text == expected; }
bool takesStringRef (juce::StringRef text, const char* expected) { return juce::String (text) == expected; }
} // namespace

TEST (ParameterIdentifier, StandsInForItsTextAndComparesCaseSensitively)
{
    for (const auto& c : identifierCases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_STREQ (c.id.text(), c.text);
        EXPECT_TRUE (takesString (c.id, c.text));
        EXPECT_TRUE (takesStringRef (c.id, c.text));
        EXPECT_TRUE (juce::String (c.text) == c.id);
        EXPECT_FALSE (juce::String (c.otherCase) == c.id);
        EXPECT_TRUE (c.id == ParameterIdentifier (c.text));
        EXPECT_FALSE (c.id == ParameterIdentifier (c.otherCase));
    }
}

TEST (ParameterIdentifier, MatchingAndStoringAllocateNothing)
{
    if (! testsupport::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in this build";

    CrossfeedParameterManager manager;
    // Both strings are built before counting starts, since making a juce::String may allocate.
    const juce::String cutoff ("cf_cutoff"), unknown ("cf_unknown");
    int matches = 0;
    {
        // The inner scope ends the counting before the checks that follow.
        testsupport::ScopedAllocationCounter counter;
        for (const auto& row : crossfeedParameterRows)
            matches += (cutoff == row.id ? 1 : 0) + (unknown == row.id ? 1 : 0);
        manager.setParameter (cutoff, 1234.0f);
        manager.setParameter (unknown, 1.0f);
        EXPECT_EQ (counter.getCount(), 0);
        EXPECT_EQ (counter.getLockCount(), 0);
    }
    // The known name must match exactly one row of the table, and the unknown one none.
    EXPECT_EQ (matches, 1);
    EXPECT_DOUBLE_EQ (manager.getLiveBlock().cutoffHz.load(), 1234.0);
}
