#pragma once

#include "dsp/CrossfeedRateStages.h"

/*
    The crossfeed core: free functions over one plain state record that turn one chunk of stereo
    audio (1..512 frames, frames x 2 doubles column by column) into the crossfed chunk:

        unit delay -> input gain -> [bypass: delayed input out]
        -> up to the running rate (x4 at 44.1/48 kHz, x2 at 88.2/96 kHz, with the target mode on)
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
    rate's blocks hold one tile. */
struct CrossfeedCoreScratch
{
    double delayed[CrossfeedStageLimits::maxHostFrames * 2];
    double input[CrossfeedStageLimits::maxHostFrames * 2];
    double working[crossfeedTileFrames * CrossfeedStageLimits::maxOversampling * 2];
    double shelved[crossfeedTileFrames * CrossfeedStageLimits::maxOversampling * 2];
    double lowpassed[crossfeedTileFrames * CrossfeedStageLimits::maxOversampling * 2];
    double result[CrossfeedStageLimits::maxHostFrames * 2];
};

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
    Matches each channel's RMS and crest factor of `regulated` to those of `reference` with one
    smoothed gain per chunk, then limits each channel's peak to the threshold (instant attack,
    release toward the new gain with the release coefficient).
*/
void regulateCrossfeedGain (const double* reference, double* regulated, int frames, RegulationState& regulation,
                            double peakSmoother, double rmsSmoother, double limiterRelease) noexcept;
