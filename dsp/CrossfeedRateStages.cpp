/*
 * Resamples the two channels to and from a higher rate, runs biquad sections, and holds the rules
 * that choose the rate and give the resulting latency. A stage prepares itself on its first step,
 * not in construct, and carries its past over from block to block, so consecutive calls filter one
 * continuous signal. The interpolators keep one tap list per output phase, while the decimators
 * split their input into phase rows; both end in sumInTiles. Input and output blocks hold the
 * channels as columns, left before right.
 */
#include "dsp/CrossfeedRateStages.h"

#include "dsp/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// From this size on a double has no fractional bits, so roundHalfAwayFromZero can return the value
// as it is.
constexpr double twoToThe52 = 4503599627370496.0;

// Kaiser window shape per rate family, chosen so that the prototype puts -6 dB exactly at the
// host Nyquist frequency of the family with more than 110 dB of stopband.
constexpr double kaiserBeta44k1 = 12.5996638339002;
constexpr double kaiserBeta48k = 12.6075118003815;
// Tap 70 of 141: the peak of the sinc and the axis about which the taps mirror.
constexpr int kaiserCentreTap = (kaiserPrototypeTaps - 1) / 2;

// Even taps 0, 2, .., 12 of the half-band prototypes; odd taps are 0 apart from the centre (1).
constexpr double halfBandEvenTaps88k2[7] = { 0.0001263925202323805, -0.0012325674316535713, 0.0062789339970339871,
                                             -0.022296848096467724, 0.063367236743217467,   -0.16576999106231396,
                                             0.61952693730150454 };
// In either table the seven values add up to about 0.5. Mirrored they give 1, as much as the
// centre tap, so the even and the odd branch of an interpolator pass a constant signal with equal
// gain and the whole prototype sums to 2.
constexpr double halfBandEvenTaps96k[7] = { 0.00016860524023084948, -0.0015005060001583785, 0.0071311279260122418,
                                            -0.024036359802996191,  0.065800190152117272,   -0.16800895007760103,
                                            0.62044623296307932 };

// Expands the seven stored taps into the full symmetric filter, so that the tables need not repeat
// the mirrored half.
struct HalfBandPrototype
{
    double taps[halfBandPrototypeTaps] {};

    explicit constexpr HalfBandPrototype (const double (&evenTaps)[7])
    {
        constexpr int centre = (halfBandPrototypeTaps - 1) / 2;
        for (int i = 0; i < 7; ++i)
        {
            // i = 0 fills taps 0 and 26, i = 6 fills 12 and 14. The odd taps keep their initial 0,
            // apart from the centre, tap 13, set below.
            taps[2 * i] = evenTaps[i];
            taps[halfBandPrototypeTaps - 1 - 2 * i] = evenTaps[i];
        }
        taps[centre] = 1.0;
    }
};

// Constants with static storage, so the pointers handed out by getHalfBandPrototype stay valid.
constexpr HalfBandPrototype halfBand88k2 { halfBandEvenTaps88k2 };
constexpr HalfBandPrototype halfBand96k { halfBandEvenTaps96k };

/** Modified Bessel function of the first kind, order 0, by its power series (all terms positive). */
double besselI0 (double x) noexcept
{
    // Term k is (x * x / 4)^k / (k!)^2, so each term follows from the one before by the factor
    // quarterSquare / k^2. For x = 2 the terms are 1, 1, 1/4, 1/36 and so on.
    const double quarterSquare = 0.25 * x * x;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 200; ++k)
    {
        term *= quarterSquare / ((double) k * (double) k);
        sum += term;
        // Terms grow while k is below x / 2 and shrink afterwards; one this small no longer
        // changes the sum. For x = 0 the loop ends in its first pass with a sum of 1.
        if (term < sum * 1.0e-18)
            break;
    }
    return sum;
}

/** sin(pi * quarters / 4), exact for every whole number of quarter turns of pi. */
double sinOfQuarterPi (int quarters) noexcept
{
    static constexpr double halfRootTwo = 0.70710678118654752440;
    static constexpr double values[8] = { 0.0, halfRootTwo, 1.0, halfRootTwo, 0.0, -halfRootTwo, -1.0, -halfRootTwo };
    // The inner remainder can be negative, so 8 is added before the second one: -1 becomes 7 and
    // reads -halfRootTwo.
    return values[((quarters % 8) + 8) % 8];
}

// The tap count selects the design, not the factor. Any count other than kaiserPrototypeTaps gets
// the half-band taps, so taps needs room for that many.
void loadPrototype (CrossfeedRateFamily family, double* taps, int count) noexcept
{
    if (count == kaiserPrototypeTaps)
    {
        double kaiser[kaiserPrototypeTaps];
        designKaiserSincPrototype (family, kaiser);
        std::copy (kaiser, kaiser + kaiserPrototypeTaps, taps);
    }
    else
    {
        std::copy (getHalfBandPrototype (family), getHalfBandPrototype (family) + halfBandPrototypeTaps, taps);
    }
}

// A negative count becomes 0, and a longer block is cut to the limit.
int clampFrames (int frames, int limit) noexcept { return std::clamp (frames, 0, limit); }

// Four consecutive outputs side by side. They stay inside this file, so the baseline build
// passing them in two halves changes no interface.
#pragma GCC diagnostic ignored "-Wpsabi"
constexpr int lanes = 4;
using Lanes = double __attribute__ ((vector_size (lanes * sizeof (double))));

