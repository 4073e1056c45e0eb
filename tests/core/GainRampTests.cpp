/*
 * Feeds the gain ramp buffers of ones, so that the samples read back are the gains it applied.
 * prepare sets the rate and the resting gain, setTargetDecibels starts a glide, and apply
 * multiplies the buffer while moving the glide on. A glide is linear in decibels, takes 20 ms
 * whatever its distance and ends on exactly the target gain; skipToTarget ends it at once.
 */
#include "core/GainRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
/** Two channels of ones, so each sample reads the gain it got. */
juce::AudioBuffer<float> ones (int numSamples)
{
    // The constructor leaves the samples undefined, so both channels have to be filled.
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, numSamples);
    return buffer;
}

// Needs a gain above zero, as the logarithm of zero is minus infinity. A gain of 0.1 gives -20.
double decibelsOf (float gain) { return 20.0 * std::log10 ((double) gain); }
} // namespace

TEST (GainRamp, GlidesEvenlyInDecibelsOverTwentyMillisecondsAndLandsOnTheSetting)
{
    struct Case
    {
        double sampleRate;
        float fromDb, toDb;
        int rampSamples; // 20 ms at the rate
    };

    const Case cases[] = {
        { 48000.0, 0.0f, -20.0f, 960 },
        { 44100.0, 0.0f, 20.0f, 882 },
        { 96000.0, -20.0f, 20.0f, 1920 },
        { 0.0, 6.0f, -6.0f, 960 }, // no rate yet: 48 kHz
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.sampleRate) + " Hz, " + std::to_string (c.fromDb) + " to " +
                      std::to_string (c.toDb) + " dB");
        GainRamp ramp;
        ramp.prepare (c.sampleRate, c.fromDb);
        ramp.setTargetDecibels (c.toDb);
        ASSERT_TRUE (ramp.isRamping());

        // The 100 samples after the glide show that the gain then holds still.
        auto buffer = ones (c.rampSamples + 100);
        ramp.apply (buffer);

        // The k-th sample has gone (k + 1) / rampSamples of the way, in dB.
        for (int k = 0; k < c.rampSamples; k += 7)
        {
            // The first sample has already moved by one step: from 0 to -20 dB in 960 samples,
            // sample 0 is at about -0.021 dB and sample 959 at -20 dB.
            const auto expectedDb = c.fromDb + (c.toDb - c.fromDb) * (double) (k + 1) / c.rampSamples;
            ASSERT_NEAR (decibelsOf (buffer.getSample (0, k)), expectedDb, 0.005) << "sample " << k;
        }
        // For 960 samples this is sample 479, which has gone 480 of the 960 steps.
        EXPECT_NEAR (decibelsOf (buffer.getSample (0, c.rampSamples / 2 - 1)), (c.fromDb + c.toDb) / 2.0, 0.005)
            << "half way in time is half way in dB";

        // The comparison is exact from the last sample of the glide on, so the ramp has to take
        // over the converted setting itself and not a value with rounding gathered over the steps.
        const auto setting = juce::Decibels::decibelsToGain (c.toDb);
        for (int k = c.rampSamples - 1; k < buffer.getNumSamples(); ++k)
            ASSERT_EQ (buffer.getSample (0, k), setting) << "sample " << k;
        for (int k = 0; k < buffer.getNumSamples(); ++k)
            ASSERT_EQ (buffer.getSample (1, k), buffer.getSample (0, k)) << "both channels alike, sample " << k;
        EXPECT_FALSE (ramp.isRamping());
    }
}

