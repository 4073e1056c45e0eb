#include "dsp/RealFft.h"

#include <juce_dsp/juce_dsp.h>

#include "FftTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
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
            std::vector<float> expected ((size_t) size * 2, 7.0f), actual ((size_t) size * 2, 7.0f);
            std::copy (signal.begin(), signal.end(), expected.begin());
            std::copy (signal.begin(), signal.end(), actual.begin());
            reference.performFrequencyOnlyForwardTransform (expected.data(), true);
            fft.performFrequencyOnlyForwardTransform (actual.data());

            float peak = 0.0f;
            for (int k = 0; k <= size / 2; ++k)
                peak = std::max (peak, expected[(size_t) k]);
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
    EXPECT_NEAR (data[64], 512.0f, 1.0e-3f);
    for (int k = 0; k <= 512; ++k)
        if (k != 64)
            EXPECT_LT (data[(size_t) k], 1.0e-3f) << k;
}
