// EBU Tech 3341 (loudness metering) and Tech 3342 (loudness range) test signals, generated here
// as the documents describe them, with their published expectations. Every level case is also
// checked against the exact gating methods of the standards.

#include "LoudnessCoreRunner.h"
#include "LoudnessTestSignals.h"
#include "ReferenceLoudness.h"

#include "dsp/LoudnessAnalyzer.h"

#include <gtest/gtest.h>

#include <optional>

using namespace loudnesstest;

namespace
{
constexpr double conformanceRates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };

// One signal and the figures it must produce. An empty optional means that the figure is not
// checked against a published value; expectedLevel then goes unread if both start times are empty,
// and the table holds 0.0 there.
struct LevelCase
{
    const char* name;
    std::vector<Segment> segments;
    std::optional<double> momentaryFrom; // seconds from which every momentary value must match
    std::optional<double> shortTermFrom; // the same for short-term values
    double expectedLevel;                // M / S expectation
    std::optional<double> integrated;
    std::optional<double> range;
    // Applies to every published figure of the case, in LU: 0.1 for the level cases and 1.0 for
    // the range cases.
    double tolerance;
};

std::vector<Segment> repeated (int times, std::vector<Segment> pattern)
{
    std::vector<Segment> all;
    for (int i = 0; i < times; ++i)
        all.insert (all.end(), pattern.begin(), pattern.end());
    return all;
}

// Segments are pairs of seconds and level. In 3341-3 the -36 parts fall below the relative gate
// and leave -23, and in 3341-4 the -72 parts already fail the absolute gate at -70. The repeated
// patterns last exactly one window, 1.34 + 1.66 = 3 s or 0.18 + 0.22 = 0.4 s, so any window
// position holds the same energy: (1.34 x 0.01 + 1.66 x 0.001) / 3 is about -23.
std::vector<LevelCase> levelCases()
{
    return {
        { "3341-1", { { 20.0, -23.0 } }, 0.4, 3.0, -23.0, -23.0, {}, 0.1 },
        { "3341-2", { { 20.0, -33.0 } }, 0.4, 3.0, -33.0, -33.0, {}, 0.1 },
        { "3341-3", { { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 } }, {}, {}, 0.0, -23.0, {}, 0.1 },
        { "3341-4",
          { { 10.0, -72.0 }, { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 }, { 10.0, -72.0 } },
          {},
          {},
          0.0,
          -23.0,
          {},
          0.1 },
        { "3341-5", { { 20.0, -26.0 }, { 20.1, -20.0 }, { 20.0, -26.0 } }, {}, {}, 0.0, -23.0, {}, 0.1 },
        { "3341-9", repeated (5, { { 1.34, -20.0 }, { 1.66, -30.0 } }), {}, 3.0, -23.0, {}, {}, 0.1 },
        { "3341-12", repeated (25, { { 0.18, -20.0 }, { 0.22, -30.0 } }), 1.0, {}, -23.0, {}, {}, 0.1 },
        { "3342-1", { { 20.0, -20.0 }, { 20.0, -30.0 } }, {}, {}, 0.0, {}, 10.0, 1.0 },
        { "3342-2", { { 20.0, -20.0 }, { 20.0, -15.0 } }, {}, {}, 0.0, {}, 5.0, 1.0 },
        { "3342-3", { { 20.0, -40.0 }, { 20.0, -20.0 } }, {}, {}, 0.0, {}, 20.0, 1.0 },
        { "3342-4",
          { { 20.0, -50.0 }, { 20.0, -35.0 }, { 20.0, -20.0 }, { 20.0, -35.0 }, { 20.0, -50.0 } },
          {},
          {},
          0.0,
          {},
          15.0,
          1.0 },
    };
}

struct TruePeakCase
{
    const char* name;
    double frequencyHz;
    double phaseDegrees;
    double amplitude;
    // Follows from the amplitude: 20 log10 (0.5) is about -6.0 and 20 log10 (1.41) about 3.0.
    double expectedDbtp;
};

// The phases move the samples off the crests. At 48 kHz a 12 kHz tone has four samples per cycle,
// and at 45 degrees each sits at 0.707 of the peak, about 3 dB too low, so the peak has to be
// found between samples.
const TruePeakCase truePeakCases[] = {
    { "3341-15", 12000.0, 0.0, 0.5, -6.0 },  { "3341-16", 12000.0, 45.0, 0.5, -6.0 },
    { "3341-17", 8000.0, 60.0, 0.5, -6.0 },  { "3341-18", 6000.0, 67.5, 0.5, -6.0 },
    { "3341-19", 12000.0, 45.0, 1.41, 3.0 },
};
} // namespace

