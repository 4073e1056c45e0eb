#include "ui/views/CurveFrame.h"

#include "ui/pixels/ColumnAreas.h"
#include "ui/pixels/LayOver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

juce::Image CurveFrame::makeImage (juce::Image::PixelFormat format, int width, int height, bool clear)
{
    return juce::Image (format, width, height, clear, juce::SoftwareImageType());
}

juce::Image CurveFrame::imageIn (juce::Image& storage, int width, int height)
{
    if (! storage.isValid() || storage.getWidth() < width || storage.getHeight() < height)
    {
        const auto step = [] (int size) { return (std::max (size, 1) + 127) / 128 * 128; };
        storage = makeImage (juce::Image::ARGB, step (width), step (height), false);
    }
    return storage.getClippedImage ({ 0, 0, width, height });
}

void CurveFrame::setLayers (const juce::Image& newBackground, const juce::Image& newOverlay, juce::Point<int> overlayAt,
                            juce::Rectangle<float> plot, float cornerRadius)
{
    background = newBackground;
    overlay = newOverlay;
    overlayPosition = overlayAt;
    if (! background.isValid() || background.getFormat() != juce::Image::ARGB)
    {
        frame = {};
        return;
    }
    if (! frame.isValid() || frame.getWidth() != background.getWidth() || frame.getHeight() != background.getHeight())
        frame = imageIn (frameStorage, background.getWidth(), background.getHeight());

    plotPixels = plot.getSmallestIntegerContainer().getIntersection (frame.getBounds());
    reached.clear();
    plotOutline.clear();
    plotOutline.addRoundedRectangle (plot, cornerRadius);
    cornerSquares.clear();
    const auto corner = (float) std::ceil (cornerRadius) + 1.0f;
    for (const auto& square :
         { plot.withSize (corner, corner), plot.withSize (corner, corner).withRightX (plot.getRight()),
           plot.withSize (corner, corner).withBottomY (plot.getBottom()),
           plot.withSize (corner, corner).withBottomY (plot.getBottom()).withRightX (plot.getRight()) })
        cornerSquares.add (square.getSmallestIntegerContainer());
    cornerSquares.clipTo (plotPixels);
    plotWithoutCorners = juce::RectangleList<int> (plotPixels);
    plotWithoutCorners.subtract (cornerSquares);
    const auto overlayArea = overlay.isValid() ? overlay.getBounds() + overlayPosition : juce::Rectangle<int>();
    overlayInPlot = overlayArea.getIntersection (plotPixels);
    findOverlayColumns ((int) std::ceil (cornerRadius) + 4);

    // The picture around the plot: the background and the overlay; the plot's pixels follow at the next
    // drawCurves.
    juce::RectangleList<int> around (frame.getBounds());
    around.subtract (plotPixels);
    for (const auto& r : around)
        pixels::copyPixels (frame, background, r);
    around.clipTo (overlayArea);
    drawOverlayWithin (around);
}

void CurveFrame::findOverlayColumns (int inset)
{
    overlayColumns.clear();
    overlayByColumns.clear();
    // Away from the plot's top and bottom edges, the columns that hold one colour down all of the rows.
    const auto band = overlayInPlot.getIntersection (plotPixels.reduced (0, inset));
    if (band.getHeight() < 8)
        return;
    columnTops.resize ((size_t) band.getWidth());
    columnsAlike.resize ((size_t) band.getWidth());
    pixels::findAlikeColumns (overlay, band - overlayPosition, columnTops.data(), columnsAlike.data());
    // Runs of such columns, clear ones (nothing to draw) apart from the others.
    for (int i = 0; i < band.getWidth();)
    {
        const bool clear = columnTops[(size_t) i] == 0;
        int end = i;
        while (end < band.getWidth() && columnsAlike[(size_t) end] != 0 && (columnTops[(size_t) end] == 0) == clear)
            ++end;
        if (end - i < 4)
        {
            i = std::max (end, i + 1);
            continue;
        }
        const auto area = band.withX (band.getX() + i).withWidth (end - i);
        overlayByColumns.add (area);
        if (! clear)
        {
            auto& columns = overlayColumns.emplace_back();
            columns.area = area;
            for (int k = i; k < end; ++k)
                columns.colours.push_back (*reinterpret_cast<const juce::PixelARGB*> (&columnTops[(size_t) k]));
        }
        i = end;
    }
}

