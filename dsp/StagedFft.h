#pragma once

#include <cstddef>
#include <vector>

/*
    Magnitude spectrum of a block of real samples, bit for bit what the framework's fallback
    performFrequencyOnlyForwardTransform (data, true) gives for finite input: the same twiddle table,
    radix-4 (and last radix-2) factors and butterflies in the same float operations, run stage by stage
    over split real and imaginary rows with each stage's twiddles laid out in order. data[0 .. N) in,
    magnitudes of bins 0 .. N / 2 out, the rest of data[0 .. 2N) zeroed. Not thread safe: the scratch is
    its own. Orders 1 .. 16.
*/
class StagedFft
{
public:
    explicit StagedFft (int order);

    int getSize() const noexcept { return size; }

    /** data holds 2 * getSize() floats. */
    void performFrequencyOnlyForwardTransform (float* data) noexcept;

private:
    struct Stage
    {
        int radix = 4, length = 1;
        std::size_t twiddleStart = 0; // (radix - 1) rows of length twiddles each, real and imaginary
    };

    int size = 0;
    std::vector<int> source;   // the input sample each position starts from
    std::vector<Stage> stages; // innermost first
    std::vector<float> twRe, twIm;
    std::vector<float> re, im;
};
