#pragma once

#include <cstdint>
#include <vector>

/*
    The response model the crossfeed panel draws: the high-shelf path, the lowpass path and their
    complex sum over 256 log-spaced points from 20 Hz to 20 kHz. The filters are designed and
    evaluated at the rate the engine runs them at, so the curves show what is heard. Pure
    functions of their input; any thread.
*/

struct CrossfeedResponseSettings
{
    double sampleRate = 48000.0;
    double cutoffHz = 700.0;
    double highShelfHz = 950.0;
    double feedbackDb = 6.0;
    double boostDb = 2.0;
    bool enableFc = true;
    bool approach = true;
    bool legacyWarping = false;
    int32_t targetSampleRate = 1;
};

struct CrossfeedResponseFilters
{
    double lowpass[6];
    double shelf[6];
    double workingSampleRate;
};

struct CrossfeedResponse
{
    static constexpr int numPoints = 256;

    std::vector<float> frequencies;
    std::vector<float> combined;
    std::vector<float> high;
    std::vector<float> low;
};

/** Lowpass and shelf coefficients (a0 = 1) and the rate the engine runs them at. */
CrossfeedResponseFilters designCrossfeedResponseFilters (const CrossfeedResponseSettings& settings) noexcept;

/** Magnitudes in dB (floor -200 dB) of the high, low and combined paths at the 256 frequencies. */
CrossfeedResponse computeCrossfeedResponse (const CrossfeedResponseSettings& settings);
