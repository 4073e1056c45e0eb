/*
 * Owns five analysis workers in three groups, polar (0), metering (1) and waveform (2), and the
 * results they publish into. The audio thread pushes polar samples into a ring owned here, while
 * the metering and waveform rings are handed in from outside. prepare sets the workers up and
 * release stops them; between the two, the reader count of each group decides which workers
 * wakeWorkersWithWork looks at. A group's generation is raised whenever its measurement is to
 * begin afresh.
 */
#include "dsp/VisualizationEngine.h"

// The polar worker, its ring and the results exist from here on. The metering and waveform workers
// are made by the first prepare, which is why other methods check them for null.
VisualizationEngine::VisualizationEngine (Workers workerMode)
    : workers (workerMode), polarRing (std::make_unique<PolarFeedRing>()),
      results (std::make_unique<VisualizationResults>()),
      polarThread (std::make_unique<NEVOVisualization::PolarProcessingThread>())
{
}

VisualizationEngine::~VisualizationEngine()
{
    release();

    // Each thread stops in its own destructor as well, should release have found nothing prepared.
    waveformThreads[1].reset();
    // The workers were given plain pointers to the results and the polar ring, so they go before
    // the members they point to.
    waveformThreads[0].reset();
    meteringThreads[1].reset();
    meteringThreads[0].reset();
    polarThread.reset();
}

// The pointer is kept as well as passed on, because workers made later by prepare take it from
// there. The ring stays the caller's.
void VisualizationEngine::setMeteringRing (MeteringRing* ring) noexcept
{
    meteringRing = ring;
    for (auto& thread : meteringThreads)
        if (thread != nullptr)
            thread->setRing (ring);
}

void VisualizationEngine::setWaveformRing (WaveformRing* ring) noexcept
{
    waveformRing = ring;
    for (auto& thread : waveformThreads)
        if (thread != nullptr)
            thread->setRing (ring);
}

// Has two paths: a full set-up when not prepared, and a change of rate when already running.
// Returns true on both.
bool VisualizationEngine::prepare (double rate)
{
    sampleRate.store (rate, std::memory_order_release);

    // The running case keeps rings, flags and counters as they are, passes the rate to the
    // metering workers and wakes everyone.
    if (prepared.load (std::memory_order_acquire))
    {
        for (auto& thread : meteringThreads)
            if (thread != nullptr)
                thread->setSampleRate (rate);
        forEachThread ([] (auto& thread) { thread.wake(); });
        return true;
    }

    // Without threads the workers get no consumer group and are only made ready to run, not
    // started.
    const auto threaded = workers == Workers::threaded;
    polarRing->reset();
    results->clearUpdatedFlags();
    sequence.store (0, std::memory_order_relaxed);
    dropped.store (0, std::memory_order_relaxed);

    // Consumers and backlog mark are set before the start, so the worker's first pass already
    // finds them. The same order is kept for the other groups below.
    polarThread->setConsumers (threaded ? &groups[0] : nullptr);
    polarThread->markBacklog(); // the feed is empty now
    if (threaded)
        polarThread->start (polarRing.get(), results.get(), rate);
    else
        polarThread->prepareToRun (polarRing.get(), results.get(), rate);

    for (std::size_t i = 0; i < meteringThreads.size(); ++i)
    {
        // A worker survives release and is used again by the next prepare; only its ring,
        // consumers, backlog mark and rate are set anew.
        auto& thread = meteringThreads[i];
        if (thread == nullptr)
            thread = NEVOVisualization::createMeteringProcessingThread (meteringSlots[i], results.get());
        thread->setRing (meteringRing);
        thread->setConsumers (threaded ? &groups[1] : nullptr);
        thread->markBacklog(); // a consumer already registered starts from here
        if (threaded)
            thread->start (rate);
        else
            thread->prepareToRun (rate);
    }

    for (std::size_t i = 0; i < waveformThreads.size(); ++i)
    {
        auto& thread = waveformThreads[i];
        if (thread == nullptr)
            thread = std::make_unique<NEVOVisualization::WaveformProcessingThread> (waveformSlots[i], results.get());
        thread->setRing (waveformRing);
        thread->setConsumers (threaded ? &groups[2] : nullptr);
        thread->markBacklog(); // a consumer already registered starts from here
        if (threaded)
            thread->start (rate);
        else
            thread->prepareToRun (rate);
    }

    // Raised last and with release order: a push that sees both flags with acquire also sees the
    // emptied ring and the zeroed counters.
    prepared.store (true, std::memory_order_release);
    enabled.store (true, std::memory_order_release);
    return true;
}

