// What one instance costs. First processBlock in CPU ns per stereo frame over the working-rate
// cases and host block sizes, each also as a ratio to the same block size with oversampling off
// (48 kHz, the host rate) in the same run, against the goal at 48 kHz x4. Then whole instances in
// real time, all their threads counted (the process's CPU time over wall time): idle, processing
// without an editor, and sixteen processing at once; and the time from a first push after
// idleness, and from a registration, to fresh results. Also the construction of one processor, as a host
// makes it, against its 100 ms budget, and, first thing in the process, what a host's plug-in scan pays for
// one processor: its CPU share over its first 5 s idle and the memory it holds without an editor, and what
// is left after it is destroyed.

#include "BenchmarkReporting.h"
#include "IsolatedHome.h"
#include "PreparedProcessor.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "core/AudioPipeline.h"
#include "core/AnalysisTaps.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
struct RateCase
{
    const char* name;
    double rate;
    int target;
};

const RateCase rateCases[] = { { "44.1kHz_x4", 44100.0, 1 },
                               { "48kHz_x4", 48000.0, 1 },
                               { "96kHz_x2", 96000.0, 1 },
                               { "192kHz", 192000.0, 1 },
                               { "48kHz_off", 48000.0, 0 } };
const int blockSizes[] = { 64, 512, 2048 };

/** The case the ratios are taken against: the same instance with oversampling off. */
const RateCase& oversamplingOff = rateCases[4];

/** The goal for processBlock at 48 kHz with 4x oversampling, in ns per stereo frame. */
constexpr double goalNsPerFrameAt48kHzX4 = 150.0;

juce::AudioBuffer<float> noise (int frames)
{
    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    juce::AudioBuffer<float> buffer (2, frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, uniform (random));
    return buffer;
}

std::unique_ptr<NEVOLimiterAudioProcessor> makeInstance (double rate, int target, int blockSize)
{
    auto processor = testsupport::makeProcessor();
    auto* parameter = processor->getCrossfeedParameters().getParameter ("cf_targetSampleRate");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) target));
    testsupport::prepare (*processor, rate, blockSize);
    return processor;
}

