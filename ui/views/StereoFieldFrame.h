#pragma once

#include "ui/pixels/DotSprites.h"
#include "ui/pixels/LitPixels.h"
#include "ui/views/ChangedAreas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

/**
    A stereo-field view's frame: the backdrop, dots laid over it inside the plot shape (cut as a clip region to that
    shape cuts them) and the overlay on top, kept as one image of the display's pixels. Only the pixels the dots
    light are composed, and those the last frame's dots lit are set back; a paint draws the one image. Message
    thread only.
*/
class StereoFieldFrame
{
public:
    /** Takes the backdrop and overlay (of one size) and the plot shape, which the transform maps to their pixels;
        composes the first frame. */
    void setLayers (const juce::Image& backdrop, const juce::Image& overlay, const juce::Path& shape,
                    const juce::AffineTransform& toPixels);
    bool hasLayers() const noexcept { return pixels.getFrame().isValid(); }

    /** Dots in a colour, laid over the layers before them. */
    struct Layer
    {
        const pixels::DotSprites& dots;
        juce::Colour colour;
    };

    /** Composes the pixels these layers light (at most LayeredPixels::maxLayers); the pixels the last frame's dots
        lit and these do not are as without dots. */
    void show (std::initializer_list<Layer> layers);

    /** Draws the frame stretched over the bounds (the component's). */
    void draw (juce::Graphics& g, juce::Rectangle<int> bounds) const;

    /** Lays the frame over under (opaque ARGB) into dest (RGB), both of the frame's size: all of it, or only the
        pixels the last show wrote (dest showing the frame before it laid over under). */
    void layOver (juce::Image& dest, const juce::Image& under, bool whole) const;

    /** Tells the view's changes what the last show wrote: per row of the frame, the span from its first pixel
        written to its last (the frame's pixels at `scale` per view unit). */
    void addWrites (ChangedAreas& changes, float scale) const;

    /** The frame as the last show left it. */
    const juce::Image& getImage() const noexcept { return pixels.getFrame(); }

private:
    pixels::LayeredPixels pixels;
};
