#pragma once

#include <cstddef>

/*
    Rate-change and filter stages of the crossfeed core.

    Every stage works on blocks of frames x 2 doubles stored column by column (all left samples,
    then all right samples), keeps separate state per channel, sets itself up on its first use and
    lives by value inside CrossfeedCoreState. Nothing here allocates, locks or reports errors; the
    stages are used only from the thread that runs the core.
*/

/** Rounds halves away from zero; values of magnitude 2^52 or more (and NaN) come back unchanged. */
double roundHalfAwayFromZero (double x) noexcept;

/** Rate family, family factor and working rate of a host rate under a target mode. */
struct WorkingSampleRate
{
    double familyRate;
    double factor;
    double workingRate;
};

/**
    The working-rate rule: 4x (target mode 1) or 8x (any other positive mode) of the rate family,
    or the host rate itself when it already reaches that multiple or the target mode is off.
*/
WorkingSampleRate chooseWorkingSampleRate (double hostRate, int targetMode) noexcept;

/**
    How much the rate stages oversample. Target mode 1 (four times the family rate): 4 at exactly 44100
    and 48000 Hz, 2 at exactly 88200 and 96000 Hz. Any higher mode (eight times the family rate): 8 at
    44100 and 48000 Hz (the by-4 stage, then the by-2 stage), 4 at 88200 and 96000 Hz, 2 at 176400 and
    192000 Hz. 1 at every other rate and with the mode off (0 or less).
*/
int chooseOversamplingFactor (double hostRate, int targetMode) noexcept;

/** The rate family of the rate stages' coefficients: 44100, 88200 and 176400 Hz are of 44.1 kHz. */
bool isOfRateFamily44k1 (double hostRate) noexcept;

/** The rate at which the crossfeed filters really run: the host rate times the oversampling factor. */
double chooseRunningSampleRate (double hostRate, int targetMode) noexcept;

/** Latency of the whole core in host samples: the unit delay plus the rate stages' pairs, 0 for none. */
int crossfeedCoreLatencySamples (double hostRate, int targetMode, bool bypassed) noexcept;

namespace CrossfeedStageLimits
{
constexpr int maxHostFrames = 512;
// The most one stage oversamples; the by-4 and by-2 stages in a row reach eight times the host rate.
constexpr int maxOversampling = 4;
constexpr int maxWorkingFrames = maxHostFrames * maxOversampling;
constexpr int maxChainOversampling = 8;
constexpr int channels = 2;
} // namespace CrossfeedStageLimits

/** The two coefficient families of the rate stages: 44.1 kHz (and 88.2 kHz) or 48 kHz (and 96 kHz). */
enum class CrossfeedRateFamily
{
    rate44k1,
    rate48k
};

/** Set-up states shared by every stage and inner filter. */
namespace CrossfeedStageSetup
{
constexpr int notSetUp = 0;
constexpr int setUp = 1;
constexpr int released = 2;
} // namespace CrossfeedStageSetup

constexpr int kaiserPrototypeTaps = 141;
constexpr int halfBandPrototypeTaps = 27;

/**
    Behind the by-4 stage the by-2 pair delays by 26 samples at eight times the host rate, 13 at four
    times it: 3.25 host samples. This many more samples at four times the rate make the latency of
    the chain a whole number of host samples.
*/
constexpr int eightTimesAlignmentFrames = (4 - ((halfBandPrototypeTaps - 1) / 2) % 4) % 4;
static_assert (eightTimesAlignmentFrames == 3);

/** The 141-tap Kaiser-windowed sinc of the by-4 stages (gain 4, -6 dB at the host Nyquist rate). */
void designKaiserSincPrototype (CrossfeedRateFamily family, double (&taps)[kaiserPrototypeTaps]) noexcept;

/** The 27-tap half-band prototype of the by-2 stages (gain 2). */
const double* getHalfBandPrototype (CrossfeedRateFamily family) noexcept;

/**
    The non-zero taps of one FIR row in the order they are summed, and where each reads relative to
    the first output's values: one value, or (folded) two mirrored values added before they are
    multiplied, after an optional centre tap.
*/
struct FirTapList
{
    static constexpr int maxTaps = kaiserPrototypeTaps / 2 + 1;

    int first[(std::size_t) maxTaps];
    int second[(std::size_t) maxTaps];
    double taps[(std::size_t) maxTaps];
    int count;
    bool folded;
    int centreOffset; // -1: none
    double centreTap;

    void clear (bool foldedPairs) noexcept;
    void add (double tap, int firstOffset, int secondOffset = 0) noexcept;
};

/** The object protocol of every FIR stage: deleted flag, set-up state and its rate family. */
struct FirStageProtocol
{
    bool deleted;
    int setupState;
    bool setupComplete;
    CrossfeedRateFamily family;

    /** Marks the stage as constructed for a rate family; it sets itself up on its next step. */
    void construct (CrossfeedRateFamily rateFamily) noexcept;
};

/**
    Polyphase FIR interpolation by Factor. Output frame Factor * j + p is the sum over k of
    h[Factor * k + p] * x[j - k]; the history carries the last inputs across blocks.
*/
template <int Factor, int Taps>
struct FirInterpolator : FirStageProtocol
{
    static constexpr int branchTaps = (Taps + Factor - 1) / Factor;
    static constexpr int historyLength = branchTaps - 1;

    struct FilterState
    {
        bool deleted;
        int setupState;
        // Per channel: the history followed by the block being interpolated.
        double line[CrossfeedStageLimits::channels]
                   [(std::size_t) (historyLength + CrossfeedStageLimits::maxHostFrames)];
    };

