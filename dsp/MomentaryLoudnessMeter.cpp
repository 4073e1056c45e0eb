/*
 * Measures momentary loudness by K-weighting stereo samples and summing their squares in hops, the
 * last four of which form the window. The meter's process copies float input chunk by chunk into a
 * planar double buffer and hands it to momentaryLoudnessStep, which filters it and refreshes the
 * figure at each hop end. Filter and window state belongs to the processing side, so reset only
 * raises an atomic flag that the next process call carries out. A change of rate also empties the
 * window, and the figure then stays at -100 until four new hops are complete.
 */
#include "dsp/MomentaryLoudnessMeter.h"

#include "dsp/FiniteSamples.h"
#include "dsp/LoudnessUnits.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace
{
// The match is exact: 48000 gives index 1, while 50000 or 48000.5 gives 8, the filter designed for
// whatever rate is in use.
int filterIndexForRate (double sampleRate) noexcept
{
    for (int i = 0; i < MomentaryLoudnessState::numCommonRates; ++i)
        if (MomentaryLoudnessState::commonRatesHz[i] == sampleRate)
            return i;
    return MomentaryLoudnessState::otherRateFilter;
}

void computeWindows (MomentaryLoudnessState& state, double sampleRate) noexcept
{
    state.hopLength = LoudnessUnits::hopFrames (sampleRate, LoudnessUnits::momentaryHopSeconds);
    state.windowLength = state.hopLength * LoudnessUnits::momentaryHopsPerWindow;
    state.windowsComputed = true;
}

void constructFilters (MomentaryLoudnessState& state) noexcept
{
    for (int i = 0; i <= MomentaryLoudnessState::numCommonRates; ++i)
    {
        auto& filter = state.filters[i];
        filter.setupState = KWeightingFilter::notSetUp;
        filter.deleted = false;
        // The last filter has no rate until restartAtRate stores one, so construction has to come
        // before that call or it would wipe the rate out.
        filter.rate = i < MomentaryLoudnessState::numCommonRates ? MomentaryLoudnessState::commonRatesHz[i] : 0.0;
    }
    state.filtersConstructed = true;
}

void emptyWindow (MomentaryLoudnessState& state) noexcept
{
    state.samplesInHop = 0;
    // Slots count from 1, so a zero-filled state has to pass through here before completeHop may
    // use slot - 1 as an index.
    state.slot = 1;
    state.hopsCompleted = 0;
    state.sumLeft = state.sumRight = 0.0;
    std::fill (std::begin (state.blockLeft), std::end (state.blockLeft), 0.0);
    std::fill (std::begin (state.blockRight), std::end (state.blockRight), 0.0);
    state.loudness = -100.0;
}

// Rate change or forced reset: silent filters, an empty window.
void restartAtRate (MomentaryLoudnessState& state, double sampleRate) noexcept
{
    auto& other = state.filters[MomentaryLoudnessState::otherRateFilter];
    if (filterIndexForRate (sampleRate) == MomentaryLoudnessState::otherRateFilter)
        other.rate = sampleRate;

    for (auto& filter : state.filters)
    {
        if (filter.setupState != KWeightingFilter::setUp)
            continue;
        if (filter.cascadeSetupState == KWeightingFilter::setUp)
            filter.clearDelays();
        filter.design (filter.rate);
    }

    computeWindows (state, sampleRate);
    emptyWindow (state);
    state.lastRate = sampleRate;
}

void completeHop (MomentaryLoudnessState& state) noexcept
{
    // Dividing by the whole window makes each slot a quarter share: at 48 kHz a steady power p
    // sums to 4800p per hop, 4800p / 19200 = p / 4, and four slots add up to p.
    const auto index = state.slot - 1;
    state.blockLeft[index] = state.sumLeft / state.windowLength;
    state.blockRight[index] = state.sumRight / state.windowLength;

    // The counter rises only at the end, so the fourth hop arrives here with 3 and gives the first
    // figure; each later hop overwrites the oldest slot and updates it.
    if (state.hopsCompleted + 1 >= MomentaryLoudnessState::numSlots)
    {
        double total = 0.0;
        for (auto v : state.blockRight)
            total += v;
        for (auto v : state.blockLeft)
            total += v;
        state.loudness = total > 0.0 ? LoudnessUnits::loudnessFromPower (total) : -100.0;
    }

    state.samplesInHop = 0;
    state.sumLeft = state.sumRight = 0.0;
    state.slot = state.slot == MomentaryLoudnessState::numSlots ? 1 : state.slot + 1;
    ++state.hopsCompleted;
}
} // namespace

