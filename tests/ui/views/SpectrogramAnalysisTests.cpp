/*
 * Checks the numbers behind SpectrogramComponent without any holder: smoothing coefficients,
 * transform sizes, channel forms, level limits and history. The tests feed synthetic stereo
 * samples, one history row resulting per hop, and then read the smoothed spectrum or the stored
 * rows. Rows are spaced logarithmically from 20 Hz towards 20 kHz, so expected positions depend on
 * sampleRate, which the tests set before feeding when the frequency matters. The last two tests
 * check absolute levels, one against a transform computed here and one against a full-scale sine.
 */
#include "SpectrogramTestSupport.h"

#include <complex>

using namespace spectrogramtest;

namespace
{
// Gives the one-pole smoothing factor for a time constant at 60 frames per second: 0.1 s spans 6
// frames, so the factor is 1 - exp(-1/6) = 0.15352.
double frameCoefficient (double seconds) { return 1.0 - std::exp (-1.0 / (seconds * 60.0)); }
} // namespace

TEST (SpectrogramAnalysis, AveragingCoefficientsFollowTheTimeTable)
{
    SpectrogramComponent view;
    const double times[] = { 0.02, 0.1, 0.2, 0.3, 0.5, 0.7, 0.9, 1.0 };
    // Literal values back up the formula, so a mistake in the helper cannot hide the same mistake
    // in the view.
    const double listed[] = { 0.5654, 0.15352, 0.07996, 0.05404, 0.03278, 0.02353, 0.01835, 0.01653 };
    for (int i = 0; i < 8; ++i)
    {
        view.setAveragingIndex (i);
        EXPECT_NEAR (view.getAveragingCoeff(), frameCoefficient (times[i]), 1.0e-5) << i;
        EXPECT_NEAR (view.getAveragingCoeff(), listed[i], 1.0e-4) << i;
    }
    // Index 7 is the last valid one and is still set here. A bad index must leave its coefficient
    // untouched, not clamp or reset it.
    const auto before = view.getAveragingCoeff();
    for (int bad : { -1, 8, 1000 })
    {
        view.setAveragingIndex (bad);
        EXPECT_EQ (view.getAveragingCoeff(), before);
    }
}

TEST (SpectrogramAnalysis, ReleaseCoefficientsFollowTheTimeTable)
{
    SpectrogramComponent view;
    // The attack matches a 10 ms time constant, 1 - exp(-1/0.6), the same value as release index
    // 0.
    EXPECT_NEAR (view.getAttackCoeff(), 0.81112, 1.0e-5);
    const double times[] = { 0.01, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5 };
    const double listed[] = { 0.81112, 0.28347, 0.15352, 0.10516, 0.07996, 0.06449,
                              0.05404, 0.0465,  0.04081, 0.03636, 0.03278 };
    for (int i = 0; i < 11; ++i)
    {
        view.setReleaseIndex (i);
        EXPECT_NEAR (view.getReleaseCoeff(), frameCoefficient (times[i]), 1.0e-5) << i;
        EXPECT_NEAR (view.getReleaseCoeff(), listed[i], 1.0e-4) << i;
    }
    const auto before = view.getReleaseCoeff();
    view.setReleaseIndex (11);
    view.setReleaseIndex (-3);
    EXPECT_EQ (view.getReleaseCoeff(), before);
}

