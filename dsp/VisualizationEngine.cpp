#include "dsp/VisualizationEngine.h"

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
    waveformThreads[0].reset();
    meteringThreads[1].reset();
    meteringThreads[0].reset();
    polarThread.reset();
}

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

bool VisualizationEngine::prepare (double rate)
{
    sampleRate.store (rate, std::memory_order_release);

    if (prepared.load (std::memory_order_acquire))
    {
        for (auto& thread : meteringThreads)
            if (thread != nullptr)
                thread->setSampleRate (rate);
        return true;
    }

    const auto threaded = workers == Workers::threaded;
    polarRing->reset();
    results->clearUpdatedFlags();
    sequence.store (0, std::memory_order_relaxed);
    dropped.store (0, std::memory_order_relaxed);

    if (threaded)
        polarThread->start (polarRing.get(), results.get(), rate);
    else
        polarThread->prepareToRun (polarRing.get(), results.get(), rate);

    for (std::size_t i = 0; i < meteringThreads.size(); ++i)
    {
        auto& thread = meteringThreads[i];
        if (thread == nullptr)
            thread = NEVOVisualization::createMeteringProcessingThread (meteringSlots[i], results.get());
        thread->setRing (meteringRing);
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
        if (threaded)
            thread->start (rate);
        else
            thread->prepareToRun (rate);
    }

    prepared.store (true, std::memory_order_release);
    enabled.store (true, std::memory_order_release);
    return true;
}

void VisualizationEngine::release()
{
    if (! prepared.load (std::memory_order_acquire))
        return;

    enabled.store (false, std::memory_order_release);

    // Wake all five first, so their short waits end together, then wait for each in turn.
    NEVOVisualization::AnalysisWorkerThread* const threads[] { polarThread.get(), meteringThreads[0].get(),
                                                               meteringThreads[1].get(), waveformThreads[0].get(),
                                                               waveformThreads[1].get() };

    for (auto* thread : threads)
        if (thread != nullptr)
            thread->requestStop();

    for (auto* thread : threads)
        if (thread != nullptr)
            thread->stop();

    polarRing->reset();
    results->clearUpdatedFlags();
    prepared.store (false, std::memory_order_release);
}

bool VisualizationEngine::pushPolarSample (float left, float right) noexcept
{
    if (! enabled.load (std::memory_order_acquire) || ! prepared.load (std::memory_order_acquire))
        return false;

    const auto number = sequence.fetch_add (1, std::memory_order_relaxed);
    if (! polarRing->push (left, right, (std::uint64_t) number))
    {
        dropped.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    return true;
}

NEVOVisualization::MeteringProcessingThread* VisualizationEngine::getMeteringThread (int index) noexcept
{
    return (index >= 0 && index < (int) meteringThreads.size()) ? meteringThreads[(std::size_t) index].get() : nullptr;
}

NEVOVisualization::WaveformProcessingThread* VisualizationEngine::getWaveformThread (int index) noexcept
{
    return (index >= 0 && index < (int) waveformThreads.size()) ? waveformThreads[(std::size_t) index].get() : nullptr;
}
