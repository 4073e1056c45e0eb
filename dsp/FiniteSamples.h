#pragma once

#include <cmath>

/**
    A sample that is not finite (NaN or infinite) counts as silence. Used wherever samples enter a
    filter or a measurement that keeps state, so one bad sample cannot stay in that state.
*/
inline float finiteOrSilence (float sample) noexcept { return std::isfinite (sample) ? sample : 0.0f; }

/** Silences every sample that is not finite, in place. True when one of them was infinite, a level
    beyond any scale that the health figures count as clipping. */
inline bool silenceNonFiniteSamples (float* samples, int numSamples) noexcept
{
    bool infinite = false;
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
        {
            infinite = infinite || std::isinf (samples[i]);
            samples[i] = 0.0f;
        }
    return infinite;
}
