#pragma once

#include <juce_dsp/juce_dsp.h>

/*
    Magnitude spectrum of a block of real samples through the framework's transform: the N samples in
    data[0 .. N) become the magnitudes of bins 0 .. N / 2 in data[0 .. N / 2], the rest of data[0 .. 2N) is
    zeroed. Orders 1 .. 14: up to there the transform keeps its scratch on the stack, so a transform allocates
    nothing and may run on any thread that owns the object. Tables are made by the constructor.
*/
class MagnitudeFft
{
public:
    static constexpr int maxOrder = 14;

    explicit MagnitudeFft (int order) : fft (juce::jlimit (1, maxOrder, order)) {}

    int getSize() const noexcept { return fft.getSize(); }

    /** data holds 2 * getSize() floats. */
    void performFrequencyOnlyForwardTransform (float* data) const noexcept
    {
        fft.performFrequencyOnlyForwardTransform (data, true);
    }

private:
    juce::dsp::FFT fft;
};
