/*
 * Supplies the hub tests with frames, heap-allocated rings and expected levels. Tests push the
 * frames into the rings and compare what the engine publishes with the figures calculated here.
 * The dB helpers share -100 dB as the value for silence, so a zero never reaches the logarithm.
 */
#pragma once

#include "dsp/AnalysisRings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

/** Frames, rings and reference figures for the analysis hub tests, computed in double precision. */
namespace hubtest
{
constexpr double floorDb = -100.0;

inline MeteringFrame frame (float inL, float inR, float outL, float outR, float gainL = 1.0f, float gainR = 1.0f)
{
    return { inL, inR, outL, outR, gainL, gainR };
}

inline WaveformFrame toWaveform (const MeteringFrame& f, std::int64_t index)
{
    return { f.inputLeft, f.inputRight, f.outputLeft, f.outputRight, f.gainLeft, f.gainRight, index };
}

/** Levels in -1..1 (one in eight very quiet), gains in -0.1..1.2. */
inline std::vector<MeteringFrame> randomFrames (int count, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> level (-1.0f, 1.0f), gain (-0.1f, 1.2f);
    std::uniform_int_distribution<int> quiet (0, 7);

    std::vector<MeteringFrame> frames ((std::size_t) count);
    for (auto& f : frames)
    {
        // The small scale applies to the left input and right output only, so a quiet frame still
        // has loud samples beside it.
        const auto scale = quiet (random) == 0 ? 1.0e-6f : 1.0f;
        f = frame (level (random) * scale, level (random), level (random), level (random) * scale, gain (random),
                   gain (random));
    }
    return frames;
}

/** Rings are large; tests keep them on the heap. */
inline std::unique_ptr<MeteringRing> makeMeteringRing() { return std::make_unique<MeteringRing>(); }
inline std::unique_ptr<WaveformRing> makeWaveformRing() { return std::make_unique<WaveformRing>(); }

inline void push (MeteringRing& ring, const std::vector<MeteringFrame>& frames)
{
    for (const auto& f : frames)
        ring.push (f);
}

inline void push (WaveformRing& ring, const std::vector<MeteringFrame>& frames, std::int64_t firstIndex = 0)
{
    for (const auto& f : frames)
        ring.push (toWaveform (f, firstIndex++));
}

// 0.5 gives -6.02 dB. A sample of 1e-6 would give -120 dB and is raised to the floor.
inline double levelDb (double sample)
{
    const auto magnitude = std::abs (sample);
    return magnitude > 0.0 ? std::max (20.0 * std::log10 (magnitude), floorDb) : floorDb;
}

// Reduction is positive: a gain of 0.5 gives 6.02 dB. Gains above 1 count as 1, and gains of zero
// or less give the full 100 dB. Adding 0.0 turns the negative zero that a gain of 1 produces into
// a plain zero.
inline double reductionDb (double gain)
{
    if (gain <= 0.0)
        return 100.0;
    return std::min (-20.0 * std::log10 (std::min (gain, 1.0)), 100.0) + 0.0;
}

inline double clampedGain (double gain) { return std::clamp (gain, 0.0, 1.0); }

// The length must be above zero. The floor applies up to an RMS of 1e-6 only; 2e-6 still gives
// about -114 dB.
inline double rmsDb (double sumSquares, int length)
{
    const auto rms = std::sqrt (sumSquares / length);
    return rms > 1.0e-6 ? 20.0 * std::log10 (rms) : floorDb;
}
} // namespace hubtest
