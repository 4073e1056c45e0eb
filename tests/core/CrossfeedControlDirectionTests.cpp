#include "../dsp/CrossfeedCoreRig.h"
#include "CrossfeedEngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

// The crossfeed page's texts say which way some controls move the sound; these tests turn each control through
// the processing and check that it moves the way its text says.

namespace controldirection
{
std::vector<float> noise (int frames, unsigned seed, float amplitude)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    std::vector<float> x ((size_t) frames);
    for (auto& v : x)
        v = uniform (random);
    return x;
}

double rmsDb (const float* x, int frames)
{
    double sum = 0.0;
    for (int i = 0; i < frames; ++i)
        sum += (double) x[i] * x[i];
    return 10.0 * std::log10 (sum / frames);
}

constexpr double modern = 0.0; // "Direct", the approach button's off state
constexpr double classic = 1.0;
} // namespace controldirection

using namespace controldirection;

// FEEDBACK: "Higher values give a subtler blend; MODERN lowers it by twice this value." Left-only noise through the
// engine, the feedback set on the parameter tree: the right output is all crossed signal, and it falls by the
// feedback's rise (6 -> 20 dB: 14 dB), by twice that in MODERN.
TEST (CrossfeedControlDirection, HigherFeedbackCrossesLessSignalAndModernTwiceAsLittle)
{
    constexpr int frames = 48000, settled = 8192;
    const auto left = noise (frames, 7, 0.5f);
    const double feedbacks[] { 6.0, 10.0, 15.0, 20.0 };

    for (const auto approach : { classic, modern })
    {
        SCOPED_TRACE (approach == modern ? "MODERN" : "CLASSIC");
        std::vector<double> crossedDb;
        for (const auto feedback : feedbacks)
        {
            EngineRig rig;
            rig.makeTransparent();
            rig.set ("cf_wetdry", 60.0f); // the default blend; the right input is silent, so no dry signal there
            rig.set ("cf_approach", (float) approach);
            rig.set ("cf_feedback_param_db", (float) feedback);
            rig.engine->prepare (48000.0, 512);

            juce::AudioBuffer<float> buffer (2, frames);
            buffer.copyFrom (0, 0, left.data(), frames);
            buffer.clear (1, 0, frames);
            for (int start = 0; start < frames; start += 512)
            {
                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start,
                                                juce::jmin (512, frames - start));
                rig.engine->process (block);
            }
            crossedDb.push_back (rmsDb (buffer.getReadPointer (1, settled), frames - settled) -
                                 rmsDb (left.data() + settled, frames - settled));
        }

        for (size_t i = 1; i < crossedDb.size(); ++i)
            EXPECT_LT (crossedDb[i], crossedDb[i - 1] - 1.0) << "feedback " << feedbacks[i];
        const double perDecibel = approach == modern ? 2.0 : 1.0;
        EXPECT_NEAR (crossedDb.back() - crossedDb.front(), -14.0 * perDecibel, 0.05);
    }
}

// PEAK SMOOTHER: "Higher values give a smoother regulation gain with fewer rapid swings." Chunks whose channels
// alternate between in phase and out of phase give the crossfeed sum a level that jumps every chunk, so the
// regulation's target jumps too; the higher the smoother, the less the gain swings from chunk to chunk, while it
// still follows a lasting change of level.
TEST (CrossfeedControlDirection, AHigherPeakSmootherSwingsTheRegulationGainLess)
{
    auto p = transparentCoreParameters (0.0);
    p.wetDry = 100.0;
    p.regulate = 1.0;
    p.rmsSmoother = 0.001; // the RMS levels follow at once: only the gain is smoothed
    p.limiterThreshold = 1.0;

    const double smoothers[] { 0.1, 0.4, 0.7, 0.9, 0.99 };
    std::vector<double> swings;
    for (const auto smoother : smoothers)
    {
        p.peakSmoother = smoother;
        CoreRig rig;
        double previous = 1.0, swing = 0.0;
        for (int chunk = 0; chunk < 120; ++chunk)
        {
            const auto x = noise (512, 100u + (unsigned) chunk, 0.2f);
            StereoSignal input (512);
            for (size_t i = 0; i < 512; ++i)
            {
                input.left[i] = x[i];
                input.right[i] = chunk % 2 == 0 ? x[i] : -x[i];
            }
            rig.run (input, 48000.0, p);
            const double gain = rig.getState().regulation.gain[0];
            if (chunk >= 60)
                swing += std::abs (gain - previous);
            previous = gain;
        }
        swings.push_back (swing);
    }
    for (size_t i = 1; i < swings.size(); ++i)
        EXPECT_LT (swings[i], swings[i - 1]) << "smoother " << smoothers[i];
    EXPECT_LT (swings.back(), 0.1 * swings.front());
}

// RELEASE: "it holds a peak down at once, then its gain recovers. Lower values recover faster." One loud chunk
// over the threshold, then quiet ones: the limiter's gain comes back toward 1 the sooner, the lower the release.
TEST (CrossfeedControlDirection, ALowerReleaseLetsTheLimiterRecoverSooner)
{
    auto p = transparentCoreParameters (0.0);
    p.wetDry = 100.0;
    p.regulate = 1.0;
    p.maxGainDb = 0.0; // the regulation gain stays at 1: only the limiter acts
    p.minGainDb = 0.0;
    p.limiterThreshold = 0.3;

    const double releases[] { 0.0, 0.3, 0.6, 0.9 };
    std::vector<double> recovered;
    for (const auto release : releases)
    {
        SCOPED_TRACE ("release " + std::to_string (release));
        p.limiterRelease = release;
        CoreRig rig;
        for (int chunk = 0; chunk < 4; ++chunk)
        {
            const auto x = noise (512, 200u + (unsigned) chunk, chunk == 0 ? 1.0f : 0.05f);
            StereoSignal input (512);
            input.left.assign (x.begin(), x.end());
            input.right.assign (x.begin(), x.end());
            rig.run (input, 48000.0, p);
            if (chunk == 0)
                EXPECT_LT (rig.getState().regulation.limiterGain[0], 0.5) << "the loud chunk is held down at once";
        }
        recovered.push_back (rig.getState().regulation.limiterGain[0]);
    }
    EXPECT_EQ (recovered.front(), 1.0);
    for (size_t i = 1; i < recovered.size(); ++i)
        EXPECT_LT (recovered[i], recovered[i - 1]) << "release " << releases[i];
}