void CurveFrame::drawOverlay (const juce::RectangleList<int>& area)
{
    auto others = area;
    others.subtract (overlayByColumns);
    drawOverlayWithin (others);
    for (const auto& columns : overlayColumns)
        for (const auto& r : area)
            if (const auto part = r.getIntersection (columns.area); ! part.isEmpty())
                pixels::blendColumnColours (frame, part, columns.colours.data() + (part.getX() - columns.area.getX()));
}

float CurveFrame::Curve::reachAbove() const noexcept
{
    float reach = 1.0f;
    for (int k = 0; k < numStrokes; ++k)
        reach = std::max (reach, 0.5f * strokes[(size_t) k].width - strokes[(size_t) k].offsetY + 1.0f);
    return reach;
}

float CurveFrame::Curve::reachBelow() const noexcept
{
    float reach = 1.0f;
    for (int k = 0; k < numStrokes; ++k)
        reach = std::max (reach, 0.5f * strokes[(size_t) k].width + strokes[(size_t) k].offsetY + 1.0f);
    return reach;
}

float CurveFrame::strokeReach (const Curve& curve) noexcept
{
    return std::max (curve.reachAbove(), curve.reachBelow());
}

void CurveFrame::strokeCurve (const Curve& curve, int from, int to, std::array<juce::Path, 3>& stroked)
{
    line.clear();
    line.preallocateSpace (3 * (to - from + 1) + 8);
    line.startNewSubPath (curve.points[from]);
    // A point within a fiftieth of a pixel of the line from the last one kept to the next is left out, with all
    // between them as close: along flat stretches the strokes' edges would otherwise cross their rows many times over.
    const auto* const points = curve.points;
    const auto closeToLine = [points] (int first, int last)
    {
        const auto direction = points[last] - points[first];
        const float length = direction.getDistanceFromOrigin();
        for (int j = first + 1; j < last; ++j)
        {
            const auto offset = points[j] - points[first];
            if (std::abs (direction.x * offset.y - direction.y * offset.x) > 0.02f * length)
                return false;
        }
        return length > 0.0f;
    };
    for (int i = from + 1, kept = from; i <= to; ++i)
    {
        if (i < to && i - kept < 32 && closeToLine (kept, i + 1))
            continue;
        line.lineTo (points[i]);
        kept = i;
    }
    // The points lie a column apart: bevelled joins look as round ones do and cost less.
    for (int k = 0; k < curve.numStrokes; ++k)
        juce::PathStrokeType (curve.strokes[(size_t) k].width, juce::PathStrokeType::beveled,
                              juce::PathStrokeType::rounded)
            .createStrokedPath (stroked[(size_t) k], line);
}

void CurveFrame::fillStrokes (juce::Graphics& g, const Curve& curve, const std::array<juce::Path, 3>& stroked)
{
    for (int k = 0; k < curve.numStrokes; ++k)
    {
        const auto& stroke = curve.strokes[(size_t) k];
        g.setColour (stroke.colour);
        g.fillPath (stroked[(size_t) k], juce::AffineTransform::translation (0.0f, stroke.offsetY));
    }
}

void CurveFrame::drawOverlayWithin (const juce::RectangleList<int>& area)
{
    // One rectangle of the overlay at a time: through a clip the framework would lay an edge table over the whole
    // target for each draw (and cut each gap of a clip of several rectangles out of it row by row).
    if (! overlay.isValid())
        return;
    juce::Graphics g (frame);
    const auto overlayArea = overlay.getBounds() + overlayPosition;
    for (const auto& r : area)
        if (const auto part = r.getIntersection (overlayArea); ! part.isEmpty())
            g.drawImageAt (overlay.getClippedImage (part - overlayPosition), part.getX(), part.getY());
}

int CurveFrame::areaTops (const Curve& curve, std::vector<float>& tops)
{
    const auto x0 = curve.points[0].x, x1 = curve.points[curve.numPoints - 1].x;
    const auto firstColumn = (int) std::floor (x0);
    tops.resize ((size_t) std::max (0, (int) std::ceil (x1) - firstColumn));
    int segment = 1;
    for (size_t i = 0; i < tops.size(); ++i)
    {
        const float x = (float) firstColumn + (float) i + 0.5f;
        while (segment < curve.numPoints - 1 && curve.points[segment].x < x)
            ++segment;
        const auto p = curve.points[segment - 1], q = curve.points[segment];
        const float t = q.x > p.x ? juce::jlimit (0.0f, 1.0f, (x - p.x) / (q.x - p.x)) : 1.0f;
        tops[i] = p.y + t * (q.y - p.y);
    }
    return firstColumn;
}

