#include "dsp/CrossfeedCore.h"

#include "dsp/CrossfeedFilterDesign.h"
#include "dsp/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
constexpr int designInputCount = 7;

void setIdentity (double (&coefficients)[6]) noexcept
{
    const double identity[6] = { 1.0, 0.0, 0.0, 1.0, 0.0, 0.0 };
    std::copy (identity, identity + 6, coefficients);
}

void resetRegulationMemory (RegulationState& r) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        r.gain[ch] = 1.0;
        r.inputRms[ch] = r.outputRms[ch] = 0.0;
        r.nextInputRms[ch] = r.nextOutputRms[ch] = 0.0;
        r.limiterGain[ch] = 1.0;
    }
}

template <typename Stage>
void resetIfSetUp (Stage& stage) noexcept
{
    if (stage.setupState == CrossfeedStageSetup::setUp && stage.filterState.setupState == CrossfeedStageSetup::setUp)
        stage.reset();
}

void constructStages (CrossfeedCoreState& s) noexcept
{
    s.upsampler44.construct (CrossfeedRateFamily::rate44k1);
    s.upsampler48.construct (CrossfeedRateFamily::rate48k);
    s.upsampler88.construct (CrossfeedRateFamily::rate44k1);
    s.upsampler96.construct (CrossfeedRateFamily::rate48k);
    s.downsampler44.construct (CrossfeedRateFamily::rate44k1);
    s.downsampler48.construct (CrossfeedRateFamily::rate48k);
    s.downsampler88.construct (CrossfeedRateFamily::rate44k1);
    s.downsampler96.construct (CrossfeedRateFamily::rate48k);
    s.lowpass.construct();
    s.highShelf.construct();
    s.stagesConstructed = true;
}

void clearAlignmentDelay (CrossfeedCoreState& s) noexcept
{
    for (auto& channel : s.alignmentDelay)
        std::fill (std::begin (channel), std::end (channel), 0.0);
}

void resetForRateChange (CrossfeedCoreState& s, double sampleRate, double targetMode) noexcept
{
    resetIfSetUp (s.upsampler44);
    resetIfSetUp (s.upsampler48);
    resetIfSetUp (s.upsampler88);
    resetIfSetUp (s.upsampler96);
    resetIfSetUp (s.downsampler44);
    resetIfSetUp (s.downsampler48);
    resetIfSetUp (s.downsampler88);
    resetIfSetUp (s.downsampler96);
    for (auto* biquad : { &s.lowpass, &s.highShelf })
        if (biquad->setupState == CrossfeedStageSetup::setUp)
            biquad->reset();

    clearAlignmentDelay (s);

    resetRegulationMemory (s.regulation);
    s.delayedSample[0] = s.delayedSample[1] = 0.0;
    s.firstChunk = true;
    s.lastSampleRate = sampleRate;
    s.lastTargetMode = targetMode;
    s.coefficientsValid = false;
}

/** The target mode as an integer; only off (0 or less), 1 and 2 or more are told apart. */
int targetModeFrom (double received) noexcept
{
    const double rounded = roundHalfAwayFromZero (received);
    return rounded >= 2.0 ? 2 : rounded >= 1.0 ? 1 : rounded <= -1.0 ? -1 : 0;
}

/** Unit delay: row 0 takes the previous call's last input, rows 1.. the input shifted by one. */
void applyUnitDelay (CrossfeedCoreState& s, const double* input, int n, double* delayed) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        const double* in = input + ch * n;
        double* out = delayed + ch * n;
        out[0] = s.firstChunk ? 0.0 : s.delayedSample[ch];
        std::copy (in, in + n - 1, out + 1);
        s.delayedSample[ch] = in[n - 1];
    }
    s.firstChunk = false;
}

/** The unit delay and the input gain in one pass: input[i] = inputGain * delayed[i], delayed as applyUnitDelay has it.
 */
void applyUnitDelayAndGain (CrossfeedCoreState& s, const double* input, int n, double inputGain,
                            double* gained) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        const double* in = input + ch * n;
        double* out = gained + ch * n;
        out[0] = inputGain * (s.firstChunk ? 0.0 : s.delayedSample[ch]);
        for (int i = 1; i < n; ++i)
            out[i] = inputGain * in[i - 1];
        s.delayedSample[ch] = in[n - 1];
    }
    s.firstChunk = false;
}