double momentaryLoudnessStep (MomentaryLoudnessState& state, const double* planarBlock, int frames, double sampleRate,
                              double forceReset) noexcept
{
    if (! state.filtersConstructed)
        constructFilters (state);
    if (! state.windowsComputed)
        computeWindows (state, sampleRate);
    if (sampleRate != state.lastRate || forceReset != 0.0)
        restartAtRate (state, sampleRate);

    auto& filter = state.filters[filterIndexForRate (sampleRate)];
    if (filter.setupState != KWeightingFilter::setUp)
        filter.setUpForUse();

    constexpr int pieceFrames = 512;
    double weighted[pieceFrames];
    const double* channels[2] = { planarBlock, planarBlock + frames };
    int position = 0;

    while (position < frames)
    {
        // A piece never crosses a hop boundary: with 4800-frame hops and 512-frame blocks, nine
        // blocks fill 4608 frames and the tenth splits into 192 and 320.
        const auto take = std::min ({ state.hopLength - state.samplesInHop, frames - position, pieceFrames });
        filter.process (0, channels[0] + position, weighted, take);
        KWeightingFilter::accumulateSquares (weighted, take, state.sumLeft);
        filter.process (1, channels[1] + position, weighted, take);
        KWeightingFilter::accumulateSquares (weighted, take, state.sumRight);
        state.samplesInHop += take;
        position += take;

        if (state.samplesInHop >= state.hopLength)
            completeHop (state);
    }

    return state.loudness;
}

void momentaryLoudnessRelease (MomentaryLoudnessState& state) noexcept
{
    for (int i = MomentaryLoudnessState::numCommonRates; i >= 0; --i)
        state.filters[i].release();
}

void momentaryLoudnessRestart (MomentaryLoudnessState& state) noexcept
{
    for (auto& filter : state.filters)
        filter.deleted = true;
    state.filtersConstructed = false;
    state.windowsComputed = false;
    // Matches no real rate, so the next step goes through restartAtRate.
    state.lastRate = -1.0;
    emptyWindow (state);
}

//==============================================================================
MomentaryLoudnessMeter::MomentaryLoudnessMeter() noexcept = default;

MomentaryLoudnessMeter::~MomentaryLoudnessMeter() { release(); }

void MomentaryLoudnessMeter::reset() noexcept
{
    resetRequested.store (true);
    lastValue.store (-100.0f);
}

void MomentaryLoudnessMeter::release() noexcept
{
    if (initialised)
    {
        momentaryLoudnessRelease (state);
        initialised = false;
    }
    lastValue.store (-100.0f);
}

void MomentaryLoudnessMeter::applyReset() noexcept
{
    if (initialised)
        momentaryLoudnessRelease (state);
    momentaryLoudnessRestart (state);
    initialised = true;
    lastValue.store (-100.0f);
}

float MomentaryLoudnessMeter::process (const float* left, const float* right, int numSamples) noexcept
{
    // The exchange stands first so that it clears the request even on an uninitialised meter; the
    // other way round, the flag would survive and the next call would reset again.
    if (resetRequested.exchange (false) || ! initialised)
        applyReset();

    if (left == nullptr || numSamples <= 0)
        return lastValue.load();

    juce::ScopedNoDenormals noDenormals;
    const auto rate = sampleRate.load();
    double loudness = state.loudness;

    for (int offset = 0; offset < numSamples; offset += chunkFrames)
    {
        const auto n = std::min (chunkFrames, numSamples - offset);
        // Mono input is measured as two equal channels, so its power counts twice in the total.
        const auto* channelRight = right != nullptr ? right : left;
        for (int i = 0; i < n; ++i)
        {
            scratch[(size_t) i] = finiteOrSilence (left[offset + i]);
            // The right half starts at n, not at chunkFrames, because the step looks for it
            // straight after the left samples: 1200 samples run as 512, 512 and 176, the last with
            // its right channel at scratch[176].
            scratch[(size_t) (n + i)] = finiteOrSilence (channelRight[offset + i]);
        }
        loudness = momentaryLoudnessStep (state, scratch.data(), n, rate, 0.0);
    }

    const auto value = LoudnessUnits::publishedFigure (loudness);
    lastValue.store (value);
    return value;
}
