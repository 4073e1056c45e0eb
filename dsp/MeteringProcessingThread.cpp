/*
 * Turns frames from a ring into smoothed level and gain-reduction figures in dB. A pass fits the
 * windows to the sample rate, then drains the waiting frames, each overwriting the oldest entry of
 * the input, output and gain windows and updating their running sums. Peaks come from the drained
 * batch, RMS and average reduction from the whole windows. The figures pass through smoothers,
 * which advance one step per pass that finds frames, and on to the result record if there is one.
 */
#include "dsp/MeteringProcessingThread.h"

#include <cmath>
#include <limits>

namespace NEVOVisualization
{
namespace
{
/** A sample that is not finite counts as silence, a gain that is NaN as unity gain. */
MeteringFrame withoutNonFiniteValues (MeteringFrame f) noexcept
{
    // A single NaN would turn a running sum into NaN, and subtracting it later would not repair
    // the sum before the next recomputeSums().
    for (auto* sample : { &f.inputLeft, &f.inputRight, &f.outputLeft, &f.outputRight })
        *sample = finiteOrSilence (*sample);

    // Infinite gains pass through here; windowGain and reductionDb clamp them.
    for (auto* gain : { &f.gainLeft, &f.gainRight })
        if (std::isnan (*gain))
            *gain = 1.0f;

    return f;
}

/** Peak level of a magnitude: 20 log10 |x|, floored at -100; silence reads -100. */
float levelDb (float magnitude) noexcept
{
    return magnitude > 0.0f ? std::max (20.0f * std::log10 (magnitude), MeteringProcessingThread::floorDb)
                            : MeteringProcessingThread::floorDb;
}

/** Gain reduction of a linear gain: 0 at unity or above, 100 at 0 and below. */
float reductionDb (float gain) noexcept
{
    const auto clamped = gain > 1.0f ? 1.0f : gain;
    // Subtracting from 0.0f gives a plain 0 at unity gain, where a negated product would give -0.
    // A gain of 0.5 reads about 6.02.
    return clamped > 0.0f ? std::min (0.0f - 20.0f * std::log10 (clamped), MeteringProcessingThread::fullReductionDb)
                          : MeteringProcessingThread::fullReductionDb;
}

/** The gain a window keeps: clamped to 0..1. */
float windowGain (float gain) noexcept { return std::clamp (gain, 0.0f, 1.0f); }

float rmsDb (double sumSquares, int length) noexcept
{
    // Taking old squares out can leave the sum slightly below zero through rounding, and the
    // square root of that would be NaN.
    const auto rms = (float) std::sqrt (std::max (0.0, sumSquares) / (double) length);
    return (double) rms > MeteringProcessingThread::silentRms ? 20.0f * std::log10 (rms)
                                                              : MeteringProcessingThread::floorDb;
}

float averageReductionDb (double gainSum, int length) noexcept
{
    // The offset is added before the comparison, so a mean gain of zero, or one too small to
    // change the float sum, reads as full reduction.
    const auto average = (float) (gainSum / (double) length) + MeteringProcessingThread::averageGainOffset;
    return average > MeteringProcessingThread::averageGainOffset ? -20.0f * std::log10 (average)
                                                                 : MeteringProcessingThread::fullReductionDb;
}

bool approximatelySameTarget (float a, float b) noexcept
{
    const auto difference = std::abs (a - b);
    // The first test covers values at or next to 0, where the relative tolerance shrinks to
    // nothing. Near -20 dB that tolerance is about 0.0000024.
    return difference < std::numeric_limits<float>::min() ||
           difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}
} // namespace

void MeteringProcessingThread::Window::reset (int length, float fill)
{
    left.assign ((std::size_t) length, fill);
    right.assign ((std::size_t) length, fill);
    // Brings the sums in line with the fill: a gain window of ones sums to its length, so its mean
    // is 1.
    recomputeSums();
}

void MeteringProcessingThread::Window::replace (std::size_t index, float newLeft, float newRight) noexcept
{
    // The square of a float is exact in double, so the amount subtracted equals the amount once
    // added for this entry, and rounding enters through the sums alone. The cost does not depend
    // on the window length.
    const auto oldL = (double) left[index], oldR = (double) right[index];
    sumLeft -= squared ? oldL * oldL : oldL;
    sumRight -= squared ? oldR * oldR : oldR;
    left[index] = newLeft;
    right[index] = newRight;
    sumLeft += squared ? (double) newLeft * newLeft : (double) newLeft;
    sumRight += squared ? (double) newRight * newRight : (double) newRight;
}

void MeteringProcessingThread::Window::recomputeSums() noexcept
{
    sumLeft = sumRight = 0.0;
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        const auto l = (double) left[i], r = (double) right[i];
        sumLeft += squared ? l * l : l;
        sumRight += squared ? r * r : r;
    }
}