TEST (GainRamp, AtRestAtZeroDecibelsEverySampleStaysAsItWas)
{
    juce::Random random (7);
    juce::AudioBuffer<float> signal (2, 4000);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            signal.setSample (channel, i, (random.nextFloat() - 0.5f) * 3.0f);
    // Arithmetic that flushes subnormals to zero would lose this value, so it shows whether the
    // sample was left alone.
    signal.setSample (0, 10, 1.0e-39f); // subnormal
    signal.setSample (1, 11, -0.0f);

    // Compares the bytes, because == takes -0.0 and 0.0 for equal and would miss a lost sign.
    const auto expectUntouched = [&] (GainRamp& ramp, const char* label)
    {
        auto buffer = signal;
        ramp.apply (buffer);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (std::memcmp (buffer.getReadPointer (channel, i), signal.getReadPointer (channel, i),
                                        sizeof (float)),
                           0)
                    << label << ": channel " << channel << " sample " << i;
    };

    GainRamp ramp;
    ramp.prepare (48000.0, 0.0f);
    expectUntouched (ramp, "prepared at 0 dB");

    // To -6 dB and back; once the glide back has ended, the gain is exactly 1 again.
    ramp.setTargetDecibels (-6.0f);
    // 2000 samples are more than the 960 of the glide, so -6 dB is reached before the way back
    // starts. The 960 for the way back are just enough to end it.
    auto away = ones (2000);
    ramp.apply (away);
    ramp.setTargetDecibels (0.0f);
    auto back = ones (960);
    ramp.apply (back);
    ASSERT_FALSE (ramp.isRamping());
    EXPECT_EQ (ramp.getCurrentGain(), 1.0f);
    expectUntouched (ramp, "back at 0 dB");
}

TEST (GainRamp, ANewSettingOnTheWayGlidesOnFromTheGainOfTheMoment)
{
    GainRamp ramp;
    ramp.prepare (48000.0, 0.0f);
    ramp.setTargetDecibels (-20.0f);
    auto first = ones (480);
    ramp.apply (first);
    // After 480 of 960 samples the glide from 0 to -20 dB is half way, at -10 dB.
    const auto reached = first.getSample (0, 479);
    EXPECT_NEAR (decibelsOf (reached), -10.0, 0.01);

    ramp.setTargetDecibels (0.0f);
    // The new glide takes the full 20 ms again although only 10 dB are left to go.
    auto second = ones (1000);
    ramp.apply (second);

    // From -10 dB up to 0 dB in 960 steps of 10/960 dB each: the first step is one of them.
    EXPECT_NEAR (decibelsOf (second.getSample (0, 0)) - decibelsOf (reached), 10.0 / 960.0, 1.0e-4);
    for (int k = 1; k < 960; ++k)
        ASSERT_GT (second.getSample (0, k), second.getSample (0, k - 1)) << "sample " << k;
    // Sample 959 is the last of the 960 steps and already has the exact gain.
    EXPECT_EQ (second.getSample (0, 959), 1.0f);
    EXPECT_EQ (second.getSample (0, 999), 1.0f);
}

TEST (GainRamp, APreparedSettingAndASkippedGlideApplyAtOnce)
{
    GainRamp ramp;
    // The level given to prepare applies from the first sample without a glide: 10^(-20/20) is
    // 0.1.
    ramp.prepare (48000.0, -20.0f);
    EXPECT_FALSE (ramp.isRamping());
    auto prepared = ones (64);
    ramp.apply (prepared);
    EXPECT_FLOAT_EQ (prepared.getSample (0, 0), 0.1f);
    EXPECT_FLOAT_EQ (prepared.getSample (1, 63), 0.1f);

    ramp.setTargetDecibels (20.0f);
    // Without this call the 64 samples below would be only the start of a 960-sample glide from
    // -20 to 20 dB.
    ramp.skipToTarget();
    EXPECT_FALSE (ramp.isRamping());
    auto skipped = ones (64);
    ramp.apply (skipped);
    EXPECT_FLOAT_EQ (skipped.getSample (0, 0), 10.0f);
    EXPECT_FLOAT_EQ (skipped.getSample (1, 63), 10.0f);

    // The setting it already has starts no glide.
    ramp.setTargetDecibels (20.0f);
    EXPECT_FALSE (ramp.isRamping());
}
