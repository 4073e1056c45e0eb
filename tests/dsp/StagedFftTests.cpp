#include "dsp/StagedFft.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
std::vector<float> stagedFftSignal (int size, int kind, juce::Random& random)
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
            case 4: x[(size_t) n] = 0.0f; break;
            case 5: x[(size_t) n] = (random.nextFloat() - 0.5f) * 1.0e-6f; break;
            default: x[(size_t) n] = (n % 3 == 0 ? -1.0f : 0.5f) * (float) (1.0 + t); break;
        }
    }
    return x;
}
} // namespace

// Every float of the framework's transform, bit for bit, for each size the views use and more.
TEST (StagedFft, MatchesTheFrameworkTransformBitForBit)
{
    juce::Random random (4321);
    for (int order = 1; order <= 14; ++order)
    {
        const int size = 1 << order;
        juce::dsp::FFT reference (order);
        StagedFft fft (order);
        ASSERT_EQ (fft.getSize(), size);
        for (int kind = 0; kind < 7; ++kind)
            for (int repeat = 0; repeat < 2; ++repeat)
            {
                const auto signal = stagedFftSignal (size, kind, random);
                std::vector<float> expected ((size_t) size * 2, 7.0f), actual ((size_t) size * 2, -3.0f);
                std::copy (signal.begin(), signal.end(), expected.begin());
                std::copy (signal.begin(), signal.end(), actual.begin());
                reference.performFrequencyOnlyForwardTransform (expected.data(), true);
                fft.performFrequencyOnlyForwardTransform (actual.data());
                for (int k = 0; k < size * 2; ++k)
                    ASSERT_EQ (std::memcmp (&actual[(size_t) k], &expected[(size_t) k], sizeof (float)), 0)
                        << "order " << order << " kind " << kind << " bin " << k << ": " << actual[(size_t) k] << " vs "
                        << expected[(size_t) k];
            }
    }
}
