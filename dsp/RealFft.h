#pragma once

#include <vector>

/*
    Magnitude spectrum of a block of real samples, a drop-in for the framework's
    performFrequencyOnlyForwardTransform (data, true): the N samples in data[0 .. N) become the
    magnitudes of bins 0 .. N / 2 in data[0 .. N / 2], the rest of data[0 .. 2N) is zeroed. One
    complex transform of N / 2 points (radix 2, twiddles and bit reversal precomputed) and a split
    into the real spectrum. Not thread safe: the scratch is its own. Orders 1 .. 16.
*/
class RealFft
{
public:
    explicit RealFft (int order);

    int getSize() const noexcept { return size; }

    /** data holds 2 * getSize() floats. */
    void performFrequencyOnlyForwardTransform (float* data) noexcept;

private:
    int size = 0, half = 0;
    std::vector<int> reversed;
    std::vector<float> stageCos, stageSin; // per stage of span h: h entries, stages one after another
    std::vector<float> splitCos, splitSin; // e^{-2 pi i k / N} for k < N / 2
    std::vector<float> re, im;
};
