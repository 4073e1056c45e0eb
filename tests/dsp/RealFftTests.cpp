#include "dsp/RealFft.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<float> realFftSignal (int size, int kind, juce::Random& random)
{
    std::vector<float> x ((size_t) size);
    for (int n = 0; n < size; ++n)
    {
        const double t = (double) n / (double) size;
        switch (kind)
        {
            case 0: x[(size_t) n] = random.nextFloat() * 2.0f - 1.0f; break;
            case 1: x[(size_t) n] = (float) std::sin (6.283185307179586 * 5.0 * t); break;
            case 2:
                x[(size_t) n] = (float) (0.5 * std::cos (6.283185307179586 * 17.3 * t) + 0.01 * std::sin (n));
                break;
            case 3: x[(size_t) n] = n == 0 ? 1.0f : 0.0f; break;
            case 4: x[(size_t) n] = 0.25f; break;
            default: x[(size_t) n] = (n % 2 == 0 ? 1.0f : -1.0f) * 1.0e-3f; break;
        }
    }
    return x;
}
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
        for (int kind = 0; kind < 6; ++kind)
        {
            const auto signal = realFftSignal (size, kind, random);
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
                    << "order " << order << " kind " << kind << " bin " << k;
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
