// Loudness measurement cost: the input and output paths of the processor (momentary meter on the
// audio thread, then the analyzer worker's full pass) against libebur128 measuring the same
// streams, and the cost of one 100 ms hop after an hour and after a day of history.

#include "BenchmarkReporting.h"
#include "dsp/LoudnessAnalyzer.h"
#include "dsp/MomentaryLoudnessMeter.h"

#include <benchmark/benchmark.h>

#if ORVALENT_HAVE_LIBEBUR128
#include <ebur128.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double programmeSeconds = 10.0;
constexpr int blockFrames = 512;

/** Two stereo streams (input and output) of band-limited-ish noise with a few level steps. */
struct Programme
{
    explicit Programme (double sampleRate)
    {
        const auto frames = (size_t) (programmeSeconds * sampleRate);
        std::mt19937 random (42);
        std::normal_distribution<float> noise (0.0f, 0.1f);
        for (auto* stream : { &input, &output })
            for (auto& channel : *stream)
            {
                channel.resize (frames);
                float smoothed = 0.0f;
                for (size_t i = 0; i < frames; ++i)
                {
                    const auto gain = (i / (size_t) sampleRate) % 3 == 0 ? 0.2f : 1.0f;
                    smoothed = 0.7f * smoothed + 0.3f * noise (random);
                    channel[i] = gain * smoothed;
                }
            }
    }

    size_t frames() const { return input[0].size(); }

    std::vector<float> input[2], output[2];
};

const Programme& programmeAt (double sampleRate)
{
    static std::map<double, Programme> programmes;
    auto found = programmes.find (sampleRate);
    if (found == programmes.end())
        found = programmes.emplace (sampleRate, Programme (sampleRate)).first;
    return found->second;
}

std::unique_ptr<LoudnessMeterState> preparedState (double sampleRate)
{
    auto state = std::make_unique<LoudnessMeterState>();
    loudnessMeterStart (*state, sampleRate);
    return state;
}

/** Times the measured part of each iteration (set-up excluded) and reports nanoseconds per stereo frame. */
class FrameTimer
{
public:
    void start() { begin = std::chrono::steady_clock::now(); }
    void stop() { elapsed += std::chrono::steady_clock::now() - begin; }

    void report (benchmark::State& state, size_t framesPerIteration) const
    {
        testsupport::reportNanosecondsPerFrame (state, std::chrono::duration<double> (elapsed).count(),
                                                (double) framesPerIteration * (double) state.iterations());
    }

private:
    std::chrono::steady_clock::time_point begin;
    std::chrono::steady_clock::duration elapsed {};
};

// Per stream and block: the momentary meter on the audio thread, the float-to-double chunk the
// worker takes from its FIFO, the meter step and the chunk's true peak.
void BM_MeterInputAndOutput (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto& programme = programmeAt (sampleRate);
    std::vector<double> left (blockFrames), right (blockFrames);
    FrameTimer timer;

    for (auto _ : state)
    {
        state.PauseTiming();
        MomentaryLoudnessMeter momentary[2];
        std::unique_ptr<LoudnessMeterState> meters[2] = { preparedState (sampleRate), preparedState (sampleRate) };
        for (auto& m : momentary)
        {
            m.setSampleRate (sampleRate);
            m.reset();
        }
        state.ResumeTiming();
        timer.start();

        for (size_t offset = 0; offset + blockFrames <= programme.frames(); offset += blockFrames)
            for (int s = 0; s < 2; ++s)
            {
                const auto& stream = s == 0 ? programme.input : programme.output;
                benchmark::DoNotOptimize (
                    momentary[s].process (stream[0].data() + offset, stream[1].data() + offset, blockFrames));
                for (int i = 0; i < blockFrames; ++i)
                {
                    left[(size_t) i] = stream[0][offset + (size_t) i];
                    right[(size_t) i] = stream[1][offset + (size_t) i];
                }
                benchmark::DoNotOptimize (
                    LoudnessAnalyzer::measureChunk (*meters[s], left.data(), right.data(), blockFrames));
            }
        timer.stop();
    }
    timer.report (state, programme.frames());
}
BENCHMARK (BM_MeterInputAndOutput)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kMillisecond);

