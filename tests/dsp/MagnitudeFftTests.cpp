#include "dsp/MagnitudeFft.h"

#include "AllocationCounter.h"
#include "FftTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using S = ffttest::Signal;

/** |X_k| of the samples, summed in double: the plain definition of the magnitudes. */
double directMagnitude (const std::vector<float>& x, int k)
{
    const double twoPi = 6.283185307179586476925286766559;
    double re = 0.0, im = 0.0;
    for (size_t n = 0; n < x.size(); ++n)
    {
        const double a = -twoPi * (double) k * (double) n / (double) x.size();
        re += (double) x[n] * std::cos (a);
        im += (double) x[n] * std::sin (a);
    }
    return std::hypot (re, im);
}
} // namespace

// Each bin 0 .. N / 2 is the magnitude the definition gives, and the rest of the buffer is zeroed.
TEST (MagnitudeFft, MagnitudesFollowTheDefinitionAndTheRestIsZeroed)
{
    juce::Random random (1234);
    for (const int order : { 1, 4, 10 })
    {
        const int size = 1 << order;
        const MagnitudeFft fft (order);
        ASSERT_EQ (fft.getSize(), size);
        for (const auto kind : { S::noise, S::tones, S::impulse, S::constant, S::tinyAlternation, S::silence })
        {
            const auto signal = ffttest::make (kind, size, random);
            std::vector<float> data ((size_t) size * 2, 7.0f);
            std::copy (signal.begin(), signal.end(), data.begin());
            fft.performFrequencyOnlyForwardTransform (data.data());

            double peak = 0.0;
            for (int k = 0; k <= size / 2; ++k)
                peak = std::max (peak, directMagnitude (signal, k));
            const double tolerance = 2.0e-6 * (double) (order + 1) * std::max (peak, 1.0e-3);
            for (int k = 0; k <= size / 2; ++k)
                ASSERT_NEAR (data[(size_t) k], directMagnitude (signal, k), tolerance)
                    << "order " << order << " kind " << (int) kind << " bin " << k;
            for (int k = size / 2 + 1; k < size * 2; ++k)
                ASSERT_EQ (data[(size_t) k], 0.0f) << "order " << order << " bin " << k;
        }
    }
}

// A full-scale cosine centred on bin k gives N / 2 there and nothing elsewhere: the views' dB scales rest on it.
TEST (MagnitudeFft, CentredSineGivesHalfTheSizeInItsBin)
{
    for (const int order : { 10, 11, 14 })
    {
        const MagnitudeFft fft (order);
        const int size = fft.getSize();
        std::vector<float> data ((size_t) size * 2, 0.0f);
        for (int n = 0; n < size; ++n)
            data[(size_t) n] = (float) std::cos (6.283185307179586 * 64.0 * n / (double) size);
        fft.performFrequencyOnlyForwardTransform (data.data());
        EXPECT_NEAR (data[64], 0.5f * (float) size, 2.0e-6f * (float) size) << order;
        for (int k = 0; k <= size / 2; ++k)
            if (k != 64)
                EXPECT_LT (data[(size_t) k], 2.0e-6f * (float) size) << order << " bin " << k;
    }
}

TEST (MagnitudeFft, OrdersOutsideTheRangeAreClamped)
{
    EXPECT_EQ (MagnitudeFft (0).getSize(), 2);
    EXPECT_EQ (MagnitudeFft (MagnitudeFft::maxOrder + 3).getSize(), 1 << MagnitudeFft::maxOrder);
}

// The views transform on their analysis thread: a transform, at every order up to the largest, allocates nothing.
TEST (MagnitudeFft, ATransformAllocatesNothing)
{
    if (! testsupport::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer builds keep their own allocator";
    for (int order = 1; order <= MagnitudeFft::maxOrder; ++order)
    {
        const MagnitudeFft fft (order);
        std::vector<float> data ((size_t) fft.getSize() * 2, 0.25f);
        testsupport::ScopedAllocationCounter counter;
        fft.performFrequencyOnlyForwardTransform (data.data());
        EXPECT_EQ (counter.getCount(), 0) << order;
    }
}
