/*
 * Checks the computed crossfeed curves and filter designs, partly against fixed expectations and
 * partly against the engine itself. The curve tests build one settings object, compute the
 * response from it, translate the same object into engine parameters and compare the drawn
 * decibels with levels fitted to sine waves run through the engine. The design tests compare
 * filter coefficients and the working rate directly, without running audio. Both helpers that
 * build settings must stay in step, because a value that reaches only one side makes the curves
 * and the engine describe different crossfeeds.
 */
#include "CrossfeedCoreRig.h"
#include "dsp/CrossfeedResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <numbers>

namespace
{
using std::numbers::pi;

struct Measured
{
    // Levels are relative to the input amplitude, so 0 dB means unchanged; an output amplitude of
    // 0.25 from the input of 0.5 reads about -6.02 dB.
    double leftDb, rightDb;
};

/**
    Drives the running engine with a steady sine (left only, or both channels) and fits the
    amplitude of each output channel by least squares over a window after settling.
*/
Measured measureSine (double rate, const CrossfeedCoreParameters& p, double frequency, bool bothChannels)
{
    // The first 8192 frames are run but left out of the fit, so the filters' start-up transient
    // does not bend the result.
    const size_t settle = 8192, window = 16384;
    const double amplitude = 0.5;
    const double w = 2.0 * pi * frequency / rate;

    StereoSignal input (settle + window);
    for (size_t i = 0; i < input.size(); ++i)
    {
        input.left[i] = amplitude * std::sin (w * (double) i);
        // With a silent right input, whatever appears on the right output has crossed over from
        // the left, which separates the two paths.
        input.right[i] = bothChannels ? input.left[i] : 0.0;
    }
    CoreRig rig;
    const auto output = rig.run (input, rate, p);

    // Fits y = a sin + b cos at the known frequency. Using both terms makes the amplitude
    // independent of phase, so filter phase shift and engine delay do not matter.
    const auto fit = [&] (const std::vector<double>& y)
    {
        double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
        for (size_t i = settle; i < input.size(); ++i)
        {
            const double s = std::sin (w * (double) i), c = std::cos (w * (double) i);
            ss += s * s;
            sc += s * c;
            cc += c * c;
            ys += y[i] * s;
            yc += y[i] * c;
        }
        // Determinant of the two-by-two normal equations. The window rarely holds a whole number
        // of cycles, so the cross term sc is kept. The determinant approaches zero at 0 Hz and at
        // half the rate, where the sine samples vanish, so callers must stay away from both.
        const double det = ss * cc - sc * sc;
        const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
        return 20.0 * std::log10 (std::sqrt (a * a + b * b) / amplitude);
    };
    return { fit (output.left), fit (output.right) };
}

// The arguments are positional with three adjacent flags: assist goes to approach, manual to
// enableFc, and legacy to legacyWarping. Swapping two of them still compiles.
CrossfeedResponseSettings settingsFor (double rate, int target, bool assist, bool manual, bool legacy, double cutoff,
                                       double shelf, double feedback, double boost)
{
    CrossfeedResponseSettings s;
    s.sampleRate = rate;
    s.targetSampleRate = target;
    s.approach = assist;
    s.enableFc = manual;
    s.legacyWarping = legacy;
    s.cutoffHz = cutoff;
    s.highShelfHz = shelf;
    s.feedbackDb = feedback;
    s.boostDb = boost;
    return s;
}

/** The engine's settings for the same crossfeed, fully wet and otherwise transparent. */
CrossfeedCoreParameters engineFor (const CrossfeedResponseSettings& s)
{
    // Start from the transparent set and override only the crossfeed fields. The host sample rate
    // is not part of these parameters, so the caller has to pass settings.sampleRate to the run
    // separately.
    auto p = transparentCoreParameters (s.targetSampleRate);
    p.wetDry = 100.0;
    p.cutoffHz = s.cutoffHz;
    p.highShelfHz = s.highShelfHz;
    p.feedbackDb = s.feedbackDb;
    p.boostDb = s.boostDb;
    // The engine parameters hold switches as numbers, 1.0 for on and 0.0 for off.
    p.enableFc = s.enableFc ? 1.0 : 0.0;
    p.approach = s.approach ? 1.0 : 0.0;
    p.legacyWarping = s.legacyWarping ? 1.0 : 0.0;
    return p;
}
} // namespace

