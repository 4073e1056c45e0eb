// The views' magnitude transform at the sizes they use: time per transform and transforms a second.
#include "dsp/MagnitudeFft.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Times the magnitude transform for the constructor arguments 10 to 14, on a fixed sum of two
// sines. The transform works in place in a buffer of twice its size, so each pass first copies the
// samples back in, and that copy is timed too.
void magnitudeTransform (benchmark::State& state)
{
    const MagnitudeFft fft ((int) state.range (0));
    const auto size = (size_t) fft.getSize();
    std::vector<float> samples (size), data (size * 2);
    for (size_t n = 0; n < size; ++n)
        samples[n] = (float) (0.4 * std::sin (0.031 * (double) n) + 0.2 * std::sin (0.77 * (double) n));
    for (auto _ : state)
    {
        std::copy (samples.begin(), samples.end(), data.begin());
        fft.performFrequencyOnlyForwardTransform (data.data());
        benchmark::DoNotOptimize (data.data());
    }
    // Marked as a rate, the iteration count is divided by the elapsed time.
    state.counters["transforms_per_s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (magnitudeTransform)->DenseRange (10, 14)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