TEST (SpectrogramAnalysis, FftOrderIsClampedAndOnlyARealChangeActs)
{
    struct Case
    {
        int order, size, bins, hop;
    };
    // Orders are limited to 10 and 11, so 12 acts as 11 and 9 as 10. The other numbers follow from
    // the size: bins are half of it and the hop is three quarters, for example 2048, 1024 and
    // 1536.
    for (const auto& c : { Case { 12, 2048, 1024, 1536 }, Case { 11, 2048, 1024, 1536 }, Case { 9, 1024, 512, 768 } })
    {
        SpectrogramComponent view;
        if (c.order < 10)
            view.setFftOrder (11, 2); // so that the clamped 10 is a change
        view.setFftOrder (c.order, 4);
        EXPECT_EQ (view.getFftSize(), c.size) << c.order;
        EXPECT_EQ (view.getNumBins(), c.bins);
        EXPECT_EQ (view.getHopSize(), c.hop);
        EXPECT_EQ (view.getSpectrum (0).size(), (size_t) c.bins);
    }

    SpectrogramComponent view;
    feed (view, 768 * 3, [] (int i) { return std::pair { sine (1000, 44100, i), 0.0f }; });
    ASSERT_EQ (view.getHistoryFilled(), 3);

    view.setFftOrder (10, 5); // the current order: nothing changes, not even the window
    EXPECT_EQ (view.getWindowType(), 2);
    EXPECT_EQ (view.getHistoryFilled(), 3);

    // A real change also takes the new window and drops the stored rows, since those have the old
    // number of bins.
    view.setFftOrder (11, 5);
    EXPECT_EQ (view.getWindowType(), 5);
    EXPECT_EQ (view.getHistoryFilled(), 0);
    EXPECT_EQ (view.copyHistory (1080).size(), 0u);
}

TEST (SpectrogramAnalysis, ChannelFormsOfALeftOnlyTone)
{
    SpectrogramComponent view;
    view.sampleRate = 48000.0;
    // 120 hops give the smoothing time to settle. Amplitude 0.5 is about -6 dB, so the -10 dB
    // check below leaves room for a tone that falls between bins.
    feed (view, 768 * 120, [] (int i) { return std::pair { sine (1000.0, 48000.0, i, 0.5), 0.0f }; });

    const auto leftLevels = view.getSpectrum (SpectrogramComponent::left);
    const auto row = peakRow (leftLevels);
    EXPECT_NEAR (rowFrequency (row, view.getNumBins()), 1000.0, 20.0);
    EXPECT_GT (leftLevels[(size_t) row], -10.0f);

    for (auto level : view.getSpectrum (SpectrogramComponent::right))
        ASSERT_EQ (level, -100.0f);

    const double expectedDrop = 20.0 * std::log10 (2.0); // 6.02 dB
    // With the right channel silent, the sum and the difference of the channels, once halved, both
    // have half the left amplitude, so the three combined forms must read equally far below left.
    for (int channel :
         { (int) SpectrogramComponent::stereo, (int) SpectrogramComponent::mid, (int) SpectrogramComponent::sides })
        EXPECT_NEAR (leftLevels[(size_t) row] - view.getSpectrum (channel)[(size_t) row], expectedDrop, 0.01)
            << channel;
}

TEST (SpectrogramAnalysis, AnInactiveViewIgnoresSamplesAndStartsEmptyWhenSwitchedOn)
{
    SpectrogramComponent view;
    feed (view, 768 * 4, [] (int i) { return std::pair { sine (500, 44100, i), sine (500, 44100, i) }; });
    ASSERT_EQ (view.getHistoryFilled(), 4);

    // Switching off clears the history at once as well as stopping the timer, so nothing old can
    // reappear when the view is switched on again.
    view.setActive (false);
    EXPECT_FALSE (view.isTimerRunning());
    EXPECT_EQ (view.getHistoryFilled(), 0);
    feed (view, 768 * 4, [] (int i) { return std::pair { sine (500, 44100, i), sine (500, 44100, i) }; });
    EXPECT_EQ (view.getHistoryFilled(), 0);
    for (auto level : view.getSpectrum (0))
        ASSERT_EQ (level, -100.0f);

    view.setActive (true);
    EXPECT_TRUE (view.isTimerRunning());
    EXPECT_EQ (view.getHistoryFilled(), 0);
}

