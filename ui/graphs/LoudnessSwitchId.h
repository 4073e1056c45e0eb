#pragma once

#include "core/MainParameterTable.h"

#include <juce_core/juce_core.h>

/** The parameter that switches the loudness measurement on and off. */
inline const juce::String loudnessEnabledId { ParamId::loudnessMeterEnabled };