void perFrame (benchmark::State& state, int blockSize)
{
    state.counters["ns_per_frame"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void benchmarkProcessBlock (benchmark::State& state, RateCase c, int blockSize)
{
    auto processor = makeInstance (c.rate, c.target, blockSize);
    const auto source = noise (blockSize);
    juce::AudioBuffer<float> work (2, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        work.makeCopyOf (source, true);
        processor->processBlock (work, midi);
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }
    perFrame (state, blockSize);
}

std::string caseName (const char* kind, const RateCase& c, int blockSize)
{
    return std::string (kind) + "/" + c.name + "/" + std::to_string (blockSize);
}

double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** CPU share of one core over seconds of real time while the instances idle or get 512-frame blocks on time. */
double cpuShare (std::vector<std::unique_ptr<NEVOLimiterAudioProcessor>>& instances, bool processing, double seconds)
{
    constexpr int block = 512;
    const auto source = noise (block);
    juce::AudioBuffer<float> work (2, block);
    juce::MidiBuffer midi;
    const auto period = std::chrono::duration<double> (block / 48000.0);

    const auto wallStart = std::chrono::steady_clock::now();
    const auto cpuStart = processCpuSeconds();
    auto next = wallStart;

    // Idle, this thread sleeps throughout, so only the instances' own threads count.
    if (! processing)
        std::this_thread::sleep_for (std::chrono::duration<double> (seconds));

    while (processing && std::chrono::steady_clock::now() - wallStart < std::chrono::duration<double> (seconds))
    {
        for (auto& instance : instances)
        {
            work.makeCopyOf (source, true);
            instance->processBlock (work, midi);
        }
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
        std::this_thread::sleep_until (next);
    }
    const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
    return (processCpuSeconds() - cpuStart) / wall;
}

/** The process's resident memory in MB. */
double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

/** One processor as a host's scan makes it, the first in the process: its threads' CPU share of one core
    over its first 5 s after construction, and the resident memory it adds, while it lives and after. */
void printFirstSecondsFigures()
{
    const auto before = residentMegabytes();
    auto processor = testsupport::makeProcessor();
    const auto wallStart = std::chrono::steady_clock::now();
    const auto cpuStart = processCpuSeconds();
    std::this_thread::sleep_for (std::chrono::seconds (5));
    const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
    const auto share = (processCpuSeconds() - cpuStart) / wall;
    const auto living = residentMegabytes();
    processor.reset();
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    const auto after = residentMegabytes();

    std::printf ("\nFirst processor in the process, no editor:\n");
    std::printf ("  CPU share over its first 5 s, idle   %7.3f %%  (goal < 0.05 %%)\n", 100.0 * share);
    std::printf ("  resident memory added while alive   %7.1f MB\n", living - before);
    std::printf ("  resident memory kept after deletion %7.1f MB\n\n", after - before);
}

void meterOn (NEVOLimiterAudioProcessor& processor)
{
    processor.getMainParameters().getParameter ("loudnessMeterEnabled")->setValueNotifyingHost (1.0f);
}

template <typename Condition>
double secondsUntil (Condition condition)
{
    const auto start = std::chrono::steady_clock::now();
    while (! condition() && std::chrono::steady_clock::now() - start < std::chrono::seconds (5))
        std::this_thread::yield();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

void printInstanceFigures()
{
    std::vector<std::unique_ptr<NEVOLimiterAudioProcessor>> one;
    one.push_back (makeInstance (48000.0, 1, 512));
    std::this_thread::sleep_for (std::chrono::seconds (2)); // start-up work done

    // Loudness metering on, as the editor's meters would have it.
    auto& instance = *one.front();
    meterOn (instance);

    std::printf ("\nWhole instance at 48 kHz, CPU share of one core (all threads):\n");
    std::printf ("  idle (no audio, no editor)          %7.3f %%  (goal < 0.2 %%)\n",
                 100.0 * cpuShare (one, false, 3.0));
    std::printf ("  processing, no editor               %7.3f %%  (goal < 3 %%)\n", 100.0 * cpuShare (one, true, 3.0));
    {
        const auto consumer = instance.getAnalysisTaps().getVisualizationEngine()->registerConsumer();
        std::printf ("  processing, hub read (meters open)  %7.3f %%\n", 100.0 * cpuShare (one, true, 3.0));
    }

    std::vector<std::unique_ptr<NEVOLimiterAudioProcessor>> sixteen;
    for (int i = 0; i < 16; ++i)
    {
        sixteen.push_back (makeInstance (48000.0, 1, 512));
        meterOn (*sixteen.back());
    }
    std::printf ("  16 instances processing, no editor  %7.3f %%  (goal < 40 %%)\n",
                 100.0 * cpuShare (sixteen, true, 3.0));
    sixteen.clear();

    // Wake-up latency: a rested analyzer and hub, then one push / one registration.
    cpuShare (one, false, 0.5);
    const auto& analyzer = instance.getAudioPipeline().getOutputLoudnessAnalyzer();
    const auto measuredBefore = analyzer.getNumMeasuredFrames();
    juce::AudioBuffer<float> work (2, 512);
    work.makeCopyOf (noise (512), true);
    juce::MidiBuffer midi;
    const auto pushStart = std::chrono::steady_clock::now();
    instance.processBlock (work, midi); // one 512-frame chunk for the resting worker
    secondsUntil ([&] { return analyzer.getNumMeasuredFrames() > measuredBefore; });
    const auto loudnessWake = std::chrono::duration<double> (std::chrono::steady_clock::now() - pushStart).count();

    auto* hub = instance.getAnalysisTaps().getVisualizationEngine();
    const auto consumer = hub->registerConsumer();
    const auto registrationStart = std::chrono::steady_clock::now();
    auto fed = 0;
    const auto hubFresh = secondsUntil (
        [&]
        {
            if (std::chrono::steady_clock::now() - registrationStart > std::chrono::microseconds (10667 * fed))
            {
                instance.processBlock (work, midi);
                ++fed;
            }
            return hub->getResults()->metering[1].isUpdated();
        });
    std::printf ("  first push after idleness -> loudness published   %8.3f ms\n", 1000.0 * loudnessWake);
    std::printf ("  registration -> first fresh meter values          %8.3f ms\n", 1000.0 * hubFresh);
}
} // namespace

namespace constructionbench
{
/** The processor as a host makes it (the VST3's factory call), against its 100 ms budget; deletion untimed. */
void processorConstruction (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto processor = testsupport::makeProcessor();
        benchmark::DoNotOptimize (processor.get());
        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
    testsupport::reportShareOfBudget (state, 0.100, "share_of_budget");
}
} // namespace constructionbench

BENCHMARK (constructionbench::processorConstruction)->Unit (benchmark::kMillisecond)->Iterations (10);

int main (int argc, char** argv)
{
    const testsupport::ScopedIsolatedHome home ("orvalent-bench-home");
    const juce::ScopedJuceInitialiser_GUI juce;
    printFirstSecondsFigures();

    for (const auto& c : rateCases)
        for (const auto blockSize : blockSizes)
        {
            benchmark::RegisterBenchmark (caseName ("processBlock", c, blockSize).c_str(), benchmarkProcessBlock, c,
                                          blockSize);
        }

    auto reporter = testsupport::RatioReporter::ofCounter ("ns_per_frame");
    return testsupport::runBenchmarks (
        argc, argv, &reporter,
        [&reporter]
        {
            std::printf ("\nprocessBlock ns per stereo frame, ratio to %s at the same block size "
                         "(goal at 48 kHz x4: <= %.0f ns)\n",
                         oversamplingOff.name, goalNsPerFrameAt48kHzX4);
            for (const auto& c : rateCases)
                for (const auto blockSize : blockSizes)
                {
                    const auto ours = reporter.find (caseName ("processBlock", c, blockSize)).value_or (0.0);
                    const auto off =
                        reporter.find (caseName ("processBlock", oversamplingOff, blockSize)).value_or (0.0);
                    std::printf ("%-12s %5d %10.1f %8.2f\n", c.name, blockSize, ours * 1.0e9,
                                 off > 0.0 ? ours / off : 0.0);
                }
            printInstanceFigures();
        });
}