// Going through memcpy permits any alignment, which the tap offsets need, and lets the same kernel
// read one double or four.
template <typename Value>
[[gnu::always_inline]] inline Value loadAt (const double* from) noexcept
{
    Value value;
    std::memcpy (&value, from, sizeof (value));
    return value;
}

/** out[m] = sum of taps[p] * values[first[p] + m] in list order, from 0. */
struct PlainTaps
{
    const double* values;
    const FirTapList& list;

    template <typename Value>
    [[gnu::always_inline]] Value start (int) const noexcept
    {
        return Value {};
    }

    template <typename Value>
    [[gnu::always_inline]] Value term (int p, int m) const noexcept
    {
        return list.taps[p] * loadAt<Value> (values + list.first[p] + m);
    }
};

/**
    out[m] = centreTap * centre[m] (0 without a centre) plus taps[p] * (values[first[p] + m] +
    values[second[p] + m]) in list order.
*/
struct FoldedTaps
{
    const double* values;
    const FirTapList& list;
    const double* centre;
    double centreTap;

    template <typename Value>
    [[gnu::always_inline]] Value start (int m) const noexcept
    {
        return centre != nullptr ? centreTap * loadAt<Value> (centre + m) : Value {};
    }

    template <typename Value>
    [[gnu::always_inline]] Value term (int p, int m) const noexcept
    {
        // Adding the mirrored values first takes one multiplication per pair instead of two. The
        // order also determines the rounding, so regrouping the terms could change the last bits
        // of the output.
        return list.taps[p] *
               (loadAt<Value> (values + list.first[p] + m) + loadAt<Value> (values + list.second[p] + m));
    }
};

/**
    out[m] for m = 0 .. outputs - 1, each summed term by term in list order whether it is computed
    thirty-two, sixteen, four at a time or alone, so the result does not depend on how a signal was
    cut into blocks. Eight independent sums at a time keep both adders busy and share each tap's loads.
*/
template <typename Kernel>
[[gnu::always_inline]] inline void sumInTiles (const Kernel& kernel, int outputs, double* out) noexcept
{
    const int count = kernel.list.count;
    int m = 0;
    // Each loop takes what the wider one left over: 45 outputs run as one tile of 32, none of 16,
    // three of 4 and one single value.
    for (; m + 8 * lanes <= outputs; m += 8 * lanes)
    {
        Lanes s[8];
        for (int t = 0; t < 8; ++t)
            s[t] = kernel.template start<Lanes> (m + t * lanes);
        // Taps form the outer loop, so each of the eight sums still receives its terms in list
        // order, just as the single-value loop at the end adds them.
        for (int p = 0; p < count; ++p)
            for (int t = 0; t < 8; ++t)
                s[t] += kernel.template term<Lanes> (p, m + t * lanes);
        std::memcpy (out + m, s, sizeof (s));
    }

    for (; m + 4 * lanes <= outputs; m += 4 * lanes)
    {
        Lanes s0 = kernel.template start<Lanes> (m);
        Lanes s1 = kernel.template start<Lanes> (m + lanes);
        Lanes s2 = kernel.template start<Lanes> (m + 2 * lanes);
        Lanes s3 = kernel.template start<Lanes> (m + 3 * lanes);
        for (int p = 0; p < count; ++p)
        {
            s0 += kernel.template term<Lanes> (p, m);
            s1 += kernel.template term<Lanes> (p, m + lanes);
            s2 += kernel.template term<Lanes> (p, m + 2 * lanes);
            s3 += kernel.template term<Lanes> (p, m + 3 * lanes);
        }
        std::memcpy (out + m, &s0, sizeof (s0));
        std::memcpy (out + m + lanes, &s1, sizeof (s1));
        std::memcpy (out + m + 2 * lanes, &s2, sizeof (s2));
        std::memcpy (out + m + 3 * lanes, &s3, sizeof (s3));
    }

    for (; m + lanes <= outputs; m += lanes)
    {
        Lanes sum = kernel.template start<Lanes> (m);
        for (int p = 0; p < count; ++p)
            sum += kernel.template term<Lanes> (p, m);
        std::memcpy (out + m, &sum, sizeof (sum));
    }

    // At most three outputs are left here.
    for (; m < outputs; ++m)
    {
        double sum = kernel.template start<double> (m);
        for (int p = 0; p < count; ++p)
            sum += kernel.template term<double> (p, m);
        out[m] = sum;
    }
}

/** The interpolators' branch filter over its tap list. Built for the baseline and for AVX2, chosen when the program
 * starts. */
ORVALENT_VECTOR_CLONES void interpolateBranch (const FirTapList& list, const double* x, int count, double* out) noexcept
{
    // A folded list without a middle tap has centreOffset -1; the null pointer then makes the sum
    // start from 0.
    if (list.folded)
        sumInTiles (FoldedTaps { x, list, list.centreOffset >= 0 ? x + list.centreOffset : nullptr, list.centreTap },
                    count, out);
    else
        sumInTiles (PlainTaps { x, list }, count, out);
}

/** A decimator's line read in place: its history, then the block, from position first of the two together. */
struct LineParts
{
    const double* history;
    int historyLength;
    const double* block;
    // Not 0 only when the previous call stopped partway through a group of Factor inputs.
    int first;
};

