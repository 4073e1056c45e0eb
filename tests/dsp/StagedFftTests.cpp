/*
 * Requires StagedFft to give the same floats as the framework's frequency-only transform, down to
 * the last bit. One helper runs both over copies of the same signal, and the tests compare the two
 * buffers over their full double length. One test sweeps the sizes with ordinary signals; the
 * other scales noise by extreme factors at a few sizes.
 */
#include "dsp/StagedFft.h"

#include <juce_dsp/juce_dsp.h>

#include "FftTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
using S = ffttest::Signal;

/** The framework's magnitudes and ours of one signal, each in a buffer of twice its size. */
std::pair<std::vector<float>, std::vector<float>> bothTransforms (juce::dsp::FFT& reference, StagedFft& fft,
                                                                  const std::vector<float>& signal)
{
    // The two fills differ on purpose: a float that either transform, or both, failed to write
    // would not match.
    std::vector<float> expected (signal.size() * 2, 7.0f), actual (signal.size() * 2, -3.0f);
    std::copy (signal.begin(), signal.end(), expected.begin());
    std::copy (signal.begin(), signal.end(), actual.begin());
    reference.performFrequencyOnlyForwardTransform (expected.data(), true);
    fft.performFrequencyOnlyForwardTransform (actual.data());
    return { expected, actual };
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
        // The second round uses the same transform objects again, so anything the first run left
        // behind in them would show.
        for (const auto kind : { S::noise, S::sine, S::tones, S::impulse, S::silence, S::tinyNoise, S::pattern })
            for (int repeat = 0; repeat < 2; ++repeat)
            {
                const auto signal = ffttest::make (kind, size, random);
                const auto [expected, actual] = bothTransforms (reference, fft, signal);
                for (int k = 0; k < size * 2; ++k)
                    ASSERT_EQ (std::memcmp (&actual[(size_t) k], &expected[(size_t) k], sizeof (float)), 0)
                        << "order " << order << " kind " << (int) kind << " bin " << k << ": " << actual[(size_t) k]
                        << " vs " << expected[(size_t) k];
            }
    }
}

// Samples far from 1, tiny or below the normal range take the framework's magnitudes too.
TEST (StagedFft, MatchesTheFrameworkOnSamplesFarFromOne)
{
    juce::Random random (8765);
    // 1.0e-38 and 1.0e-44 lie below the smallest normal float, about 1.18e-38. The factor -0 turns
    // the whole noise signal into zeros of either sign.
    const float odd[] = { 1.0e30f, -3.0e33f, 1.0e-30f, 1.0e-38f, 1.0e-44f, -0.0f, 65504.0f };
    for (int order : { 2, 3, 5, 10, 11 })
    {
        const int size = 1 << order;
        juce::dsp::FFT reference (order);
        StagedFft fft (order);
        // The smallest size here is 4, where the places are 0, 1, 2 and 3, so no place is tried
        // twice.
        for (const auto value : odd)
            for (int place : { 0, 1, size / 2, size - 1 })
            {
                auto signal = ffttest::make (S::noise, size, random);
                for (auto& x : signal)
                    x *= value;
                // Set after the scaling, so this one sample holds the exact value among scaled
                // noise.
                signal[(size_t) place] = value;
                const auto [expected, actual] = bothTransforms (reference, fft, signal);
                for (int k = 0; k < size * 2; ++k)
                {
                    const auto bothNaN = std::isnan (actual[(size_t) k]) && std::isnan (expected[(size_t) k]);
                    ASSERT_TRUE (bothNaN ||
                                 std::memcmp (&actual[(size_t) k], &expected[(size_t) k], sizeof (float)) == 0)
                        << "order " << order << " value " << value << " at " << place << " bin " << k;
                }
            }
    }
}
