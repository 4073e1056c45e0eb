#include "dsp/TruePeak.h"

#include "dsp/LoudnessMeterCore.h"
#include "dsp/VectorClones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr int largestFactor = 256;
constexpr double kaiserBeta = 7.856158;
constexpr double targetRateHz = 192000.0;
constexpr int chunkFrames = 512;

int factorIndex (int factor) noexcept
{
    // 256 -> 0, 128 -> 1, ... 2 -> 7
    int index = 0;
    for (int f = largestFactor; f > factor; f /= 2)
        ++index;
    return index;
}

double besselI0 (double x) noexcept
{
    double sum = 1.0, term = 1.0;
    const auto quarterSquare = x * x / 4.0;
    for (int k = 1; k < 200 && term > sum * 1.0e-17; ++k)
    {
        term *= quarterSquare / ((double) k * (double) k);
        sum += term;
    }
    return sum;
}

std::vector<double> designTaps (int factor)
{
    const auto length = TruePeakHistories::tapsPerPhase * factor;
    const auto centre = length / 2;
    const auto i0Beta = besselI0 (kaiserBeta);
    std::vector<double> taps ((size_t) length);

    for (int n = 0; n < length; ++n)
    {
        const auto offset = (double) (n - centre);
        const auto x = offset / factor;
        // zero at every whole input sample but the centre, so input samples pass unchanged
        const auto sinc = n == centre ? 1.0 : (n - centre) % factor == 0 ? 0.0 : std::sin (M_PI * x) / (M_PI * x);
        const auto r = offset / centre;
        const auto window = besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - r * r))) / i0Beta;
        taps[(size_t) n] = sinc * window;
    }
    return taps;
}

// Taps of every factor, in natural order and by phase. Phase p weighs input k - 23 + t with tap
// p + (23 - t) * factor. Phase 0 is the input itself (its only non-zero tap, the centre, is 1);
// the taps are symmetric, so phase factor - p is phase p reversed and the middle phase is its own
// mirror. Only phases 1 .. factor / 2 are kept, one row of 24 taps each.
struct FilterTables
{
    std::array<std::vector<double>, TruePeakHistories::numFactors> taps;
    std::array<std::vector<double>, TruePeakHistories::numFactors> phases;

    FilterTables()
    {
        constexpr auto tapsPerPhase = TruePeakHistories::tapsPerPhase;
        for (int factor = 2, index = TruePeakHistories::numFactors - 1; factor <= largestFactor; factor *= 2, --index)
        {
            taps[(size_t) index] = designTaps (factor);
            auto& rows = phases[(size_t) index];
            rows.resize ((size_t) (factor / 2 * tapsPerPhase));
            for (int p = 1; p <= factor / 2; ++p)
                for (int t = 0; t < tapsPerPhase; ++t)
                    rows[(size_t) ((p - 1) * tapsPerPhase + t)] =
                        taps[(size_t) index][(size_t) (p + (tapsPerPhase - 1 - t) * factor)];
        }
    }
};

const FilterTables& filterTables()
{
    static const FilterTables tables;
    return tables;
}

struct PeakTracker
{
    double magnitude = -1.0; // stays negative while only NaN has been seen

    void take (double value) noexcept { takeMagnitude (std::abs (value)); }

    void takeMagnitude (double m) noexcept
    {
        if (m > magnitude)
            magnitude = m;
    }
};

// Four consecutive outputs of one phase side by side.
constexpr int lanes = 4;
using Lanes = double __attribute__ ((vector_size (lanes * sizeof (double))));

[[gnu::always_inline]] inline void load (Lanes& destination, const double* source) noexcept
{
    std::memcpy (&destination, source, sizeof (destination));
}

/** Keeps the largest magnitude of the first valid lanes (all four in one vector, fewer one by one). */
[[gnu::always_inline]] inline void keepLargest (Lanes& largest, PeakTracker& peak, const Lanes& y, int valid) noexcept
{
    if (valid == lanes)
    {
        const auto m = y < 0.0 ? -y : y;
        largest = largest < m ? m : largest; // a NaN never wins
        return;
    }

    double values[lanes];
    std::memcpy (values, &y, sizeof (y));
    for (int i = 0; i < valid; ++i)
        peak.takeMagnitude (std::abs (values[i]));
}

/**
    Group mirrored pairs of phases, starting with the phase whose taps start at h, over one window:
    each of the 2 * Group sums adds its taps in ascending order, all of them in one pass so the
    adder has independent work.
*/
template <int Group>
[[gnu::always_inline]] inline void sumPhaseGroup (const double* h, const Lanes* window, Lanes* forward,
                                                  Lanes* mirrored) noexcept
{
    constexpr int tapsPerPhase = TruePeakHistories::tapsPerPhase;
    for (int g = 0; g < Group; ++g)
        forward[g] = mirrored[g] = Lanes {};

    for (int t = 0; t < tapsPerPhase; ++t)
        for (int g = 0; g < Group; ++g)
        {
            const auto c = h[g * tapsPerPhase + t];
            forward[g] += c * window[t];
            mirrored[g] += c * window[tapsPerPhase - 1 - t];
        }
}