/** out[4 j + p] = branch p's value j; built for the baseline and for AVX2. */
ORVALENT_VECTOR_CLONES void interleaveFour (const double* first, const double* second, const double* third,
                                            const double* fourth, int frames, double* out) noexcept
{
    for (int j = 0; j < frames; ++j)
    {
        out[4 * j] = first[j];
        out[4 * j + 1] = second[j];
        out[4 * j + 2] = third[j];
        out[4 * j + 3] = fourth[j];
    }
}

/**
    out[m] = sum of x[Factor m + i] weighted by the prototype, through the folded pairs: x is
    first split into its Factor phases of stride values, so each tap reads consecutive values for
    consecutive outputs; each phase is filled as far as the outputs reach.
*/
template <int Factor>
[[gnu::always_inline]] inline void decimateBody (const FirTapList& pairs, int stride, int reach, const LineParts& x,
                                                 int validLength, int outputs, double* out) noexcept
{
    // One stack array serves both factors, so it takes the size of the larger need.
    constexpr int maxPhaseValues = std::max (4 * FirDecimator4::phaseStride, 2 * FirDecimator2::phaseStride);
    double phases[maxPhaseValues];
    // Output m reads a row from place m up to m + reach, so outputs + reach values matter; zeros
    // follow them. The stride caps the length, so no row runs into the next.
    const int rowLength = std::min (stride, outputs + reach + lanes);

    for (int r = 0; r < Factor; ++r)
    {
        double* row = phases + r * stride;
        // Rounding up counts the positions r, r + Factor, .. below validLength. With Factor 4,
        // validLength 10 and r = 1 it gives (10 - 1 + 3) / 4 = 3, for positions 1, 5 and 9.
        const int available = std::clamp ((validLength - r + Factor - 1) / Factor, 0, rowLength);
        // Values before the block come from the history, the rest from the block itself.
        const int fromHistory = std::clamp ((x.historyLength - x.first - r + Factor - 1) / Factor, 0, available);
        const int start = x.first + r;
        int q = 0;
        for (; q < fromHistory; ++q)
            row[q] = x.history[start + Factor * q];
        // With Factor 4, 8 history values, first 0 and r = 1, positions 1 and 5 come from the
        // history; position 9 is then block[9 - 8], the block's second value.
        for (; q < available; ++q)
            row[q] = x.block[start + Factor * q - x.historyLength];
        std::fill (row + available, row + rowLength, 0.0);
    }

    // The centre needs no test here, since listDecimatorPairs sets it for each list it builds.
    sumInTiles (FoldedTaps { phases, pairs, phases + pairs.centreOffset, pairs.centreTap }, outputs, out);
}

/** The decimators' kernels, built for the baseline and for AVX2, chosen when the program starts. */
ORVALENT_VECTOR_CLONES void decimateBy4 (const FirTapList& pairs, int stride, int reach, const LineParts& x,
                                         int validLength, int outputs, double* out) noexcept
{
    decimateBody<4> (pairs, stride, reach, x, validLength, outputs, out);
}

/** The decimators' sums over rows already split into phases; built for the baseline and for AVX2. */
ORVALENT_VECTOR_CLONES void decimatePhases (const FirTapList& pairs, const double* rows, int outputs,
                                            double* out) noexcept
{
    // The rows are read where they lie, so history and new values must already stand in them
    // without a gap.
    sumInTiles (FoldedTaps { rows, pairs, rows + pairs.centreOffset, pairs.centreTap }, outputs, out);
}

ORVALENT_VECTOR_CLONES void decimateBy2 (const FirTapList& pairs, int stride, int reach, const LineParts& x,
                                         int validLength, int outputs, double* out) noexcept
{
    decimateBody<2> (pairs, stride, reach, x, validLength, outputs, out);
}

/** The branch's non-zero taps; a symmetric branch folded, its middle tap (if any) first, outer pairs first. */
void listBranchTaps (const double* taps, int numTaps, FirTapList& list) noexcept
{
    // Only exact equality counts, because folding applies one stored value to both sides. Taps 0,
    // 2, .., 26 of a half-band prototype mirror each other and fold into seven pairs.
    bool symmetric = true;
    for (int i = 0; i < numTaps / 2; ++i)
        symmetric = symmetric && taps[i] == taps[numTaps - 1 - i];

    // Starting from an empty list keeps a second set-up from appending to the old taps.
    list.clear (symmetric);
    if (symmetric)
    {
        for (int i = 0; i < numTaps / 2; ++i)
            if (taps[i] != 0.0)
                list.add (taps[i], i, numTaps - 1 - i);
        // With an odd number of taps the middle one has no partner and is kept apart from the
        // pairs.
        if (numTaps % 2 == 1 && taps[numTaps / 2] != 0.0)
        {
            list.centreOffset = numTaps / 2;
            list.centreTap = taps[numTaps / 2];
        }
        return;
    }

    // Skipping zeros pays most in branch 2 of the factor-4 filter: of its taps 2, 6, .., 138 only
    // the centre, 70, is not 0, so one multiplication per output remains.
    for (int i = 0; i < numTaps; ++i)
        if (taps[i] != 0.0)
            list.add (taps[i], i);
}

