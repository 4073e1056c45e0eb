#pragma once

#include <cmath>

/**
    A sample that is not finite (NaN or infinite) counts as silence. Used wherever samples enter a
    filter or a measurement that keeps state, so one bad sample cannot stay in that state.
*/
inline float finiteOrSilence (float sample) noexcept { return std::isfinite (sample) ? sample : 0.0f; }
