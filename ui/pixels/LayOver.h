#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace pixels
{
/** The framework's blend of a premultiplied ARGB pixel over another (as juce::PixelARGB::blend does), one channel:
    over's plus under's times keep / 256, held at 255, where keep is 256 minus over's alpha. The one "over" of the pixel
    kernels: a loop of it over a row's bytes vectorises. */
inline juce::uint8 blendOver (juce::uint8 over, juce::uint8 under, juce::uint16 keep) noexcept
{
    const auto sum = (juce::uint8) (over + (juce::uint8) ((juce::uint16) (under * keep) >> 8));
    return sum < over ? (juce::uint8) 0xff : sum; // a saturating add
}

/** Each of count packed pixels of over blended onto under's at the same index into dest (which may be under). */
void blendOver (juce::uint32* dest, const juce::uint32* under, const juce::uint32* over, int count) noexcept;
/** One packed pixel, over, blended onto each of count pixels of under into dest (which may be under). */
void blendOver (juce::uint32* dest, const juce::uint32* under, juce::uint32 over, int count) noexcept;

/** Writes to dest's area each pixel of `over` from overAt on laid over the pixel of `under` at the same place in
    the area, as the framework blends one premultiplied ARGB pixel over another. dest and under are ARGB images of
    one size, over an ARGB image holding the area's size from overAt; parts outside any of them are left out. */
void layOver (juce::Image& dest, const juce::Image& under, juce::Rectangle<int> area, const juce::Image& over,
              juce::Point<int> overAt);

/** Writes to dest's areas each pixel of `over` laid over the pixel of `under` at the same place, as the framework
    blends an ARGB image onto an opaque one, row by row across the areas (which may overlap). dest is RGB, under
    (opaque) and over ARGB, all three of one size. */
void layOverOpaque (juce::Image& dest, const juce::Image& under, const juce::Image& over,
                    std::vector<juce::Rectangle<int>> areas);

/** Copies the source's pixels within the area onto the same pixels of the target, replacing what the target held
    there: what a draw of the source over a cleared target gives, in one pass. Both images share a format. */
void copyPixels (juce::Image& target, const juce::Image& source, juce::Rectangle<int> area);

} // namespace pixels