/**
    The decimator's symmetric taps folded over the split line: the centre tap, then for every
    non-zero tap i below the centre in ascending order the pair i, numTaps - 1 - i.
*/
void listDecimatorPairs (const double* taps, int numTaps, int factor, int stride, FirTapList& list) noexcept
{
    // Where a tap finds its first value in the split line. With factor 4, tap 70 belongs to row 2
    // at place 17, because 70 = 4 * 17 + 2.
    const auto offset = [factor, stride] (int tap) { return (tap % factor) * stride + tap / factor; };
    const int centre = (numTaps - 1) / 2;

    list.clear (true);
    list.centreOffset = offset (centre);
    list.centreTap = taps[centre];
    // Only the lower half is read, so the taps must be symmetric and odd in number, as both
    // prototypes are.
    for (int i = 0; i < centre; ++i)
        if (taps[i] != 0.0)
            list.add (taps[i], offset (i), offset (numTaps - 1 - i));
}
} // namespace

//==============================================================================
double roundHalfAwayFromZero (double x) noexcept
{
    // Written as a negation so that a NaN, which fails the comparison, is returned as it is, like
    // an infinity.
    if (! (std::abs (x) < twoToThe52))
        return x;
    // 2.5 gives floor (3.0) = 3; the last line takes -2.5 to ceil (-3.0) = -3.
    if (x >= 0.5)
        return std::floor (x + 0.5);
    // Needs its own case: the largest double below 0.5 becomes 1 when 0.5 is added, and floor
    // would return 1 for it.
    if (x > -0.5)
        return 0.0;
    return std::ceil (x - 0.5);
}

WorkingSampleRate chooseWorkingSampleRate (double hostRate, int targetMode) noexcept
{
    // The starting point for a rate not listed below. Its factor becomes the nearest whole
    // multiple of 48000, but at least 1: 22050 / 48000 rounds to 0 and is raised to 1.
    WorkingSampleRate result { 48000.0, 1.0, hostRate };

    if (hostRate == 44100.0)
        result = { 44100.0, 1.0, hostRate };
    else if (hostRate == 48000.0)
        result = { 48000.0, 1.0, hostRate };
    else if (hostRate == 88200.0)
        result = { 44100.0, 2.0, hostRate };
    else if (hostRate == 96000.0)
        result = { 48000.0, 2.0, hostRate };
    else if (hostRate == 176400.0)
        result = { 44100.0, 4.0, hostRate };
    else if (hostRate == 192000.0)
        result = { 48000.0, 4.0, hostRate };
    else
        result.factor = std::max (1.0, roundHalfAwayFromZero (hostRate / 48000.0));

    if (targetMode > 0)
    {
        // At 96000 Hz in mode 1 the factor 2 is below 4, so the working rate becomes 4 * 48000 =
        // 192000. At 192000 Hz the factor is already 4 and the host rate stays.
        const double multiple = targetMode == 1 ? 4.0 : 8.0;
        if (! (result.factor >= multiple))
            result.workingRate = multiple * result.familyRate;
    }
    return result;
}

// The factor the filters have to supply for the host rate to reach the target multiple: 96000 Hz
// in mode 1 needs 4 / 2 = 2. Rates are compared exactly, and one outside the six listed runs at
// factor 1 in any mode.
int chooseOversamplingFactor (double hostRate, int targetMode) noexcept
{
    if (targetMode <= 0)
        return 1;
    const int multiple = targetMode == 1 ? 4 : 8;
    if (hostRate == 44100.0 || hostRate == 48000.0)
        return multiple;
    if (hostRate == 88200.0 || hostRate == 96000.0)
        return multiple / 2;
    // These rates are already four times their family rate, so only the eightfold target leaves
    // something to do.
    if ((hostRate == 176400.0 || hostRate == 192000.0) && multiple == 8)
        return 2;
    return 1;
}

// False covers the multiples of 48000 and every unlisted rate alike.
bool isOfRateFamily44k1 (double hostRate) noexcept
{
    return hostRate == 44100.0 || hostRate == 88200.0 || hostRate == 176400.0;
}

// Can differ from the rate chooseWorkingSampleRate gives: 50000 Hz in mode 1 stays at 50000 here,
// because its oversampling factor is 1, and becomes 192000 there.
double chooseRunningSampleRate (double hostRate, int targetMode) noexcept
{
    return hostRate * chooseOversamplingFactor (hostRate, targetMode);
}

// Counts in host samples, so the delay of each filter pair is scaled down from the rate it runs
// at. 44100 Hz in mode 2 gives 1 + 35 + 16 / 4 = 40 and 96000 Hz in mode 1 gives 1 + 13 = 14.
// Bypass leaves just the unit delay.
int crossfeedCoreLatencySamples (double hostRate, int targetMode, bool bypassed) noexcept
{
    constexpr int unitDelay = 1;
    constexpr int byFourPair = (kaiserPrototypeTaps - 1) / 4;  // 70 + 70 taps at 4 fs
    constexpr int byTwoPair = (halfBandPrototypeTaps - 1) / 2; // 13 + 13 taps at 2 fs
    // 13 + 13 taps at 8 fs and the alignment, at 4 fs
    constexpr int alignedByTwoPairAtFourTimes = (halfBandPrototypeTaps - 1) / 2 + eightTimesAlignmentFrames;
    // A remainder would mean a latency that is not a whole number of host samples, and the
    // division below would silently drop it.
    static_assert (alignedByTwoPairAtFourTimes % 4 == 0);

    switch (bypassed ? 1 : chooseOversamplingFactor (hostRate, targetMode))
    {
        case 8: return unitDelay + byFourPair + alignedByTwoPairAtFourTimes / 4;
        case 4: return unitDelay + byFourPair;
        case 2: return unitDelay + byTwoPair;
        default: return unitDelay;
    }
}