/** output[i] = values[i] * gain; built for the baseline and for AVX2. */
ORVALENT_VECTOR_CLONES void scaleInto (const double* values, int count, double gain, double* output) noexcept
{
    for (int i = 0; i < count; ++i)
        output[i] = values[i] * gain;
}

// Four values side by side; they stay inside this file, so the baseline build passing them in two halves
// changes no interface.
#pragma GCC diagnostic ignored "-Wpsabi"
using FourValues = double __attribute__ ((vector_size (4 * sizeof (double))));

/**
    Scales the values in place and returns the largest magnitude, from 0 (a NaN never counts, as with
    std::max (peak, std::abs (value)) one value after the other, so the order of the values does not
    matter). Built for the baseline and for AVX2.
*/
ORVALENT_VECTOR_CLONES double scaleAndFindPeak (double* values, int count, double gain) noexcept
{
    FourValues peaks {};
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        FourValues v;
        std::memcpy (&v, values + i, sizeof (v));
        v *= gain;
        std::memcpy (values + i, &v, sizeof (v));
        const FourValues magnitude = v < 0.0 ? -v : v;
        peaks = peaks < magnitude ? magnitude : peaks;
    }

    double peak = 0.0;
    for (int lane = 0; lane < 4; ++lane)
        peak = std::max (peak, peaks[lane]);
    for (; i < count; ++i)
    {
        values[i] *= gain;
        peak = std::max (peak, std::abs (values[i]));
    }
    return peak;
}

void designIfChanged (CrossfeedCoreState& s, const CrossfeedCoreParameters& p, double designRate) noexcept
{
    const double inputs[designInputCount] = { p.cutoffHz, p.highShelfHz, p.feedbackDb,   p.boostDb,
                                              p.enableFc, p.approach,    p.legacyWarping };
    if (s.coefficientsValid && std::equal (inputs, inputs + designInputCount, s.designedFor))
        return;

    const double shelfCorner = p.enableFc != 0.0
                                   ? p.highShelfHz
                                   : autoHighShelfCornerHz (p.cutoffHz, p.feedbackDb, p.boostDb, designRate / 2.0);
    const auto design =
        designCrossfeedFilters (p.cutoffHz, shelfCorner, p.feedbackDb, p.boostDb, p.approach != 0.0, designRate);

    std::copy (design.lowpass, design.lowpass + 6, s.lowpassCoefficients);
    std::copy (design.highShelf, design.highShelf + 6, s.highShelfCoefficients);
    std::copy (inputs, inputs + designInputCount, s.designedFor);
    s.coefficientsValid = true;
}

FirInterpolator4& byFourUpsampler (CrossfeedCoreState& s, double sampleRate) noexcept
{
    return isOfRateFamily44k1 (sampleRate) ? s.upsampler44 : s.upsampler48;
}

FirInterpolator2& byTwoUpsampler (CrossfeedCoreState& s, double sampleRate) noexcept
{
    return isOfRateFamily44k1 (sampleRate) ? s.upsampler88 : s.upsampler96;
}

FirDecimator4& byFourDownsampler (CrossfeedCoreState& s, double sampleRate) noexcept
{
    return isOfRateFamily44k1 (sampleRate) ? s.downsampler44 : s.downsampler48;
}

FirDecimator2& byTwoDownsampler (CrossfeedCoreState& s, double sampleRate) noexcept
{
    return isOfRateFamily44k1 (sampleRate) ? s.downsampler88 : s.downsampler96;
}

/** Delays each column of rows values (at least the delay's length) by the alignment frames, in place. */
void delayForAlignment (CrossfeedCoreState& s, double* block, int rows) noexcept
{
    constexpr int length = eightTimesAlignmentFrames;
    for (int ch = 0; ch < 2; ++ch)
    {
        double* column = block + ch * rows;
        double last[length];
        std::copy (column + rows - length, column + rows, last);
        std::memmove (column + length, column, sizeof (double) * (size_t) (rows - length));
        std::copy (std::begin (s.alignmentDelay[ch]), std::end (s.alignmentDelay[ch]), column);
        std::copy (last, last + length, s.alignmentDelay[ch]);
    }
}

