/*
 * Holds RealFft to two references: the framework's transform within a rounding tolerance, and a
 * plain scalar transform written out below, bit for bit. Each buffer is twice the transform size,
 * with the samples in its first half on the way in and the magnitudes from bin 0 up on the way
 * out. The comparisons run over the whole buffer, so the part above bin size / 2 is checked as
 * well.
 */
#include "dsp/RealFft.h"

#include <juce_dsp/juce_dsp.h>

#include "FftTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using S = ffttest::Signal;
} // namespace

// Every bin the framework's transform gives, within float rounding, for each size the views use and more.
TEST (RealFft, MagnitudesMatchTheFrameworkTransform)
{
    juce::Random random (1234);
    for (int order = 1; order <= 14; ++order)
    {
        const int size = 1 << order;
        juce::dsp::FFT reference (order);
        RealFft fft (order);
        ASSERT_EQ (fft.getSize(), size);
        for (const auto kind : { S::noise, S::sine, S::tones, S::impulse, S::constant, S::tinyAlternation })
        {
            const auto signal = ffttest::make (kind, size, random);
            // The fill of 7 makes a float show up when one transform writes it and the other
            // leaves it alone.
            std::vector<float> expected ((size_t) size * 2, 7.0f), actual ((size_t) size * 2, 7.0f);
            std::copy (signal.begin(), signal.end(), expected.begin());
            std::copy (signal.begin(), signal.end(), actual.begin());
            reference.performFrequencyOnlyForwardTransform (expected.data(), true);
            fft.performFrequencyOnlyForwardTransform (actual.data());

            float peak = 0.0f;
            for (int k = 0; k <= size / 2; ++k)
                peak = std::max (peak, expected[(size_t) k]);
            // Rounding errors of the large values spread into the small bins, so the tolerance
            // follows the loudest bin and grows with the number of stages. At order 10 with a peak
            // of 512 it is 4e-7 x 11 x 512, about 0.00225. The floor of 1e-3 keeps it above zero
            // for very faint signals.
            const float tolerance = 4.0e-7f * (float) (order + 1) * std::max (peak, 1.0e-3f);
            for (int k = 0; k < size * 2; ++k)
                ASSERT_NEAR (actual[(size_t) k], expected[(size_t) k], tolerance)
                    << "order " << order << " kind " << (int) kind << " bin " << k;
        }
    }
}

TEST (RealFft, SineLandsInItsBin)
{
    RealFft fft (10);
    std::vector<float> data (2048, 0.0f);
    for (int n = 0; n < 1024; ++n)
        data[(size_t) n] = (float) std::cos (6.283185307179586 * 64.0 * n / 1024.0);
    fft.performFrequencyOnlyForwardTransform (data.data());
    // A unit cosine shares its sum between bin 64 and its mirror at 960, so each holds 1024 / 2 =
    // 512 without any scaling.
    EXPECT_NEAR (data[64], 512.0f, 1.0e-3f);
    for (int k = 0; k <= 512; ++k)
        if (k != 64)
            EXPECT_LT (data[(size_t) k], 1.0e-3f) << k;
}

