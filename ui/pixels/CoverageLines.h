#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace pixels
{
/** Thin anti-aliased lines accumulated into a cover (SingleChannel): each call adds one shape, its segments at
    one opacity, over what the cover holds (alpha over alpha, as a fill of the framework's does). Points are in
    the cover's pixels; a pixel's coverage by a segment comes from its centre's distance across the segment and
    past its ends.
    Keeps a scratch the cover's size between calls. Message thread. */
class CoverageLines
{
public:
    /** Adds the polyline through the points of `width` pixels at opacity (0..1): its segments, butt ended, meet
        end to end and add up (where they fold back on themselves too, as two sides of a thin spike do). */
    void addPolyline (juce::Image& cover, const float* xs, const float* ys, size_t numPoints, float width,
                      float opacity, juce::Rectangle<int> clip);

    /** Adds the segments from (xs[2i], ys[2i]) to (xs[2i+1], ys[2i+1]) (butt ends) as one shape: where they
        cross, the pixel takes the highest. */
    void addSegments (juce::Image& cover, const float* xs, const float* ys, size_t numSegments, float width,
                      float opacity, juce::Rectangle<int> clip);

    /** The area the calls since the last reset touched (the cover's pixels). */
    juce::Rectangle<int> touched;

private:
    struct Segment
    {
        float ax, ay, bx, by;
    };
    void addShape (juce::Image& cover, const float* xs, const float* ys, size_t numSegments, size_t step, float width,
                   float opacity, juce::Rectangle<int> clip, bool sum);

    struct Span
    {
        int y, x0, x1;
    };
    std::vector<Span> spans;       // the rows the shape's level segments reach, for the pass over the cover
    std::vector<Span> columnSpans; // the columns its steep ones reach (y, x0, x1 as x, y0, y1)
    std::vector<std::uint8_t> scratch;
    int scratchWidth = 0, scratchHeight = 0;
};
} // namespace pixels
