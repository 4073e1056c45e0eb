/*
 * Measures the K-weighted loudness of a stereo stream without storing its samples.
 * loudnessMeterStep settles pending set-ups in a fixed order (meter, window stage, changed
 * settings, filter), then hands the block to updateLoudnessWindows. There the filtered squares
 * feed a momentary and a short-term window; a full momentary window goes to GatingHistory for the
 * integrated loudness, a full short-term window to LoudnessRangeHistory for the range. The other
 * entry points mainly rewrite settings and state flags, so a restart or a new rate takes full
 * effect at the next step that has frames.
 */
#include "dsp/LoudnessMeterCore.h"

#include "dsp/LoudnessUnits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double defaultSampleRate = 44100.0;
constexpr double defaultChannelWeights[LoudnessMeterState::numChannelWeights] = { 1.0, 1.0, 1.0, 1.41, 1.41 };

constexpr double absoluteGateLufs = -70.0;
constexpr double integratedRelativeGateLu = -10.0;
constexpr double rangeRelativeGateLu = -20.0;
constexpr double rangeLowPercentile = 10.0;
constexpr double rangeHighPercentile = 95.0;

constexpr double infinity = std::numeric_limits<double>::infinity();

void copyWeights (const double* from, double* to) noexcept
{
    std::copy (from, from + LoudnessMeterState::numChannelWeights, to);
}

template <int Slots>
void restartWindow (LoudnessWindow<Slots>& window) noexcept
{
    for (auto& channel : window.accumulators)
        std::fill (std::begin (channel), std::end (channel), 0.0);
    window.hopSquares[0] = window.hopSquares[1] = 0.0;
    window.samplesInHop = 0;
    window.slot = 1;
    window.loudness = -infinity;
    window.hopsCompleted = 0;
}

// The frames must not exceed what is left of the hop: completeHop closes the hop as a whole and
// carries no remainder over.
template <int Slots>
void addToHop (LoudnessWindow<Slots>& window, const double* left, const double* right, int frames) noexcept
{
    KWeightingFilter::accumulateSquares (left, frames, window.hopSquares[0]);
    KWeightingFilter::accumulateSquares (right, frames, window.hopSquares[1]);
    window.samplesInHop += frames;
}

// Closes the current hop. Returns true once the window spans all its slots; `power` is then
// the weighted mean square of the window just completed.
template <int Slots>
bool completeHop (LoudnessWindow<Slots>& window, double windowLength, const double (&weights)[2],
                  double& power) noexcept
{
    for (int channel = 0; channel < 2; ++channel)
    {
        // Dividing by the full window length here makes an accumulator that has gathered all its
        // hops a mean square, with no later scaling.
        const auto hop = window.hopSquares[channel] / windowLength;
        for (auto& a : window.accumulators[channel])
            a += hop;
        window.hopSquares[channel] = 0.0;
    }

    // With 4 slots, accumulator 0 is cleared after hop 1 and read after hop 5, when it holds hops
    // 2 to 5. Clearing during the first hops, before a result is reported, is what staggers the
    // accumulators.
    const auto index = window.slot - 1;
    ++window.hopsCompleted;
    const auto full = window.hopsCompleted >= Slots;
    if (full)
    {
        power = weights[1] * window.accumulators[1][index] + weights[0] * window.accumulators[0][index];
        window.loudness = LoudnessUnits::loudnessFromPower (power);
    }

    window.accumulators[0][index] = window.accumulators[1][index] = 0.0;
    window.slot = window.slot == Slots ? 1 : window.slot + 1;
    window.samplesInHop = 0;
    return full;
}

void setUpWindowStage (LoudnessMeterState& state) noexcept
{
    auto& stage = state.windowStage;
    stage.setupState = KWeightingFilter::setUp;
    stage.deleted = false;
    state.weightsInUse[0] = stage.channelWeights[0];
    state.weightsInUse[1] = stage.channelWeights[1];
    state.filter.deleted = false;
    // Makes loudnessMeterStep call setUpForUse() before it filters, so a restarted measurement
    // sets its filter up again too.
    state.filter.setupState = KWeightingFilter::notSetUp;
    state.truePeak.clear();
    resetLoudnessWindows (state);
    state.gating.clear();
    // computeLoudnessRange hands this value back while the history is empty, so the range reads 0
    // through the first 29 short-term hops.
    state.range = 0.0;
    state.rangeHistory.clear();
}