// One channel through the interpolator, four input samples at a time: phase 0 is copied, each
// mirrored pair of phases shares its taps, the middle phase adds mirrored inputs before it
// multiplies. Built for the baseline and for AVX2, chosen when the program starts.
ORVALENT_VECTOR_CLONES void oversampleChannel (const double* phaseTaps, int factor, double* history,
                                               const double* input, int frames, PeakTracker& peak) noexcept
{
    constexpr int historyLength = TruePeakHistories::historyLength;
    constexpr int tapsPerPhase = TruePeakHistories::tapsPerPhase;
    constexpr int centre = tapsPerPhase / 2 - 1; // phase 0 reads input k - 12
    constexpr int largestGroup = 3;
    double buffer[historyLength + chunkFrames + lanes] = {};

    const auto half = factor / 2;
    const auto* middle = phaseTaps + (half - 1) * tapsPerPhase;

    for (int offset = 0; offset < frames; offset += chunkFrames)
    {
        const auto n = std::min (chunkFrames, frames - offset);
        std::copy (history, history + historyLength, buffer);
        std::copy (input + offset, input + offset + n, buffer + historyLength);
        std::fill (buffer + historyLength + n, buffer + historyLength + n + lanes, 0.0);

        Lanes largest = { -1.0, -1.0, -1.0, -1.0 };

        for (int k = 0; k < n; k += lanes)
        {
            const auto* x = buffer + k; // x[t] holds inputs k - 23 + t .. k - 20 + t
            const auto valid = std::min (lanes, n - k);
            Lanes window[tapsPerPhase];
            for (int t = 0; t < tapsPerPhase; ++t)
                load (window[t], x + t);

            // Every tap of the middle phase is non-zero, so it is NaN exactly when the full sums are;
            // phase 0 then is NaN as well, as the full sum with its zero taps would be.
            Lanes y = {};
            for (int t = 0; t < tapsPerPhase / 2; ++t)
                y += middle[t] * (window[t] + window[tapsPerPhase - 1 - t]);
            keepLargest (largest, peak, y, valid);

            const Lanes phaseZero = y == y ? window[centre] : y;
            keepLargest (largest, peak, phaseZero, valid);

            for (int p = 1; p < half; p += largestGroup)
            {
                const auto group = std::min (largestGroup, half - p);
                const auto* h = phaseTaps + (p - 1) * tapsPerPhase;
                Lanes forward[largestGroup], mirrored[largestGroup];
                switch (group)
                {
                    case 3: sumPhaseGroup<3> (h, window, forward, mirrored); break;
                    case 2: sumPhaseGroup<2> (h, window, forward, mirrored); break;
                    default: sumPhaseGroup<1> (h, window, forward, mirrored); break;
                }
                for (int g = 0; g < group; ++g)
                {
                    keepLargest (largest, peak, forward[g], valid);
                    keepLargest (largest, peak, mirrored[g], valid);
                }
            }
        }

        double lanesLargest[lanes];
        std::memcpy (lanesLargest, &largest, sizeof (largest));
        for (auto m : lanesLargest)
            peak.takeMagnitude (m);

        std::copy (buffer + n, buffer + n + historyLength, history);
    }
}
} // namespace

void TruePeakHistories::clear() noexcept
{
    for (auto& factor : samples)
        for (auto& channel : factor)
            std::fill (std::begin (channel), std::end (channel), 0.0);
}

int truePeakOversamplingFactor (double sampleRate) noexcept
{
    if (! (sampleRate < targetRateHz))
        return 1; // also for a rate that is not a number

    int factor = 2;
    while (factor < largestFactor && sampleRate * factor < targetRateHz)
        factor *= 2;
    return factor;
}

const std::vector<double>& truePeakFilterTaps (int factor)
{
    static const std::vector<double> none;
    if (factor < 2 || factor > largestFactor || (factor & (factor - 1)) != 0)
        return none;
    return filterTables().taps[(size_t) factorIndex (factor)];
}

std::optional<double> measureTruePeak (TruePeakHistories& histories, double sampleRate, const double* left,
                                       const double* right, int frames) noexcept
{
    if (frames < 1)
        return std::nullopt;

    const auto factor = truePeakOversamplingFactor (sampleRate);
    PeakTracker peak;

    if (factor == 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            peak.take (left[i]);
            peak.take (right[i]);
        }
    }
    else
    {
        const auto index = factorIndex (factor);
        const auto* phaseTaps = filterTables().phases[(size_t) index].data();
        oversampleChannel (phaseTaps, factor, histories.samples[index][0], left, frames, peak);
        oversampleChannel (phaseTaps, factor, histories.samples[index][1], right, frames, peak);
    }

    if (peak.magnitude < 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    return 20.0 * std::log10 (peak.magnitude);
}

std::optional<double> measureTruePeak (LoudnessMeterState& state, const double* left, const double* right,
                                       int frames) noexcept
{
    return measureTruePeak (state.truePeak, state.windowStage.sampleRate, left, right, frames);
}
