#pragma once

#include "dsp/CrossfeedRateStages.h"

/*
    The crossfeed core: free functions over one plain state record that turn one chunk of stereo
    audio (1..512 frames, frames x 2 doubles column by column) into the crossfed chunk:

        unit delay -> input gain -> [bypass: delayed input out]
        -> up to the running rate (target mode 1: x4 at 44.1/48 kHz, x2 at 88.2/96 kHz; mode 2: x8 at
           44.1/48 kHz through the by-4 and then the by-2 stage, x4 at 88.2/96 kHz, x2 at 176.4/192 kHz)
        -> high shelf on the own channel + lowpass of the other channel -> focus/width on mid/side
        -> wet/dry against the (interpolated) input -> back to the host rate
        -> regulation and limiter (per chunk) -> output gain and trim

    The record is zero-filled by its owner, then initialised. Everything runs on the thread that
    calls runCrossfeedCore; nothing allocates or locks.
*/

/** Memory of the level regulation between chunks, plus the three limits of the current call. */
struct RegulationState
{
    double gain[2];
    double inputRms[2];
    double outputRms[2];
    double nextInputRms[2];
    double nextOutputRms[2];
    double limiterGain[2];
    double maxGainDb;
    double minGainDb;
    double limiterThreshold;
};

/** The 22 values of one call, in the order the engine hands them over; switches are 0.0 or 1.0. */
struct CrossfeedCoreParameters
{
    double cutoffHz;
    double highShelfHz;
    double feedbackDb;
    double boostDb;
    double enableFc;
    double approach;
    double focus;
    double width;
    double inputDb;
    double outputDb;
    double wetDry;
    double bypass;
    double regulate;
    double peakSmoother;
    double rmsSmoother;
    double limiterRelease;
    double targetSampleRate;
    double legacyWarping;
    double maxGainDb;
    double minGainDb;
    double limiterThreshold;
    double outTrim;
};

/** Host frames the rate stages, filters and mix take at a time: their blocks stay in the nearest cache. */
constexpr int crossfeedTileFrames = 64;

/** Intermediate blocks of one call, kept in the record so the audio thread's stack stays small; the working
    rate's blocks hold one tile at the highest rate, the four-times block one tile between the stages at x8. */
struct CrossfeedCoreScratch
{
    static constexpr int workingValues = crossfeedTileFrames * CrossfeedStageLimits::maxChainOversampling * 2;

    double delayed[CrossfeedStageLimits::maxHostFrames * 2];
    double input[CrossfeedStageLimits::maxHostFrames * 2];
    double working[workingValues];
    double shelved[workingValues];
    double lowpassed[workingValues];
    double fourTimes[crossfeedTileFrames * 4 * 2];
    double result[CrossfeedStageLimits::maxHostFrames * 2];
};

/** The stages are named by the host rate of target mode 1; at x8 and at 176.4/192 kHz the by-4 and by-2
    stages of the rate's family are used. */
struct CrossfeedCoreState
{
    FirInterpolator4 upsampler44;
    bool stagesConstructed;
    FirInterpolator4 upsampler48;
    FirInterpolator2 upsampler88;
    FirInterpolator2 upsampler96;
    FirDecimator4 downsampler44;
    FirDecimator4 downsampler48;
    FirDecimator2 downsampler88;
    FirDecimator2 downsampler96;
    BiquadStage lowpass;
    BiquadStage highShelf;
    double lastSampleRate;
    double lastTargetMode;
    double lowpassCoefficients[6];
    double highShelfCoefficients[6];
    bool coefficientsValid;
    RegulationState regulation;
    double delayedSample[2];
    bool firstChunk;
    // cutoff, high shelf, feedback, boost, high-shelf mode, approach, legacy warping
    double designedFor[7];
    // input, feedback, boost, wet/dry, focus, width, output and trim, and the gains made of them (input gain,
    // direct and cross path, mid, side, wet, dry, output gain)
    double gainsFor[8];
    double gains[8];
    bool gainsValid;
    // The last inputs of the x8 chain's alignment delay at four times the rate, per channel.
    double alignmentDelay[2][eightTimesAlignmentFrames];
    CrossfeedCoreScratch scratch;
};

/** Marks every stage for construction and puts coefficients, regulation and delay to their start values. */
void initialiseCrossfeedCore (CrossfeedCoreState& state) noexcept;

/** Releases the eight rate stages; the record is used again only after initialiseCrossfeedCore. */
void releaseCrossfeedCore (CrossfeedCoreState& state) noexcept;

/**
    Processes one chunk. input holds inputFrames (1..512) frames x 2, output receives as many;
    input and output are distinct. outputFrames receives the number of frames written.
*/
void runCrossfeedCore (CrossfeedCoreState& state, const double* input, int inputFrames, double sampleRate,
                       const CrossfeedCoreParameters& parameters, double* output, int& outputFrames) noexcept;

/**
    Interpolates n host frames (at most crossfeedTileFrames; the right column stride values after the left)
    to factor (1, 2, 4 or 8, as chooseOversamplingFactor gives) times the host rate through the state's stages;
    writes factor * n rows per column into working and returns that count.
*/
int upsampleToRunningRate (CrossfeedCoreState& state, double sampleRate, int factor, const double* x, int n, int stride,
                           double* working) noexcept;

/** Decimates rows (factor * n) back to the host rate into result, its right column stride values after the
    left; returns the frames written (n). */
int downsampleToHostRate (CrossfeedCoreState& state, double sampleRate, int factor, const double* y, int rows,
                          double* result, int stride) noexcept;

/**
    Matches each channel's RMS and crest factor of `regulated` to those of `reference` with one
    smoothed gain per chunk, then limits each channel's peak to the threshold (instant attack,
    release toward the new gain with the release coefficient).
*/
void regulateCrossfeedGain (const double* reference, double* regulated, int frames, RegulationState& regulation,
                            double peakSmoother, double rmsSmoother, double limiterRelease) noexcept;