TEST (CrossfeedResponse, HasTwoHundredFiftySixLogSpacedPointsFromTwentyHertzToTwentyKilohertz)
{
    const auto response = computeCrossfeedResponse ({});
    ASSERT_EQ (response.frequencies.size(), 256u);
    ASSERT_EQ (response.combined.size(), 256u);
    ASSERT_EQ (response.high.size(), 256u);
    ASSERT_EQ (response.low.size(), 256u);
    EXPECT_NEAR (response.frequencies.front(), 20.0f, 1e-4f);
    EXPECT_NEAR (response.frequencies.back(), 20000.0f, 2e-2f);

    // 256 points have 255 steps between them, and 20 kHz is 1000 times 20 Hz, so each step
    // multiplies the frequency by 1000^(1/255), about 1.02746.
    const double ratio = std::pow (1000.0, 1.0 / 255.0);
    for (size_t i = 1; i < 256; ++i)
        EXPECT_NEAR (response.frequencies[i] / response.frequencies[i - 1], ratio, 1e-6) << "point " << i;
}

TEST (CrossfeedResponse, WorkingRateIsTheRateTheEngineRunsAt)
{
    struct Case
    {
        double rate;
        int target;
        double working;
    };
    // Target 1 leads to 176.4 or 192 kHz and target 2 to 352.8 or 384 kHz, depending on the host
    // rate's family: 44100 x 4 = 176400, 96000 x 2 = 192000. Host rates of 32 kHz and below keep
    // their own rate for either target, and so does target 0.
    const Case cases[] = {
        { 44100, 1, 176400 }, { 96000, 1, 192000 }, { 192000, 1, 192000 }, { 192000, 2, 384000 }, { 44100, 2, 352800 },
        { 48000, 2, 384000 }, { 88200, 2, 352800 }, { 176400, 2, 352800 }, { 32000, 1, 32000 },   { 32000, 2, 32000 },
        { 22050, 1, 22050 },  { 48000, 0, 48000 },  { 88200, 0, 88200 },
    };
    for (const auto& c : cases)
    {
        auto s = settingsFor (c.rate, c.target, true, true, false, 700, 950, 6, 2);
        EXPECT_EQ (designCrossfeedResponseFilters (s).workingSampleRate, c.working)
            << c.rate << " Hz, target " << c.target;
        // Legacy warping changes the rate the filters are designed for, not the rate they run at,
        // so the expectation stays the same.
        s.legacyWarping = true;
        EXPECT_EQ (designCrossfeedResponseFilters (s).workingSampleRate, c.working)
            << c.rate << " Hz, target " << c.target << ", legacy warping";
    }
}

TEST (CrossfeedResponse, LowCurveCarriesTheFeedbackTwiceInDirectAndOnceInAssist)
{
    for (const bool assist : { false, true })
    {
        const auto response = computeCrossfeedResponse (settingsFor (48000, 1, assist, true, false, 700, 950, 6, 2));
        // The first point is 20 Hz, far below the 700 Hz cutoff, so the lowpass hardly attenuates
        // and the feedback of 6 dB shows alone: -6 dB once, -12 dB twice.
        EXPECT_NEAR (response.low.front(), assist ? -6.0f : -12.0f, 0.01f) << (assist ? "Assist" : "Direct");
    }
}