// Kind 6 publishes to metering slot 1, other kinds to slot 2. Without a result block, record is
// null and passes measure without publishing.
MeteringProcessingThread::MeteringProcessingThread (int threadKind, VisualizationResults* resultBlock)
    : AnalysisWorkerThread ("MeteringProcessing"), kind (threadKind),
      record (resultBlock != nullptr ? &resultBlock->metering[threadKind == 6 ? 1u : 2u] : nullptr)
{
    running.store (true, std::memory_order_relaxed);
}

// The windows and smoothers are destroyed before the base class destructor runs, so stop() is
// called here.
MeteringProcessingThread::~MeteringProcessingThread() { stop(); }

int MeteringProcessingThread::windowLengthFor (double rate) noexcept
{
    const auto frames = (rate >= 1.0 ? rate : 1.0) * windowSeconds; // NaN reads as 1 Hz
    // Capping before llround keeps an infinite rate from overflowing the conversion. At least one
    // frame remains, because the length is a divisor and position must be a valid index.
    return (int) std::max (1LL, std::llround (std::min (frames, (double) maxWindowLength)));
}

void MeteringProcessingThread::start (double rate)
{
    if (isThreadRunning())
    {
        // The windows are not rebuilt from here while the thread may be using them; its next pass
        // notices the new rate and rebuilds them.
        setSampleRate (rate);
        return;
    }

    prepareToRun (rate);
    startThread();
}

void MeteringProcessingThread::prepareToRun (double rate)
{
    setSampleRate (rate);
    running.store (true, std::memory_order_release);
    resetSmoothers();
    // windowLengthFor returns at least 1, so a stored 0 forces a rebuild even at an unchanged
    // rate.
    windowLength.store (0, std::memory_order_relaxed);
    rebuildWindowsIfNeeded();
}

void MeteringProcessingThread::resetSmoothers() noexcept
{
    for (int i = 0; i < MeteringResults::numValues; ++i)
    {
        auto& smoother = smoothers[(std::size_t) i];
        smoother.reset (MeteringResults::isPeak (i) ? peakRampSteps : averageRampSteps);
        // Levels start at the floor and reductions at 0, the figures for silence at unity gain.
        smoother.setCurrentAndTargetValue (i < MeteringResults::firstReductionIndex ? floorDb : 0.0f);
    }
}

void MeteringProcessingThread::rebuildWindowsIfNeeded()
{
    const auto length = windowLengthFor (getSampleRate());
    // An unchanged length keeps the frames already in the windows.
    if (length == windowLength.load (std::memory_order_relaxed))
        return;

    input.reset (length, 0.0f);
    output.reset (length, 0.0f);
    gain.reset (length, 1.0f);
    // The old position could lie beyond the end of a shorter window.
    position = 0;
    windowLength.store (length, std::memory_order_release);
}

int MeteringProcessingThread::runPass (std::int64_t nowTicks)
{
    // A pass that found no frames sleeps until woken; otherwise the next one follows after the
    // interval.
    return processPass (nowTicks).idle ? restUntilWoken : passIntervalMs;
}

bool MeteringProcessingThread::hasWork() const noexcept
{
    const auto* ring = getRing();
    return ring != nullptr && ring->getNumAvailable (kind) > 0;
}

void MeteringProcessingThread::restartForNewConsumer()
{
    // The flag is cleared first, then the ring skips to the index stored by markBacklog(). Frames
    // written after that mark stay in the ring for the new consumer.
    clearPublishedFlag();
    if (auto* ring = getRing())
        ring->skipTo (kind, (int) backlogEnd.load());
    resetSmoothers();
    windowLength.store (0, std::memory_order_relaxed);
    rebuildWindowsIfNeeded();
}

void MeteringProcessingThread::markBacklog() noexcept
{
    if (const auto* ring = getRing())
        backlogEnd.store (ring->getWriteIndex());
}

void MeteringProcessingThread::clearPublishedFlag() noexcept
{
    if (record != nullptr)
        record->updated.store (false, std::memory_order_release);
}