    // Branch p reversed, so that an output is a forward dot product over the line.
    double branches[(std::size_t) Factor][(std::size_t) branchTaps];
    FirTapList branchLists[(std::size_t) Factor];
    FilterState filterState;
    double branchOutput[(std::size_t) Factor][CrossfeedStageLimits::maxHostFrames];

    /** Interpolates frames (1..512) input frames into Factor * frames output frames. */
    void step (const double* input, int frames, double* output) noexcept;

    /** As step, with the right input column columnStride values after the left one. */
    void step (const double* input, int frames, double* output, int columnStride) noexcept;

    /** As that step, with the outputs left per branch: output frame Factor * j + p of channel c goes to
        branchOutputs[(c * Factor + p) * branchStride + j]. */
    void stepIntoBranches (const double* input, int frames, int columnStride, double* branchOutputs,
                           int branchStride) noexcept;

    /** Clears the history of a set-up stage. */
    void reset() noexcept;

    /** Marks the stage and its inner filter as released. */
    void release() noexcept;

private:
    void setUp() noexcept;
    void setUpOnFirstStep() noexcept;
};

/**
    Polyphase FIR decimation by Factor with the interpolator's prototype divided by Factor. Output
    frame m is the sum over k of g[k] * x[Factor * m - k], x counted from the last set-up or reset;
    the first input of a fresh stage completes the first output.
*/
template <int Factor, int Taps>
struct FirDecimator : FirStageProtocol
{
    static constexpr int historyLength = Taps - 1;
    static constexpr int maxInputFrames = CrossfeedStageLimits::maxWorkingFrames;
    // Values per phase of the split line: every output's reach plus room for a last tile of four.
    static constexpr int phaseStride = maxInputFrames / Factor + (Taps - 1) / Factor + 1 + 4;

    struct FilterState
    {
        bool deleted;
        int setupState;
        int phase;
        // Per channel: the last inputs followed by the block being decimated.
        double line[CrossfeedStageLimits::channels][(std::size_t) (historyLength + maxInputFrames)];
    };

    double taps[(std::size_t) Taps]; // reversed, gain 1
    FirTapList pairs;                // the folded taps over the split line
    FilterState filterState;
    // The history lives here rather than in the line while the block comes split into phases.
    bool historyInPhases;
    double phaseLines[CrossfeedStageLimits::channels][(std::size_t) (Factor * phaseStride)];

    /**
        Decimates inputFrames frames (at most 2048); writes one output frame per completed group of
        Factor inputs and returns their count. Output columns are outputs-per-block apart.
    */
    int step (const double* input, int inputFrames, double* output) noexcept;

    /** As step, with the right column columnStride values after the left one. */
    int step (const double* input, int inputFrames, double* output, int columnStride) noexcept;

    /** Values of history at the front of each phase row. */
    static constexpr int historyRows = historyLength / Factor;

    /**
        The block handed over already split into phases: true when the stage can take inputFrames (a whole
        number of groups, at most about 512 outputs) that way, its history then in the phase rows. Input
        value Factor * q + r of a channel then goes to phaseRows (channel)[r * phaseStride + historyRows + q],
        and stepFromPhases decimates them as step would.
    */
    bool takePhases (int inputFrames) noexcept;
    double* phaseRows (int channel) noexcept { return phaseLines[channel]; }
    int stepFromPhases (int inputFrames, double* output, int columnStride) noexcept;

    /** Returns a set-up stage to its start values: phase Factor - 1, cleared line. */
    void reset() noexcept;

    void release() noexcept;

private:
    void setUp() noexcept;
    void setUpOnFirstStep() noexcept;
    void moveHistoryToLine() noexcept;
};

using FirInterpolator4 = FirInterpolator<4, kaiserPrototypeTaps>;
using FirInterpolator2 = FirInterpolator<2, halfBandPrototypeTaps>;
using FirDecimator4 = FirDecimator<4, kaiserPrototypeTaps>;
using FirDecimator2 = FirDecimator<2, halfBandPrototypeTaps>;

extern template struct FirInterpolator<4, kaiserPrototypeTaps>;
extern template struct FirInterpolator<2, halfBandPrototypeTaps>;
extern template struct FirDecimator<4, kaiserPrototypeTaps>;
extern template struct FirDecimator<2, halfBandPrototypeTaps>;

/**
    One second-order section for both channels in transposed direct form II. The coefficients
    b0, b1, b2, a0, a1, a2 come with every step; a0 is taken to be 1.
*/
struct BiquadStage
{
    int setupState;
    double delay[CrossfeedStageLimits::channels][2];
    double initialValue;

    void construct() noexcept;

    /** Filters frames x 2 input into frames x 2 output (may be the same block). */
    void step (const double* input, int frames, const double (&coefficients)[6], double* output) noexcept;

    /** Writes initialValue into every delay element of a set-up stage. */
    void reset() noexcept;

    /** Sets the stage up (delays at their initial value) when it is not yet; step does it itself. */
    void setUpOnFirstStep() noexcept;

    /**
        Runs two stages over the same input in one pass, each exactly as its own step would: four
        independent recursions the processor can overlap.
    */
    static void stepPair (BiquadStage& first, const double (&firstCoefficients)[6], double* firstOutput,
                          BiquadStage& second, const double (&secondCoefficients)[6], double* secondOutput,
                          const double* input, int frames) noexcept;
};
