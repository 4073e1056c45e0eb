// Hours of measurement, fed straight to the meter core without the worker so they run in seconds.

#include "AllocationCounter.h"
#include "LoudnessCoreRunner.h"
#include "LoudnessTestSignals.h"
#include "ReferenceLoudness.h"

#include "dsp/LoudnessMeterCore.h"

#include <gtest/gtest.h>

using namespace loudnesstest;

TEST (LoudnessLongRun, HoldsItsFiguresOverAnHourOfSteadyToneWithoutAllocating)
{
    constexpr double rate = 48000.0;
    constexpr int hopFrames = 4800; // 100 periods of 1 kHz: the buffer repeats seamlessly
    std::vector<double> hop (hopFrames);
    SegmentedSine source (rate, 1000.0, { { 0.1, -23.0 } });
    source.fill (hop.data(), hop.data(), hopFrames);

    auto state = std::make_unique<LoudnessMeterState>();
    loudnessMeterStart (*state, rate);

    const auto measureHops = [&] (std::int64_t hops)
    {
        for (std::int64_t h = 0; h < hops; ++h)
            for (int offset = 0; offset < hopFrames; offset += 512)
                loudnessMeterStep (*state, hop.data() + offset, hop.data() + offset,
                                   std::min (512, hopFrames - offset));
    };

    measureHops (600); // one minute
    const auto momentary = state->momentary.loudness;
    const auto shortTerm = state->shortTerm.loudness;
    const auto integrated = state->gating.integrated;

    testsupport::ScopedAllocationCounter allocations;
    measureHops (36000 - 600);
    EXPECT_EQ (allocations.getCount(), 0);

    EXPECT_NEAR (state->momentary.loudness, momentary, 1.0e-6) << "momentary drifted";
    EXPECT_NEAR (state->shortTerm.loudness, shortTerm, 1.0e-6) << "short-term drifted";
    EXPECT_NEAR (state->gating.integrated, integrated, 1.0e-6) << "integrated drifted";
    EXPECT_NEAR (state->gating.integrated, -23.0, 0.1);
    EXPECT_NEAR (state->range, 0.0, 0.01);
    EXPECT_EQ (state->gating.blocksMeasured, 36000 - 3);
}

TEST (LoudnessLongRun, AgreesWithTheExactGatingAfterTwoHoursOfChangingLevels)
{
    // A 48 s pattern of steps, some under the gates, for two hours (at 16 kHz to keep it quick).
    const std::vector<Segment> pattern = {
        { 10.0, -18.0 }, { 8.0, -30.0 }, { 12.0, -24.0 }, { 6.0, -45.0 }, { 12.0, -75.0 }
    };
    std::vector<Segment> programme;
    for (int i = 0; i < 150; ++i)
        programme.insert (programme.end(), pattern.begin(), pattern.end());

    CoreRun run (16000.0);
    SegmentedSine source (16000.0, 1000.0, programme);
    run.run (source);

    EXPECT_EQ (run.blockLufs.size(), (size_t) (2 * 36000 - 3));
    EXPECT_NEAR (run.meter().gating.integrated, referenceloudness::integrated (run.blockLufs), 0.01);
    EXPECT_NEAR (run.meter().range, referenceloudness::range (run.shortTermLufs), 0.02);
}

TEST (LoudnessLongRun, KeepsExactSumsOverADayOfGatingBlocks)
{
    // 24 h of 100 ms blocks, a repeating pattern of five levels. Closed form: blocks above the
    // gates average to the same mean power whatever the number of repetitions.
    const double pattern[] = { -14.0, -23.0, -31.0, -50.0, -80.0 };
    auto history = std::make_unique<GatingHistory>();
    auto range = std::make_unique<LoudnessRangeHistory>();
    history->clear();
    range->clear();

    const auto powerOf = [] (double lufs) { return std::pow (10.0, (lufs + 0.691) / 10.0); };
    const auto blocksPerDay = 24 * 3600 * 10;

    testsupport::ScopedAllocationCounter allocations;
    double afterOneHour = 0.0, rangeAfterOneHour = 0.0;
    for (int i = 0; i < blocksPerDay; ++i)
    {
        const auto lufs = pattern[i % 5];
        history->addBlock (powerOf (lufs), lufs);
        range->add (lufs);
        if (i == 36000 - 1)
        {
            afterOneHour = history->integrated;
            rangeAfterOneHour = computeLoudnessRange (*range, 0.0);
        }
    }
    EXPECT_EQ (allocations.getCount(), 0);

    // Above -70: -14, -23, -31, -50; the relative gate lies 10 LU under their mean, at about
    // -29.4 LUFS, so -31 and -50 drop out.
    const auto gateMean = (powerOf (-14.0) + powerOf (-23.0) + powerOf (-31.0) + powerOf (-50.0)) / 4.0;
    const auto threshold = 10.0 * std::log10 (gateMean) - 0.691 - 10.0;
    double sum = 0.0;
    int count = 0;
    for (auto l : { -14.0, -23.0, -31.0, -50.0 })
        if (l > threshold)
        {
            sum += powerOf (l);
            ++count;
        }
    const auto expected = 10.0 * std::log10 (sum / count) - 0.691;

    EXPECT_NEAR (history->relativeThreshold, threshold, 1.0e-9);
    EXPECT_NEAR (history->integrated, expected, 0.01);
    EXPECT_NEAR (history->integrated, afterOneHour, 1.0e-9) << "no drift over the day";
    EXPECT_NEAR (computeLoudnessRange (*range, 0.0), rangeAfterOneHour, 1.0e-9);
    EXPECT_EQ (history->gatedCount, blocksPerDay / 5 * 4);
}
