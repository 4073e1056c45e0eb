#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <optional>

/*
    Pixel loops with the renderer's arithmetic, a vector at a time. What is left serves the filter graph's curve
    fill until that drawing goes through juce::Graphics too; the backgrounds no longer use it.
*/
namespace FramePixels
{
/** Per byte as PixelRGB / PixelARGB::blend of a premultiplied source: min (255, source + out x (256 - alpha) / 256). */
void composeBytes (juce::uint8* out, const juce::uint8* source, const juce::uint8* alphas, size_t bytes) noexcept;

/** Blends premultiplied colours (native ARGB values, one a pixel) over pixels of 3 (PixelRGB) or 4 (PixelARGB)
    bytes as their blend does. */
void composeColours (juce::uint8* out, const juce::uint32* colours, size_t pixels, int pixelStride) noexcept;

/** Blends a premultiplied colour over pixels of 3 (PixelRGB) or 4 (PixelARGB) bytes as their blend does. */
void blendConstant (juce::uint8* out, size_t pixels, int pixelStride, juce::PixelARGB colour) noexcept;

/** The edge table the renderer fills path with in image through transform; none when it draws nothing. */
std::optional<juce::EdgeTable> edgeTableOf (const juce::Image& image, const juce::AffineTransform& transform,
                                            const juce::Path& path);

/** Fills an edge table of image's pixels (from edgeTableOf) with a gradient under transform as the renderer's
    gradient fill does, to the same bytes. False, drawing nothing, for an image or gradient it does not fill. */
bool fillGradient (juce::Image& image, const juce::AffineTransform& transform, const juce::EdgeTable& table,
                   const juce::ColourGradient& gradient);
} // namespace FramePixels
