#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

/** What the benchmarks report beside Google Benchmark's own columns: time per frame, how many times a
    real-time rate one run keeps up with, its share of a time budget, and ratios between runs. */
namespace testsupport
{
/** Nanoseconds per frame from the time and frames of all iterations ("ns_per_frame" unless named). */
inline void reportNanosecondsPerFrame (benchmark::State& state, double totalSeconds, double totalFrames,
                                       const std::string& name = "ns_per_frame")
{
    if (totalFrames > 0.0)
        state.counters[name] = totalSeconds * 1.0e9 / totalFrames;
}

/** How many times the given frame rate the run processed frames at. */
inline void reportTimesRealTime (benchmark::State& state, double frames, double totalSeconds, double frameRate,
                                 const std::string& name)
{
    if (frames > 0.0 && totalSeconds > 0.0)
        state.counters[name] = frames / totalSeconds / frameRate;
}

/** Seconds per iteration divided by a budget: 0.01 means a hundredth of it. */
inline void reportShareOfBudget (benchmark::State& state, double budgetSeconds, const std::string& name)
{
    state.counters[name] =
        benchmark::Counter (budgetSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/** Prints the usual table and keeps one value per run by benchmark name, for the ratios printed after
    the runs: a counter's value, or the CPU time of one frame. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    /** Keeps each run's value of the named counter. */
    static RatioReporter ofCounter (const std::string& counterName)
    {
        return RatioReporter (
            [counterName] (const Run& run) -> std::optional<double>
            {
                const auto found = run.counters.find (counterName);
                if (found == run.counters.end())
                    return std::nullopt;
                return found->second.value;
            });
    }

    /** Keeps each run's CPU time (in the run's unit) divided by the frames of one iteration. */
    static RatioReporter ofCpuTimePerFrame (double framesPerIteration)
    {
        return RatioReporter ([framesPerIteration] (const Run& run) -> std::optional<double>
                              { return run.GetAdjustedCPUTime() / framesPerIteration; });
    }

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && ! run.error_occurred)
                if (const auto value = valueOf (run))
                    values[run.benchmark_name()] = *value;
    }

    /** The value kept for a benchmark name; nullopt when it did not run. */
    std::optional<double> find (const std::string& name) const
    {
        const auto found = values.find (name);
        if (found == values.end())
            return std::nullopt;
        return found->second;
    }

private:
    explicit RatioReporter (std::function<std::optional<double> (const Run&)> value) : valueOf (std::move (value)) {}

    std::function<std::optional<double> (const Run&)> valueOf;
    std::map<std::string, double> values;
};

/** Google Benchmark's main: parses the arguments, runs the benchmarks (through the reporter when given)
    and calls after() when they have run. Returns the exit code. */
inline int runBenchmarks (int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr,
                          const std::function<void()>& after = {})
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    if (reporter != nullptr)
        benchmark::RunSpecifiedBenchmarks (reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    if (after)
        after();
    benchmark::Shutdown();
    return 0;
}
} // namespace testsupport
