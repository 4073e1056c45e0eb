#pragma once

/*
    Filter formulas of the crossfeed, shared by the core's design step and the response model.
    Each caller keeps its own corner clamping: the core passes its corners as they are, the
    response model clamps them to 20 Hz .. half the design rate first.
*/

/** The smallest positive double step from 1, added where a quotient or a logarithm must stay finite. */
constexpr double crossfeedEpsilon = 2.220446049250313e-16;

/** 10^(dB / 20). */
double decibelsToGain (double decibels) noexcept;

/** Attenuation of the direct path that the high boost implies: max(1 - 10^(-boost / 20), epsilon). */
double boostShelfDepth (double boostDb) noexcept;

/**
    The high-shelf corner of the "Auto" mode: cutoff * 2^e with e = (-feedback - 20 log10(depth)) / 12
    clamped to -10 .. 10, then kept within 20 Hz .. nyquistHz.
*/
double autoHighShelfCornerHz (double cutoffHz, double feedbackDb, double boostDb, double nyquistHz) noexcept;

/** Lowpass and high-shelf coefficients b0, b1, b2, a0, a1, a2 (a0 = 1). */
struct CrossfeedFilterCoefficients
{
    double lowpass[6];
    double highShelf[6];
};

/**
    Designs both crossfeed filters at designRate. "Assist" gives one-pole designs (the lowpass
    with unity gain at 0 Hz); "Direct" gives the bilinear lowpass, which already carries the
    feedback attenuation, and the cookbook high shelf with shelf slope 0.5.
*/
CrossfeedFilterCoefficients designCrossfeedFilters (double lowpassCornerHz, double highShelfCornerHz, double feedbackDb,
                                                    double boostDb, bool assist, double designRate) noexcept;

/** Fixed branch gains: cross path 10^(-(feedback + eps) / 20), direct path 10^(-(0.78 boost + eps) / 20). */
struct CrossfeedBranchGains
{
    double crossPath;
    double directPath;
};

CrossfeedBranchGains crossfeedBranchGains (double feedbackDb, double boostDb) noexcept;

/** Wet and dry weights of the mix; they sum to 1 over 0..100 %. */
struct CrossfeedMixWeights
{
    double wet;
    double dry;
};

CrossfeedMixWeights crossfeedMixWeights (double wetDryPercent) noexcept;