TEST (SpectrogramAnalysis, RowsAboveNyquistStayAtTheBottom)
{
    SpectrogramComponent view;
    view.sampleRate = 32000.0;
    juce::Random random (7);
    // White noise puts energy into every audible row, so a row left at the bottom is due to the
    // frequency limit and not to a quiet input. The fixed seed keeps the run repeatable.
    feed (view, 768 * 40, [&] (int) { return std::pair { random.nextFloat() * 2 - 1, random.nextFloat() * 2 - 1 }; });

    const auto levels = view.getSpectrum (0);
    int checked = 0;
    for (int j = 0; j < view.getNumBins(); ++j)
    {
        // With 512 rows, 20 * 1000^(j/512) reaches the 16 kHz Nyquist limit at j = 496, which
        // leaves 16 rows to check. The count after the loop makes sure this branch was really
        // taken.
        if (20.0f * std::pow (1000.0f, (float) j / (float) view.getNumBins()) >= 16000.0f)
        {
            EXPECT_EQ (levels[(size_t) j], -100.0f) << j;
            ++checked;
        }
        else if (j > 10 && j < 400)
        {
            EXPECT_GT (levels[(size_t) j], -60.0f) << j;
        }
    }
    EXPECT_GT (checked, 10);
}

TEST (SpectrogramAnalysis, HistoryStaysInsideTheLevelRange)
{
    // The first floor lies above the analysis limit of -100 dB, so quiet rows must be raised to
    // -20; the second lies below it, so the limit itself decides.
    for (const auto& [floor, ceiling] : { std::pair { -20.0f, 0.0f }, std::pair { -120.0f, 0.0f } })
    {
        SpectrogramComponent view;
        view.setDbRange (floor, ceiling);
        juce::Random random (3);
        // The right channel alternates between +1 and -1, a full-scale tone at Nyquist, which
        // together with the full-scale sine on the left pushes levels towards the ceiling.
        feed (view, 768 * 30,
              [&] (int i) {
                  return std::pair { sine (3000, 44100, i) + 0.01f * random.nextFloat(), i % 2 == 0 ? 1.0f : -1.0f };
              });

        const auto rows = view.copyHistory (1080);
        // Stops here on a wrong row count; with no rows the range checks below would pass without
        // testing anything.
        ASSERT_EQ (rows.size(), 30u);
        float lowest = 0, highest = -1000;
        for (const auto& row : rows)
            for (auto v : row)
            {
                lowest = std::min (lowest, v);
                highest = std::max (highest, v);
            }
        EXPECT_GE (lowest, view.getFloorDb());
        EXPECT_LE (highest, view.getCeilingDb());
        for (auto v : view.getSpectrum (0)) // the analysis itself stops at -100 dB
            ASSERT_GE (v, -100.0f);
    }
}