//==============================================================================
void designKaiserSincPrototype (CrossfeedRateFamily family, double (&taps)[kaiserPrototypeTaps]) noexcept
{
    const double beta = family == CrossfeedRateFamily::rate44k1 ? kaiserBeta44k1 : kaiserBeta48k;
    const double windowNorm = besselI0 (beta);
    constexpr double pi = 3.14159265358979323846;

    for (int i = 0; i < kaiserPrototypeTaps; ++i)
    {
        const int offset = i - kaiserCentreTap;
        if (offset == 0)
        {
            taps[i] = 1.0;
            continue;
        }
        // The tap lists leave out a tap that equals 0.0, so these 34 of the 141 taps cost nothing
        // while filtering.
        if (offset % 4 == 0)
        {
            taps[i] = 0.0; // zeros of the sinc, exactly
            continue;
        }
        // Offset 1 gives 0.7071 / 0.7854 = 0.9003. For -offset both the sine and the divisor
        // change sign, so mirrored taps come out identical, which the folded lists rely on.
        const double sinc = sinOfQuarterPi (offset) / (pi * offset / 4.0);
        // Reaches exactly -1 and 1 at the two ends, where the root below is 0 and the window falls
        // to 1 / windowNorm. Within that range the root's argument cannot turn negative.
        const double r = (double) offset / (double) kaiserCentreTap;
        taps[i] = sinc * besselI0 (beta * std::sqrt (1.0 - r * r)) / windowNorm;
    }
}

const double* getHalfBandPrototype (CrossfeedRateFamily family) noexcept
{
    return family == CrossfeedRateFamily::rate44k1 ? halfBand88k2.taps : halfBand96k.taps;
}

//==============================================================================
void FirTapList::clear (bool foldedPairs) noexcept
{
    count = 0;
    folded = foldedPairs;
    // Marks a list without a centre tap, which interpolateBranch tests for.
    centreOffset = -1;
    centreTap = 0.0;
}

// Appends at count, so clear has to come first and count must still be below the length of the
// arrays. The second offset matters to folded lists only.
void FirTapList::add (double tap, int firstOffset, int secondOffset) noexcept
{
    first[count] = firstOffset;
    second[count] = secondOffset;
    taps[count++] = tap;
}

//==============================================================================
void FirStageProtocol::construct (CrossfeedRateFamily rateFamily) noexcept
{
    // Just marks the stage as new. Taps are computed and the history is cleared when the first
    // step finds the state not set up, by which time the family must be right.
    deleted = false;
    setupState = CrossfeedStageSetup::notSetUp;
    family = rateFamily;
}

namespace
{
// Changes flags only and frees nothing; a stage that was not set up keeps its state. Because
// released is not setUp, a later step would build the stage again with an empty history.
template <typename Stage>
void releaseFirStage (Stage& stage) noexcept
{
    stage.deleted = true;
    if (stage.setupState == CrossfeedStageSetup::setUp)
        stage.setupState = CrossfeedStageSetup::released;
    stage.filterState.deleted = true;
    if (stage.filterState.setupState == CrossfeedStageSetup::setUp)
        stage.filterState.setupState = CrossfeedStageSetup::released;
}
} // namespace

//==============================================================================

template <int Factor, int Taps>
void FirInterpolator<Factor, Taps>::setUp() noexcept
{
    setupState = CrossfeedStageSetup::setUp;

    double prototype[(std::size_t) Taps];
    loadPrototype (family, prototype, Taps);
    for (int p = 0; p < Factor; ++p)
        for (int k = 0; k < branchTaps; ++k)
        {
            // Output p of each group of Factor uses taps p, p + Factor and so on. They are stored
            // backwards, so the first tap meets the newest value of the line, and places past the
            // end of the prototype hold 0.
            const int tap = Factor * k + p;
            branches[p][branchTaps - 1 - k] = tap < Taps ? prototype[tap] : 0.0;
        }
    for (int p = 0; p < Factor; ++p)
        listBranchTaps (branches[p], branchTaps, branchLists[p]);

    filterState.deleted = false;
    // Makes setUpOnFirstStep clear the line next, so newly built taps do not run over an old
    // history.
    filterState.setupState = CrossfeedStageSetup::notSetUp;
    setupComplete = true;
}

// Runs at the start of each step and does nothing once both states are setUp. The taps and the
// history have separate states, so the history can be renewed without designing the filter again.
template <int Factor, int Taps>
void FirInterpolator<Factor, Taps>::setUpOnFirstStep() noexcept
{
    if (setupState != CrossfeedStageSetup::setUp)
        setUp();
    if (filterState.setupState != CrossfeedStageSetup::setUp)
    {
        std::memset (filterState.line, 0, sizeof (filterState.line));
        filterState.setupState = CrossfeedStageSetup::setUp;
    }
}

