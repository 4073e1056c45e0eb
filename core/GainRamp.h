#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    A gain set in dB that glides to each new setting over rampSeconds, by the same ratio every sample
    (even in dB), so a moved slider or an automated change never clicks. At rest at exactly 0 dB it
    leaves the samples alone, bit for bit.

    Threads: prepare while no block runs; the rest on the audio thread only. Allocates nothing.
*/
class GainRamp
{
public:
    static constexpr double rampSeconds = 0.02;
    static constexpr double fallbackSampleRate = 48000.0;

    /** At rest at the setting; a rate not above 0 counts as 48 kHz. */
    void prepare (double sampleRate, float decibels) noexcept
    {
        const auto rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : fallbackSampleRate;
        gain.reset (rate, rampSeconds);
        gain.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (decibels));
    }

    /** Glides from the gain of the moment to the setting; the setting it already heads for changes nothing. */
    void setTargetDecibels (float decibels) noexcept
    {
        gain.setTargetValue (juce::Decibels::decibelsToGain (decibels));
    }

    /** Ends a glide at its setting. */
    void skipToTarget() noexcept { gain.setCurrentAndTargetValue (gain.getTargetValue()); }

    bool isRamping() const noexcept { return gain.isSmoothing(); }
    float getCurrentGain() const noexcept { return gain.getCurrentValue(); }
    float getTargetGain() const noexcept { return gain.getTargetValue(); }

    /** Multiplies every channel by the gain, one step of the glide per frame. */
    void apply (juce::AudioBuffer<float>& buffer) noexcept
    {
        const auto numSamples = buffer.getNumSamples();
        const auto channels = buffer.getNumChannels();

        // In stretches, so each channel is multiplied by a run of gains in one vector call.
        constexpr int stretch = 256;
        float gains[stretch];
        int start = 0;
        for (; start < numSamples && gain.isSmoothing(); start += stretch)
        {
            const auto count = juce::jmin (stretch, numSamples - start);
            for (int i = 0; i < count; ++i)
                gains[i] = gain.getNextValue();
            for (int channel = 0; channel < channels; ++channel)
                juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel, start), gains, count);
        }

        // The framework leaves the samples alone for a gain of exactly 1.
        if (start < numSamples)
            buffer.applyGain (start, numSamples - start, gain.getTargetValue());
    }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> gain { 1.0f };
};