void updateLoudnessWindows (LoudnessMeterState& state, const double* left, const double* right, int frames) noexcept
{
    constexpr int pieceFrames = 512;
    double weightedLeft[pieceFrames], weightedRight[pieceFrames];
    auto& momentary = state.momentary;
    auto& shortTerm = state.shortTerm;
    int position = 0;

    while (position < frames)
    {
        // No piece crosses a hop boundary of either window. At 48 kHz both hops are 4800 frames,
        // so a long block is taken as nine pieces of 512 and one of 192 per hop. Hops are at least
        // 1 frame and the counters return to 0 on completion, so take stays positive and the loop
        // ends.
        const auto take = std::min ({ frames - position, pieceFrames, state.momentaryHop - momentary.samplesInHop,
                                      state.shortTermHop - shortTerm.samplesInHop });
        state.filter.process (0, left + position, weightedLeft, take);
        state.filter.process (1, right + position, weightedRight, take);
        addToHop (momentary, weightedLeft, weightedRight, take);
        addToHop (shortTerm, weightedLeft, weightedRight, take);
        position += take;

        double power = 0.0;
        if (momentary.samplesInHop >= state.momentaryHop &&
            completeHop (momentary, state.momentaryLength, state.weightsInUse, power))
            state.gating.addBlock (power, momentary.loudness);

        if (shortTerm.samplesInHop >= state.shortTermHop)
        {
            if (completeHop (shortTerm, state.shortTermLength, state.weightsInUse, power))
                state.rangeHistory.add (shortTerm.loudness);
            state.range = computeLoudnessRange (state.rangeHistory, state.range);
        }
    }
}
} // namespace

//==============================================================================
void GatingHistory::clear() noexcept
{
    integrated = -infinity;
    blocks.clear();
    gatedPowerSum = 0.0;
    gatedCount = 0;
    relativeThreshold = infinity;
    blocksMeasured = 0;
}

void GatingHistory::addBlock (double power, double lufs) noexcept
{
    ++blocksMeasured;
    // The negated comparison also turns away NaN and the minus infinity of silence. A block at
    // exactly -70 LUFS is out, unlike in LoudnessRangeHistory::add.
    if (! (lufs > absoluteGateLufs))
        return; // the selection is unchanged, and so is the integrated loudness

    gatedPowerSum += power;
    ++gatedCount;
    // The threshold moves with each gated block, so the selection is made afresh over all of them.
    // Blocks at -20 and -30 LUFS average in power to -22.6; a third at -40 lowers the mean to
    // -24.3 and the threshold to -34.3, which leaves that block out.
    relativeThreshold =
        LoudnessUnits::loudnessFromPower (gatedPowerSum / (double) gatedCount) + integratedRelativeGateLu;
    blocks.add (lufs, power);

    const auto selected = blocks.totalFrom (blocks.firstBinAbove (relativeThreshold, false));
    // An empty selection keeps the last value instead of dividing by zero.
    if (selected.count > 0)
        integrated = LoudnessUnits::loudnessFromPower (selected.powerSum / (double) selected.count);
}

void LoudnessRangeHistory::clear() noexcept
{
    values.clear();
    keptPowerSum = 0.0;
    keptCount = 0;
    length = 0;
}

void LoudnessRangeHistory::add (double shortTermLufs) noexcept
{
    // Counted before the gate, so computeLoudnessRange can tell a history without values from one
    // whose values were all too quiet.
    ++length;
    if (! (shortTermLufs >= absoluteGateLufs))
        return;

    // The -0.691 offset is left out here because computeLoudnessRange turns the mean back into
    // LUFS with a bare logarithm; the two must match.
    const auto power = std::pow (10.0, shortTermLufs / 10.0);
    keptPowerSum += power;
    ++keptCount;
    values.add (shortTermLufs, power);
}

double computeLoudnessRange (const LoudnessRangeHistory& history, double previous) noexcept
{
    if (history.length == 0)
        return previous;
    if (history.keptCount == 0)
        return 0.0;

    const auto threshold = 10.0 * std::log10 (history.keptPowerSum / (double) history.keptCount) + rangeRelativeGateLu;
    const auto first = history.values.firstBinAbove (threshold, true);
    const auto n = history.values.totalFrom (first).count;
    if (n < 1)
        return 0.0;

    // Ranks count from 1 within the gated values. For n = 20 the 95th percentile gives floor
    // (18.05 + 1.5) = 19 and the 10th gives floor (1.9 + 1.5) = 3; for n = 1 both give 1 and the
    // range is 0.
    const auto nearestRank = [n] (double percentile)
    { return (std::int64_t) std::floor ((double) (n - 1) * percentile / 100.0 + 1.0 + 0.5); };

    return history.values.valueAtRank (first, nearestRank (rangeHighPercentile)) -
           history.values.valueAtRank (first, nearestRank (rangeLowPercentile));
}

//==============================================================================
LoudnessMeterState& loudnessMeterGetState (LoudnessMeterState& state) noexcept
{
    // A zero-filled record and one passed through loudnessMeterInit both land here. Windows and
    // histories are left alone; setUpWindowStage clears them before measuring starts.
    if (! state.constructed)
    {
        copyWeights (defaultChannelWeights, state.channelWeights);
        state.sampleRate = defaultSampleRate;
        state.windowStage.sampleRate = defaultSampleRate;
        state.setupState = KWeightingFilter::notSetUp;
        state.windowStage.setupState = KWeightingFilter::notSetUp;
        copyWeights (defaultChannelWeights, state.windowStage.channelWeights);
        state.deleted = false;
        state.windowStage.deleted = false;
        state.filter.deleted = false;
        state.constructed = true;
    }
    return state;
}

void loudnessMeterInit (LoudnessMeterState& state) noexcept
{
    state.deleted = true;
    state.windowStage.deleted = true;
    state.filter.deleted = true;
    state.constructed = false;
}

