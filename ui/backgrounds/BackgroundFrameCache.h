#pragma once

#include "ui/foundation/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Keeps a style's last rendered frame as an image, so repaints between animation ticks (caused by the
    panels above at up to 60 fps) only draw that image. The frame is rendered again when the phase,
    the size, the physical pixel scale or the theme seeds change, or after invalidate(). Vector
    devices (printing, recording contexts) always get the drawing calls themselves.

    Message thread only.
*/
class BackgroundFrameCache
{
public:
    /** The frame image g draws into, when g is a frame cache's own context rendering a frame of that
        logical size that is not clipped to a rounded shape and is neither translated nor clipped now;
        painters may then change its pixels directly. Null otherwise. */
    static juce::Image* getDirectFrame (juce::Graphics& g, int width, int height);
    /** The same for whatever logical size the frame has. */
    static juce::Image* getDirectFrame (juce::Graphics& g);

    /** Rows of work on a frame's pixels: device rows from y0 to y1. */
    using FrameRows = std::function<void (juce::Image& frame, int y0, int y1)>;

    /** Leaves the last drawing of a render (a pass over every row of the frame g renders straight into, as
        getDirectFrame (g) names it) to run once the render ends, a band of rows at a time just before each band
        is drawn, while its rows are still in the cache. Nothing may be drawn into the frame after it but further
        such passes, which run after it on each band. False when g is not such a frame: the caller then does the
        work itself. */
    static bool finishLater (juce::Graphics& g, FrameRows rows);

    /** Draws the frame of the given phase at (0, 0, width, height), rendering it with render when needed.
        An opaque frame (one whose picture covers every pixel) is kept without alpha, which draws faster. A
        frame whose render starts by replacing every pixel (a static layer drawn onto a clear frame) is not
        cleared first. */
    template <typename Renderer>
    void paint (juce::Graphics& g, int width, int height, float phase, bool opaque, Renderer&& render,
                bool roundedClip = false, bool replacedFirst = false)
    {
        if (width <= 0 || height <= 0 || g.getInternalContext().isVectorDevice())
        {
            render (g);
            return;
        }

        const float scale = juce::jlimit (0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        if (! matches (width, height, scale, phase, opaque))
        {
            // An opaque picture covers every pixel it is not clipped from, so its old pixels need no clearing.
            prepare (width, height, scale, phase, opaque, (! opaque && ! replacedFirst) || roundedClip);
            juce::Graphics frameGraphics (frame);
            if (scale != 1.0f)
                frameGraphics.addTransform (juce::AffineTransform::scale (scale));
            FrameRows finish;
            {
                Target target (*this, frameGraphics, roundedClip);
                render (frameGraphics);
                finish = std::move (target.finish);
            }
            if (finish)
            {
                drawFinishing (g, width, height, finish);
                return;
            }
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

private:
    /** Names the frame being rendered for getDirectFrame, for the scope of the render. */
    struct Target
    {
        Target (BackgroundFrameCache& cache, juce::Graphics& g, bool roundedClip);
        ~Target();

        juce::LowLevelGraphicsContext* context;
        juce::Image* image;
        int width, height;
        bool clipped;
        Target* previous;
        FrameRows finish;
    };

    bool matches (int width, int height, float scale, float phase, bool opaque) const;
    void prepare (int width, int height, float scale, float phase, bool opaque, bool clear);
    void draw (juce::Graphics& g, int width, int height) const;
    /** Runs finish over the frame and draws it, band by band where each band lands on whole pixels. */
    void drawFinishing (juce::Graphics& g, int width, int height, const FrameRows& finish);

    juce::Image frame;
    int frameWidth = 0, frameHeight = 0;
    float frameScale = 1.0f, framePhase = 0.0f;
    ThemeSeeds frameSeeds;
    bool valid = false;
};
