#pragma once

#include "ui/views/ChangedAreas.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/**
    The picture of a plot view kept in one image at the display's pixel size: a cached background, curves drawn
    over it through paths (each an area down to a base and a few strokes), clipped to the plot's rounded
    rectangle, and an overlay laid over them. Its plot is drawn again where the curves changed, strip by strip, and
    it tells the view's changed areas where; the picture reaches the graphics context an area at a time. The layers
    are shared, not copied. Message thread only.
*/
class CurveFrame
{
public:
    struct Stroke
    {
        float width = 1.0f, offsetY = 0.0f;
        juce::Colour colour;
    };

    /** A polyline in the picture's pixels, its points left to right, its area (when it has one) filled down to
        baseY, then its strokes. */
    struct Curve
    {
        const juce::Point<float>* points = nullptr;
        int numPoints = 0;
        const juce::ColourGradient* area = nullptr;
        float baseY = 0.0f;
        std::array<Stroke, 3> strokes {};
        int numStrokes = 0;

        /** How far the strokes reach above and below the points, a pixel of antialiasing included. */
        float reachAbove() const noexcept;
        float reachBelow() const noexcept;
    };

    /** The area of a curve of two points or more over whole columns: the polyline's height at the middle of each
        column from the first point's to the last's. Returns the first column. */
    static int areaTops (const Curve& curve, std::vector<float>& tops);

    /** Takes new layers (ARGB: the background of the picture's size, the overlay, which may be null, holding its
        pixels from overlayAt on) and the rounded plot in their pixels, and draws the picture around the plot. The
        plot's pixels are drawn by the next drawCurves. */
    void setLayers (const juce::Image& background, const juce::Image& overlay, juce::Point<int> overlayAt,
                    juce::Rectangle<float> plot, float cornerRadius);

    bool hasLayers() const noexcept { return frame.isValid(); }
    /** The picture's pixels the plot covers. */
    juce::Rectangle<int> getPlotPixels() const noexcept { return plotPixels; }

    /** Draws the plot's pixels again where the curves changed, and tells the changes each area (in the picture's
        pixels): in each strip of stripWidth columns the rows the last curves and these reach, or the whole plot when
        wholePlot or the plot is new. There the background, the curves over it clipped to the rounded plot, and the
        overlay over them; the pixels outside keep what they show. */
    void drawCurves (const Curve* curves, int numCurves, ChangedAreas& changes, bool wholePlot);

    const juce::Image& getImage() const noexcept { return frame; }

    /** A software image of that format and size, cleared when asked. */
    static juce::Image makeImage (juce::Image::PixelFormat format, int width, int height, bool clear);

    /** An ARGB image of that size over pixels kept in the storage, which grows in steps of 128 pixels and is
        otherwise reused: a resize neither allocates nor touches fresh memory. The pixels are left as they were. */
    static juce::Image imageIn (juce::Image& storage, int width, int height);

    /** Draws the picture over the bounds within the area of them, pixel for pixel when the sizes match the
        context's pixels. */
    void drawTo (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Rectangle<int> area) const;

private:
    /** Within the overlay's area in the plot, away from its top and bottom edges (inset pixels), the runs of columns
        that hold one colour down all of their rows, clear ones apart. */
    void findOverlayColumns (int inset);

    /** Draws the overlay over the picture within the area: the runs of one colour down their columns a column at a
        time, the rest as it is. */
    void drawOverlay (const juce::RectangleList<int>& area);

    /** Per strip of the plot, the rows the curves reach there: their segments, joins and strokes, a pixel of
        antialiasing included (empty where none passes). */
    void findReach (const Curve* curves, int numCurves, std::vector<juce::Rectangle<int>>& reach);
    /** The plot's pixels in that strip of columns. */
    juce::Rectangle<int> strip (int index) const noexcept;

    /** How far a curve's strokes reach from its points, a pixel of antialiasing included. */
    static float strokeReach (const Curve& curve) noexcept;

    /** Strokes the curve's points from .. to (both included) into the paths. */
    void strokeCurve (const Curve& curve, int from, int to, std::array<juce::Path, 3>& stroked);

    /** Draws the overlay over the picture within the area. */
    void drawOverlayWithin (const juce::RectangleList<int>& area);

    static void fillStrokes (juce::Graphics& g, const Curve& curve, const std::array<juce::Path, 3>& stroked);

    /** Strips of the plot's columns, each drawn again over the rows its curves reach: narrow, so that those rows follow
        the curves, wide enough that each area's fill and repaint cost little more than its pixels. */
    static constexpr int stripWidth = 64;
    juce::Image background, overlay, frame, frameStorage;
    juce::Point<int> overlayPosition;
    juce::Rectangle<int> plotPixels;
    juce::Path plotOutline;
    juce::Rectangle<int> overlayInPlot; // the overlay's pixels within the plot
    struct OverlayColumns
    {
        juce::Rectangle<int> area;
        std::vector<juce::PixelARGB> colours; // each column's, down all of the area's rows
    };
    std::vector<juce::uint32> columnTops;        // per column of a band: its first pixel,
    std::vector<std::uint8_t> columnsAlike;      // and whether all of its rows hold it
    std::vector<OverlayColumns> overlayColumns;  // where the overlay holds one colour down each column (not clear)
    juce::RectangleList<int> overlayByColumns;   // those areas, and the ones where it is clear
    juce::RectangleList<int> cornerSquares;      // the plot's pixels where its rounded corners cut it
    juce::RectangleList<int> plotWithoutCorners; // the plot's pixels outside those
    juce::Path line, cornerArea;                 // kept, as the curves' paths are, so that their storage is reused
    std::array<juce::Path, 3> cornerStrokes;
    struct ColumnArea
    {
        std::vector<float> tops; // the curve's height at each column's middle
        int firstColumn = 0;
        juce::ColourGradient gradient;     // the one rows was made from
        std::vector<juce::PixelARGB> rows; // its colour on each row of the picture
    };
    std::vector<ColumnArea> columnAreas;
    std::vector<std::array<juce::Path, 3>> strokes;
    std::vector<juce::Rectangle<int>> reached, reaching; // per strip: the rows the last curves drawn reach, and these
    std::vector<float> reachTops, reachBottoms;
};
