/*
 * Generates single-precision input blocks for transform tests, computing each sample from its
 * index, the block length or a random generator supplied by the caller.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace ffttest
{
/** The signals the transform tests feed: noise, two tones, an impulse, a constant, a tiny alternation,
    silence, tiny noise and a rising pattern. */
enum class Signal
{
    noise,
    sine,
    tones,
    impulse,
    constant,
    tinyAlternation,
    silence,
    tinyNoise,
    pattern
};

// Only the two noise kinds draw from random, one value per sample, so the generator's state
// decides their content and the other kinds leave it untouched.
inline std::vector<float> make (Signal kind, int size, juce::Random& random)
{
    std::vector<float> x ((size_t) size);
    for (int n = 0; n < size; ++n)
    {
        const double t = (double) n / (double) size;
        auto& v = x[(size_t) n];
        switch (kind)
        {
            case Signal::noise: v = random.nextFloat() * 2.0f - 1.0f; break;
            case Signal::sine: v = (float) std::sin (6.283185307179586 * 5.0 * t); break;
            // 17.3 cycles do not fit the block evenly, so this tone spreads over many bins, unlike
            // the sine with its 5 whole cycles.
            case Signal::tones:
                v = (float) (0.5 * std::cos (6.283185307179586 * 17.3 * t) + 0.01 * std::sin (n));
                break;
            case Signal::impulse: v = n == 0 ? 1.0f : 0.0f; break;
            case Signal::constant: v = 0.25f; break;
            case Signal::tinyAlternation: v = (n % 2 == 0 ? 1.0f : -1.0f) * 1.0e-3f; break;
            case Signal::silence: v = 0.0f; break;
            case Signal::tinyNoise: v = (random.nextFloat() - 0.5f) * 1.0e-6f; break;
            case Signal::pattern: v = (n % 3 == 0 ? -1.0f : 0.5f) * (float) (1.0 + t); break;
        }
    }
    return x;
}
} // namespace ffttest