void CurveFrame::findReach (const Curve* curves, int numCurves, std::vector<juce::Rectangle<int>>& reach)
{
    // A segment's rows, its strokes and a pixel of antialiasing around them (the area's edge lies within them), in
    // each strip it crosses and those its joins and caps reach into.
    const int strips = (plotPixels.getWidth() + stripWidth - 1) / stripWidth;
    reachTops.assign ((size_t) strips, std::numeric_limits<float>::max());
    reachBottoms.assign ((size_t) strips, std::numeric_limits<float>::lowest());
    const auto stripOf = [this, strips] (float x)
    { return juce::jlimit (0, strips - 1, (int) std::floor ((x - (float) plotPixels.getX()) / (float) stripWidth)); };
    for (int c = 0; c < numCurves; ++c)
    {
        const auto& curve = curves[c];
        if (curve.numPoints < 2 || curve.points == nullptr)
            continue;
        const float above = curve.reachAbove(), below = curve.reachBelow(), across = std::max (above, below);
        for (int i = 1; i < curve.numPoints; ++i)
        {
            const auto p = curve.points[i - 1], q = curve.points[i];
            const float top = std::min (p.y, q.y) - above, bottom = std::max (p.y, q.y) + below;
            for (int k = stripOf (std::min (p.x, q.x) - across); k <= stripOf (std::max (p.x, q.x) + across); ++k)
            {
                reachTops[(size_t) k] = std::min (reachTops[(size_t) k], top);
                reachBottoms[(size_t) k] = std::max (reachBottoms[(size_t) k], bottom);
            }
        }
    }
    reach.assign ((size_t) strips, {});
    for (int k = 0; k < strips; ++k)
        if (reachTops[(size_t) k] <= reachBottoms[(size_t) k])
            reach[(size_t) k] = strip (k).getIntersection (juce::Rectangle<int>::leftTopRightBottom (
                plotPixels.getX(), (int) std::floor (reachTops[(size_t) k]), plotPixels.getRight(),
                (int) std::ceil (reachBottoms[(size_t) k])));
}

juce::Rectangle<int> CurveFrame::strip (int index) const noexcept
{
    return plotPixels.withTrimmedLeft (index * stripWidth).withWidth (stripWidth).getIntersection (plotPixels);
}

