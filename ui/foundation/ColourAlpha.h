#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colour with its alpha set to a byte value (0 to 255). */
inline juce::Colour withAlphaByte (juce::Colour colour, int alpha) { return colour.withAlpha ((juce::uint8) alpha); }