// Stops the workers but keeps their objects for the next prepare. A second call returns at once.
void VisualizationEngine::release()
{
    if (! prepared.load (std::memory_order_acquire))
        return;

    // Lowered before the workers stop, so that later pushes return 0 instead of filling a ring
    // that is about to lose its reader.
    enabled.store (false, std::memory_order_release);

    // Wake all five first, so their waits end together, then wait for each in turn.
    forEachThread ([] (auto& thread) { thread.requestStop(); });
    forEachThread ([] (auto& thread) { thread.stop(); });

    // Only after the workers have stopped, since a last pass could otherwise raise a flag again
    // after it was cleared.
    polarRing->reset();
    results->clearUpdatedFlags();
    prepared.store (false, std::memory_order_release);
}

bool VisualizationEngine::pushPolarSample (float left, float right) noexcept
{
    return pushPolarSamples (&left, &right, 1) == 1;
}

// Returns how many samples the ring took, which is 0 when the engine is off or count is not
// positive.
int VisualizationEngine::pushPolarSamples (const float* left, const float* right, int count) noexcept
{
    if (count <= 0 || ! enabled.load (std::memory_order_acquire) || ! prepared.load (std::memory_order_acquire))
        return 0;

    // The audio thread is the only writer of the sequence.
    const auto first = sequence.load (std::memory_order_relaxed);
    // Advances by the whole count even if the ring takes less, so lost samples leave a gap in the
    // numbering. With first = 100, count = 64 and 40 stored, the next block starts at 164 and
    // dropped grows by 24.
    sequence.store (first + count, std::memory_order_relaxed);

    const auto stored = polarRing->push (left, right, count, (std::uint64_t) first);
    if (stored < count)
        dropped.fetch_add (count - stored, std::memory_order_relaxed);
    return stored;
}

// Null for an index outside the array and before the first prepare. The engine keeps ownership.
NEVOVisualization::MeteringProcessingThread* VisualizationEngine::getMeteringThread (int index) noexcept
{
    return (index >= 0 && index < (int) meteringThreads.size()) ? meteringThreads[(std::size_t) index].get() : nullptr;
}

NEVOVisualization::WaveformProcessingThread* VisualizationEngine::getWaveformThread (int index) noexcept
{
    return (index >= 0 && index < (int) waveformThreads.size()) ? waveformThreads[(std::size_t) index].get() : nullptr;
}

void VisualizationEngine::forEachThread (
    const std::function<void (NEVOVisualization::AnalysisWorkerThread&)>& visit) const
{
    NEVOVisualization::AnalysisWorkerThread* const threads[] { polarThread.get(), meteringThreads[0].get(),
                                                               meteringThreads[1].get(), waveformThreads[0].get(),
                                                               waveformThreads[1].get() };
    for (auto* thread : threads)
        if (thread != nullptr)
            visit (*thread);
}

void VisualizationEngine::forEachThreadIn (
    int group, const std::function<void (NEVOVisualization::AnalysisWorkerThread&)>& visit) const
{
    NEVOVisualization::AnalysisWorkerThread* const threads[] { polarThread.get(), meteringThreads[0].get(),
                                                               meteringThreads[1].get(), waveformThreads[0].get(),
                                                               waveformThreads[1].get() };
    // Runs parallel to the array above: entry i names the group of threads[i], so both have to
    // change together.
    constexpr int groupOf[] { 0, 1, 1, 2, 2 };
    for (int i = 0; i < 5; ++i)
        if (groupOf[i] == group && threads[i] != nullptr)
            visit (*threads[i]);
}

// Any group other than 0 and 1 is treated as waveform.
void VisualizationEngine::clearGroupFlags (int group) noexcept
{
    if (group == 0)
        results->polar.updated.store (false, std::memory_order_relaxed);
    else if (group == 1)
        for (auto& record : results->metering)
            record.updated.store (false, std::memory_order_relaxed);
    else
        for (auto& history : results->waveform)
            history.updated.store (false, std::memory_order_relaxed);
}