MeteringProcessingThread::Pass MeteringProcessingThread::processPass (std::int64_t nowTicks)
{
    Pass pass;
    // Runs even when no frames wait, so a new rate is taken over before frames arrive.
    rebuildWindowsIfNeeded();

    auto* ring = getRing();
    const auto waiting = ring != nullptr ? ring->getNumAvailable (kind) : 0;
    // Without frames nothing is published and the smoothers stand still.
    if (waiting < 1)
        return pass;

    pass.idle = false;
    const juce::ScopedNoDenormals noDenormals;

    // Level and reduction are monotonic in the magnitude and the gain, so the batch peaks are
    // the dB values of the extreme samples.
    std::array<float, 4> largestMagnitude {};
    // Starting at infinity lets the first frame's gain set the minimum.
    std::array<float, 2> smallestGain { std::numeric_limits<float>::infinity(),
                                        std::numeric_limits<float>::infinity() };
    const auto length = (int) input.left.size();

    pass.entriesTaken = drainRing (*ring, kind, waiting,
                                   [&] (const MeteringFrame& raw)
                                   {
                                       const auto f = withoutNonFiniteValues (raw);
                                       largestMagnitude[0] = std::max (largestMagnitude[0], std::abs (f.inputLeft));
                                       largestMagnitude[1] = std::max (largestMagnitude[1], std::abs (f.inputRight));
                                       largestMagnitude[2] = std::max (largestMagnitude[2], std::abs (f.outputLeft));
                                       largestMagnitude[3] = std::max (largestMagnitude[3], std::abs (f.outputRight));
                                       smallestGain[0] = std::min (smallestGain[0], f.gainLeft);
                                       smallestGain[1] = std::min (smallestGain[1], f.gainRight);

                                       // position marks the oldest entry, as the windows are
                                       // filled in a circle; all three share it and have the same
                                       // length.
                                       const auto index = (std::size_t) position;
                                       input.replace (index, f.inputLeft, f.inputRight);
                                       output.replace (index, f.outputLeft, f.outputRight);
                                       gain.replace (index, windowGain (f.gainLeft), windowGain (f.gainRight));

                                       if (++position == length)
                                       {
                                           // Once per window the sums start afresh, so rounding cannot pile up over
                                           // hours.
                                           position = 0;
                                           input.recomputeSums();
                                           output.recomputeSums();
                                           gain.recomputeSums();
                                       }
                                   });

    auto& m = pass.measured;
    m[MeteringResults::inputPeakLeft] = levelDb (largestMagnitude[0]);
    m[MeteringResults::inputPeakRight] = levelDb (largestMagnitude[1]);
    m[MeteringResults::inputRmsLeft] = rmsDb (input.sumLeft, length);
    m[MeteringResults::inputRmsRight] = rmsDb (input.sumRight, length);
    m[MeteringResults::outputPeakLeft] = levelDb (largestMagnitude[2]);
    m[MeteringResults::outputPeakRight] = levelDb (largestMagnitude[3]);
    m[MeteringResults::outputRmsLeft] = rmsDb (output.sumLeft, length);
    m[MeteringResults::outputRmsRight] = rmsDb (output.sumRight, length);
    m[MeteringResults::reductionPeakLeft] = reductionDb (smallestGain[0]);
    m[MeteringResults::reductionPeakRight] = reductionDb (smallestGain[1]);
    m[MeteringResults::reductionAverageLeft] = averageReductionDb (gain.sumLeft, length);
    m[MeteringResults::reductionAverageRight] = averageReductionDb (gain.sumRight, length);

    // Targets go in before the smoothers advance, so a rising peak shows in this pass's result.
    feedSmoothers (m);
    for (std::size_t i = 0; i < smoothers.size(); ++i)
        pass.smoothed[i] = smoothers[i].getNextValue();

    if (record != nullptr)
    {
        // The values are stored before the record is marked published, so they are announced once
        // they are in place.
        record->storeAll (pass.smoothed);
        record->markPublished (nowTicks);
    }

    return pass;
}

void MeteringProcessingThread::feedSmoothers (const MeteringResults::Values& measured) noexcept
{
    for (int i = 0; i < MeteringResults::numValues; ++i)
    {
        auto& smoother = smoothers[(std::size_t) i];
        const auto value = measured[(std::size_t) i];

        // Peaks rise at once and fall along the ramp: from -20, a measured -6 is shown
        // immediately, while a following -30 becomes a target to glide to. Other figures glide
        // both ways. A target that is practically unchanged is not set again, which leaves a ramp
        // under way alone.
        if (MeteringResults::isPeak (i) && value > smoother.getCurrentValue())
            smoother.setCurrentAndTargetValue (value);
        else if (! approximatelySameTarget (value, smoother.getTargetValue()))
            smoother.setTargetValue (value);
    }
}

std::unique_ptr<MeteringProcessingThread> createMeteringProcessingThread (int kind, VisualizationResults* results)
{
    return std::make_unique<MeteringProcessingThread> (kind, results);
}
} // namespace NEVOVisualization
