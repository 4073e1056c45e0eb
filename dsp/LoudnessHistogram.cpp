/*
 * Sorts loudness values into fixed bins, so that gating can ask for totals above a threshold or
 * the value at a rank without storing the values. firstBinAbove turns a threshold into a bin
 * index, which totalFrom and valueAtRank take as their starting point. Powers are summed
 * unrounded, while a regular bin's loudness is read back as its centre.
 */
#include "dsp/LoudnessHistogram.h"

#include <cmath>
#include <limits>

void LoudnessHistogram::clear() noexcept
{
    for (auto& bin : bins)
        bin = {};
    overflowLoudnessSum = 0.0;
}

int LoudnessHistogram::binIndex (double lufs) noexcept
{
    // Written as a negation so that NaN is turned away too.
    if (! (lufs >= lowestLufs))
        return -1;
    if (lufs >= highestLufs)
        return overflowBin;

    // For example, -23.004 gives 4699.6 and so bin 4699, whose centre is -23.005. The clamp below
    // keeps a product rounded up to 10000 out of the overflow bin.
    const auto index = (int) std::floor ((lufs - lowestLufs) * binsPerLu);
    return index < numRegularBins ? index : numRegularBins - 1;
}

void LoudnessHistogram::add (double lufs, double power) noexcept
{
    const auto index = binIndex (lufs);
    if (index < 0)
        return;

    auto& bin = bins[index];
    ++bin.count;
    bin.powerSum += power;
    if (index == overflowBin)
        overflowLoudnessSum += lufs;
}

double LoudnessHistogram::binValue (int bin) const noexcept
{
    // This bin has no upper edge and so no centre. Infinity when empty keeps it above every finite
    // threshold.
    if (bin == overflowBin)
        return bins[overflowBin].count > 0 ? overflowLoudnessSum / (double) bins[overflowBin].count
                                           : std::numeric_limits<double>::infinity();
    return lowestLufs + (bin + 0.5) / binsPerLu;
}

int LoudnessHistogram::firstBinAbove (double thresholdLufs, bool inclusive) const noexcept
{
    if (std::isnan (thresholdLufs) || thresholdLufs < lowestLufs)
        return 0;
    if (thresholdLufs >= highestLufs)
        return overflowBin;

    // Start near the threshold and settle on the exact boundary by comparing bin values.
    auto bin = binIndex (thresholdLufs);
    while (bin > 0 && (inclusive ? binValue (bin - 1) >= thresholdLufs : binValue (bin - 1) > thresholdLufs))
        --bin;
    // A threshold of -23.002 starts at bin 4699, whose centre -23.005 is not above it, and so ends
    // at bin 4700.
    while (bin < overflowBin && (inclusive ? binValue (bin) < thresholdLufs : binValue (bin) <= thresholdLufs))
        ++bin;
    return bin;
}

LoudnessHistogram::Total LoudnessHistogram::totalFrom (int bin) const noexcept
{
    Total total {};
    for (int i = bin; i < numBins; ++i)
    {
        total.count += bins[i].count;
        total.powerSum += bins[i].powerSum;
    }
    return total;
}

double LoudnessHistogram::valueAtRank (int bin, std::int64_t rank) const noexcept
{
    std::int64_t passed = 0;
    for (int i = bin; i < numBins; ++i)
    {
        passed += bins[i].count;
        // With counts 2, 0 and 4, rank 3 is reached in the third bin; a rank beyond the total
        // falls through to NaN.
        if (passed >= rank)
            return binValue (i);
    }
    return std::numeric_limits<double>::quiet_NaN();
}
