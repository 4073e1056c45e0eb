#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Small pieces shared by the stereo-field views' cached backdrop images. */
namespace StereoFieldImages
{
/** The context's physical pixel scale, 1 when it reports none. */
float physicalScale (juce::Graphics& g);

/** (grid · 0x9E3779B1) xor (trace · 0x9E37) xor shade over the analysis colours' ARGB values, modulo 2^32. */
juce::uint32 analysisColourKey();

/** A copy of the colour with its alpha byte replaced. */
inline juce::Colour withAlphaByte (juce::Colour colour, int alpha) { return colour.withAlpha ((juce::uint8) alpha); }
} // namespace StereoFieldImages