TEST (CrossfeedResponse, CornersAreClampedToTwentyHertzAndHalfTheDesignRate)
{
    struct Case
    {
        const char* name;
        CrossfeedResponseSettings given, same;
    };
    // Each pair differs only in one corner: the value outside the range and the limit it should
    // land on. With target 0 at 8 kHz the design rate is 8 kHz, so 6000 and 7000 Hz both end at
    // 4000 Hz.
    const Case cases[] = {
        { "cutoff below 20 Hz", settingsFor (48000, 1, true, true, false, 5, 950, 6, 2),
          settingsFor (48000, 1, true, true, false, 20, 950, 6, 2) },
        { "cutoff above half the design rate", settingsFor (8000, 0, true, true, false, 6000, 950, 6, 2),
          settingsFor (8000, 0, true, true, false, 4000, 950, 6, 2) },
        { "manual shelf above half the design rate", settingsFor (8000, 0, false, true, false, 700, 7000, 6, 2),
          settingsFor (8000, 0, false, true, false, 700, 4000, 6, 2) },
        { "manual shelf below 20 Hz", settingsFor (44100, 1, true, true, false, 700, 3, 6, 2),
          settingsFor (44100, 1, true, true, false, 700, 20, 6, 2) },
    };
    for (const auto& c : cases)
    {
        const auto a = designCrossfeedResponseFilters (c.given);
        const auto b = designCrossfeedResponseFilters (c.same);
        for (int i = 0; i < 6; ++i)
        {
            // Exact equality is intended: a clamped corner enters the same calculation as the
            // limit itself and has to give identical coefficients.
            EXPECT_EQ (a.lowpass[i], b.lowpass[i]) << c.name << " lowpass " << i;
            EXPECT_EQ (a.shelf[i], b.shelf[i]) << c.name << " shelf " << i;
        }
    }
}

TEST (CrossfeedResponse, LegacyWarpingDesignsAtTheHostRate)
{
    const auto warped = designCrossfeedResponseFilters (settingsFor (44100, 1, false, true, true, 700, 950, 6, 2));
    // Target 0 without legacy warping designs at the 44.1 kHz host rate, which makes it the
    // reference for the legacy coefficients at target 1.
    const auto hostRate = designCrossfeedResponseFilters (settingsFor (44100, 0, false, true, false, 700, 950, 6, 2));
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (warped.lowpass[i], hostRate.lowpass[i]) << i;
        EXPECT_EQ (warped.shelf[i], hostRate.shelf[i]) << i;
    }
    EXPECT_EQ (warped.workingSampleRate, 176400.0);
}

