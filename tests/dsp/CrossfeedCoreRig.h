#pragma once

#include "dsp/CrossfeedCore.h"

#include <algorithm>
#include <memory>
#include <vector>

/** A stereo signal as two sample vectors. */
struct StereoSignal
{
    std::vector<double> left, right;

    explicit StereoSignal (size_t length = 0) : left (length, 0.0), right (length, 0.0) {}
    size_t size() const { return left.size(); }
};

/** Settings that leave the signal to the rate stages alone: dry only, no regulation, 0 dB everywhere. */
inline CrossfeedCoreParameters transparentCoreParameters (double targetMode = 1.0)
{
    CrossfeedCoreParameters p {};
    p.cutoffHz = 700.0;
    p.highShelfHz = 950.0;
    p.feedbackDb = 6.0;
    p.boostDb = 2.0;
    p.enableFc = 1.0;
    p.approach = 1.0;
    p.wetDry = 0.0;
    p.peakSmoother = 0.86;
    p.rmsSmoother = 0.9;
    p.limiterRelease = 0.15;
    p.targetSampleRate = targetMode;
    p.maxGainDb = 12.0;
    p.minGainDb = -12.0;
    p.limiterThreshold = 1.0;
    return p;
}

/** Owns one core state and runs planar signals through it chunk by chunk. */
class CoreRig
{
public:
    CoreRig() : state (std::make_unique<CrossfeedCoreState>()) { initialiseCrossfeedCore (*state); }
    ~CoreRig() { releaseCrossfeedCore (*state); }

    CrossfeedCoreState& getState() { return *state; }

    /** Processes the signal in chunks of the given length (at most 512). */
    StereoSignal run (const StereoSignal& input, double sampleRate, const CrossfeedCoreParameters& p, int chunk = 512)
    {
        StereoSignal output (input.size());
        std::vector<double> in (2 * 512), out (2 * 512);
        for (size_t start = 0; start < input.size(); start += (size_t) chunk)
        {
            const int n = (int) std::min ((size_t) chunk, input.size() - start);
            std::copy_n (input.left.begin() + (long) start, n, in.begin());
            std::copy_n (input.right.begin() + (long) start, n, in.begin() + n);
            int rows = 0;
            runCrossfeedCore (*state, in.data(), n, sampleRate, p, out.data(), rows);
            std::copy_n (out.begin(), rows, output.left.begin() + (long) start);
            std::copy_n (out.begin() + rows, rows, output.right.begin() + (long) start);
        }
        return output;
    }

    /** The processor's reset: release, then initialise again. */
    void restart()
    {
        releaseCrossfeedCore (*state);
        initialiseCrossfeedCore (*state);
    }

private:
    std::unique_ptr<CrossfeedCoreState> state;
};
