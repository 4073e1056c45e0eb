/*
 * Carries stereo audio from a real-time caller to a worker thread through an interleaved FIFO and
 * hands the figures back through atomics. A push that leaves a full chunk waiting wakes the
 * worker, whose passes measure and publish chunk by chunk and rest when nothing is left. Nothing
 * is measured before prepare, which starts both the meter and the worker. A reset only raises a
 * flag that the worker acts on, so the meter state is not touched by another thread while the
 * worker runs.
 */
#include "dsp/LoudnessAnalyzer.h"

#include "dsp/FiniteSamples.h"
#include "dsp/LoudnessUnits.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <system_error>

LoudnessAnalyzer::LoudnessAnalyzer()
    : meterState (std::make_unique<LoudnessMeterState>()), fifoBuffer ((size_t) fifoCapacity, 0.0f),
      chunkLeft ((size_t) chunkFrames, 0.0), chunkRight ((size_t) chunkFrames, 0.0)
{
    // Gives the getters defined values before the first prepare.
    publishDefaults();
}

LoudnessAnalyzer::~LoudnessAnalyzer() { stop(); }

void LoudnessAnalyzer::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;

    if (worker.joinable())
    {
        // The old worker has to be gone before the meter and the FIFO are changed below, as
        // neither may be altered during a pass. The post is needed because a resting worker would
        // not see the flag.
        stopRequested.store (true);
        wakeSignal.post();
        worker.join();
    }

    if (initialised)
        loudnessMeterSetSampleRate (*meterState, sampleRate); // the measurement's history runs on
    else
        loudnessMeterStart (*meterState, sampleRate);
    initialised = true;

    truePeakFilterTaps (2); // builds the filter tables here rather than in the worker's first pass

    fifo.reset();
    std::fill (fifoBuffer.begin(), fifoBuffer.end(), 0.0f);
    measuredFrames.store (0);
    publishDefaults();

    // Cleared only after the join and before the new thread starts; left set, it would end the new
    // loop at once.
    stopRequested.store (false);
    try
    {
        worker = std::thread ([this] { threadLoop(); });
        workerRunning.store (true);
    }
    catch (const std::system_error&)
    {
        // No worker: the analyzer publishes nothing new until the next prepare.
        workerRunning.store (false);
    }
}

void LoudnessAnalyzer::pushSamples (const float* left, const float* right, int numFrames) noexcept
{
    // A frame takes two slots and AbstractFifo keeps one slot free, so 47999 frames (95998 floats)
    // is the largest block that can ever fit.
    if (left == nullptr || right == nullptr || numFrames <= 0 || numFrames >= fifoCapacity / 2)
        return;

    const auto needed = 2 * numFrames;
    int start1, size1, start2, size2;
    fifo.prepareToWrite (needed, start1, size1, start2, size2);
    if (size1 + size2 < needed)
        return; // no room for the whole block: drop it rather than write part of it

    // The frame count runs on across both parts when the write wraps. Capacity and transfers are
    // even numbers of floats, so a left/right pair is never split at the wrap.
    int frame = 0;
    const auto write = [&] (int start, int size)
    {
        for (int i = start; i < start + size; i += 2, ++frame)
        {
            fifoBuffer[(size_t) i] = left[frame];
            fifoBuffer[(size_t) (i + 1)] = right[frame];
        }
    };
    write (start1, size1);
    write (start2, size2);
    fifo.finishedWrite (needed);

    if (fifo.getNumReady() >= 2 * chunkFrames)
        wakeIfResting();
}

void LoudnessAnalyzer::wakeIfResting() noexcept
{
    // Pairs with the fence the worker makes between raising its flag and looking for work.
    std::atomic_thread_fence (std::memory_order_seq_cst);
    // The plain load spares the audio thread an exchange while the worker is busy. The exchange
    // lets only one of several callers post for each time the flag is raised.
    if (waitingForWork.load (std::memory_order_relaxed) && waitingForWork.exchange (false))
        wakeSignal.post();
}

bool LoudnessAnalyzer::hasWork() const noexcept
{
    return fifo.getNumReady() >= 2 * chunkFrames || resetRequested.load() || stopRequested.load();
}

void LoudnessAnalyzer::reset() noexcept
{
    // Raised before the defaults are written, so that a chunk being measured right now is
    // discarded. Figures that already passed that check are overwritten when the worker applies
    // the request.
    resetRequested.store (true);
    publishDefaults();
    wakeIfResting();
}

void LoudnessAnalyzer::stop()
{
    stopRequested.store (true);
    wakeSignal.post();
    if (worker.joinable())
        worker.join();
    workerRunning.store (false);

    // The flag keeps a second stop, such as the destructor's, from releasing the meter twice. It
    // also makes the next prepare start the meter anew instead of only changing its rate.
    if (initialised)
    {
        loudnessMeterRelease (*meterState);
        initialised = false;
    }
}