// Wakes only workers that are waiting for work and whose group has a reader. Does nothing without
// threads.
void VisualizationEngine::wakeWorkersWithWork() noexcept
{
    if (workers != Workers::threaded)
        return;

    // The counts are read once up front, so that a call with no readers returns before the cost of
    // the fence.
    const bool wanted[] { groups[0].count.load (std::memory_order_relaxed) != 0,
                          groups[1].count.load (std::memory_order_relaxed) != 0,
                          groups[2].count.load (std::memory_order_relaxed) != 0 };
    if (! wanted[0] && ! wanted[1] && ! wanted[2])
        return;

    // Pairs with the fence a resting thread makes between raising its flag and looking at its ring.
    std::atomic_thread_fence (std::memory_order_seq_cst);

    if (wanted[0])
        polarThread->wakeIfWaitingForWork();
    if (wanted[1])
        for (auto& thread : meteringThreads)
            if (thread != nullptr)
                thread->wakeIfWaitingForWork();
    if (wanted[2])
        for (auto& thread : waveformThreads)
            if (thread != nullptr)
                thread->wakeIfWaitingForWork();
}

// Bit g of reads stands for group g, so 5 means polar and waveform. Only the step from no reader
// to one restarts a group; later readers join the measurement already under way.
VisualizationEngine::Consumer VisualizationEngine::registerConsumer (unsigned reads) noexcept
{
    // Unknown bits are dropped here, so the returned Consumer later gives back exactly the groups
    // counted below.
    reads &= allResults;
    numConsumers.fetch_add (1);
    for (int group = 0; group < numGroups; ++group)
    {
        if ((reads & (1u << group)) == 0)
            continue;
        auto& readers = groups[(std::size_t) group];
        if (readers.count.fetch_add (1) == 0)
        {
            // The backlog is marked before the generation rises and the wake comes last, so a
            // woken worker finds both in place.
            forEachThreadIn (group, [] (auto& thread) { thread.markBacklog(); });
            readers.generation.fetch_add (1);
            forEachThreadIn (group, [] (auto& thread) { thread.wake(); });
        }
    }
    return Consumer (*this, reads);
}

// Restarts the chosen groups for all their readers at once; the reader counts stay as they are.
void VisualizationEngine::restartMeasurement (unsigned reads) noexcept
{
    for (int group = 0; group < numGroups; ++group)
    {
        if ((reads & (1u << group)) == 0)
            continue;
        // As a first registration does; a pass publishing just now is cleared by the thread's own restart.
        forEachThreadIn (group, [] (auto& thread) { thread.markBacklog(); });
        groups[(std::size_t) group].generation.fetch_add (1);
        clearGroupFlags (group);
        forEachThreadIn (group, [] (auto& thread) { thread.wake(); });
    }
}

void VisualizationEngine::leaveConsumer (unsigned reads) noexcept
{
    for (int group = 0; group < numGroups; ++group)
    {
        if ((reads & (1u << group)) == 0)
            continue;
        // fetch_sub returns the count before the subtraction, so 1 means that the last reader has
        // just left.
        if (groups[(std::size_t) group].count.fetch_sub (1) == 1)
        {
            // As release clears them; each thread clears its own flag again before it rests, should a
            // pass have been publishing just now.
            clearGroupFlags (group);
            forEachThreadIn (group, [] (auto& thread) { thread.wake(); });
        }
    }
    numConsumers.fetch_sub (1);
}

// Swapping the engine pointer for null makes a repeated call do nothing, so a reader is not
// subtracted twice.
void VisualizationEngine::Consumer::leave() noexcept
{
    if (auto* e = std::exchange (engine, nullptr))
        e->leaveConsumer (std::exchange (reads, 0u));
}

// False while not prepared, so a stopped engine does not count as resting. Once one worker is
// found busy, the remaining ones are not asked.
bool VisualizationEngine::areAllWorkersResting() const noexcept
{
    if (! isPrepared())
        return false;

    auto all = true;
    forEachThread ([&all] (auto& thread) { all = all && thread.isResting(); });
    return all;
}
