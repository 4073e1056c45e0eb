// Drain throughput of the analysis hub's worker passes, in ring entries per second (items_per_second),
// beside the highest frame rate they must keep up with: frameRate = 192000, x192k = how many times
// that rate one thread drains, nsPerFrame = time per entry.

#include "BenchmarkReporting.h"
#include "dsp/VisualizationEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace
{
constexpr double highestFrameRate = 192000.0;

MeteringFrame testFrame (std::int64_t i)
{
    const auto s = (float) std::sin ((double) i * 0.01) * 0.5f;
    return { s, -s, s * 0.7f, -s * 0.7f, 0.8f + 0.1f * s, 0.9f };
}

/** Times one pass (the ring filling around it is not counted) and keeps the total. */
struct PassClock
{
    double totalSeconds = 0.0;

    template <typename Pass>
    void time (benchmark::State& state, Pass&& pass)
    {
        const auto start = std::chrono::steady_clock::now();
        pass();
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (seconds);
        totalSeconds += seconds;
    }

    void report (benchmark::State& state, std::int64_t entries) const
    {
        state.SetItemsProcessed (entries);
        state.counters["frameRate"] = highestFrameRate;
        if (entries > 0 && totalSeconds > 0.0)
        {
            testsupport::reportTimesRealTime (state, (double) entries, totalSeconds, highestFrameRate, "x192k");
            testsupport::reportNanosecondsPerFrame (state, totalSeconds, (double) entries, "nsPerFrame");
        }
    }
};

WaveformFrame waveformFrame (std::int64_t i)
{
    const auto f = testFrame (i);
    return { f.inputLeft, f.inputRight, f.outputLeft, f.outputRight, f.gainLeft, f.gainRight, i };
}

/** One pass of a ring-draining thread over a batch of entries pushed just before it. */
template <typename Thread, typename Ring, typename Entry>
void drainPass (benchmark::State& state, int readerSlot, Entry&& entry)
{
    const auto batch = (int) state.range (0);
    auto ring = std::make_unique<Ring>();
    VisualizationResults results;
    Thread thread (readerSlot, &results);
    thread.setRing (ring.get());
    thread.prepareToRun (highestFrameRate);

    PassClock clock;
    std::int64_t index = 0, taken = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < batch; ++i)
            ring->push (entry (index++));
        clock.time (state, [&] { taken += thread.processPass (index).entriesTaken; });
    }
    clock.report (state, taken);
}

void meteringPass (benchmark::State& state)
{
    drainPass<NEVOVisualization::MeteringProcessingThread, MeteringRing> (state, 6, testFrame);
}

void waveformPass (benchmark::State& state)
{
    drainPass<NEVOVisualization::WaveformProcessingThread, WaveformRing> (state, 3, waveformFrame);
}

/** The polar thread's back-to-back passes over what one batch of frames left in its feed. */
void polarPasses (benchmark::State& state)
{
    const auto batch = (int) state.range (0);
    VisualizationEngine engine (VisualizationEngine::Workers::drivenByCaller);
    engine.prepare (highestFrameRate);
    auto& thread = engine.getPolarThread();

    PassClock clock;
    std::int64_t index = 0, taken = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < batch; ++i)
        {
            const auto f = testFrame (index++);
            engine.pushPolarSample (f.outputLeft, f.outputRight);
        }
        clock.time (state,
                    [&]
                    {
                        while (const auto n = thread.processPass (index))
                            taken += n;
                    });
    }
    clock.report (state, taken);
}

/** What the audio thread pays per frame to feed the polar thread (ns per frame). */
void polarPush (benchmark::State& state)
{
    VisualizationEngine engine (VisualizationEngine::Workers::drivenByCaller);
    engine.prepare (highestFrameRate);
    auto& thread = engine.getPolarThread();
    constexpr int block = 512;

    PassClock clock;
    std::int64_t index = 0;
    for (auto _ : state)
    {
        clock.time (state,
                    [&]
                    {
                        for (int i = 0; i < block; ++i)
                            benchmark::DoNotOptimize (engine.pushPolarSample ((float) (i & 7) * 0.1f, 0.25f));
                    });
        index += block;
        while (thread.processPass (index) > 0)
        {
        }
    }
    clock.report (state, index);
}
} // namespace

// 3072 frames are 16 ms at 192 kHz; the larger batches are the most each pass can take.
BENCHMARK (meteringPass)->Arg (3072)->Arg (MeteringRing::capacity - 1)->UseManualTime();
BENCHMARK (waveformPass)->Arg (3072)->Arg (NEVOVisualization::WaveformProcessingThread::maxBatch)->UseManualTime();
BENCHMARK (polarPasses)->Arg (3072)->Arg (PolarFeedRing::capacity - 1)->UseManualTime();
BENCHMARK (polarPush)->UseManualTime();

BENCHMARK_MAIN();
