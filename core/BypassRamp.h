#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The blend from the dry (delayed) signal back to the processed one after bypass is switched off:
    a hold of pure dry signal, then a linear fade to the processed signal. It may span many blocks.
    Audio thread only.
*/
class BypassRamp
{
public:
    static constexpr double holdSeconds = 0.02;
    static constexpr double fadeSeconds = 0.05;
    static constexpr double fallbackSampleRate = 48000.0;

    /** Arms the ramp from its first sample; a rate not above 0 counts as 48 kHz. */
    void start (double sampleRate) noexcept
    {
        const auto rate = sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
        hold = juce::jmax (1, (int) (rate * holdSeconds + 0.5));
        fade = juce::jmax (1, (int) (rate * fadeSeconds + 0.5));
        position = 0;
    }

    void stop() noexcept { position = hold = fade = 0; }

    bool isRunning() const noexcept { return position < hold + fade; }
    int getHoldSamples() const noexcept { return hold; }
    int getFadeSamples() const noexcept { return fade; }
    int getPosition() const noexcept { return position; }

    /** Weight of the processed signal at ramp sample k: 0 during the hold, then (k - hold + 1) / fade. */
    float gainAt (int k) const noexcept
    {
        return k < hold ? 0.0f : juce::jlimit (0.0f, 1.0f, (float) (k - hold + 1) / (float) fade);
    }

    /** Blends dry into wet for the ramp's remaining samples within the block and advances; later samples are untouched.
     */
    void apply (juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& dry) noexcept
    {
        const auto count = juce::jmin (hold + fade - position, wet.getNumSamples(), dry.getNumSamples());
        const auto channels = juce::jmin (dry.getNumChannels(), wet.getNumChannels());

        for (int channel = 0; channel < channels; ++channel)
        {
            auto* out = wet.getWritePointer (channel);
            const auto* in = dry.getReadPointer (channel);
            for (int i = 0; i < count; ++i)
                out[i] = (out[i] - in[i]) * gainAt (position + i) + in[i];
        }

        position += count;
        if (position >= hold + fade)
            stop();
    }

private:
    int position = 0, hold = 0, fade = 0;
};