LoudnessAnalyzer::ChunkFigures LoudnessAnalyzer::measureChunk (LoudnessMeterState& state, const double* left,
                                                               const double* right, int frames) noexcept
{
    loudnessMeterStep (state, left, right, frames);

    ChunkFigures figures {};
    figures.momentary = LoudnessUnits::publishedFigure (state.momentary.loudness);
    figures.shortTerm = LoudnessUnits::publishedFigure (state.shortTerm.loudness);
    figures.integrated = LoudnessUnits::publishedFigure (state.gating.integrated);
    figures.range = LoudnessUnits::publishedFigure (state.range);

    if (const auto peak = measureTruePeak (state, left, right, frames))
        figures.truePeak = LoudnessUnits::publishedFigure (*peak);
    return figures;
}

void LoudnessAnalyzer::threadLoop()
{
    while (! stopRequested.load())
    {
        processPending();
        passes.fetch_add (1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (passIntervalMs);

        if (! hasWork())
            restUntilWoken();

        // Awake with work, the passes keep their period; after a long sleep the deadline has passed.
        if (! stopRequested.load())
            std::this_thread::sleep_until (deadline);
    }
}

void LoudnessAnalyzer::restUntilWoken() noexcept
{
    // The flag goes up before the last look for work, which closes the gap where a push could be
    // missed: either hasWork sees the new samples, or the pusher sees the flag and posts.
    waitingForWork.store (true);
    std::atomic_thread_fence (std::memory_order_seq_cst);

    if (hasWork())
    {
        // When a push or reset has already taken the flag, take its post too.
        if (! waitingForWork.exchange (false))
            wakeSignal.wait();
        return;
    }

    resting.store (true);
    if (wakeSignal.wait())
        wakeUps.fetch_add (1);
    resting.store (false);
    // prepare and stop post without taking the flag, so it can still be up here.
    waitingForWork.store (false);
}

void LoudnessAnalyzer::processPending() noexcept
{
    if (! initialised)
        return;

    juce::ScopedNoDenormals noDenormals;

    // Cleared before the work is done, so a reset that arrives meanwhile stays pending for the
    // next pass.
    if (resetRequested.exchange (false))
        applyResetRequest();

    // Measure every complete chunk that is waiting, so the FIFO never backs up at high rates.
    while (fifo.getNumReady() >= 2 * chunkFrames)
    {
        int start1, size1, start2, size2;
        // A chunk is 1024 floats and does not divide the capacity evenly. Reading from index
        // 95232, for example, gives 768 floats up to the end and 256 from the start.
        fifo.prepareToRead (2 * chunkFrames, start1, size1, start2, size2);

        int frame = 0;
        const auto read = [&] (int start, int size)
        {
            for (int i = start; i < start + size; i += 2, ++frame)
            {
                chunkLeft[(size_t) frame] = finiteOrSilence (fifoBuffer[(size_t) i]);
                chunkRight[(size_t) frame] = finiteOrSilence (fifoBuffer[(size_t) (i + 1)]);
            }
        };
        read (start1, size1);
        read (start2, size2);
        // The chunk has been copied out, so its space goes back to the audio thread before the
        // slower measurement begins.
        fifo.finishedRead (2 * chunkFrames);

        const auto figures = measureChunk (*meterState, chunkLeft.data(), chunkRight.data(), chunkFrames);

        if (resetRequested.load())
            return; // these figures belong to audio from before the reset; the next pass starts afresh

        // Counted once published, so whoever sees the count also sees the figures.
        publish (figures);
        measuredFrames.fetch_add (chunkFrames);
    }
}

void LoudnessAnalyzer::applyResetRequest() noexcept
{
    loudnessMeterRestartMeasurement (*meterState);
    loudnessMeterSetSampleRate (*meterState, sampleRate);
    // Only the read position moves, so pushes may continue; samples that arrive after the count is
    // taken belong to the new measurement.
    fifo.finishedRead (fifo.getNumReady());
    measuredFrames.store (0);
    publishDefaults();
}

void LoudnessAnalyzer::publishDefaults() noexcept
{
    for (auto which :
         { momentaryFirst, momentarySecond, shortTermFirst, shortTermSecond, integratedFirst, integratedSecond })
        results[(size_t) which].store (defaultLoudness);
    results[rangeFirst].store (defaultRange);
    results[rangeSecond].store (defaultRange);
    results[truePeakFirst].store (defaultTruePeak);
    results[truePeakSecond].store (defaultTruePeak);
}

void LoudnessAnalyzer::publish (const ChunkFigures& figures) noexcept
{
    results[momentaryFirst].store (figures.momentary);
    results[momentarySecond].store (figures.momentary);
    results[shortTermFirst].store (figures.shortTerm);
    results[shortTermSecond].store (figures.shortTerm);
    results[integratedFirst].store (figures.integrated);
    results[integratedSecond].store (figures.integrated);
    results[rangeFirst].store (figures.range);
    results[rangeSecond].store (figures.range);
    // Without a new peak the last published one stays.
    if (figures.truePeak)
    {
        results[truePeakFirst].store (*figures.truePeak);
        results[truePeakSecond].store (*figures.truePeak);
    }
}
