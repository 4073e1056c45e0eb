#pragma once

#include "ui/pixels/DotSprites.h"
#include "ui/pixels/LitPixels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

/**
    A stereo-field view's frame: the backdrop, dots laid over it inside the plot shape (cut as a clip region to that
    shape cuts them) and the overlay on top, kept as one image of the display's pixels. Only the pixels the dots
    light are composed, and those the last frame's dots lit are set back; a paint draws the one image where it is not
    clear. Message thread only.
*/
class StereoFieldFrame
{
public:
    /** Takes the backdrop and overlay (of one size) and the plot shape, which the transform maps to their pixels;
        composes the first frame. */
    void setLayers (const juce::Image& backdrop, const juce::Image& overlay, const juce::Path& shape,
                    const juce::AffineTransform& toPixels);
    bool hasLayers() const noexcept { return pixels.getFrame().isValid(); }

    /** Starts a frame without dots. */
    void begin();

    /** Lays the dots in this colour over what lies under the overlay, after the layers added before; the layer is
        read by finish and must live until then. */
    void addDots (const pixels::DotSprites& dots, juce::Colour colour);

    /** Composes the pixels the dots lit; the pixels the last frame's dots lit and these do not are as without dots. */
    void finish();

    /** Draws the frame stretched over the bounds (the component's) where it is not clear. */
    void draw (juce::Graphics& g, juce::Rectangle<float> bounds) const;

    /** Lays the frame over under (opaque ARGB) into dest (RGB), both of the frame's size: all of it, or only the
        pixels the last finish wrote (dest showing the frame before it laid over under). */
    void layOver (juce::Image& dest, const juce::Image& under, bool whole) const;

    /** Boxes of the frame's pixels holding every pixel the last finish wrote: per band of rowsPerBand rows, one for
        each run of strips of columnsPerStrip columns holding any, cut to what the run holds. With more than
        maxBoxes of them, boxes of a band are joined across the narrowest gaps until at most that many are left
        (or one a band). */
    std::vector<juce::Rectangle<int>> changedBoxes (int rowsPerBand, int columnsPerStrip, int maxBoxes) const;

    /** The frame as the last finish left it. */
    const juce::Image& getImage() const noexcept { return pixels.getFrame(); }

private:
    pixels::LayeredPixels pixels;
    std::vector<juce::Rectangle<int>> bands; // where the frame may not be clear
    std::array<pixels::LayeredPixels::Dots, 4> layers;
    int numLayers = 0;
};