template <int Factor, int Taps>
void FirInterpolator<Factor, Taps>::step (const double* input, int frames, double* output) noexcept
{
    // For a frame count within the limit, the right input column directly follows the left one.
    step (input, frames, output, clampFrames (frames, CrossfeedStageLimits::maxHostFrames));
}

// Appends each channel to its saved history, filters it once per branch and weaves the branches
// back into time order, giving Factor outputs per input frame.
template <int Factor, int Taps>
void FirInterpolator<Factor, Taps>::step (const double* input, int frames, double* output, int columnStride) noexcept
{
    setUpOnFirstStep();
    frames = clampFrames (frames, CrossfeedStageLimits::maxHostFrames);

    for (int channel = 0; channel < CrossfeedStageLimits::channels; ++channel)
    {
        double* line = filterState.line[channel];
        std::copy (input + channel * columnStride, input + channel * columnStride + frames, line + historyLength);

        for (int p = 0; p < Factor; ++p)
            interpolateBranch (branchLists[p], line, frames, branchOutput[p]);

        // The output columns are packed: at factor 4 with 128 frames the right channel starts at
        // 512.
        double* out = output + channel * Factor * frames;
        if constexpr (Factor == 4)
            interleaveFour (branchOutput[0], branchOutput[1], branchOutput[2], branchOutput[3], frames, out);
        else
            for (int j = 0; j < frames; ++j)
                for (int p = 0; p < Factor; ++p)
                    out[Factor * j + p] = branchOutput[p][j];

        // The newest historyLength values become the next call's history. The ranges overlap when
        // frames is below historyLength, hence memmove.
        std::memmove (line, line + frames, sizeof (double) * historyLength);
    }
}

// Filters as step does but leaves the branches apart: output p of frame j goes to place j of row
// channel * Factor + p. At factor 4 the right channel's branch 2 is row 1 * 4 + 2 = 6. Rows would
// overwrite each other if branchStride were below frames.
template <int Factor, int Taps>
void FirInterpolator<Factor, Taps>::stepIntoBranches (const double* input, int frames, int columnStride,
                                                      double* branchOutputs, int branchStride) noexcept
{
    setUpOnFirstStep();
    frames = clampFrames (frames, CrossfeedStageLimits::maxHostFrames);

    for (int channel = 0; channel < CrossfeedStageLimits::channels; ++channel)
    {
        double* line = filterState.line[channel];
        std::copy (input + channel * columnStride, input + channel * columnStride + frames, line + historyLength);

        for (int p = 0; p < Factor; ++p)
            interpolateBranch (branchLists[p], line, frames, branchOutputs + (channel * Factor + p) * branchStride);

        std::memmove (line, line + frames, sizeof (double) * historyLength);
    }
}

// The taps survive; only the memory of earlier input goes.
template <int Factor, int Taps>
void FirInterpolator<Factor, Taps>::reset() noexcept
{
    std::memset (filterState.line, 0, sizeof (filterState.line));
}

template <int Factor, int Taps>
void FirInterpolator<Factor, Taps>::release() noexcept
{
    releaseFirStage (*this);
}

//==============================================================================

template <int Factor, int Taps>
void FirDecimator<Factor, Taps>::setUp() noexcept
{
    setupState = CrossfeedStageSetup::setUp;

    double prototype[(std::size_t) Taps];
    loadPrototype (family, prototype, Taps);
    for (int k = 0; k < Taps; ++k)
        taps[Taps - 1 - k] = prototype[k] / Factor;
    listDecimatorPairs (taps, Taps, Factor, phaseStride, pairs);

    filterState.deleted = false;
    filterState.setupState = CrossfeedStageSetup::notSetUp;
    setupComplete = true;
}

template <int Factor, int Taps>
int FirDecimator<Factor, Taps>::step (const double* input, int inputFrames, double* output) noexcept
{
    // The -1 packs the output columns, so the right one starts after as many values as this call
    // produces.
    return step (input, inputFrames, output, -1);
}

// Goes through reset rather than just zeroing the line, because the phase needs its starting value
// as well.
template <int Factor, int Taps>
void FirDecimator<Factor, Taps>::setUpOnFirstStep() noexcept
{
    if (setupState != CrossfeedStageSetup::setUp)
        setUp();
    if (filterState.setupState != CrossfeedStageSetup::setUp)
    {
        reset();
        filterState.setupState = CrossfeedStageSetup::setUp;
    }
}

// The history lives in filterState.line or, after a successful takePhases, in the phase rows;
// historyInPhases tells which. step reads the line, so it calls this first. At factor 4, value 6
// comes back from row 2, place 1.
template <int Factor, int Taps>
void FirDecimator<Factor, Taps>::moveHistoryToLine() noexcept
{
    if (! historyInPhases)
        return;
    for (int channel = 0; channel < CrossfeedStageLimits::channels; ++channel)
        for (int i = 0; i < historyLength; ++i)
            filterState.line[channel][i] = phaseLines[channel][(i % Factor) * phaseStride + i / Factor];
    historyInPhases = false;
}