#if ORVALENT_HAVE_LIBEBUR128
// The same two streams through libebur128 in mode M|S|I|LRA|TRUE_PEAK, every figure read once per
// 100 ms of audio as a display would (libebur128 computes a figure when it is asked for it).
void BM_Libebur128InputAndOutput (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto& programme = programmeAt (sampleRate);
    std::vector<float> interleaved (2 * blockFrames);
    constexpr int mode = EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK;
    const auto readEveryFrames = (size_t) (sampleRate / 10.0);
    FrameTimer timer;

    for (auto _ : state)
    {
        state.PauseTiming();
        ebur128_state* meters[2] = { ebur128_init (2, (unsigned long) sampleRate, mode),
                                     ebur128_init (2, (unsigned long) sampleRate, mode) };
        size_t framesSinceRead = 0;
        state.ResumeTiming();
        timer.start();

        for (size_t offset = 0; offset + blockFrames <= programme.frames(); offset += blockFrames)
            for (int s = 0; s < 2; ++s)
            {
                const auto& stream = s == 0 ? programme.input : programme.output;
                for (int i = 0; i < blockFrames; ++i)
                {
                    interleaved[(size_t) (2 * i)] = stream[0][offset + (size_t) i];
                    interleaved[(size_t) (2 * i + 1)] = stream[1][offset + (size_t) i];
                }
                ebur128_add_frames_float (meters[s], interleaved.data(), blockFrames);
                if (s == 0)
                    framesSinceRead += blockFrames;
                if (framesSinceRead < readEveryFrames)
                    continue;
                if (s == 1)
                    framesSinceRead -= readEveryFrames;
                double value = 0.0;
                ebur128_loudness_momentary (meters[s], &value);
                ebur128_loudness_shortterm (meters[s], &value);
                ebur128_loudness_global (meters[s], &value);
                ebur128_loudness_range (meters[s], &value);
                ebur128_prev_true_peak (meters[s], 0, &value);
                ebur128_prev_true_peak (meters[s], 1, &value);
                benchmark::DoNotOptimize (value);
            }
        timer.stop();

        state.PauseTiming();
        for (auto*& m : meters)
            ebur128_destroy (&m);
        state.ResumeTiming();
    }
    timer.report (state, programme.frames());
}
BENCHMARK (BM_Libebur128InputAndOutput)
    ->Arg (44100)
    ->Arg (48000)
    ->Arg (96000)
    ->Arg (192000)
    ->Unit (benchmark::kMillisecond);
#endif

// One 100 ms hop at 48 kHz (momentary block, short-term value, gating and range) after the
// given hours of history: it must cost the same after a day as after an hour.
void BM_HopAfterHistory (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int hopFrames = 4800;
    const auto hours = state.range (0);

    auto meter = preparedState (sampleRate);
    std::vector<double> hop (hopFrames);
    for (int i = 0; i < hopFrames; ++i)
        hop[(size_t) i] = 0.1 * std::sin (2.0 * 3.141592653589793 * 1000.0 * i / sampleRate);
    loudnessMeterStep (*meter, hop.data(), hop.data(), hopFrames); // sets the measurement up

    std::mt19937 random (1);
    std::uniform_real_distribution<double> level (-60.0, -10.0);
    for (std::int64_t h = 0; h < hours * 36000; ++h)
    {
        const auto lufs = level (random);
        meter->gating.addBlock (std::pow (10.0, (lufs + 0.691) / 10.0), lufs);
        meter->rangeHistory.add (lufs);
    }

    for (auto _ : state)
        loudnessMeterStep (*meter, hop.data(), hop.data(), hopFrames);
    state.counters["history_blocks"] = (double) meter->gating.blocksMeasured;
}
BENCHMARK (BM_HopAfterHistory)->Arg (0)->Arg (1)->Arg (24)->Unit (benchmark::kMicrosecond);

/** The meter's cost over libebur128's for each rate (goal: at most 0.6 at 44.1, 48 and 96 kHz). */
void printRatios (const testsupport::RatioReporter& nsPerFrame)
{
    for (const auto* rate : { "44100", "48000", "96000", "192000" })
    {
        const auto meter = nsPerFrame.find (std::string ("BM_MeterInputAndOutput/") + rate);
        const auto reference = nsPerFrame.find (std::string ("BM_Libebur128InputAndOutput/") + rate);
        if (! meter || ! reference)
            continue;
        std::printf ("%s Hz: meter %.1f ns per stereo frame (input + output), libebur128 %.1f, ratio %.2f\n", rate,
                     *meter, *reference, *meter / *reference);
    }
}
} // namespace

int main (int argc, char** argv)
{
    auto reporter = testsupport::RatioReporter::ofCounter ("ns_per_frame");
    return testsupport::runBenchmarks (argc, argv, &reporter, [&reporter] { printRatios (reporter); });
}
