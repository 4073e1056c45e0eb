#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace pixels
{
/**
    Thin anti-aliased segments laid over a cover (SingleChannel) as one shape, as CoverageLines' addSegments lays
    them: a pixel's coverage by a segment is the share of its width inside the band across the segment times the
    share within its butt ends, the highest of the segments' where they cross, composed over the cover at one
    opacity. The distances are followed along each row in fixed point (a 65536th of a pixel) and the shares taken
    to a 256th, with integer steps and no branches per pixel.
    Keeps a scratch the cover's size between calls. Message thread.
*/
class SegmentCover
{
public:
    /** Adds the segments from (xs[2i], ys[2i]) to (xs[2i+1], ys[2i+1]), `width` pixels wide (up to 4096), at
        opacity (0..1), within the clip; points in the cover's pixels. A segment with an end 2^13 pixels or more
        from the origin (or not finite) is left out. */
    void addSegments (juce::Image& cover, const float* xs, const float* ys, size_t numSegments, float width,
                      float opacity, juce::Rectangle<int> clip);

    /** The area the calls since the last reset touched (the cover's pixels). */
    juce::Rectangle<int> touched;

private:
    struct Span
    {
        int y, x0, x1;
    };
    std::vector<Span> spans; // the rows the shape's segments reach, for the pass over the cover
    std::vector<std::uint8_t> scratch;
    int scratchWidth = 0, scratchHeight = 0;
};
} // namespace pixels
