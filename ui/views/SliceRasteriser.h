#pragma once

#include <juce_graphics/juce_graphics.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include <array>
#include <vector>

/**
    Draws the areas under curves and their strokes, and (pixel by pixel, for tests) thin anti-aliased polylines,
    straight into an ARGB image.

    Polylines: each segment is walked one pixel column at a time (one row at a time when it is steep),
    taking the columns whose centres it spans, so consecutive segments of a line share no column. In each
    column the stroke's extent across the line is thickness x sqrt (1 + slope^2), centred on the line at
    the column centre; every pixel is blended with the part of that extent it contains. The gradient is
    sampled at whole pixel positions through a lookup table filled by juce::ColourGradient, as JUCE's own
    gradient fills are.

    Curves (drawCurves): the area between a curve and its base line is one vertical span per pixel
    column, covered exactly (anti-aliased) along the curve and at the base line and coloured by a table
    of one colour per pixel row. Rows that every area covers either fully or not at all take one blend of
    the covering areas' combined colour; the rows near a curve or a stroke are drawn area by area and
    stroke by stroke in curve order, so later areas lie over earlier strokes as with separate fills. The
    rasteriser remembers what each column holds, and the next drawCurves copies back from the background
    and draws again only the rows whose picture can differ.

    Drawing allocates nothing once the tables and buffers have their sizes. Message thread only (one per view).
*/
class SliceRasteriser
{
public:
    /** Sets the pixel area lines may touch (target image coordinates, not negative). A new area forgets
        what drawCurves drew: the target's area must show the background again. */
    void setClip (juce::Rectangle<int> clipArea);

    /** Sets the colours from an opaque gradient in target image coordinates. */
    void setGradient (const juce::ColourGradient& opaqueGradient);

    /** Strokes the polyline (target image coordinates) with the thickness and opacity (0..255) into the
        image data, which must be ARGB and contain the clip area, one pixel at a time, segment by segment (for
        tests). Non-finite points must be left out. */
    void drawPolylinePixelByPixel (juce::Image::BitmapData& target, const juce::Point<float>* points, int numPoints,
                                   float thickness, juce::uint8 opacity);

    /** A curve for drawCurves: a polyline whose x never decreases, the area between it and the horizontal
        line at baseY, and up to three strokes of the polyline (moved down by offsetY) drawn over the area. */
    struct Curve
    {
        struct Stroke
        {
            float thickness = 1.0f, offsetY = 0.0f;
            juce::Colour colour;
        };

        const juce::Point<float>* points = nullptr;
        int numPoints = 0;
        bool hasArea = false;
        float baseY = 0.0f;
        std::array<Stroke, 3> strokes {};
        int numStrokes = 0;
    };

    static constexpr int maxCurves = 6;

    /** Sets the area colours of curve `index` (0 to maxCurves - 1) from a vertical gradient in target image
        coordinates, sampled at each pixel row of the clip as JUCE's gradient fills sample it. The colours
        stand until the clip changes; call after setClip. */
    void setAreaGradient (int index, const juce::ColourGradient& verticalGradient);

    /** Draws the curves (target image coordinates, at most maxCurves; none clears what was drawn) in order
        over the background, an image of the target's size: each curve's area (when it has one and its
        colours are set), then its strokes, all within the clip. An area lies on one side of its base line,
        the side of the first point; points on the other side count as on the line. Points must be finite. */
    void drawCurves (juce::Image::BitmapData& target, const juce::Image::BitmapData& background, const Curve* curves,
                     int numCurves);

    /** Declares the target's clip area to show the background (after a copy of all of it), so the next
        drawCurves copies back only what it draws. */
    void resetPicture();

    /** Declares the target's clip area to hold anything, so the next drawCurves draws every row of it again. */
    void forgetPicture();

    /** The rows of a clip column (0 = the clip's left edge) that the last drawCurves drew again: count
        pairs of first and end row. */
    const int* getRedrawnRows (int column, int& count) const noexcept;

    /** The bounds of the pixels drawn since the last resetDrawnArea, within the clip. */
    juce::Rectangle<int> getDrawnArea() const noexcept { return drawn; }
    void resetDrawnArea() noexcept { drawn = {}; }

    /** PixelARGB::blend of colours[i] over the pixel i rows below the first, lineStride bytes apart, for count
        rows; returns the pixel after the last. */
    static juce::uint8* blendColumn (juce::uint8* pixel, int lineStride, const juce::PixelARGB* colours,
                                     int count) noexcept;

private:
    struct StrokePaint
    {
        float halfThickness, offsetY;
        juce::PixelARGB colour;
    };

    struct ColumnExtent
    {
        float top, bottom, width; // the polyline's extent in the column and the share of the column it spans
        int firstSegment;
    };

    struct AreaRows
    {
        int touchTop, touchBottom, fullTop, fullBottom;
    };

    /** A run of rows of a column: busy (drawn area by area) or clean with the mask of the areas covering it. */
    struct Run
    {
        int from, to, state;
    };
    static constexpr int busyState = -1;
    static constexpr int maxBusy = 3 * maxCurves;
    static constexpr int maxRuns = 4 * maxCurves + 4 * maxBusy;

    template <bool gradient>
    void strokePolyline (juce::Image::BitmapData& target, const juce::Point<float>* points, int numPoints,
                         const StrokePaint* strokes, int numStrokes, float opacity);
    void buildLookup (const juce::ColourGradient&, std::vector<juce::PixelARGB>& table, float& gx, float& gy,
                      float& g0) const;
    void measureCurve (const Curve&, ColumnExtent* extents) const;
    AreaRows areaRowsOf (const Curve&, const ColumnExtent&) const noexcept;
    float areaCoverage (const Curve&, const ColumnExtent&, int column, int row) const noexcept;
    const juce::PixelARGB* combinedRows (unsigned mask);
    int findBusyRows (const Curve* curves, int numCurves);
    void findRuns (int numCurves);
    void redrawChangedRows (juce::Image::BitmapData& target, const juce::Image::BitmapData& background);
    void drawSegments (juce::Image::BitmapData& target, const juce::Image::BitmapData& background);
    void drawBusyAreas (juce::Image::BitmapData& target, const Curve& curve, int index);

    juce::Rectangle<int> clip, drawn;
    std::vector<juce::PixelARGB> lookup; // the colours
    float gradientX = 0, gradientY = 0, gradientStart = 0;

    // Area colours per clip row and their blends for every set of areas (built when first used)
    std::array<std::vector<juce::PixelARGB>, maxCurves> areaColours;
    std::array<bool, maxCurves> areaSet {};
    std::vector<juce::PixelARGB> combined, gradientTable;
    juce::uint64 combinedValid = 0;

    // Per column: the curves' extents and area rows, the busy rows, the runs drawn now and before, and the
    // rows drawn again
    std::vector<ColumnExtent> extents;
    std::vector<AreaRows> areaRows;
    std::vector<int> busyRows, busyCounts, redrawn, redrawnCounts;
    std::vector<Run> runs, previousRuns;
    std::vector<int> runCounts, previousRunCounts;
    bool previousStale = false;

    // Rows of a column to draw again: kind 1 the background, 2 + mask the background and the areas' colours
    struct Segment
    {
        int column, from, to, kind;
    };
    struct SegmentEvent
    {
        int column, kind; // kind 0: the column's segment ends
    };
    std::vector<Segment> segments;
    std::vector<SegmentEvent> segmentEvents;
    std::vector<int> eventStarts, eventCursor;
    std::vector<juce::uint8> columnKinds;
};