// Readies the phase rows for a block written straight into them. After a true result the new
// values belong in each row from place historyRows on, followed by stepFromPhases with the same
// inputFrames. After false the history is still where it was, and step can take the block.
template <int Factor, int Taps>
bool FirDecimator<Factor, Taps>::takePhases (int inputFrames) noexcept
{
    static_assert (historyLength % Factor == 0 && historyRows == (Taps - 1) / Factor);
    setUpOnFirstStep();
    // Only whole groups that start on a group boundary qualify: each row then gains the same
    // number of values and the phase ends where it began. The last condition keeps history, new
    // values and padding within one row.
    if (filterState.phase != Factor - 1 || inputFrames <= 0 || inputFrames % Factor != 0 ||
        inputFrames / Factor + historyRows + lanes > phaseStride)
        return false;

    if (! historyInPhases)
    {
        for (int channel = 0; channel < CrossfeedStageLimits::channels; ++channel)
            for (int r = 0; r < Factor; ++r)
                for (int q = 0; q < historyRows; ++q)
                    phaseLines[channel][r * phaseStride + q] = filterState.line[channel][r + Factor * q];
        historyInPhases = true;
    }
    return true;
}

// Relies on a true result from takePhases for the same block. It leaves filterState.phase alone,
// since whole groups do not move it.
template <int Factor, int Taps>
int FirDecimator<Factor, Taps>::stepFromPhases (int inputFrames, double* output, int columnStride) noexcept
{
    // As step with the line split the same way: each phase row's values, then zeros for the last tile of four.
    const int outputs = inputFrames / Factor;
    for (int channel = 0; channel < CrossfeedStageLimits::channels; ++channel)
    {
        double* rows = phaseLines[channel];
        for (int r = 0; r < Factor; ++r)
            std::fill (rows + r * phaseStride + historyRows + outputs,
                       rows + r * phaseStride + std::min (phaseStride, historyRows + outputs + lanes), 0.0);

        decimatePhases (pairs, rows, outputs, output + channel * columnStride);

        // The last historyRows values of each row become its history in place, which saves moving
        // them through filterState.line between such calls.
        for (int r = 0; r < Factor; ++r)
            std::memmove (rows + r * phaseStride, rows + r * phaseStride + outputs, sizeof (double) * historyRows);
    }
    return outputs;
}

template <int Factor, int Taps>
int FirDecimator<Factor, Taps>::step (const double* input, int inputFrames, double* output, int columnStride) noexcept
{
    setUpOnFirstStep();
    moveHistoryToLine();

    const int frames = clampFrames (inputFrames, maxInputFrames);
    // The first input of this block that yields an output. At factor 4 with phase 3 and 10 frames
    // it is 0, and inputs 0, 4 and 8 give 3 outputs. The phase then becomes (3 + 10) % 4 = 1, so
    // the next block starts at its input 2, four inputs after the last one used.
    const int firstOutputInput = Factor - 1 - filterState.phase;
    const int outputs = frames > firstOutputInput ? (frames - 1 - firstOutputInput) / Factor + 1 : 0;
    const int stride = columnStride < 0 ? outputs : columnStride;

    for (int channel = 0; channel < CrossfeedStageLimits::channels; ++channel)
    {
        double* line = filterState.line[channel];
        // Columns lie inputFrames apart even if frames was clamped, so the unclamped count locates
        // the right channel.
        const double* block = input + channel * inputFrames;

        const LineParts x { line, historyLength, block, firstOutputInput };
        const auto validLength = historyLength + frames - firstOutputInput;
        constexpr int reach = (Taps - 1) / Factor;
        if constexpr (Factor == 4)
            decimateBy4 (pairs, phaseStride, reach, x, validLength, outputs, output + channel * stride);
        else
            decimateBy2 (pairs, phaseStride, reach, x, validLength, outputs, output + channel * stride);

        // The history keeps the last historyLength values of history and block together.
        if (frames >= historyLength)
        {
            std::copy (block + frames - historyLength, block + frames, line);
        }
        else
        {
            // The older values slide down before the block fills the freed end; in the other order
            // the block would overwrite values still to be moved.
            std::memmove (line, line + frames, sizeof (double) * (size_t) (historyLength - frames));
            std::copy (block, block + frames, line + historyLength - frames);
        }
    }

    filterState.phase = (filterState.phase + frames) % Factor;
    return outputs;
}

template <int Factor, int Taps>
void FirDecimator<Factor, Taps>::reset() noexcept
{
    // With the flag down the zeroed line is the history, so values left in the phase rows cannot
    // return.
    historyInPhases = false;
    // With this phase the very first input already yields an output.
    filterState.phase = Factor - 1;
    std::memset (filterState.line, 0, sizeof (filterState.line));
}

template <int Factor, int Taps>
void FirDecimator<Factor, Taps>::release() noexcept
{
    releaseFirStage (*this);
}

// The member functions are defined in this source file, so these are the combinations other files
// can link against. In step, a factor other than 4 goes to decimateBy2, which fits because 2 is
// the only other factor here.
template struct FirInterpolator<4, kaiserPrototypeTaps>;
template struct FirInterpolator<2, halfBandPrototypeTaps>;
template struct FirDecimator<4, kaiserPrototypeTaps>;
template struct FirDecimator<2, halfBandPrototypeTaps>;

//==============================================================================
void BiquadStage::construct() noexcept
{
    setupState = CrossfeedStageSetup::notSetUp;
    initialValue = 0.0;
}

void BiquadStage::reset() noexcept
{
    for (auto& channel : delay)
        channel[0] = channel[1] = initialValue;
}

