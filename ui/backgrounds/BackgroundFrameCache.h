#pragma once

#include "ui/foundation/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keeps a style's last rendered frame as an image in device pixels, so repaints between animation ticks (caused
    by the panels above at up to 60 fps) only draw that image, unscaled. The frame is rendered again when the
    phase, the size, the physical pixel scale or the theme seeds change, or after invalidate(). Vector devices
    (printing, recording contexts) always get the drawing calls themselves.

    Message thread only.
*/
class BackgroundFrameCache
{
public:
    /** Draws the frame of the given phase at (0, 0, width, height), rendering it with render when needed.
        An opaque frame (one whose picture covers every pixel) is kept without alpha, which draws faster. A
        frame that is not opaque, or is clipped to a rounded shape, is cleared before its render. */
    template <typename Renderer>
    void paint (juce::Graphics& g, int width, int height, float phase, bool opaque, Renderer&& render,
                bool roundedClip = false)
    {
        if (width <= 0 || height <= 0 || g.getInternalContext().isVectorDevice())
        {
            render (g);
            return;
        }

        const float scale = juce::jlimit (0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        if (! matches (width, height, scale, phase, opaque))
        {
            prepare (width, height, scale, phase, opaque, ! opaque || roundedClip);
            juce::Graphics frameGraphics (frame);
            if (scale != 1.0f)
                frameGraphics.addTransform (juce::AffineTransform::scale (scale));
            rendering = true;
            render (frameGraphics);
            rendering = false;
        }

        draw (g, width, height);
    }

    /** Forces the next paint to render. */
    void invalidate() noexcept { valid = false; }

    /** Drops the image. */
    void clear() noexcept
    {
        frame = {};
        valid = false;
    }

    bool hasFrame() const noexcept { return valid; }

    /** While paint renders into the frame image (of the device's pixels), that image; else null. */
    juce::Image* getImageBeingRendered() noexcept { return rendering ? &frame : nullptr; }

private:
    bool matches (int width, int height, float scale, float phase, bool opaque) const;
    void prepare (int width, int height, float scale, float phase, bool opaque, bool clear);
    void draw (juce::Graphics& g, int width, int height) const;

    juce::Image frame;
    int frameWidth = 0, frameHeight = 0;
    float frameScale = 1.0f, framePhase = 0.0f;
    ThemeSeeds frameSeeds;
    bool valid = false, rendering = false;
};