void CurveFrame::drawCurves (const Curve* curves, int numCurves, ChangedAreas& changes, bool wholePlot)
{
    if (! frame.isValid() || plotPixels.isEmpty())
        return;
    const auto count = (size_t) std::max (numCurves, 0);
    // Drawn again: in each strip the rows the last curves and these reach, or the whole plot as one area (its rows
    // then filled in the order they lie in memory).
    findReach (curves, (int) count, reaching);
    wholePlot = wholePlot || reached.size() != reaching.size();
    juce::RectangleList<int> areas;
    for (int k = 0; k < (wholePlot ? 1 : (int) reaching.size()); ++k)
    {
        const auto area = wholePlot ? plotPixels : reaching[(size_t) k].getUnion (reached[(size_t) k]);
        areas.add (area);
        changes.add (area, frame);
    }
    std::swap (reached, reaching);
    if (areas.isEmpty())
        return;

    // Each curve's strokes as paths, stroked once; its area over whole columns.
    if (strokes.size() < count)
    {
        strokes.resize (count);
        columnAreas.resize (count);
    }
    for (size_t c = 0; c < count; ++c)
    {
        const auto& curve = curves[c];
        for (auto& stroked : strokes[c])
            stroked.clear();
        if (curve.numPoints < 2 || curve.points == nullptr)
            continue;
        if (curve.area != nullptr)
        {
            auto& columns = columnAreas[c];
            columns.firstColumn = areaTops (curve, columns.tops);
            // An upright gradient's rows are the same wherever it lies across (as after a change of width).
            auto upright = *curve.area;
            if (upright.point1.x == upright.point2.x)
                upright.point1.x = upright.point2.x = 0.0f;
            if (columns.rows.size() != (size_t) frame.getHeight() || ! (columns.gradient == upright))
            {
                columns.gradient = upright;
                columns.rows = pixels::rowColours (columns.gradient, frame.getHeight());
            }
        }
        strokeCurve (curve, 0, curve.numPoints - 1, strokes[c]);
    }

    // The background under all of the rows drawn again: copied, as a draw over cleared pixels would leave it.
    for (const auto& r : areas)
        pixels::copyPixels (frame, background, r);

    // Away from the plot's corners: the areas straight into the picture's pixels, the strokes through the plot's
    // rectangle without its corners, and the overlay through the rows drawn again. The strokes lie within the rows
    // drawn again, and a clip of few rectangles costs each fill little.
    auto rest = areas;
    rest.subtract (cornerSquares);
    if (! rest.isEmpty())
    {
        juce::Graphics inPlot (frame);
        inPlot.reduceClipRegion (plotWithoutCorners);
        for (size_t c = 0; c < count; ++c)
        {
            const auto& curve = curves[c];
            if (curve.numPoints < 2 || curve.points == nullptr)
                continue;
            if (curve.area != nullptr)
            {
                const auto& columns = columnAreas[c];
                const pixels::ColumnCurve area { columns.firstColumn, (int) columns.tops.size(),
                                                 columns.tops.data(), nullptr,
                                                 curve.points[0].x,   curve.points[curve.numPoints - 1].x };
                for (const auto& r : rest)
                    pixels::fillColumnArea (frame, r, area, curve.baseY, columns.rows);
            }
            fillStrokes (inPlot, curve, strokes[c]);
        }
        if (! overlayInPlot.isEmpty())
        {
            rest.clipTo (overlayInPlot);
            drawOverlay (rest);
        }
    }

    // In each corner the rounded outline clips the curves, a clip the framework intersects every fill with row by
    // row: there only the stretch of each curve that reaches into the corner is filled and stroked.
    for (const auto& square : cornerSquares)
    {
        auto piece = areas;
        piece.clipTo (square);
        if (piece.isEmpty())
            continue;
        {
            juce::Graphics g (frame);
            g.reduceClipRegion (piece);
            g.reduceClipRegion (plotOutline);
            for (size_t c = 0; c < count; ++c)
            {
                const auto& curve = curves[c];
                if (curve.numPoints < 2 || curve.points == nullptr)
                    continue;
                const float reach = strokeReach (curve) + 1.0f;
                const auto* begin = curve.points;
                const auto* end = curve.points + curve.numPoints;
                const auto left = (float) square.getX() - reach, right = (float) square.getRight() + reach;
                const auto* first = std::partition_point (begin, end, [left] (auto p) { return p.x <= left; });
                const auto* last = std::partition_point (first, end, [right] (auto p) { return p.x < right; });
                const int from = (int) std::max<std::ptrdiff_t> (0, first - begin - 1);
                const int to = (int) std::min<std::ptrdiff_t> (curve.numPoints - 1, last - begin);
                if (to <= from)
                    continue;
                if (curve.area != nullptr)
                {
                    cornerArea.clear();
                    cornerArea.startNewSubPath (curve.points[from]);
                    for (int i = from + 1; i <= to; ++i)
                        cornerArea.lineTo (curve.points[i]);
                    cornerArea.lineTo (curve.points[to].x, curve.baseY);
                    cornerArea.lineTo (curve.points[from].x, curve.baseY);
                    cornerArea.closeSubPath();
                    g.setGradientFill (*curve.area);
                    g.fillPath (cornerArea);
                }
                strokeCurve (curve, from, to, cornerStrokes);
                fillStrokes (g, curve, cornerStrokes);
            }
        }
        if (! overlayInPlot.isEmpty())
        {
            piece.clipTo (overlayInPlot);
            drawOverlay (piece);
        }
    }
}

void CurveFrame::drawTo (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Rectangle<int> area) const
{
    if (! frame.isValid() || bounds.isEmpty())
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);
    // At a whole scale only the part under the clip's bounds: the framework turns the clip into an edge table the
    // size of the image drawn. (At other scales the resampling reads pixels beyond a part's edges.)
    auto part = frame.getBounds();
    const int scale = frame.getWidth() / bounds.getWidth();
    if (scale >= 1 && frame.getWidth() == scale * bounds.getWidth() && frame.getHeight() == scale * bounds.getHeight())
    {
        const auto under = g.getClipBounds().getIntersection (bounds);
        if (under.isEmpty())
            return;
        part = ((under - bounds.getPosition()) * scale).getIntersection (part);
    }
    // The picture's pixels onto the context's: with the context's scale undone the draw is a plain copy.
    g.addTransform (juce::AffineTransform::scale ((float) bounds.getWidth() / (float) frame.getWidth(),
                                                  (float) bounds.getHeight() / (float) frame.getHeight())
                        .translated ((float) bounds.getX(), (float) bounds.getY()));
    g.drawImageAt (part == frame.getBounds() ? frame : frame.getClippedImage (part), part.getX(), part.getY());
}