TEST (EbuConformance, LevelCasesOfTech3341And3342AtEveryRate)
{
    for (auto rate : conformanceRates)
        for (const auto& c : levelCases())
        {
            const auto label = std::string (c.name) + " at " + std::to_string ((int) rate) + " Hz";
            // A new run for each case and rate keeps gating history from leaking between signals.
            // The block and short-term lists it collects are read after the signal has finished.
            CoreRun run (rate);
            SegmentedSine source (rate, 1000.0, c.segments);
            int momentaryChecks = 0, shortTermChecks = 0;

            run.run (source,
                     [&] (double seconds, const LoudnessMeterState& state)
                     {
                         // The small margin keeps rounding in the time value from skipping the
                         // first update that is due, such as the one at 0.4 s.
                         if (c.momentaryFrom && seconds >= *c.momentaryFrom - 1.0e-9)
                         {
                             ++momentaryChecks;
                             ASSERT_NEAR (state.momentary.loudness, c.expectedLevel, c.tolerance)
                                 << label << ", M at " << seconds;
                         }
                         if (c.shortTermFrom && seconds >= *c.shortTermFrom - 1.0e-9)
                         {
                             ++shortTermChecks;
                             ASSERT_NEAR (state.shortTerm.loudness, c.expectedLevel, c.tolerance)
                                 << label << ", S at " << seconds;
                         }
                     });

            const auto& state = run.meter();
            // A failed ASSERT in the callback leaves only that callback, and a callback that never
            // checks anything would pass silently. The counters prove that checks ran exactly
            // where the case asks for them.
            EXPECT_EQ (momentaryChecks > 0, c.momentaryFrom.has_value()) << label;
            EXPECT_EQ (shortTermChecks > 0, c.shortTermFrom.has_value()) << label;

            if (c.integrated)
            {
                EXPECT_NEAR (state.gating.integrated, *c.integrated, c.tolerance) << label << ", I";
            }
            if (c.range)
            {
                EXPECT_NEAR (state.range, *c.range, c.tolerance) << label << ", LRA";
            }

            // Runs for every case, also those without a published integrated value, and with a
            // tighter limit than the published tolerance.
            EXPECT_NEAR (state.gating.integrated, referenceloudness::integrated (run.blockLufs), 0.01)
                << label << ", I against the exact gating";
            EXPECT_NEAR (state.range, referenceloudness::range (run.shortTermLufs), 0.02)
                << label << ", LRA against the exact gating";
        }
}

TEST (EbuConformance, TruePeakCasesOfTech3341AtEveryRate)
{
    // TP is the largest of the per-chunk values the analyzer publishes over the 2 s signal.
    for (auto rate : conformanceRates)
        for (const auto& c : truePeakCases)
        {
            const auto tone = truePeakTone (rate, c.frequencyHz, c.phaseDegrees, c.amplitude);
            auto state = std::make_unique<LoudnessMeterState>();
            loudnessMeterStart (*state, rate);

            // Starts far below any expected peak, so the first chunk replaces it.
            float truePeak = -100.0f;
            // Only whole chunks are measured; a remainder shorter than chunkFrames at the end of
            // the tone is left out.
            for (size_t offset = 0; offset + LoudnessAnalyzer::chunkFrames <= tone.size();
                 offset += LoudnessAnalyzer::chunkFrames)
            {
                // The same tone feeds both channels. The state carries over from chunk to chunk,
                // so the chunks must be passed in order.
                const auto figures = LoudnessAnalyzer::measureChunk (*state, tone.data() + offset, tone.data() + offset,
                                                                     LoudnessAnalyzer::chunkFrames);
                ASSERT_TRUE (figures.truePeak.has_value());
                truePeak = std::max (truePeak, *figures.truePeak);
            }

            // The permitted band is uneven, 0.2 dB above and 0.4 dB below: an expected -6.0
            // accepts -6.2 + -0.2 = -6.4 up to -5.8.
            EXPECT_LE (truePeak, c.expectedDbtp + 0.2) << c.name << " at " << rate << " Hz";
            EXPECT_GE (truePeak, c.expectedDbtp - 0.4) << c.name << " at " << rate << " Hz";
        }
}
