/*
 * Feeds synthetic signals and hand-picked values to the meter core and compares the momentary,
 * short-term, integrated and range figures with worked numbers or a separate reference
 * computation. A state is started for a sample rate, then stepped with blocks of audio, and its
 * fields are read afterwards. Tests that need the reference go through CoreRun, which collects the
 * hop values; the others step in plain 512-frame blocks. The percentile cases skip audio and fill
 * a range history directly.
 */
#include "AllocationCounter.h"
#include "LoudnessCoreRunner.h"
#include "LoudnessTestSignals.h"
#include "ReferenceLoudness.h"

#include "dsp/LoudnessMeterCore.h"

#include <gtest/gtest.h>

#include <random>

using namespace loudnesstest;

namespace
{
std::unique_ptr<LoudnessMeterState> preparedState (double sampleRate)
{
    auto state = std::make_unique<LoudnessMeterState>();
    loudnessMeterStart (*state, sampleRate);
    return state;
}

// Steps until fill returns 0. Blocks stay at 512 frames whatever the hop, so at 48 kHz hop ends
// (every 4800 frames) fall inside blocks. The state is not restarted, so a second call continues
// the same measurement.
void measure (LoudnessMeterState& state, SegmentedSine&& source)
{
    std::vector<double> left (512), right (512);
    while (const auto n = source.fill (left.data(), right.data(), 512))
        loudnessMeterStep (state, left.data(), right.data(), n);
}

// The caller's pointer owns the history. Each call replaces it, so a reference from an earlier
// call no longer holds.
LoudnessRangeHistory& historyOf (std::unique_ptr<LoudnessRangeHistory>& history, std::initializer_list<double> values)
{
    history = std::make_unique<LoudnessRangeHistory>();
    history->clear();
    for (auto v : values)
        history->add (v);
    return *history;
}
} // namespace

TEST (LoudnessMeterCore, ReadsAFullScale997HzSineAtZeroLufs)
{
    auto state = preparedState (48000.0);
    // Four seconds outlast the 3 s short-term window. Each channel has a mean square of 0.5 and
    // the two add up to 1, which is 0 dB.
    measure (*state, SegmentedSine (48000.0, 997.0, { { 4.0, 0.0 } }));

    EXPECT_NEAR (state->momentary.loudness, 0.0, 0.01);
    EXPECT_NEAR (state->shortTerm.loudness, 0.0, 0.01);
    EXPECT_NEAR (state->gating.integrated, 0.0, 0.01);
    EXPECT_NEAR (state->range, 0.0, 0.01);
}

TEST (LoudnessMeterCore, GatesTheQuietHalfOutOfTheIntegratedLoudnessButNotOutOfTheRange)
{
    // 10 s at -20 dBFS, then 10 s at -40 dBFS: the relative gate sits 10 LU under the mean of
    // everything above -70 LUFS, 10 log10 ((0.01 + 0.0001) / 2) - 10 = -32.97 LUFS.
    CoreRun run (48000.0);
    SegmentedSine source (48000.0, 997.0, { { 10.0, -20.0 }, { 10.0, -40.0 } });
    run.run (source);
    const auto& state = run.meter();

    // The quiet part lasts 10 s, so both sliding windows hold nothing but -40 by the end.
    EXPECT_NEAR (state.momentary.loudness, -40.0, 0.05);
    EXPECT_NEAR (state.shortTerm.loudness, -40.0, 0.05);
    EXPECT_NEAR (state.gating.relativeThreshold, -32.97, 0.01);
    // Slightly under -20 because three 400 ms blocks straddle the step and pass the gate: (97 *
    // 0.01 + 0.007525 + 0.00505 + 0.002575) / 100 = 0.0098515, or -20.065.
    EXPECT_NEAR (state.gating.integrated, -20.065, 0.01);
    // The range gate lies 20 LU under the mean, at about -43, so the -40 values stay in: -20 -
    // (-40) = 20.
    EXPECT_NEAR (state.range, 20.0, 0.05);

    EXPECT_NEAR (state.gating.relativeThreshold, referenceloudness::relativeThreshold (run.blockLufs), 1.0e-9);
    EXPECT_NEAR (state.gating.integrated, referenceloudness::integrated (run.blockLufs), 0.01);
    EXPECT_NEAR (state.range, referenceloudness::range (run.shortTermLufs), 0.02);
}

