#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

/**
    The exact gating methods, written from the standards and kept apart from the meter: the whole
    list of values, rescanned and sorted. The meter's fixed histograms are checked against these.
*/
namespace referenceloudness
{
inline double powerOfBlock (double lufs) { return std::pow (10.0, (lufs + 0.691) / 10.0); }
inline double lufsOfPower (double power) { return 10.0 * std::log10 (power) - 0.691; }

/** BS.1770-4 relative gate: 10 LU below the mean of the blocks above -70 LUFS. */
inline double relativeThreshold (const std::vector<double>& blockLufs)
{
    double sum = 0.0;
    int count = 0;
    for (auto l : blockLufs)
        if (l > -70.0)
        {
            sum += powerOfBlock (l);
            ++count;
        }
    return count > 0 ? lufsOfPower (sum / count) - 10.0 : INFINITY;
}

/** BS.1770-4 integrated loudness of 400 ms blocks: both gates, mean power of what passes. */
inline double integrated (const std::vector<double>& blockLufs)
{
    const auto threshold = relativeThreshold (blockLufs);
    double sum = 0.0;
    int count = 0;
    for (auto l : blockLufs)
        if (l > -70.0 && l > threshold)
        {
            sum += powerOfBlock (l);
            ++count;
        }
    return count > 0 ? lufsOfPower (sum / count) : -INFINITY;
}

/** EBU Tech 3342 loudness range of short-term values: -70 LUFS and -20 LU gates, 10th to 95th percentile. */
inline double range (const std::vector<double>& shortTermLufs)
{
    std::vector<double> kept;
    for (auto v : shortTermLufs)
        if (v >= -70.0)
            kept.push_back (v);
    if (kept.empty())
        return 0.0;

    double energy = 0.0;
    for (auto v : kept)
        energy += std::pow (10.0, v / 10.0);
    const auto threshold = 10.0 * std::log10 (energy / (double) kept.size()) - 20.0;

    std::vector<double> gated;
    for (auto v : kept)
        if (v >= threshold)
            gated.push_back (v);
    std::sort (gated.begin(), gated.end());

    const auto last = (double) (gated.size() - 1);
    const auto at = [&] (double fraction) { return gated[(size_t) std::floor (last * fraction + 0.5)]; };
    return at (0.95) - at (0.10);
}
} // namespace referenceloudness