void loudnessMeterConstruct (LoudnessMeterState& state) noexcept
{
    loudnessMeterGetState (state).setupState = KWeightingFilter::setUp;
}

void loudnessMeterStart (LoudnessMeterState& state, double sampleRate) noexcept
{
    // The order matters: construct marks the meter set up, and without that mark setting the rate
    // would store it but not pass it to the window stage.
    loudnessMeterInit (state);
    loudnessMeterConstruct (state);
    loudnessMeterSetSampleRate (state, sampleRate);
}

void loudnessMeterSetSampleRate (LoudnessMeterState& state, double sampleRate) noexcept
{
    state.sampleRate = sampleRate;
    if (state.setupState == KWeightingFilter::setUp)
        loudnessMeterReset (state);
}

void loudnessMeterReset (LoudnessMeterState& state) noexcept
{
    state.cachedSampleRate = state.sampleRate;
    copyWeights (state.channelWeights, state.cachedChannelWeights);
    state.windowStage.sampleRate = state.sampleRate;
    copyWeights (state.channelWeights, state.windowStage.channelWeights);

    // With a set-up still pending, setUpWindowStage does the remaining work from the values just
    // copied.
    if (state.windowStage.setupState != KWeightingFilter::setUp)
        return;
    state.windowStage.settingsChanged = true;

    auto& filter = state.filter;
    if (filter.setupState == KWeightingFilter::setUp)
    {
        if (filter.cascadeSetupState == KWeightingFilter::setUp)
            filter.clearDelays();
        filter.design (filter.rate);
    }

    resetLoudnessWindows (state);
}

void loudnessMeterRelease (LoudnessMeterState& state) noexcept
{
    const auto releaseStage = [] (bool& deleted, int& setupState)
    {
        deleted = true;
        // A stage that was not set up keeps its state. The stored rate and weights survive a
        // release and serve the next set-up.
        if (setupState == KWeightingFilter::setUp)
            setupState = KWeightingFilter::released;
    };

    releaseStage (state.deleted, state.setupState);
    releaseStage (state.windowStage.deleted, state.windowStage.setupState);
    state.filter.release();
}

void loudnessMeterRestartMeasurement (LoudnessMeterState& state) noexcept
{
    // Gating and range keep their figures until the next step with frames runs setUpWindowStage.
    if (state.windowStage.setupState == KWeightingFilter::setUp)
        state.windowStage.setupState = KWeightingFilter::notSetUp;
}

void resetLoudnessWindows (LoudnessMeterState& state) noexcept
{
    // A filter in use still has coefficients for the former rate; the flag makes the next step
    // design it again before filtering.
    if (state.filter.setupState == KWeightingFilter::setUp)
        state.filterSettingsChanged = true;

    const auto rate = state.windowStage.sampleRate;
    state.filter.rate = rate;

    state.momentaryHop = LoudnessUnits::hopFrames (rate, LoudnessUnits::momentaryHopSeconds);
    // momentaryHopsPerWindow is a little under 4, so at 48 kHz this is just below 19200, and
    // lround brings the slot count back to 4.
    state.momentaryLength = state.momentaryHop * LoudnessUnits::momentaryHopsPerWindow;
    state.momentarySlots = (int) std::lround (state.momentaryLength / state.momentaryHop);

    state.shortTermHop = LoudnessUnits::hopFrames (rate, LoudnessUnits::shortTermHopSeconds);
    state.shortTermLength = (double) state.shortTermHop * LoudnessUnits::shortTermHopsPerWindow;
    state.shortTermSlots = (int) std::lround (state.shortTermLength / state.shortTermHop);

    // A sample count left from a longer hop could exceed the new hop and make the next piece
    // negative in updateLoudnessWindows, so both windows start over.
    restartWindow (state.momentary);
    restartWindow (state.shortTerm);
}

void loudnessMeterStep (LoudnessMeterState& state, const double* left, const double* right, int frames) noexcept
{
    loudnessMeterGetState (state);
    // Returns before the set-up work, so a pending restart stays pending through empty blocks.
    if (frames < 1)
        return;

    if (state.setupState != KWeightingFilter::setUp)
    {
        state.setupState = KWeightingFilter::setUp;
        loudnessMeterReset (state);
    }

    // Comes before the filter check because it marks the filter as not set up and gives it its
    // rate.
    if (state.windowStage.setupState != KWeightingFilter::setUp)
        setUpWindowStage (state);

    if (state.windowStage.settingsChanged)
    {
        state.windowStage.settingsChanged = false;
        state.weightsInUse[0] = state.windowStage.channelWeights[0];
        state.weightsInUse[1] = state.windowStage.channelWeights[1];
        if (state.windowStage.sampleRate != state.filter.rate)
        {
            resetLoudnessWindows (state);
            state.truePeak.clear();
        }
    }

    auto& filter = state.filter;
    if (filter.setupState != KWeightingFilter::setUp)
        filter.setUpForUse();
    if (state.filterSettingsChanged)
    {
        state.filterSettingsChanged = false;
        filter.design (filter.rate);
    }

    updateLoudnessWindows (state, left, right, frames);
}
