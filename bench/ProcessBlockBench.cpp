// processBlock in ns per frame at 48 kHz, with load measurement off and on, and its ratio to a
// plug-in that passes audio through (the same buffer copies, nothing else); and the per-block copy
// of the parameter snapshot.

#include "BenchmarkReporting.h"
#include "IsolatedHome.h"
#include "PreparedProcessor.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "core/AudioPipeline.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;

std::unique_ptr<NEVOLimiterAudioProcessor> makePreparedProcessor (int blockSize, bool measureLoad)
{
    auto processor = testsupport::makePreparedProcessor (sampleRate, blockSize);
    processor->getAudioPipeline().getParameterUpdateManager().updateParameter ("nav4_button",
                                                                               measureLoad ? 1.0f : 0.0f);
    return processor;
}

juce::AudioBuffer<float> makeNoise (int blockSize)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (42);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    return buffer;
}

void passThrough (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& buffer,
                  juce::AudioBuffer<float>& work)
{
    buffer.makeCopyOf (source, true);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        work.copyFrom (c, 0, buffer, c, 0, buffer.getNumSamples());
        buffer.copyFrom (c, 0, work, c, 0, buffer.getNumSamples());
    }
    benchmark::DoNotOptimize (buffer.getReadPointer (0));
}

/** Seconds per block of the reference: a plug-in that passes audio through with the same buffer copies. */
double passThroughSecondsPerBlock (int blockSize)
{
    const auto source = makeNoise (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize), work (2, blockSize);
    constexpr int rounds = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        passThrough (source, buffer, work);
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / rounds;
}

/** Runs one block per iteration, reports ns per frame and returns the seconds per block. */
template <typename Block>
double runBlocks (benchmark::State& state, int blockSize, Block&& block)
{
    std::chrono::steady_clock::duration spent {};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        block();
        spent += std::chrono::steady_clock::now() - start;
    }

    const auto seconds = std::chrono::duration<double> (spent).count();
    state.SetItemsProcessed (state.iterations() * blockSize);
    testsupport::reportNanosecondsPerFrame (state, seconds, (double) state.iterations() * blockSize);
    return seconds / (double) state.iterations();
}

void BM_ProcessBlock (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const auto measureLoad = state.range (1) != 0;
    const auto reference = passThroughSecondsPerBlock (blockSize);
    auto processor = makePreparedProcessor (blockSize, measureLoad);
    const auto source = makeNoise (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    const auto perBlock = runBlocks (state, blockSize,
                                     [&]
                                     {
                                         buffer.makeCopyOf (source, true);
                                         processor->processBlock (buffer, midi);
                                         benchmark::DoNotOptimize (buffer.getReadPointer (0));
                                     });
    state.counters["x_pass_through"] = perBlock / reference;
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** 512-frame blocks of a tone at the real rate, asleep between them as a host's audio thread is, so each block
    starts with the caches as a real one finds them. Reported: processBlock's thread CPU time per frame and its
    share of one core. */
void BM_ProcessBlockPaced (benchmark::State& state)
{
    constexpr int blockSize = 512;
    auto processor = makePreparedProcessor (blockSize, false);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto period = std::chrono::nanoseconds ((long long) (1.0e9 * blockSize / sampleRate));
    long long frame = 0;
    double spent = 0.0;
    long long blocks = 0;
    for (auto _ : state)
    {
        auto next = std::chrono::steady_clock::now();
        for (int b = 0; b < 200; ++b, ++blocks)
        {
            for (int i = 0; i < blockSize; ++i, ++frame)
            {
                const auto phase = juce::MathConstants<double>::twoPi * 440.0 * (double) frame / sampleRate;
                buffer.setSample (0, i, 0.3f * (float) std::sin (phase));
                buffer.setSample (1, i, 0.2f * (float) std::sin (1.01 * phase));
            }
            const auto start = threadCpuSeconds();
            processor->processBlock (buffer, midi);
            spent += threadCpuSeconds() - start;
            next += period;
            std::this_thread::sleep_until (next);
        }
    }
    testsupport::reportNanosecondsPerFrame (state, spent, (double) blocks * blockSize);
    state.counters["core_share"] = spent / ((double) blocks * blockSize / sampleRate);
}

// The reference on its own line, for the absolute figure.
void BM_PassThroughReference (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const auto source = makeNoise (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize), work (2, blockSize);
    runBlocks (state, blockSize, [&] { passThrough (source, buffer, work); });
}

void BM_SnapshotCopy (benchmark::State& state)
{
    ParameterUpdateManager manager;
    ParameterSnapshot local;
    for (auto _ : state)
    {
        manager.getCurrentSnapshot().copyTo (local);
        benchmark::DoNotOptimize (local.bypass.load (std::memory_order_relaxed));
    }
}

void blockSizes (benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames ({ "frames", "load" });
    for (const auto frames : { 32, 512, 4096 })
        for (const auto load : { 0, 1 })
            benchmark->Args ({ frames, load });
}
} // namespace

BENCHMARK (BM_ProcessBlock)->Apply (blockSizes);
BENCHMARK (BM_ProcessBlockPaced)->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PassThroughReference)->ArgName ("frames")->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (BM_SnapshotCopy);

int main (int argc, char** argv)
{
    // The processor keeps files below the user's data folder: keep them out of the real home.
    const testsupport::ScopedIsolatedHome home ("orvalent-bench-home");
    const juce::ScopedJuceInitialiser_GUI juce;
    return testsupport::runBenchmarks (argc, argv);
}
