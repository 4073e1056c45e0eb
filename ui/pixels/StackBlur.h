#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace pixels
{
/** StackBlur's largest radius: its tables stop there. */
constexpr int stackBlurMaxRadius = 254;

/** StackBlur's multiplier and shift for a radius: a pixel's weighted sum, whose weights add up to
    (radius + 1)^2, times the multiplier and shifted right by the shift is the blurred value. */
struct StackBlurDivisor
{
    std::uint32_t multiplier;
    int shift;
};

StackBlurDivisor stackBlurDivisor (int radius) noexcept;

/** Blurs an image in place with StackBlur: a horizontal pass over every row, then a vertical pass over every
    column, each pixel replaced by the mean of its 2 radius + 1 neighbours weighted as a triangle (the centre
    radius + 1, falling by one to each side), the edge pixels repeated beyond the borders. Every byte of a pixel
    (premultiplied ARGB, RGB or a single channel) is blurred alike. The radius is clamped to 254; nothing happens
    for a radius <= 0. */
void stackBlur (juce::Image& image, int radius);
} // namespace pixels
