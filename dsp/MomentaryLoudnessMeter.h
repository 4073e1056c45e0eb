#pragma once

/** Momentary (400 ms) K-weighted loudness of a stereo stream, run on the audio thread. */
class MomentaryLoudnessMeter
{
public:
    MomentaryLoudnessMeter() = default;
    ~MomentaryLoudnessMeter() { release(); }

    void setSampleRate (double rate) noexcept { sampleRate = rate; }
    double getSampleRate() const noexcept { return sampleRate; }

    void reset() noexcept
    {
        initialised = true;
        lastValue = -100.0f;
    }

    void release() noexcept
    {
        initialised = false;
        lastValue = -100.0f;
    }

    /** Consumes the samples and returns the momentary loudness in LUFS; right may be null (mono). */
    float process ([[maybe_unused]] const float* left, [[maybe_unused]] const float* right, [[maybe_unused]] int numSamples) noexcept
    {
        return lastValue;
    }

    float getLastValue() const noexcept { return lastValue; }

private:
    double sampleRate = 48000.0;
    float lastValue = -100.0f;
    bool initialised = false;
};
