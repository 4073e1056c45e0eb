#include "dsp/TruePeak.h"

#include "dsp/LoudnessMeterCore.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// Taps of every factor, in natural order and rearranged for the polyphase loop: row t holds, for
// every output phase p, the tap that weighs input sample k - 23 + t, so all phases of one input
// position build up side by side.
struct FilterTables
{
    std::array<std::vector<double>, TruePeakHistories::numFactors> taps;
    std::array<std::vector<double>, TruePeakHistories::numFactors> phases;

    FilterTables()
    {
        for (int factor = 2, index = TruePeakHistories::numFactors - 1; factor <= largestFactor; factor *= 2, --index)
        {
            taps[(size_t) index] = designTaps (factor);
            auto& phase = phases[(size_t) index];
            phase.resize (taps[(size_t) index].size());
            for (int t = 0; t < TruePeakHistories::tapsPerPhase; ++t)
                for (int p = 0; p < factor; ++p)
                    phase[(size_t) (t * factor + p)] =
                        taps[(size_t) index][(size_t) (p + (TruePeakHistories::tapsPerPhase - 1 - t) * factor)];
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

// One channel through the interpolator; the factor is a template argument so the inner loops
// over the phases have a fixed length and vectorise.
template <int Factor>
void oversampleChannel (const double* phaseTaps, double* history, const double* input, int frames,
                        PeakTracker& peak) noexcept
{
    constexpr int historyLength = TruePeakHistories::historyLength;
    constexpr int tapsPerPhase = TruePeakHistories::tapsPerPhase;
    double buffer[historyLength + chunkFrames];

    for (int offset = 0; offset < frames; offset += chunkFrames)
    {
        const auto n = std::min (chunkFrames, frames - offset);
        std::copy (history, history + historyLength, buffer);
        std::copy (input + offset, input + offset + n, buffer + historyLength);

        double largest[static_cast<std::size_t> (Factor)];
        std::fill (largest, largest + Factor, -1.0);

        for (int k = 0; k < n; ++k)
        {
            const auto* x = buffer + k; // x[k - 23] .. x[k]
            double y[static_cast<std::size_t> (Factor)] = {};
            for (int t = 0; t < tapsPerPhase; ++t)
            {
                const auto* h = phaseTaps + t * (std::ptrdiff_t) Factor;
                const auto xt = x[t];
                for (int p = 0; p < Factor; ++p)
                    y[p] += h[p] * xt;
            }
            for (int p = 0; p < Factor; ++p)
            {
                const auto m = std::abs (y[p]);
                largest[p] = largest[p] < m ? m : largest[p]; // a NaN never wins
            }
        }

        for (auto m : largest)
            peak.takeMagnitude (m);

        std::copy (buffer + n, buffer + n + historyLength, history);
    }
}

using ChannelOversampler = void (*) (const double*, double*, const double*, int, PeakTracker&) noexcept;

ChannelOversampler oversamplerFor (int factor) noexcept
{
    switch (factor)
    {
        case 2: return oversampleChannel<2>;
        case 4: return oversampleChannel<4>;
        case 8: return oversampleChannel<8>;
        case 16: return oversampleChannel<16>;
        case 32: return oversampleChannel<32>;
        case 64: return oversampleChannel<64>;
        case 128: return oversampleChannel<128>;
        default: return oversampleChannel<256>;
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
        const auto oversample = oversamplerFor (factor);
        oversample (phaseTaps, histories.samples[index][0], left, frames, peak);
        oversample (phaseTaps, histories.samples[index][1], right, frames, peak);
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