namespace
{
/** The transform step by step, one bin at a time: bit reversal, radix-2 stages and the split, with the
    tables made as the transform makes them. */
std::vector<float> scalarRealTransform (const std::vector<float>& samples)
{
    // The real samples are packed in pairs as half as many complex values. At size 2 half is 1, so
    // no bits are reversed, no stage runs, and only the two end bins are set.
    const int size = (int) samples.size(), half = size / 2;
    const double twoPi = 6.283185307179586476925286766559;
    int bits = 0;
    while ((1 << bits) < half)
        ++bits;
    std::vector<float> xr ((size_t) half), xi ((size_t) half);
    for (int n = 0; n < half; ++n)
    {
        // Mirrors the low bits of n: with half = 8 there are 3 bits, and n = 3 (011) goes to r = 6
        // (110).
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((n >> b) & 1) << (bits - 1 - b);
        xr[(size_t) r] = samples[(size_t) (2 * n)];
        xi[(size_t) r] = samples[(size_t) (2 * n + 1)];
    }
    for (int h = 1; h < half; h *= 2)
        for (int s = 0; s < half; s += 2 * h)
            for (int j = 0; j < h; ++j)
            {
                // The angle is worked out in double and only the cosine and sine are narrowed to
                // float. Other rounding here would change the last bits of the result.
                const double a = -twoPi * (double) j / (double) (2 * h);
                const float wr = (float) std::cos (a), wi = (float) std::sin (a);
                auto &ar = xr[(size_t) (s + j)], &ai = xi[(size_t) (s + j)];
                auto &br = xr[(size_t) (s + j + h)], &bi = xi[(size_t) (s + j + h)];
                const float tr = wr * br - wi * bi;
                const float ti = wr * bi + wi * br;
                // These are references into the arrays, so the difference has to be taken before
                // ar and ai receive the sum.
                br = ar - tr;
                bi = ai - ti;
                ar += tr;
                ai += ti;
            }
    std::vector<float> out ((size_t) size * 2, 0.0f);
    // Value 0 holds the sum of the even samples and the sum of the odd ones. Adding them gives bin
    // 0, and subtracting them gives bin size / 2.
    out[0] = std::abs (xr[0] + xi[0]);
    out[(size_t) half] = std::abs (xr[0] - xi[0]);
    for (int k = 1; k < half; ++k)
    {
        // Bin k and its mirror half - k together separate the spectrum of the even samples (er,
        // ei) from that of the odd ones (orr, oi). The odd part is then turned by its angle and
        // added.
        const auto m = (size_t) (half - k), q = (size_t) k;
        const float er = 0.5f * (xr[q] + xr[m]);
        const float ei = 0.5f * (xi[q] - xi[m]);
        const float orr = 0.5f * (xi[q] + xi[m]);
        const float oi = -0.5f * (xr[q] - xr[m]);
        const double a = -twoPi * (double) k / (double) size;
        const float c = (float) std::cos (a), s = (float) std::sin (a);
        const float yr = er + (c * orr - s * oi);
        const float yi = ei + (c * oi + s * orr);
        out[q] = std::sqrt (yr * yr + yi * yi);
    }
    return out;
}
} // namespace

// The bins taken four at a time give every float a bin alone gives, bit for bit.
TEST (RealFft, MagnitudesMatchTheScalarStepsBitForBit)
{
    juce::Random random (99);
    for (int order = 1; order <= 14; ++order)
    {
        const int size = 1 << order;
        RealFft fft (order);
        for (const auto kind : { S::noise, S::sine, S::tones, S::impulse, S::constant, S::tinyAlternation, S::silence,
                                 S::tinyNoise, S::pattern })
        {
            auto signal = ffttest::make (kind, size, random);
            if (kind == S::pattern && size >= 8)
            {
                // Index 5 needs at least 8 samples, which is why the smaller sizes go without
                // these two values.
                signal[3] = std::numeric_limits<float>::infinity();
                signal[5] = std::numeric_limits<float>::quiet_NaN();
            }
            const auto expected = scalarRealTransform (signal);
            std::vector<float> actual ((size_t) size * 2, 7.0f);
            std::copy (signal.begin(), signal.end(), actual.begin());
            fft.performFrequencyOnlyForwardTransform (actual.data());
            for (int k = 0; k < size * 2; ++k)
            {
                // Two NaNs may differ in sign and payload, so they count as equal. Everything else
                // is compared by its bytes, which also tells -0 from 0.
                const auto bothNaN = std::isnan (actual[(size_t) k]) && std::isnan (expected[(size_t) k]);
                ASSERT_TRUE (bothNaN || std::memcmp (&actual[(size_t) k], &expected[(size_t) k], sizeof (float)) == 0)
                    << "order " << order << " kind " << (int) kind << " bin " << k << ": " << actual[(size_t) k]
                    << " vs " << expected[(size_t) k];
            }
        }
    }
}