// Four rows side by side; they stay inside this file, so the baseline build passing them in two halves
// changes no interface.
#pragma GCC diagnostic ignored "-Wpsabi"
using FourRows = double __attribute__ ((vector_size (4 * sizeof (double))));

[[gnu::always_inline]] inline FourRows loadRows (const double* from) noexcept
{
    FourRows rows;
    std::memcpy (&rows, from, sizeof (rows));
    return rows;
}

/** The mix of one row, or of four side by side: the same operations in the same order either way. */
template <typename Value>
[[gnu::always_inline]] inline void mixRow (Value hl, Value hr, Value ll, Value lr, Value pl, Value pr,
                                           double directPath, double crossPath, double midGain, double sideGain,
                                           double wet, double dry, Value& yl, Value& yr) noexcept
{
    const Value xl = directPath * hl + crossPath * lr;
    const Value xr = directPath * hr + crossPath * ll;
    const Value mid = (xl + xr) * midGain;
    const Value side = (xl - xr) * sideGain;
    yl = wet * (mid + side) + dry * pl;
    yr = wet * (mid - side) + dry * pr;
}

/** The row loop of mixCrossfeed, four rows at a time; mixed may be shelved. Built for the baseline and for AVX2. */
ORVALENT_VECTOR_CLONES void mixRows (const double* working, const double* shelved, const double* lowpassed, int rows,
                                     double directPath, double crossPath, double midGain, double sideGain, double wet,
                                     double dry, double* mixed) noexcept
{
    const double *pl = working, *pr = working + rows;
    const double *hl = shelved, *hr = shelved + rows;
    const double *ll = lowpassed, *lr = lowpassed + rows;
    double *yl = mixed, *yr = mixed + rows;

    int i = 0;
    for (; i + 4 <= rows; i += 4)
    {
        FourRows left, right;
        mixRow (loadRows (hl + i), loadRows (hr + i), loadRows (ll + i), loadRows (lr + i), loadRows (pl + i),
                loadRows (pr + i), directPath, crossPath, midGain, sideGain, wet, dry, left, right);
        std::memcpy (yl + i, &left, sizeof (left));
        std::memcpy (yr + i, &right, sizeof (right));
    }

    for (; i < rows; ++i)
        mixRow (hl[i], hr[i], ll[i], lr[i], pl[i], pr[i], directPath, crossPath, midGain, sideGain, wet, dry, yl[i],
                yr[i]);
}

/**
    The high shelf and lowpass of each row as BiquadStage::stepPair runs them, and the row's mix as mixRows
    has it, in one pass over the four branches of the by-4 interpolation of a tile: branch p's value j of
    channel c at branches[(4 c + p) * branchStride + j] is row 4 j + p, whose mix goes to value j of phase
    row p (rows phaseStride apart, after historyRows values). The recursions bound the loop; the mix fills
    the time they leave. Built for the baseline and for AVX2.
*/
ORVALENT_VECTOR_CLONES void filterAndMixIntoPhases (const double (&shelfCoefficients)[6],
                                                    const double (&lowpassCoefficients)[6], double (&z1Lanes)[4],
                                                    double (&z2Lanes)[4], const double* branches, int branchStride,
                                                    int frames, double directPath, double crossPath, double midGain,
                                                    double sideGain, double wet, double dry, double* leftRows,
                                                    double* rightRows, int phaseStride, int historyRows) noexcept
{
    const auto pairOf = [&] (int index)
    {
        return FourRows { shelfCoefficients[index], shelfCoefficients[index], lowpassCoefficients[index],
                          lowpassCoefficients[index] };
    };
    const FourRows b0 = pairOf (0), b1 = pairOf (1), b2 = pairOf (2), a1 = pairOf (4), a2 = pairOf (5);
    FourRows z1 = loadRows (z1Lanes), z2 = loadRows (z2Lanes);

    for (int j = 0; j < frames; ++j)
        for (int p = 0; p < 4; ++p)
        {
            const double vl = branches[p * branchStride + j], vr = branches[(4 + p) * branchStride + j];
            const FourRows v { vl, vr, vl, vr };
            const FourRows y = b0 * v + z1;
            z1 = b1 * v + z2 - a1 * y;
            z2 = b2 * v - a2 * y;

            double yl, yr;
            mixRow (y[0], y[1], y[2], y[3], vl, vr, directPath, crossPath, midGain, sideGain, wet, dry, yl, yr);
            leftRows[p * phaseStride + historyRows + j] = yl;
            rightRows[p * phaseStride + historyRows + j] = yr;
        }

    std::memcpy (z1Lanes, &z1, sizeof (z1));
    std::memcpy (z2Lanes, &z2, sizeof (z2));
}

