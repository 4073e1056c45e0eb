#pragma once

#include "ui/views/DotLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

/**
    A stereo-field view's frame as one image: the backdrop, dots laid over it inside the plot shape (cut as a clip
    region to that shape would cut them) and the overlay on top. Only the pixels the last frame changed are composed
    again, and a paint blends one image, only where it is not clear, instead of three. A copy of the layers under
    the overlay composed over white keeps the one blend within a level of blending the layers in turn over an opaque
    background. Everything is in the images' pixels. Message thread only.
*/
class StereoFieldFrame
{
public:
    /** Takes the backdrop and overlay (of one size) and the plot shape, which the transform maps to their pixels;
        composes the first frame. */
    void setLayers (const juce::Image& backdrop, const juce::Image& overlay, const juce::Path& shape,
                    const juce::AffineTransform& toPixels);
    bool hasLayers() const noexcept { return frame.isValid(); }

    /** Starts a frame: the pixels the last one changed show the backdrop again (finish puts the overlay over them). */
    void begin();

    /** Lays the dots in this colour (premultiplied by their coverage) over what lies under the overlay. */
    void addDots (const DotLayer& dots, juce::Colour colour);

    /** Puts the overlay over the pixels changed since the last frame and since begin. */
    void finish();

    /** Blends the frame over the bounds (the component's) where it is not clear. */
    void draw (juce::Graphics& g, juce::Rectangle<float> bounds) const;

    const juce::Image& getImage() const noexcept { return frame; }

private:
    juce::Image backdrop, overlay, under, underOverWhite, frame;
    int width = 0, height = 0;
    std::vector<std::uint8_t> shapeLevels;      // the plot shape's clip coverage per pixel
    std::vector<std::uint8_t> marks;            // 1: changed by this frame's dots, 2: only reset by begin
    std::vector<int> changed;                   // pixels to compose; after finish, those the dots changed
    std::vector<juce::Rectangle<int>> rowSpans; // per band of rows, the box where the frame is not clear
};