TEST (CrossfeedResponse, DrawnCurvesMatchWhatTheRunningEngineMeasures)
{
    struct Case
    {
        const char* name;
        CrossfeedResponseSettings settings;
    };
    const Case cases[] = {
        { "44.1 kHz x4, Assist, Manual", settingsFor (44100, 1, true, true, false, 700, 950, 6, 2) },
        { "48 kHz x4, Direct, Auto", settingsFor (48000, 1, false, false, false, 700, 950, 6, 2) },
        { "96 kHz x2, Direct, Manual", settingsFor (96000, 1, false, true, false, 1500, 3000, 10, 6) },
        { "48 kHz at host rate, Assist, Auto", settingsFor (48000, 0, true, false, false, 400, 950, 8, 4) },
        { "44.1 kHz x8, Direct, Manual", settingsFor (44100, 2, false, true, false, 700, 950, 6, 2) },
        { "48 kHz x8, Assist, Auto", settingsFor (48000, 2, true, false, false, 1200, 950, 8, 5) },
        { "88.2 kHz x4 (target 2), Direct, Auto", settingsFor (88200, 2, false, false, false, 700, 950, 6, 2) },
        { "176.4 kHz x2 (target 2), Assist, Manual", settingsFor (176400, 2, true, true, false, 3000, 6000, 10, 4) },
        { "32 kHz, target 1", settingsFor (32000, 1, false, true, false, 700, 950, 6, 2) },
        { "22.05 kHz, target 1", settingsFor (22050, 1, true, true, false, 2000, 4000, 6, 3) },
        { "44.1 kHz x4, legacy warping", settingsFor (44100, 1, false, true, true, 700, 950, 6, 2) },
        { "48 kHz x8, legacy warping", settingsFor (48000, 2, false, true, true, 700, 950, 6, 2) },
        { "192 kHz x2 (target 2), Direct, Manual", settingsFor (192000, 2, false, true, false, 5000, 8000, 14, 9) },
    };
    // Indices into the 256 logarithmic frequencies, closer together at the top, where warping near
    // half the rate bends the curves most. Index 80 is about 175 Hz, 215 about 6.8 kHz and 255 is
    // 20 kHz.
    const int points[] = { 0, 40, 80, 120, 150, 180, 200, 215, 230, 245, 255 };

    for (const auto& c : cases)
    {
        const auto response = computeCrossfeedResponse (c.settings);
        const auto engine = engineFor (c.settings);
        const double rate = c.settings.sampleRate;
        // Stay where the rate stages are flat (to 16 kHz at 44.1 kHz behind a by-4 stage) and below the host
        // Nyquist rate.
        const double highest =
            chooseOversamplingFactor (rate, c.settings.targetSampleRate) >= 4 ? 0.36 * rate : 0.45 * rate;

        for (const int i : points)
        {
            const double f = response.frequencies[(size_t) i];
            // Points above the limit are skipped, not failed. At 44.1 kHz with a factor of 4 the
            // limit is 15876 Hz, so index 245 (about 15254 Hz) is still measured and index 255 is
            // not.
            if (f > highest)
                continue;
            SCOPED_TRACE (std::string (c.name) + ", " + std::to_string (f) + " Hz");

            // Left only: the left output is the high path, the right output the low path.
            const auto split = measureSine (rate, engine, f, false);
            EXPECT_NEAR (split.leftDb, response.high[(size_t) i], 0.01);
            EXPECT_NEAR (split.rightDb, response.low[(size_t) i], 0.01);
            // Both channels alike: each output is the complex sum.
            const auto both = measureSine (rate, engine, f, true);
            // The left output is enough here because both inputs carry the same samples.
            EXPECT_NEAR (both.leftDb, response.combined[(size_t) i], 0.01);
        }
    }
}

TEST (CrossfeedResponse, EngineDcGainsAreTheBranchGains)
{
    // A constant on the left: the left output settles at the direct-path gain (shelf gain 1 at DC),
    // the right output at the cross-path gain, once for Assist and twice for Direct (the rate
    // stages add their own DC gain of 1 within 5e-6 dB).
    struct Case
    {
        bool assist;
        double feedback, boost, rightDb;
    };
    const Case cases[] = {
        { true, 6, 2, -6.0 }, { false, 6, 2, -12.0 }, { true, 20, 10, -20.0 }, { false, 20, 10, -40.0 }
    };
    for (const auto& c : cases)
    {
        auto p = transparentCoreParameters (1.0);
        p.wetDry = 100.0;
        p.approach = c.assist ? 1.0 : 0.0;
        p.feedbackDb = c.feedback;
        p.boostDb = c.boost;
        // One second at 48 kHz, of which only the last sample is read, so the filters have settled
        // by then. The right input stays silent, leaving the right output to the cross path.
        StereoSignal input (48000);
        std::fill (input.left.begin(), input.left.end(), 1.0);
        CoreRig rig;
        const auto out = rig.run (input, 48000.0, p);
        EXPECT_NEAR (20.0 * std::log10 (out.right.back()), c.rightDb, 1e-5)
            << (c.assist ? "Assist " : "Direct ") << c.feedback;
        // The direct path drops by 0.78 dB per dB of boost in both modes: a boost of 2 gives -1.56
        // dB and a boost of 10 gives -7.8 dB.
        EXPECT_NEAR (20.0 * std::log10 (out.left.back()), -0.78 * c.boost, 1e-5)
            << (c.assist ? "Assist " : "Direct ") << c.boost;
    }
}