// Fills the delays once, before the first block after construct; later blocks continue from the
// delays the last one left.
void BiquadStage::setUpOnFirstStep() noexcept
{
    if (setupState != CrossfeedStageSetup::setUp)
    {
        setupState = CrossfeedStageSetup::setUp;
        reset();
    }
}

namespace
{
/** One channel's transposed direct form II section: coefficients and its two delay elements. */
struct BiquadLane
{
    // Index 3 of the coefficient array is not read: the recursion takes the section as already
    // scaled to a leading feedback coefficient of 1.
    double b0, b1, b2, a1, a2;
    double z1, z2;

    BiquadLane (const double (&c)[6], const double (&delay)[2]) noexcept
        : b0 (c[0]), b1 (c[1]), b2 (c[2]), a1 (c[4]), a2 (c[5]), z1 (delay[0]), z2 (delay[1])
    {
    }

    [[gnu::always_inline]] double operator() (double v) noexcept
    {
        const double y = b0 * v + z1;
        // Must come before the z2 update, because it needs the old z2. With b0 = 1, a1 = -0.5 and
        // the rest 0, a single 1 at the input gives 1, 0.5, 0.25 and so on.
        z1 = b1 * v + z2 - a1 * y;
        z2 = b2 * v - a2 * y;
        return y;
    }

    void storeInto (double (&delay)[2]) const noexcept
    {
        delay[0] = z1;
        delay[1] = z2;
    }
};
} // namespace

void BiquadStage::step (const double* input, int frames, const double (&coefficients)[6], double* output) noexcept
{
    setUpOnFirstStep();

    BiquadLane left (coefficients, delay[0]), right (coefficients, delay[1]);
    const double* inRight = input + frames;
    double* outRight = output + frames;

    // Both channels in one loop: two independent recursions the processor can overlap.
    for (int i = 0; i < frames; ++i)
    {
        // Both inputs are read before either output is written, so output may be the same array as
        // input.
        const double vl = input[i], vr = inRight[i];
        output[i] = left (vl);
        outRight[i] = right (vr);
    }

    // The loop works on copies, so without this the next block would start from stale delays.
    left.storeInto (delay[0]);
    right.storeInto (delay[1]);
}

namespace
{
/** The four recursions of a pair side by side (first left, first right, second left, second right), each lane
    with the same operations in the same order as BiquadLane. Built for the baseline and for AVX2. */
ORVALENT_VECTOR_CLONES void stepFourLanes (const double (&firstCoefficients)[6], const double (&secondCoefficients)[6],
                                           double (&z1Lanes)[lanes], double (&z2Lanes)[lanes], const double* input,
                                           int frames, double* firstOutput, double* secondOutput) noexcept
{
    // Lanes 0 and 1 get the first section's coefficient, lanes 2 and 3 the second's, in the order
    // in which stepPair packs the delays.
    const auto pairOf = [&] (int index)
    {
        return Lanes { firstCoefficients[index], firstCoefficients[index], secondCoefficients[index],
                       secondCoefficients[index] };
    };
    const Lanes b0 = pairOf (0), b1 = pairOf (1), b2 = pairOf (2), a1 = pairOf (4), a2 = pairOf (5);
    Lanes z1 = loadAt<Lanes> (z1Lanes), z2 = loadAt<Lanes> (z2Lanes);
    const double* inRight = input + frames;

    for (int i = 0; i < frames; ++i)
    {
        const double vl = input[i], vr = inRight[i];
        // Both sections receive the same input: they run in parallel, not one after the other.
        const Lanes v { vl, vr, vl, vr };
        const Lanes y = b0 * v + z1;
        z1 = b1 * v + z2 - a1 * y;
        z2 = b2 * v - a2 * y;
        firstOutput[i] = y[0];
        firstOutput[frames + i] = y[1];
        secondOutput[i] = y[2];
        secondOutput[frames + i] = y[3];
    }

    std::memcpy (z1Lanes, &z1, sizeof (z1));
    std::memcpy (z2Lanes, &z2, sizeof (z2));
}
} // namespace

// Does the work of two step calls on the same input in one loop. The two stages must be different
// objects, since otherwise the second's delays would overwrite the first's on the way back.
void BiquadStage::stepPair (BiquadStage& first, const double (&firstCoefficients)[6], double* firstOutput,
                            BiquadStage& second, const double (&secondCoefficients)[6], double* secondOutput,
                            const double* input, int frames) noexcept
{
    first.setUpOnFirstStep();
    second.setUpOnFirstStep();

    // Regroups delay[channel][element] so that each array holds one element for all four
    // recursions.
    double z1[lanes] { first.delay[0][0], first.delay[1][0], second.delay[0][0], second.delay[1][0] };
    double z2[lanes] { first.delay[0][1], first.delay[1][1], second.delay[0][1], second.delay[1][1] };
    stepFourLanes (firstCoefficients, secondCoefficients, z1, z2, input, frames, firstOutput, secondOutput);

    // Unpacks in the same lane order; a swapped index would hand one channel the past of the
    // other.
    first.delay[0][0] = z1[0];
    first.delay[1][0] = z1[1];
    second.delay[0][0] = z1[2];
    second.delay[1][0] = z1[3];
    first.delay[0][1] = z2[0];
    first.delay[1][1] = z2[1];
    second.delay[0][1] = z2[2];
    second.delay[1][1] = z2[3];
}
