#pragma once

#include "dsp/LoudnessMeterCore.h"

#include <cmath>
#include <memory>
#include <vector>

namespace loudnesstest
{
/**
    Drives the meter core like the analyzer's worker (pieces of at most 512 frames), with the pieces
    cut at the 100 ms hop boundaries so that every hop's momentary and short-term values are seen.
*/
class CoreRun
{
public:
    static constexpr int maxPieceFrames = 512;

    explicit CoreRun (double sampleRateIn)
        : sampleRate (sampleRateIn), hopFrames ((int) std::llround (sampleRateIn / 10.0)),
          state (std::make_unique<LoudnessMeterState>())
    {
        loudnessMeterStart (*state, sampleRate);
    }

    /** Measures the whole source; calls onPiece (seconds measured, state) after every piece. */
    template <typename Source, typename OnPiece>
    void run (Source& source, OnPiece&& onPiece)
    {
        std::vector<double> left (maxPieceFrames), right (maxPieceFrames);
        for (;;)
        {
            const auto piece = std::min (maxPieceFrames, hopFrames - framesInHop);
            const auto n = source.fill (left.data(), right.data(), piece);
            if (n == 0)
                return;

            loudnessMeterStep (*state, left.data(), right.data(), n);
            framesMeasured += n;
            framesInHop = (framesInHop + n) % hopFrames;
            if (framesInHop == 0)
                recordHop();
            onPiece ((double) framesMeasured / sampleRate, *state);
        }
    }

    template <typename Source>
    void run (Source& source)
    {
        run (source, [] (double, const LoudnessMeterState&) {});
    }

    LoudnessMeterState& meter() { return *state; }

    /** Every momentary (400 ms) block and every short-term (3 s) value, in order. */
    std::vector<double> blockLufs, shortTermLufs;

    double sampleRate;
    int hopFrames;

private:
    void recordHop()
    {
        if (state->momentary.hopsCompleted >= 4)
            blockLufs.push_back (state->momentary.loudness);
        if (state->shortTerm.hopsCompleted >= 30)
            shortTermLufs.push_back (state->shortTerm.loudness);
    }

    std::unique_ptr<LoudnessMeterState> state;
    std::int64_t framesMeasured = 0;
    int framesInHop = 0;
};
} // namespace loudnesstest