TEST (LoudnessMeterCore, TakesTheRangeBetweenTheNearestRanksOfThe10thAnd95thPercentile)
{
    struct Case
    {
        const char* name;
        // Only refers to its array. Brace-initialising the cases directly keeps the arrays alive
        // as long as the cases.
        std::initializer_list<double> values;
        // Handed back when the history is empty; values that all lie under the gate give 0
        // instead.
        double previous;
        double expected;
    };
    // In the relative gate case the mean power is about -21.2, putting the gate near -41.2. Had
    // -45 been kept, it would be rank 1 and the range 25.
    const Case cases[] = {
        // ranks 20 (20 * 0.95 + 1) and 3 (20 * 0.10 + 1): -11 - (-28)
        { "21 values -30 .. -10",
          { -30, -29, -28, -27, -26, -25, -24, -23, -22, -21, -20, -19, -18, -17, -16, -15, -14, -13, -12, -11, -10 },
          5.0,
          17.0 },
        { "two values: ranks 2 and 1", { -30.0, -20.0 }, 0.0, 10.0 },
        { "below the relative gate", { -20.0, -20.0, -20.0, -45.0 }, 0.0, 0.0 },
        { "absolute gate is inclusive", { -70.0, -70.0 }, 3.0, 0.0 },
        { "nothing above -70: zero", { -75.0, -80.0 }, 3.0, 0.0 },
        { "NaN is not kept", { NAN, -30.0, -20.0 }, 0.0, 10.0 },
        { "empty history keeps the previous range", {}, 4.5, 4.5 },
    };

    std::unique_ptr<LoudnessRangeHistory> history;
    for (const auto& c : cases)
        EXPECT_NEAR (computeLoudnessRange (historyOf (history, c.values), c.previous), c.expected, 0.01) << c.name;
}

TEST (LoudnessMeterCore, NeverCountsBlocksAtOrBelowMinus70Lufs)
{
    struct Case
    {
        const char* name;
        std::vector<Segment> segments;
        double expectedIntegrated;
    };
    // In the second case the three blocks across the step pull the result to about -65.06, hence
    // the tolerance of 0.1. Letting the -75 half in would give about -67.6.
    const Case cases[] = {
        { "-75 alone", { { 10.0, -75.0 } }, -INFINITY },
        // the relative gate lies below -70 here; the -75 half still stays out
        { "-65 then -75", { { 10.0, -65.0 }, { 10.0, -75.0 } }, -65.0 },
    };

    for (const auto& c : cases)
    {
        auto state = preparedState (48000.0);
        measure (*state, SegmentedSine (48000.0, 1000.0, c.segments));
        // Subtracting equal infinities gives NaN, so this case is checked by kind and sign, not by
        // distance.
        if (std::isinf (c.expectedIntegrated))
            EXPECT_TRUE (std::isinf (state->gating.integrated) && state->gating.integrated < 0) << c.name;
        else
            EXPECT_NEAR (state->gating.integrated, c.expectedIntegrated, 0.1) << c.name;
    }
}

TEST (LoudnessMeterCore, UsesHopsOfATenthOfASecondAtLeastOneFrameLong)
{
    struct Case
    {
        double rate;
        int hop;
    };
    // At 8 Hz a tenth of a second is 0.8 frames, which must not become a hop of zero.
    for (const auto& c : { Case { 44100.0, 4410 }, Case { 22050.0, 2205 }, Case { 48000.0, 4800 }, Case { 8.0, 1 } })
    {
        auto state = preparedState (c.rate);
        const double one[1] = { 0.0 };
        loudnessMeterStep (*state, one, one, 1);
        EXPECT_EQ (state->momentaryHop, c.hop) << c.rate;
        EXPECT_EQ (state->shortTermHop, c.hop) << c.rate;
        EXPECT_EQ (state->momentarySlots, 4) << c.rate;
        EXPECT_EQ (state->shortTermSlots, 30) << c.rate;
    }
}

