#pragma once

#include <cstdint>

/**
    A fixed-size record of loudness values for gating: bins of 0.01 LU from -70 to +30 LUFS and one
    overflow bin above, each holding how many values fell into it and the exact sum of their
    powers. Memory and the cost of every query stay the same however long a measurement runs.

    Plain record: zero-filled is an empty histogram.
*/
struct LoudnessHistogram
{
    static constexpr double lowestLufs = -70.0;
    static constexpr double highestLufs = 30.0;
    static constexpr double binsPerLu = 100.0;
    static constexpr int numRegularBins = 10000;
    static constexpr int overflowBin = numRegularBins;
    static constexpr int numBins = numRegularBins + 1;

    struct Bin
    {
        std::int64_t count;
        double powerSum;
    };

    struct Total
    {
        std::int64_t count;
        double powerSum;
    };

    Bin bins[numBins];
    double overflowLoudnessSum;

    void clear() noexcept;

    /** Adds one value with its power; values below lowestLufs and NaN are not kept. */
    void add (double lufs, double power) noexcept;

    /** The bin a value falls into; -1 below the range or for NaN. */
    static int binIndex (double lufs) noexcept;

    /** The value that stands for a bin: its centre, or the mean of the overflow values. */
    double binValue (int bin) const noexcept;

    /** First bin whose value lies above the threshold (at or above it when inclusive). */
    int firstBinAbove (double thresholdLufs, bool inclusive) const noexcept;

    /** Count and power sum of the bins from `bin` up, overflow included. */
    Total totalFrom (int bin) const noexcept;

    /** The value of the entry at the 1-based rank among the entries from `bin` up, in ascending order. */
    double valueAtRank (int bin, std::int64_t rank) const noexcept;
};
