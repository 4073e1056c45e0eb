#pragma once

#include <juce_core/juce_core.h>

/** The parameter that switches the loudness measurement on and off. */
inline const juce::String loudnessEnabledId { "loudnessMeterEnabled" };
