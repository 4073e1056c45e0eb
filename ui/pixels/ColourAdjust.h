#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace pixels
{
/** Scales every pixel's HSB saturation by the factor (clamped to 0..1), keeping hue, brightness and alpha; ARGB
    pixels are read unpremultiplied and written back premultiplied. */
void scaleSaturation (juce::Image& image, float factor);
/** Lifts each visible pixel toward the tint by amount (0..1) times how dark it is (1 - its largest channel),
    channels clamped at 1, alpha kept. False, leaving the image part done, once shouldStop (checked every row)
    says so. */
bool liftDarkParts (juce::Image& image, juce::Colour tint, float amount, const std::function<bool()>& shouldStop);
} // namespace pixels
