#pragma once

#include "dsp/CrossfeedParameterBlock.h"

#include <juce_core/juce_core.h>

#include <map>

/** Macro modulation factors by crossfeed parameter identifier; 1 leaves a parameter alone. */
using CrossfeedModulationMap = std::map<juce::String, float>;

/** The factor stored under the identifier (case-sensitive), or 1 when the map has none. */
float lookupModulationFactor (const CrossfeedModulationMap& map, const juce::String& parameterId);

/**
    Moves the modulated fields of the block: a numeric field by (factor - 1) * half its range,
    kept within the range; a switch by (factor - 1) from 0 or 1, on above 0.5. A map whose factors
    all lie within 0.999 .. 1.001 changes nothing. Approach, target rate, legacy warping and the
    insertion point are never modulated.
*/
void applyModulation (CrossfeedParameterBlock& block, const CrossfeedModulationMap& map);
