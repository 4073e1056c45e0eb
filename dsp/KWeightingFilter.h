#pragma once

#include "dsp/RedesignBiquadForRate.h"

/**
    The BS.1770 K-weighting cascade (pre-filter, then the RLB high-pass) for two channels, as a
    plain record that lives inside a meter's state. Its coefficients always belong to `rate`:
    the 48 kHz sections re-derived with redesignBiquadForRate.
*/
struct KWeightingFilter
{
    enum SetupState
    {
        notSetUp = 0,
        setUp = 1,
        released = 2
    };

    static constexpr int numChannels = 2;
    static constexpr int numSections = 2;

    bool deleted;
    int setupState;
    double rate;
    int cascadeSetupState;
    double delay[numChannels][numSections][2];
    double initialValue;
    BiquadCoefficients coefficients[numSections];
    double scale[numSections + 1];

    /** The two sections at 48 kHz, exactly as BS.1770 gives them. */
    static const BiquadCoefficients preFilter48k;
    static const BiquadCoefficients rlbHighPass48k;

    /** Coefficients for the given rate, unit scale values; the delay elements stay as they are. */
    void design (double designRate) noexcept;

    /** First use: designs for `rate` and starts from silence. */
    void setUpForUse() noexcept;

    /** Writes initialValue into every delay element. */
    void clearDelays() noexcept;

    /** Marks the filter deleted and turns its set-up states into released. */
    void release() noexcept;

    /** Runs one channel of `frames` samples through the cascade; input and output may be the same. */
    void process (int channel, const double* input, double* output, int frames) noexcept;

    /** Adds the squares of the samples to `sum` one by one, so the total does not depend on how a stream is split. */
    static void accumulateSquares (const double* samples, int frames, double& sum) noexcept
    {
        for (int i = 0; i < frames; ++i)
            sum += samples[i] * samples[i];
    }
};
