#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pixels
{
/** The box radius whose three passes have the variance of a Gaussian of this standard deviation (at least 1). */
int boxRadiusForSigma (float sigma) noexcept;

/**
    Blurs a software image in place, approximating a Gaussian of standard deviation sigma (in the image's pixels)
    with three box-blur passes over every row, then every column, the edge pixels repeated. Every byte of a pixel
    (premultiplied ARGB, RGB or a single channel) is blurred alike. Nothing happens for sigma <= 0.
*/
void boxBlur (juce::Image& image, float sigma);

} // namespace pixels