// A signal periodic in the hop makes every frame the same, so the smoothed levels settle on the
// levels of one frame; those are computed here in double precision.
TEST (SpectrogramAnalysis, MatchesAnIndependentTransform)
{
    for (int order : { 10, 11 })
    {
        SpectrogramComponent view;
        view.setFftOrder (order, 2);
        view.setAveragingIndex (0);
        const double rate = 48000.0;
        view.sampleRate = rate;
        const int n = view.getFftSize();
        const int hop = view.getHopSize();
        // Tones at whole multiples of rate / hop repeat after one hop. At order 10 that is 48000 /
        // 768 = 62.5 Hz, giving 437.5, 2500 and 9375 Hz.
        const double base = rate / hop;
        const auto signal = [&] (int i)
        {
            const double t = (double) i / rate;
            return (float) (0.5 * std::sin (twoPi * 7 * base * t) + 0.25 * std::sin (twoPi * 40 * base * t + 0.3) +
                            0.1 * std::sin (twoPi * 150 * base * t + 1.1));
        };
        const int total = hop * 150;
        feed (view, total, [&] (int i) { return std::pair { signal (i), signal (i) }; });

        std::vector<double> window ((size_t) n);
        // The window sum is kept so that the samples can be scaled by n / sum, which cancels the
        // level lost to the Hann window.
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += window[(size_t) i] = 0.5 - 0.5 * std::cos (twoPi * i / (n - 1));
        std::vector<double> magnitude ((size_t) n / 2 + 1);
        for (int k = 0; k <= n / 2; ++k)
        {
            std::complex<double> acc;
            // Direct Fourier sum over the last n samples fed, the same stretch the view's final
            // frame covers. It is slow but shares no code with the view.
            for (int i = 0; i < n; ++i)
                acc += (double) signal (total - n + i) * window[(size_t) i] * (double) n / sum *
                       std::polar (1.0, -twoPi * k * i / n);
            // An inner bin carries half of a real tone's amplitude, the mirrored bin the other
            // half, hence 2 / n. Bin 0 and the top two bins use 1 / n to match the view's scaling.
            magnitude[(size_t) k] = std::abs (acc) * ((k == 0 || k >= n / 2 - 1) ? 1.0 / n : 2.0 / n);
        }

        const int bins = n / 2;
        std::vector<double> expected ((size_t) bins);
        for (int j = 0; j < bins; ++j)
        {
            // Turns the row's frequency into a fractional bin and blends the two neighbouring
            // magnitudes: p = 9.25 takes 75 % of bin 9 and 25 % of bin 10. Rows stay below 20 kHz,
            // under bin 427 at order 10, so k + 1 stays inside the array.
            const double p = rowFrequency (j, bins) / (rate / n);
            const auto k = (size_t) p;
            const double r = (1 - (p - (double) k)) * magnitude[k] + (p - (double) k) * magnitude[k + 1];
            // The tiny lower bound keeps the logarithm finite for a zero magnitude; the clamp then
            // lifts the resulting -400 dB to -100.
            expected[(size_t) j] = std::clamp (20.0 * std::log10 (std::max (r, 1.0e-20)), -100.0, 0.0);
        }

        const auto actual = view.getSpectrum (0);
        const double peak = *std::max_element (expected.begin(), expected.end());
        int compared = 0;
        // Rows far below the peak are left out, because there a tiny absolute difference becomes a
        // large one in decibels. The count afterwards guards against comparing almost nothing.
        for (int j = 0; j < bins; ++j)
            if (expected[(size_t) j] > peak - 40.0)
            {
                EXPECT_NEAR (actual[(size_t) j], expected[(size_t) j], 0.1) << "order " << order << " row " << j;
                ++compared;
            }
        EXPECT_GT (compared, 20);
    }
}

// A full-scale sine on a bin reads 0 dB whatever the transform size.
TEST (SpectrogramAnalysis, BinCentredFullScaleSineReadsZeroDecibelsAtBothSizes)
{
    for (int order : { 10, 11 })
    {
        SpectrogramComponent view;
        view.setFftOrder (order, 2);
        const int n = view.getFftSize();
        const int row = view.getNumBins() / 2;
        const double hz = rowFrequency (row, view.getNumBins()); // 632.46 Hz
        // Choosing the sample rate as hz * n / bin puts the middle row exactly on a bin, 16 of
        // 1024 or 32 of 2048, so blending between bins costs no level. Both sizes end up with the
        // same rate, 64 * 632.46 = about 40477 Hz.
        const int bin = n / 64;
        view.sampleRate = hz * n / bin;
        // One period is 64 samples, so a hop of 768 or 1536 holds whole cycles and the full frames
        // are identical; 400 hops let the smoothing settle within the 0.05 dB tolerance.
        feed (view, view.getHopSize() * 400,
              [&] (int i) {
                  return std::pair { sine (hz, view.sampleRate, i), sine (hz, view.sampleRate, i) };
              });
        EXPECT_NEAR (view.getSpectrum (SpectrogramComponent::left)[(size_t) row], 0.0, 0.05) << n;
    }
}
