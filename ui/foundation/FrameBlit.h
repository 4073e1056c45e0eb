#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Image draws for views' frame pictures. When the target is a software renderer, the fill is opaque, the
    clip is a list of rectangles and the image lands 1:1 on the target's pixels, its pixels are blended
    straight into the target's; otherwise the Graphics call each one stands for draws it. The pixels come
    out the same either way. Message thread only.
*/
namespace FrameBlit
{
/** As g.drawImageAt (image, x, y). */
void drawAt (juce::Graphics& g, const juce::Image& image, int x, int y);

/** As g.drawImage (image, area), the image stretched to fit the area. */
void draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area);

/** As g.drawImage (image, dx, dy, dw, dh, sx, sy, sw, sh). */
void drawSection (juce::Graphics& g, const juce::Image& image, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                  int sh);

/** As g.drawImageTransformed (image, transform). */
void drawTransformed (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);

/** Blends the image's pixels within source onto the target, transform mapping the top-left of the part of
    source within the image to user space, when the direct path applies. Returns false, having drawn
    nothing, when it does not. */
bool blit (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source,
           const juce::AffineTransform& transform);
} // namespace FrameBlit