TEST (LoudnessMeterCore, AMeterResetRestartsTheWindowsButKeepsTheHistoryWhileARestartClearsAll)
{
    auto state = preparedState (48000.0);
    measure (*state, SegmentedSine (48000.0, 1000.0, { { 10.0, -20.0 } }));
    const auto integrated = state->gating.integrated;

    loudnessMeterReset (*state);
    EXPECT_TRUE (std::isinf (state->momentary.loudness));
    EXPECT_TRUE (std::isinf (state->shortTerm.loudness));
    EXPECT_EQ (state->gating.integrated, integrated);

    // The mean of both halves is about -22.6, which puts the relative gate near -32.6, so the -30
    // half counts too.
    measure (*state, SegmentedSine (48000.0, 1000.0, { { 10.0, -30.0 } }));
    EXPECT_NEAR (state->gating.integrated, 10.0 * std::log10 ((0.01 + 0.001) / 2.0), 0.1) << "both halves count";
    EXPECT_GT (state->range, 5.0);

    // The level stays at -30, so the integrated figure can only fall from -22.6 to -30 if the -20
    // history is gone.
    loudnessMeterRestartMeasurement (*state);
    measure (*state, SegmentedSine (48000.0, 1000.0, { { 5.0, -30.0 } }));
    EXPECT_NEAR (state->gating.integrated, -30.0, 0.05) << "only audio after the restart";
    EXPECT_NEAR (state->range, 0.0, 0.05);
}

TEST (LoudnessMeterCore, ReleaseAndNewSetUpStartAFreshMeasurement)
{
    auto state = preparedState (48000.0);
    measure (*state, SegmentedSine (48000.0, 1000.0, { { 10.0, -20.0 } }));

    loudnessMeterRelease (*state);
    loudnessMeterStart (*state, 96000.0);
    measure (*state, SegmentedSine (96000.0, 1000.0, { { 5.0, -30.0 } }));

    EXPECT_NEAR (state->gating.integrated, -30.0, 0.05);
    EXPECT_NEAR (state->momentary.loudness, -30.0, 0.05);
    EXPECT_EQ (state->momentaryHop, 9600);
}

TEST (LoudnessMeterCore, AgreesWithTheExactGatingOnARandomProgramme)
{
    // Level steps of random length and level, also below the gates, at an uncommon rate.
    std::mt19937 random (11);
    // The fixed seed repeats the same programme on every run: lengths of 0.5 to 10.4 s, levels of
    // -75 to -6 dBFS.
    std::vector<Segment> segments;
    for (int i = 0; i < 60; ++i)
        segments.push_back ({ 0.5 + (random() % 100) / 10.0, -75.0 + (double) (random() % 70) });

    CoreRun run (32000.0);
    SegmentedSine source (32000.0, 1000.0, segments);
    run.run (source);

    EXPECT_NEAR (run.meter().gating.integrated, referenceloudness::integrated (run.blockLufs), 0.01);
    EXPECT_NEAR (run.meter().range, referenceloudness::range (run.shortTermLufs), 0.02);
}

TEST (LoudnessMeterCore, StepsWithoutAllocatingAndIgnoresEmptyBlocks)
{
    auto state = preparedState (48000.0);
    SegmentedSine source (48000.0, 1000.0, { { 30.0, -23.0 } });
    std::vector<double> left (512), right (512);

    // Starts after the state, source and buffers have allocated, so only the loop and the empty
    // step are counted.
    testsupport::ScopedAllocationCounter allocations;
    while (const auto n = source.fill (left.data(), right.data(), 512))
        loudnessMeterStep (*state, left.data(), right.data(), n);
    // A copy, not a reference, so the empty step cannot change it. It is made while counting, so
    // it must not allocate either.
    const auto momentary = state->momentary;
    loudnessMeterStep (*state, left.data(), right.data(), 0);
    EXPECT_EQ (allocations.getCount(), 0);

    EXPECT_EQ (state->momentary.samplesInHop, momentary.samplesInHop);
    EXPECT_EQ (state->momentary.hopsCompleted, momentary.hopsCompleted);
}

TEST (LoudnessMeterCore, StaysFiniteOrMinusInfinityOnExtremeInput)
{
    const double extremes[] = { 1.0e5, -1.0e5, 1.0e-310, 0.0, 1.0 };
    auto state = preparedState (44100.0);
    std::mt19937 random (5);
    std::vector<double> block (512);
    // About 35 s at 44.1 kHz, enough to fill the 3 s window many times over.
    for (int i = 0; i < 3000; ++i)
    {
        for (auto& s : block)
            s = extremes[random() % std::size (extremes)];
        loudnessMeterStep (*state, block.data(), block.data(), 512);
        for (auto value :
             { state->momentary.loudness, state->shortTerm.loudness, state->gating.integrated, state->range })
            ASSERT_FALSE (std::isnan (value)) << "block " << i;
    }
    EXPECT_GT (state->gating.integrated, 30.0) << "the overflow bin carries values above +30 LUFS";
}