/** The gains of the crossfeed sum, focus and width on mid and side, and the wet/dry mix. */
struct MixGains
{
    double directPath, crossPath, midGain, sideGain, wet, dry;
};

/** Works the gains out again only when one of their parameters changed (compared bit for bit, so a signed zero or a
    NaN is worked out as it comes). */
void updateGains (CrossfeedCoreState& s, const CrossfeedCoreParameters& p) noexcept
{
    const double inputs[8] = { p.inputDb, p.feedbackDb, p.boostDb, p.wetDry, p.focus, p.width, p.outputDb, p.outTrim };
    if (s.gainsValid && std::memcmp (inputs, s.gainsFor, sizeof (inputs)) == 0)
        return;

    const auto branch = crossfeedBranchGains (p.feedbackDb, p.boostDb);
    const auto weights = crossfeedMixWeights (p.wetDry);
    const double gains[8] = { decibelsToGain (p.inputDb),
                              branch.directPath,
                              branch.crossPath,
                              0.5 * decibelsToGain (p.focus),
                              0.5 * decibelsToGain (p.width),
                              weights.wet,
                              weights.dry,
                              decibelsToGain (p.outputDb) * std::pow (10.0, -p.outTrim / 20.0) };
    std::memcpy (s.gainsFor, inputs, sizeof (inputs));
    std::memcpy (s.gains, gains, sizeof (gains));
    s.gainsValid = true;
}

/** Crossfeed sum, focus and width on mid and side, and the wet/dry mix against the working input. */
void mixCrossfeed (const double* working, const double* shelved, const double* lowpassed, int rows, const MixGains& g,
                   double* mixed) noexcept
{
    mixRows (working, shelved, lowpassed, rows, g.directPath, g.crossPath, g.midGain, g.sideGain, g.wet, g.dry, mixed);
}
/** Interpolation, filters, mix and decimation of one tile at four times the rate, without the interleaved
    blocks between them; false, doing nothing, when the decimator cannot take the tile split into phases. */
bool filterAndMixByFour (CrossfeedCoreState& s, double sampleRate, const double* input, int frames, int stride,
                         const MixGains& g, double* result) noexcept
{
    auto& upsampler = byFourUpsampler (s, sampleRate);
    auto& downsampler = byFourDownsampler (s, sampleRate);
    if (! downsampler.takePhases (4 * frames))
        return false;

    auto* branches = s.scratch.working;
    upsampler.stepIntoBranches (input, frames, stride, branches, crossfeedTileFrames);

    s.highShelf.setUpOnFirstStep();
    s.lowpass.setUpOnFirstStep();
    double z1[4] { s.highShelf.delay[0][0], s.highShelf.delay[1][0], s.lowpass.delay[0][0], s.lowpass.delay[1][0] };
    double z2[4] { s.highShelf.delay[0][1], s.highShelf.delay[1][1], s.lowpass.delay[0][1], s.lowpass.delay[1][1] };
    filterAndMixIntoPhases (s.highShelfCoefficients, s.lowpassCoefficients, z1, z2, branches, crossfeedTileFrames,
                            frames, g.directPath, g.crossPath, g.midGain, g.sideGain, g.wet, g.dry,
                            downsampler.phaseRows (0), downsampler.phaseRows (1), FirDecimator4::phaseStride,
                            FirDecimator4::historyRows);
    for (int ch = 0; ch < 2; ++ch)
    {
        s.highShelf.delay[ch][0] = z1[ch];
        s.highShelf.delay[ch][1] = z2[ch];
        s.lowpass.delay[ch][0] = z1[2 + ch];
        s.lowpass.delay[ch][1] = z2[2 + ch];
    }

    downsampler.stepFromPhases (4 * frames, result, stride);
    return true;
}
} // namespace

