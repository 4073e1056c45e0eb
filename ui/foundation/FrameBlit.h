#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

/**
    Image draws that go straight into the pixels of a software renderer's target. Where the framework would land
    an image on whole pixels through a clip of rectangles, these blend the same pixels with the same arithmetic,
    several pixels a step and without building an edge table of the image's rows; anywhere else the blits draw
    nothing and say so, and the draws leave it to the Graphics call each one stands for. The pixels come out the
    same either way. Message thread only.
*/
namespace FrameBlit
{
/** Tests: while false, nothing goes straight into the pixels and every draw is left to the framework. */
inline bool enabled = true;

/** For each row of an image, the columns outside which every pixel is 0 (an empty range: the whole row is). */
using RowSpans = std::vector<juce::Range<int>>;

RowSpans findRowSpans (const juce::Image& image);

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

/** Draws what g.drawImageTransformed (image, transform) draws, limited to the image's pixels in `area` (all of
    them when none is given) as a clip to where they land would limit it. Pixels outside the spans, when given,
    are skipped: they are 0 and change nothing. False, having drawn nothing, when the direct path does not
    apply. */
bool blitTransformed (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform,
                      std::optional<juce::Rectangle<int>> area = std::nullopt, const RowSpans* spans = nullptr);

/** Blends a row of premultiplied pixels over another as PixelARGB::blend does, with the source's opacity scaled by
    extraAlpha / 256 first when extraAlpha (1 to 256) is below 256. */
void blendRow (juce::PixelARGB* dest, const juce::PixelARGB* source, int width, juce::uint32 extraAlpha) noexcept;
} // namespace FrameBlit
