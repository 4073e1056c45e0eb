#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace pixels
{
/** Writes to dest's area each pixel of `over` from overAt on laid over the pixel of `under` at the same place in
    the area, as the framework blends one premultiplied ARGB pixel over another. dest and under are ARGB images of
    one size, over an ARGB image holding the area's size from overAt; parts outside any of them are left out. */
void layOver (juce::Image& dest, const juce::Image& under, juce::Rectangle<int> area, const juce::Image& over,
              juce::Point<int> overAt);

/** A run of dest's columns from x on, to show over's columns from overX on where they differ from over's columns
    from previousX on (those dest shows now), over over's rows top to bottom - 1. */
struct ChangedColumns
{
    int x = 0, width = 0, overX = 0, previousX = 0, top = 0, bottom = 0;
};

/** For each run, lays each row of its columns of over on under's pixels into dest as layOver does, where any of
    the row's pixels differs from the previous columns' (dest keeps the rest): row by row across the runs, over's
    row r being dest's row r + rowOffset. dest and under are ARGB images of one size, over an ARGB image. */
void layOverChanged (juce::Image& dest, const juce::Image& under, const juce::Image& over, int rowOffset,
                     const std::vector<ChangedColumns>& runs);

/** Writes to dest's areas each pixel of `over` laid over the pixel of `under` at the same place, as the framework
    blends an ARGB image onto an opaque one, row by row across the areas (which may overlap). dest is RGB, under
    (opaque) and over ARGB, all three of one size. */
void layOverOpaque (juce::Image& dest, const juce::Image& under, const juce::Image& over,
                    std::vector<juce::Rectangle<int>> areas);

/** Copies the area of source to the same place in dest, pixel for pixel (both ARGB, of one size). */
void copyArea (juce::Image& dest, const juce::Image& source, juce::Rectangle<int> area);
} // namespace pixels