//==============================================================================
void initialiseCrossfeedCore (CrossfeedCoreState& s) noexcept
{
    for (bool* deleted :
         { &s.upsampler44.deleted, &s.upsampler48.deleted, &s.upsampler88.deleted, &s.upsampler96.deleted,
           &s.downsampler44.deleted, &s.downsampler48.deleted, &s.downsampler88.deleted, &s.downsampler96.deleted })
        *deleted = true;
    s.stagesConstructed = false;
    setIdentity (s.lowpassCoefficients);
    setIdentity (s.highShelfCoefficients);
    s.coefficientsValid = false;
    resetRegulationMemory (s.regulation);
    s.delayedSample[0] = s.delayedSample[1] = 0.0;
    s.firstChunk = true;
    s.lastSampleRate = -1.0;
    s.lastTargetMode = -1.0;
    std::fill (s.designedFor, s.designedFor + designInputCount, -1.0);
    s.gainsValid = false;
    clearAlignmentDelay (s);
}

void releaseCrossfeedCore (CrossfeedCoreState& s) noexcept
{
    s.downsampler96.release();
    s.downsampler88.release();
    s.downsampler48.release();
    s.downsampler44.release();
    s.upsampler96.release();
    s.upsampler88.release();
    s.upsampler48.release();
    s.upsampler44.release();
}

int upsampleToRunningRate (CrossfeedCoreState& s, double sampleRate, int factor, const double* x, int n, int stride,
                           double* working) noexcept
{
    if (! s.stagesConstructed)
        constructStages (s);

    switch (factor)
    {
        case 8:
            byFourUpsampler (s, sampleRate).step (x, n, s.scratch.fourTimes, stride);
            byTwoUpsampler (s, sampleRate).step (s.scratch.fourTimes, 4 * n, working);
            break;
        case 4: byFourUpsampler (s, sampleRate).step (x, n, working, stride); break;
        case 2: byTwoUpsampler (s, sampleRate).step (x, n, working, stride); break;
        default:
            factor = 1;
            std::copy (x, x + n, working);
            std::copy (x + stride, x + stride + n, working + n);
            break;
    }
    return n * factor;
}

int downsampleToHostRate (CrossfeedCoreState& s, double sampleRate, int factor, const double* y, int rows,
                          double* result, int stride) noexcept
{
    if (! s.stagesConstructed)
        constructStages (s);

    switch (factor)
    {
        case 8:
        {
            const int fourTimesRows = byTwoDownsampler (s, sampleRate).step (y, rows, s.scratch.fourTimes);
            delayForAlignment (s, s.scratch.fourTimes, fourTimesRows);
            return byFourDownsampler (s, sampleRate).step (s.scratch.fourTimes, fourTimesRows, result, stride);
        }
        case 4: return byFourDownsampler (s, sampleRate).step (y, rows, result, stride);
        case 2: return byTwoDownsampler (s, sampleRate).step (y, rows, result, stride);
        default:
            std::copy (y, y + rows, result);
            std::copy (y + rows, y + 2 * rows, result + stride);
            return rows;
    }
}

