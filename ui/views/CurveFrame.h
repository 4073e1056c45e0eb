#pragma once

#include "ui/views/SliceRasteriser.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    The picture of a plot view kept in one image: a cached background, curves drawn straight into the
    plot's pixels by a SliceRasteriser and clipped to the plot's rounded rectangle, and an overlay laid
    over them. From paint to paint only the plot's pixels are drawn again, and the picture reaches the
    graphics context in one image draw. The layers are shared, not copied. Message thread only.
*/
class CurveFrame
{
public:
    /** Takes new layers (ARGB, one pixel size; the overlay may be null) and the rounded plot in their pixels.
        The overlay's pixels outside overlayArea must be transparent; an empty area stands for all of it. The
        plot's pixels are drawn by the next drawCurves. */
    void setLayers (const juce::Image& background, const juce::Image& overlay, juce::Rectangle<float> plot,
                    float cornerRadius, const juce::RectangleList<int>& overlayArea = {});

    bool hasLayers() const noexcept { return frame.isValid(); }

    /** The rasteriser, clipped to the plot's pixels; set the curves' area colours on it. */
    SliceRasteriser& getRasteriser() noexcept { return rasteriser; }

    /** Draws the curves over the background, clipped to the rounded plot, and, when asked, the overlay's
        pixels over them. No curves leaves the plot as the background shows it. Only the rows of each pixel
        column whose picture can have changed are drawn again. */
    void drawCurves (const SliceRasteriser::Curve* curves, int numCurves, bool withOverlay);

    /** The picture's pixels that may differ from what they were at the last call (all of them at the first):
        new layers change the whole picture, a drawCurves the rows of each column it drew again, gathered into a
        few rectangles. */
    juce::RectangleList<int> takeChangedArea();

    /** The picture; its plot is drawn by the first drawCurves after new layers. */
    const juce::Image& getImage() const noexcept { return frame; }

    /** A software image whose pixels the system is asked to back with large pages where it can (fewer
        address translations for walks that cross many rows); cleared when asked, else as the system gave them. */
    static juce::Image makeImage (juce::Image::PixelFormat format, int width, int height, bool clear);

    /** An ARGB image of that size over pixels kept in the storage, which grows in steps of 128 pixels and is
        otherwise reused: a resize neither allocates nor touches fresh memory. The pixels are left as they were. */
    static juce::Image imageIn (juce::Image& storage, int width, int height);

    /** Sets every pixel of an ARGB image to the colour (no blending). */
    static void fillPixels (const juce::Image& image, juce::Colour colour);

    /** Draws the picture over the bounds, pixel for pixel when the sizes match (the plot as the background
        shows it when no drawCurves came since new layers). */
    void drawTo (juce::Graphics& g, juce::Rectangle<int> bounds);

private:
    struct EdgePixel
    {
        int x, y;
        juce::uint32 inside; // 0 to 255: how much of the pixel the rounded plot covers
    };

    struct OverlayRun
    {
        int y, length;
    };

    void showOverlay (bool shouldShow);
    void findOverlayRuns();
    void addChanged (juce::Rectangle<int> area);
    void addRedrawnRows();

    juce::Image background, overlay, frame, frameStorage, maskStorage;
    juce::Rectangle<int> plotPixels;
    bool overlayShown = true, plotPending = false, runsStale = false;
    juce::RectangleList<int> overlayInPlot; // the overlay's areas within the plot
    juce::RectangleList<int> changed;       // the pixels changed since the last takeChangedArea
    bool everTaken = false;

    // Per plot column (index from the plot's left edge): its edge pixels and its runs of overlay pixels
    std::vector<EdgePixel> edge;
    std::vector<size_t> edgeStarts, overlayStarts;
    std::vector<OverlayRun> overlayRuns;

    // setLayers' scratch: the runs as found and the columns' state
    std::vector<OverlayRun> found;
    std::vector<int> foundColumn, runStart;
    std::vector<size_t> runCursor;
    std::vector<juce::uint8> visible, above;
    SliceRasteriser rasteriser;
};
