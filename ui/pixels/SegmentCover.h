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
        std::uint32_t offset; // of its first pixel, in the cover and the scratch
        int count;
    };
    std::vector<Span> spans; // the rows the shape's segments reach, for the pass over the cover
    std::vector<std::uint8_t> scratch;
    std::vector<std::uint8_t> bandValues; // a pixel's coverage by the band per signed distance across, one width
};

/**
    Segments from one hub in a fixed set of directions, laid over a cover as SegmentCover lays them: per direction the
    pixels the longest segment reaches are kept with their coverage but for the far end, in the order of their
    distance along it, so that a segment of any length up to it takes a prefix of them and no geometry.
    Message thread.
*/
class SpokeFan
{
public:
    /** Keeps the pixels of segments `width` pixels wide from the hub along the unit directions, up to `length`
        pixels long, within the clip of covers of this one's size and layout (its pixels are not used). */
    void build (const juce::Image& cover, float hubX, float hubY, const float* unitX, const float* unitY,
                size_t numDirections, float width, float length, juce::Rectangle<int> clip);

    /** As SegmentCover::addSegments for the segments from the hub along the directions (indices of build's) of those
        lengths (up to build's), at the opacity (0..1), over a cover of build's size. */
    void addSpokes (juce::Image& cover, const int* directions, const float* lengths, size_t numSpokes, float opacity);

    /** The area the calls since the last reset touched (the cover's pixels). */
    juce::Rectangle<int> touched;

private:
    struct Pixel
    {
        std::uint32_t offset; // in the cover and the scratch
        int along;            // the pixel's centre along the direction, in 256ths of a pixel
        std::uint16_t share;  // across the segment times beyond its start, 256ths of 256ths, less one
        std::uint8_t whole;   // its coverage by a segment that reaches beyond it
    };
    struct Direction
    {
        float unitX = 0.0f, unitY = 0.0f;
        std::vector<Pixel> pixels;
    };
    std::vector<Direction> directions;
    std::vector<const Pixel*> ends; // per spoke of a call, past its last pixel
    std::vector<std::uint8_t> scratch;
    juce::Rectangle<int> area;
    float originX = 0.0f, originY = 0.0f, half = 0.0f;
    int coverWidth = 0, coverHeight = 0, stride = 0;
};
} // namespace pixels