void regulateCrossfeedGain (const double* reference, double* regulated, int frames, RegulationState& r,
                            double peakSmoother, double rmsSmoother, double limiterRelease) noexcept
{
    const double eps = crossfeedEpsilon;

    for (int ch = 0; ch < 2; ++ch)
    {
        const double* x = reference + ch * frames;
        double* y = regulated + ch * frames;

        double sumIn = 0.0, sumOut = 0.0, peakIn = 0.0, peakOut = 0.0;
        for (int i = 0; i < frames; ++i)
        {
            sumIn += x[i] * x[i];
            sumOut += y[i] * y[i];
            peakIn = std::max (peakIn, std::abs (x[i]));
            peakOut = std::max (peakOut, std::abs (y[i]));
        }
        const double rmsIn = std::sqrt (sumIn / frames);
        const double rmsOut = std::sqrt (sumOut / frames);

        r.nextInputRms[ch] = rmsSmoother * r.inputRms[ch] + (1.0 - rmsSmoother) * rmsIn;
        r.nextOutputRms[ch] = rmsSmoother * r.outputRms[ch] + (1.0 - rmsSmoother) * rmsOut;

        const double crestIn = peakIn / (rmsIn + eps);
        const double crestOut = peakOut / (rmsOut + eps) + eps;
        const double j =
            ((crestIn / crestOut - 1.0) * 0.5 + 1.0) * r.nextInputRms[ch] / (r.nextOutputRms[ch] + eps) + eps;
        const double targetDb = std::min (std::max (20.0 * std::log10 (j), r.minGainDb), r.maxGainDb);
        r.gain[ch] = peakSmoother * r.gain[ch] + (1.0 - peakSmoother) * decibelsToGain (targetDb);

        const double peak = scaleAndFindPeak (y, frames, r.gain[ch]);

        const double limit = std::min (r.limiterThreshold / (peak + eps), 1.0);
        r.limiterGain[ch] = std::min (limit, (1.0 - limiterRelease) * limit + limiterRelease * r.limiterGain[ch]);
        scaleInto (y, frames, r.limiterGain[ch], y);
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        r.inputRms[ch] = r.nextInputRms[ch];
        r.outputRms[ch] = r.nextOutputRms[ch];
    }
}

void runCrossfeedCore (CrossfeedCoreState& s, const double* input, int inputFrames, double sampleRate,
                       const CrossfeedCoreParameters& p, double* output, int& outputFrames) noexcept
{
    const int n = std::min (inputFrames, CrossfeedStageLimits::maxHostFrames);
    outputFrames = std::max (n, 0);
    if (n < 1)
        return;

    if (! s.stagesConstructed)
        constructStages (s);

    if (sampleRate != s.lastSampleRate || p.targetSampleRate != s.lastTargetMode)
        resetForRateChange (s, sampleRate, p.targetSampleRate);

    const int targetMode = targetModeFrom (p.targetSampleRate);
    auto& scratch = s.scratch;

    if (p.bypass != 0.0)
    {
        applyUnitDelay (s, input, n, scratch.delayed);
        std::copy (scratch.delayed, scratch.delayed + 2 * n, output);
        return;
    }

    updateGains (s, p);
    applyUnitDelayAndGain (s, input, n, s.gains[0], scratch.input);

    // The filters are designed for the rate they run at, so the corners heard are the ones set
    // (legacy warping keeps the historic host-rate design on purpose).
    const int factor = chooseOversamplingFactor (sampleRate, targetMode);
    const double runningRate = sampleRate * factor;
    designIfChanged (s, p, p.legacyWarping != 0.0 ? sampleRate : runningRate);

    // Every stage up to the decimation runs the same on any cut of the chunk; the regulation below takes it whole.
    const MixGains gains { s.gains[1], s.gains[2], s.gains[3], s.gains[4], s.gains[5], s.gains[6] };
    for (int start = 0; start < n; start += crossfeedTileFrames)
    {
        const int count = std::min (crossfeedTileFrames, n - start);
        if (factor == 4 &&
            filterAndMixByFour (s, sampleRate, scratch.input + start, count, n, gains, scratch.result + start))
            continue;

        const int rows =
            upsampleToRunningRate (s, sampleRate, factor, scratch.input + start, count, n, scratch.working);
        BiquadStage::stepPair (s.highShelf, s.highShelfCoefficients, scratch.shelved, s.lowpass, s.lowpassCoefficients,
                               scratch.lowpassed, scratch.working, rows);

        // The shelved block is no longer needed once mixed, so it takes the mixed result in place.
        mixCrossfeed (scratch.working, scratch.shelved, scratch.lowpassed, rows, gains, scratch.shelved);
        const int hostRows =
            downsampleToHostRate (s, sampleRate, factor, scratch.shelved, rows, scratch.result + start, n);
        (void) hostRows; // a block of factor * count rows always gives count
    }

    if (p.regulate != 0.0)
    {
        s.regulation.maxGainDb = p.maxGainDb;
        s.regulation.minGainDb = p.minGainDb;
        s.regulation.limiterThreshold = p.limiterThreshold;
        regulateCrossfeedGain (scratch.input, scratch.result, n, s.regulation, p.peakSmoother, p.rmsSmoother,
                               p.limiterRelease);
    }

    scaleInto (scratch.result, 2 * n, s.gains[7], output);
}
