// The meter against an independent implementation of the same standards (libebur128), on
// band-limited noise with level steps, generated here.

#include "LoudnessTestSignals.h"

#include "dsp/LoudnessAnalyzer.h"

#include <gtest/gtest.h>

#if ORVALENT_HAVE_LIBEBUR128
#include <ebur128.h>

using namespace loudnesstest;

namespace
{
struct Figures
{
    double integrated, range, truePeak;
};

struct Comparison
{
    Figures meter, reference;
};

// Sends the very same chunks to both meters, so a difference in the figures comes from the meters
// and not from the noise. The five segments add up to 60 s.
Comparison measureBoth (double sampleRate)
{
    // A minute of noise, level steps of at least 10 s on whole seconds.
    SteppedNoise source (sampleRate,
                         { { 12.0, -6.0 }, { 10.0, -18.0 }, { 14.0, 0.0 }, { 10.0, -12.0 }, { 14.0, -28.0 } }, 2024u);

    auto state = std::make_unique<LoudnessMeterState>();
    loudnessMeterStart (*state, sampleRate);

    auto* reference =
        ebur128_init (2, (unsigned long) sampleRate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);

    constexpr int chunk = LoudnessAnalyzer::chunkFrames;
    std::vector<double> left (chunk), right (chunk), interleaved (2 * chunk);
    // measureChunk reports the peak of one chunk, so the programme's maximum is collected here. A
    // chunk without a value counts as -100 dB.
    float truePeak = -100.0f;
    // fill returns the number of frames written, and zero ends the loop; the last chunk may be
    // shorter than the buffers.
    while (const auto n = source.fill (left.data(), right.data(), chunk))
    {
        const auto figures = LoudnessAnalyzer::measureChunk (*state, left.data(), right.data(), n);
        truePeak = std::max (truePeak, figures.truePeak.value_or (-100.0f));

        for (int i = 0; i < n; ++i)
        {
            // libebur128 takes interleaved samples: frame 3 goes to positions 6 and 7. The count
            // passed on below is in frames, not samples.
            interleaved[(size_t) (2 * i)] = left[(size_t) i];
            interleaved[(size_t) (2 * i + 1)] = right[(size_t) i];
        }
        ebur128_add_frames_double (reference, interleaved.data(), (size_t) n);
    }

    Comparison result {};
    result.meter = { state->gating.integrated, state->range, truePeak };
    ebur128_loudness_global (reference, &result.reference.integrated);
    ebur128_loudness_range (reference, &result.reference.range);
    double peakLeft = 0.0, peakRight = 0.0;
    ebur128_true_peak (reference, 0, &peakLeft);
    ebur128_true_peak (reference, 1, &peakRight);
    // libebur128 reports true peaks as linear amplitudes per channel, so the larger one is
    // converted to dB to match the meter.
    result.reference.truePeak = 20.0 * std::log10 (std::max (peakLeft, peakRight));
    // Frees the state and takes the pointer's address, so it comes after the last query.
    ebur128_destroy (&reference);
    return result;
}
} // namespace

TEST (Libebur128CrossCheck, AgreesOnIntegratedLoudnessRangeAndTruePeak)
{
    struct Case
    {
        double rate;
        bool compareTruePeak; // the oversampling filters differ most above 48 kHz
    };
    for (const auto& c : { Case { 44100.0, true }, Case { 48000.0, true }, Case { 96000.0, false } })
    {
        const auto result = measureBoth (c.rate);
        EXPECT_NEAR (result.meter.integrated, result.reference.integrated, 0.05) << c.rate << " Hz, integrated";
        EXPECT_NEAR (result.meter.range, result.reference.range, 0.5) << c.rate << " Hz, range";
        if (c.compareTruePeak)
        {
            EXPECT_NEAR (result.meter.truePeak, result.reference.truePeak, 0.3) << c.rate << " Hz, true peak";
        }
        // Guards the comparison itself: two meters agreeing on a range near zero would prove
        // little.
        EXPECT_GT (result.meter.range, 10.0) << c.rate << " Hz: the programme has a wide range";
    }
}
#else
TEST (Libebur128CrossCheck, NeedsTheIndependentMeter)
{
    // Fails rather than skips, so a build without the library cannot pass as cross-checked.
    FAIL() << "libebur128 was not found when the tests were configured; install libebur128-dev";
}
#endif
