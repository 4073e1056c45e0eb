// Cost of the crossfeed per stereo frame: the double-precision core alone and the engine with its
// float conversion, at 44.1 kHz (x4 stages), 48 kHz with "OS: 176/192" (x4) and "OS: 352/384" (x8:
// the x4 and then the x2 stage), 96 kHz (x2 stages) and 48 kHz (host rate), Direct and Assist, next
// to a plain stereo copy (the crossfeed switched off) of the same input in the same run. The table
// after the runs gives each in ns per stereo frame and as a ratio to our own references of that run:
// the plain copy, and the same design with oversampling off (the 48 kHz host-rate case).

#include "core/CrossfeedParameterListener.h"
#include "BenchmarkReporting.h"
#include "IsolatedHome.h"
#include "PreparedProcessor.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "dsp/CrossfeedCore.h"
#include "dsp/CrossfeedProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int blockFrames = 512;

struct RateCase
{
    const char* name;
    double rate;
    int target;
};

const RateCase rateCases[] = { { "44.1kHz_x4", 44100.0, 1 },
                               { "48kHz_x4", 48000.0, 1 },
                               { "48kHz_x8", 48000.0, 2 },
                               { "96kHz_x2", 96000.0, 1 },
                               { "48kHz_hostRate", 48000.0, 0 } };
const char* const approaches[] = { "Direct", "Assist" };

std::vector<float> noise (size_t count)
{
    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> samples (count);
    for (auto& s : samples)
        s = uniform (random);
    return samples;
}

void countFrames (benchmark::State& state)
{
    state.SetItemsProcessed ((int64_t) state.iterations() * blockFrames);
    state.counters["s_per_frame"] = benchmark::Counter ((double) state.iterations() * blockFrames,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** The default settings (regulation on, 60 % wet) with the case's target mode and approach. */
CrossfeedCoreParameters coreParametersFor (const RateCase& c, int approach)
{
    CrossfeedParameterBlock block;
    block.targetSampleRate = c.target;
    block.approach = approach;
    return CrossfeedProcessor::coreParametersFrom (block);
}

void benchmarkCore (benchmark::State& state, RateCase c, int approach)
{
    auto core = std::make_unique<CrossfeedCoreState>();
    initialiseCrossfeedCore (*core);
    const auto parameters = coreParametersFor (c, approach);
    const auto source = noise (2 * blockFrames);
    const std::vector<double> input (source.begin(), source.end());
    std::vector<double> output (input.size());

    for (auto _ : state)
    {
        int rows = 0;
        runCrossfeedCore (*core, input.data(), blockFrames, c.rate, parameters, output.data(), rows);
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }
    countFrames (state);
    releaseCrossfeedCore (*core);
}

void benchmarkEngine (benchmark::State& state, RateCase c, int approach)
{
    auto host = testsupport::makeProcessor();
    auto& tree = host->getCrossfeedParameters();
    for (const auto& [id, plain] :
         { std::pair { "cf_targetSampleRate", (float) c.target }, std::pair { "cf_approach", (float) approach } })
    {
        auto* parameter = tree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
    CrossfeedParameterManager manager;
    pullCrossfeedParameters (manager, tree);
    CrossfeedProcessor engine (manager);
    const CrossfeedParameterListener listener (tree, manager, engine);
    engine.prepare (c.rate, blockFrames);

    const auto source = noise (2 * blockFrames);
    juce::AudioBuffer<float> work (2, blockFrames);
    for (auto _ : state)
    {
        work.copyFrom (0, 0, source.data(), blockFrames);
        work.copyFrom (1, 0, source.data() + blockFrames, blockFrames);
        engine.process (work);
        benchmark::DoNotOptimize (work.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    countFrames (state);
}

/** The reference: what the host pays with the crossfeed off, one copy of the block. */
void benchmarkPassThrough (benchmark::State& state, RateCase)
{
    const auto source = noise (2 * blockFrames);
    juce::AudioBuffer<float> work (2, blockFrames);
    for (auto _ : state)
    {
        work.copyFrom (0, 0, source.data(), blockFrames);
        work.copyFrom (1, 0, source.data() + blockFrames, blockFrames);
        benchmark::DoNotOptimize (work.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    countFrames (state);
}

/** The case every ratio to oversampling off is taken against: 48 kHz at the host rate. */
const char* const oversamplingOffCase = "48kHz_hostRate";

/** The table: each run's CPU time per frame, and ours over the plain copy and over oversampling off. */
void printRatios (const testsupport::RatioReporter& nsPerFrame)
{
    const auto find = [&nsPerFrame] (const std::string& name) { return nsPerFrame.find (name).value_or (0.0); };

    std::printf ("\nCPU ns per stereo frame: ours (core, CrossfeedProcessor) and a plain copy; the engine over the "
                 "copy, and ours over the same design with oversampling off (%s)\n",
                 oversamplingOffCase);
    std::printf ("%-16s %-7s %9s %9s %9s %12s %9s %11s\n", "case", "design", "core", "engine", "copy", "engine/copy",
                 "core/off", "engine/off");
    const auto figure = [] (double ns) { return ns > 0.0 ? juce::String (ns, 2) : juce::String ("n/a"); };
    const auto ratio = [] (double ours, double reference)
    { return ours > 0.0 && reference > 0.0 ? juce::String (ours / reference, 2) : juce::String ("n/a"); };

    for (const auto& c : rateCases)
    {
        const auto copy = find (std::string ("passthrough/") + c.name);
        for (const char* approach : approaches)
        {
            const auto core = find (std::string ("core/") + c.name + "/" + approach);
            const auto engine = find (std::string ("engine/") + c.name + "/" + approach);
            const auto coreOff = find (std::string ("core/") + oversamplingOffCase + "/" + approach);
            const auto engineOff = find (std::string ("engine/") + oversamplingOffCase + "/" + approach);
            std::printf ("%-16s %-7s %9s %9s %9s %12s %9s %11s\n", c.name, approach, figure (core).toRawUTF8(),
                         figure (engine).toRawUTF8(), figure (copy).toRawUTF8(), ratio (engine, copy).toRawUTF8(),
                         ratio (core, coreOff).toRawUTF8(), ratio (engine, engineOff).toRawUTF8());
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    // The processor keeps files below the user's data folder: keep them out of the real home.
    const testsupport::ScopedIsolatedHome home ("orvalent-bench-home");
    const juce::ScopedJuceInitialiser_GUI juce;

    for (const auto& c : rateCases)
    {
        for (int approach = 0; approach < 2; ++approach)
        {
            const auto suffix = std::string (c.name) + "/" + approaches[approach];
            benchmark::RegisterBenchmark (("core/" + suffix).c_str(), benchmarkCore, c, approach)
                ->Unit (benchmark::kNanosecond);
            benchmark::RegisterBenchmark (("engine/" + suffix).c_str(), benchmarkEngine, c, approach)
                ->Unit (benchmark::kNanosecond);
        }
        benchmark::RegisterBenchmark ((std::string ("passthrough/") + c.name).c_str(), benchmarkPassThrough, c)
            ->Unit (benchmark::kNanosecond);
    }

    auto reporter = testsupport::RatioReporter::ofCpuTimePerFrame (blockFrames);
    return testsupport::runBenchmarks (argc, argv, &reporter, [&reporter] { printRatios (reporter); });
}
