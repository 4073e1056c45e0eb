#include "ui/views/CurveFrame.h"
#include "ui/foundation/FrameBlit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if JUCE_LINUX
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
juce::PixelARGB* pixelAt (const juce::Image::BitmapData& data, int x, int y) noexcept
{
    return reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
}

/** The overlay's pixels of row y from x0 to x1 blended over the target's, the transparent ones skipped. */
void blendOverlayRow (const juce::Image::BitmapData& over, juce::Image::BitmapData& to, int y, int x0, int x1)
{
    if (x1 > x0)
        FrameBlit::blendRow (pixelAt (to, x0, y), pixelAt (over, x0, y), x1 - x0, 256);
}

void copyRows (const juce::Image::BitmapData& from, juce::Image::BitmapData& to, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        std::memcpy (to.getPixelPointer (area.getX(), y), from.getPixelPointer (area.getX(), y),
                     (size_t) (area.getWidth() * from.pixelStride));
}
} // namespace

juce::Image CurveFrame::makeImage (juce::Image::PixelFormat format, int width, int height, bool clear)
{
    juce::Image image (format, width, height, false, juce::SoftwareImageType());
#if JUCE_LINUX
    {
        // The whole 2 MB pages within the pixels, before anything touches them.
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        constexpr std::uintptr_t page = 2 << 20;
        const auto first = reinterpret_cast<std::uintptr_t> (data.data);
        const auto start = (first + page - 1) & ~(page - 1);
        const auto end = (first + (size_t) data.lineStride * (size_t) data.height) & ~(page - 1);
        if (end > start)
            madvise (reinterpret_cast<void*> (start), end - start, MADV_HUGEPAGE);
    }
#endif
    if (clear)
        image.clear (image.getBounds());
    return image;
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

void CurveFrame::fillPixels (const juce::Image& image, juce::Colour colour)
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    const auto pixel = colour.getPixelARGB().getNativeARGB();
    for (int y = 0; y < data.height; ++y)
        std::fill_n (reinterpret_cast<juce::uint32*> (data.getLinePointer (y)), data.width, pixel);
}

void CurveFrame::setLayers (const juce::Image& newBackground, const juce::Image& newOverlay,
                            juce::Rectangle<float> plot, float cornerRadius,
                            const juce::RectangleList<int>& overlayArea)
{
    background = newBackground;
    overlay = newOverlay;
    edge.clear();
    overlayRuns.clear();
    if (! background.isValid() || background.getFormat() != juce::Image::ARGB)
    {
        frame = {};
        return;
    }
    if (! overlay.isValid() || overlay.getFormat() != juce::Image::ARGB ||
        overlay.getBounds() != background.getBounds())
        overlay = {};

    const int width = background.getWidth(), height = background.getHeight();
    if (! frame.isValid() || frame.getWidth() != width || frame.getHeight() != height)
        frame = imageIn (frameStorage, width, height);
    plotPixels = plot.getSmallestIntegerContainer().getIntersection (background.getBounds());
    rasteriser.setClip (plotPixels);
    const int columns = plotPixels.getWidth();

    // Per plot column, the pixels the rounded rectangle leaves partly or wholly out: within reach of its
    // corners and edges.
    edgeStarts.assign ((size_t) columns + 1, 0);
    if (! plotPixels.isEmpty())
    {
        const auto origin = plotPixels.getPosition();
        // Only the bands within reach of the edges are looked at, so only they are drawn.
        const int reach = (int) std::ceil (cornerRadius) + 2, rows = plotPixels.getHeight();
        const juce::Rectangle<int> maskBounds (columns, rows);
        juce::RectangleList<int> bands;
        if (rows - reach > reach && columns - reach > reach)
        {
            bands.add ({ 0, 0, reach, rows });
            bands.add ({ columns - reach, 0, reach, rows });
            bands.add ({ reach, 0, columns - 2 * reach, reach });
            bands.add ({ reach, rows - reach, columns - 2 * reach, reach });
        }
        else
        {
            bands.add (maskBounds);
        }
        if (! maskStorage.isValid() || maskStorage.getWidth() < columns || maskStorage.getHeight() < rows)
            maskStorage = juce::Image (juce::Image::SingleChannel, (columns + 127) / 128 * 128,
                                       (rows + 127) / 128 * 128, false, juce::SoftwareImageType());
        const auto mask = maskStorage.getClippedImage (maskBounds);
        {
            juce::Image::BitmapData data (mask, juce::Image::BitmapData::writeOnly);
            for (const auto& band : bands)
                for (int y = band.getY(); y < band.getBottom(); ++y)
                    std::memset (data.getPixelPointer (band.getX(), y), 0, (size_t) band.getWidth());
        }
        {
            juce::Graphics g (mask);
            g.reduceClipRegion (bands);
            g.setColour (juce::Colours::white);
            juce::Path outline;
            outline.addRoundedRectangle (plot.translated ((float) -origin.x, (float) -origin.y), cornerRadius);
            g.fillPath (outline);
        }
        const juce::Image::BitmapData coverage (mask, juce::Image::BitmapData::readOnly);
        for (int x = 0; x < columns; ++x)
        {
            const bool nearEdge = x < reach || x >= columns - reach;
            for (int y = 0; y < rows; ++y)
            {
                if (! nearEdge && y == reach && rows - reach > y)
                    y = rows - reach;
                const auto inside = (juce::uint32) *coverage.getPixelPointer (x, y);
                if (inside < 255)
                    edge.push_back ({ origin.x + x, origin.y + y, inside });
            }
            edgeStarts[(size_t) x + 1] = edge.size();
        }
    }

    // The whole picture: the background with the overlay over it; and per plot column the runs of visible
    // overlay pixels, kept to draw again over what is redrawn.
    // The plot's pixels are left to the next drawCurves, which draws all of them.
    const juce::Image::BitmapData from (background, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (frame, juce::Image::BitmapData::writeOnly);
    juce::RectangleList<int> outside (frame.getBounds());
    outside.subtract (plotPixels);
    for (const auto& r : outside)
        copyRows (from, to, r);
    overlayInPlot.clear();
    if (overlay.isValid())
    {
        const juce::Image::BitmapData over (overlay, juce::Image::BitmapData::readOnly);
        juce::RectangleList<int> areas;
        for (const auto& r : overlayArea.isEmpty() ? juce::RectangleList<int> (frame.getBounds()) : overlayArea)
            areas.addWithoutMerging (r.getIntersection (frame.getBounds()));

        // The overlay blended over the picture outside the plot (drawCurves lays it over the plot); the runs of
        // its pixels within the plot are found when first needed.
        for (const auto& area : areas)
        {
            const auto scanned = area.getIntersection (plotPixels);
            if (! scanned.isEmpty())
                overlayInPlot.addWithoutMerging (scanned);
            for (int y = area.getY(); y < area.getBottom(); ++y)
            {
                const bool plotRow = y >= plotPixels.getY() && y < plotPixels.getBottom();
                const int skipFrom = plotRow ? std::max (area.getX(), plotPixels.getX()) : area.getRight();
                const int skipTo = plotRow ? std::min (area.getRight(), plotPixels.getRight()) : area.getRight();
                if (skipFrom < skipTo)
                {
                    blendOverlayRow (over, to, y, area.getX(), skipFrom);
                    blendOverlayRow (over, to, y, skipTo, area.getRight());
                }
                else
                {
                    blendOverlayRow (over, to, y, area.getX(), area.getRight());
                }
            }
        }
    }
    runsStale = true;
    overlayShown = true;
    plotPending = true;
    rasteriser.forgetPicture();
    addChanged (frame.getBounds());
}

void CurveFrame::addChanged (juce::Rectangle<int> area)
{
    // Many pieces are not worth their count: past a few dozen their bounds stand for them.
    changed.add (area);
    if (changed.getNumRectangles() > 64)
        changed = changed.getBounds();
}

void CurveFrame::addRedrawnRows()
{
    // Columns side by side join one rectangle while it covers little more than they do: each rectangle costs
    // about as much as a few hundred pixels wherever it is drawn.
    constexpr juce::int64 rectangleCost = 256;
    juce::Rectangle<int> group;
    juce::int64 groupInk = 0;
    for (int x = 0; x < plotPixels.getWidth(); ++x)
    {
        int numSpans = 0;
        const int* const spans = rasteriser.getRedrawnRows (x, numSpans);
        int top = 0, bottom = 0;
        for (int s = 0; s < numSpans; ++s)
            if (spans[2 * s + 1] > spans[2 * s])
            {
                top = bottom > top ? std::min (top, spans[2 * s]) : spans[2 * s];
                bottom = std::max (bottom, spans[2 * s + 1]);
            }
        if (bottom <= top)
        {
            if (! group.isEmpty())
                addChanged (group);
            group = {};
            groupInk = 0;
            continue;
        }
        const juce::Rectangle<int> column (plotPixels.getX() + x, top, 1, bottom - top);
        const juce::int64 ink = bottom - top;
        if (! group.isEmpty())
        {
            const auto joined = group.getUnion (column);
            if ((juce::int64) joined.getWidth() * joined.getHeight() <= groupInk + ink + rectangleCost)
            {
                group = joined;
                groupInk += ink;
                continue;
            }
            addChanged (group);
        }
        group = column;
        groupInk = ink;
    }
    if (! group.isEmpty())
        addChanged (group);
}

juce::RectangleList<int> CurveFrame::takeChangedArea()
{
    if (! std::exchange (everTaken, true) && frame.isValid())
        changed = frame.getBounds();
    return std::exchange (changed, {});
}

void CurveFrame::findOverlayRuns()
{
    // Per area within the plot, one pass over its rows: the runs of visible overlay pixels, which start and end
    // where a column's visibility differs from the row above; a column's runs are kept in the order they are
    // found.
    runsStale = false;
    const int columns = plotPixels.getWidth();
    overlayStarts.assign ((size_t) columns + 1, 0);
    overlayRuns.clear();
    if (! overlay.isValid())
        return;
    const juce::Image::BitmapData over (overlay, juce::Image::BitmapData::readOnly);
    runStart.assign ((size_t) columns, -1);
    visible.assign ((size_t) columns, 0);
    above.assign ((size_t) columns, 0);
    found.clear();
    foundColumn.clear();
    for (const auto& scanned : overlayInPlot)
    {
        const int firstColumn = scanned.getX() - plotPixels.getX();
        std::fill (above.begin(), above.end(), (juce::uint8) 0);
        for (int y = scanned.getY(); y <= scanned.getBottom(); ++y)
        {
            if (y < scanned.getBottom())
            {
                const auto* source = pixelAt (over, scanned.getX(), y);
                auto* const flags = visible.data() + firstColumn;
                int i = 0;
#if defined(__SSE2__)
                // Four pixels at a time: the flags of each pattern of transparent ones.
                static constexpr juce::uint8 patterns[16][4] = {
                    { 1, 1, 1, 1 }, { 0, 1, 1, 1 }, { 1, 0, 1, 1 }, { 0, 0, 1, 1 }, { 1, 1, 0, 1 }, { 0, 1, 0, 1 },
                    { 1, 0, 0, 1 }, { 0, 0, 0, 1 }, { 1, 1, 1, 0 }, { 0, 1, 1, 0 }, { 1, 0, 1, 0 }, { 0, 0, 1, 0 },
                    { 1, 1, 0, 0 }, { 0, 1, 0, 0 }, { 1, 0, 0, 0 }, { 0, 0, 0, 0 }
                };
                for (; i + 4 <= scanned.getWidth(); i += 4)
                {
                    const auto pixels = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i));
                    const auto clear =
                        _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (pixels, _mm_setzero_si128())));
                    std::memcpy (flags + i, patterns[clear], 4);
                }
#endif
                for (; i < scanned.getWidth(); ++i)
                    flags[i] = source[i].getNativeARGB() != 0 ? 1 : 0;
            }
            else
            {
                std::fill (visible.begin(), visible.end(), (juce::uint8) 0);
            }
            for (int x = firstColumn; x < firstColumn + scanned.getWidth(); ++x)
            {
                if ((x - firstColumn) % 8 == 0 && x + 8 <= firstColumn + scanned.getWidth() &&
                    std::memcmp (visible.data() + x, above.data() + x, 8) == 0)
                {
                    x += 7;
                    continue;
                }
                if (visible[(size_t) x] == above[(size_t) x])
                    continue;
                auto& start = runStart[(size_t) x];
                if (visible[(size_t) x] != 0)
                {
                    start = y;
                }
                else
                {
                    found.push_back ({ start, y - start });
                    foundColumn.push_back (x);
                    ++overlayStarts[(size_t) x + 1];
                    start = -1;
                }
            }
            std::swap (visible, above);
        }
    }
    for (int x = 0; x < columns; ++x)
        overlayStarts[(size_t) x + 1] += overlayStarts[(size_t) x];
    overlayRuns.resize (found.size());
    auto& next = runCursor;
    next = overlayStarts;
    for (size_t i = 0; i < found.size(); ++i)
        overlayRuns[next[(size_t) foundColumn[i]]++] = found[i];
}

void CurveFrame::showOverlay (bool shouldShow)
{
    // The plot as the background shows it, with or without the overlay; nothing drawn over it.
    overlayShown = shouldShow;
    plotPending = false;
    addChanged (plotPixels);
    const juce::Image::BitmapData from (background, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (frame, juce::Image::BitmapData::readWrite);
    copyRows (from, to, plotPixels);
    if (shouldShow)
    {
        if (runsStale)
            findOverlayRuns();
        const juce::Image::BitmapData over (overlay, juce::Image::BitmapData::readOnly);
        for (int x = 0; x < plotPixels.getWidth(); ++x)
            for (auto r = overlayStarts[(size_t) x]; r < overlayStarts[(size_t) x + 1]; ++r)
                for (int y = overlayRuns[r].y; y < overlayRuns[r].y + overlayRuns[r].length; ++y)
                    pixelAt (to, plotPixels.getX() + x, y)->blend (*pixelAt (over, plotPixels.getX() + x, y));
    }
    rasteriser.resetPicture();
}

void CurveFrame::drawCurves (const SliceRasteriser::Curve* curves, int numCurves, bool withOverlay)
{
    if (! frame.isValid() || plotPixels.isEmpty())
        return;
    withOverlay = withOverlay && overlay.isValid();
    if (withOverlay != overlayShown)
        showOverlay (withOverlay);
    // After new layers every row is drawn again: the overlay then goes over the plot row by row.
    const bool wholePlot = std::exchange (plotPending, false);
    if (overlayShown && ! wholePlot && runsStale)
        findOverlayRuns();

    const juce::Image::BitmapData from (background, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (frame, juce::Image::BitmapData::readWrite);
    rasteriser.drawCurves (to, from, curves, numCurves);
    const juce::Image::BitmapData over (overlayShown ? overlay : background, juce::Image::BitmapData::readOnly);

    // In the rows drawn again: what was drawn, faded towards the background by how much of each edge pixel
    // the rounded plot covers, then the overlay.
    for (int x = 0; x < plotPixels.getWidth(); ++x)
    {
        int numSpans = 0;
        const int* const spans = rasteriser.getRedrawnRows (x, numSpans);
        if (numSpans == 0)
            continue;
        const auto within = [spans, numSpans] (int y)
        {
            for (int s = 0; s < numSpans; ++s)
                if (y >= spans[2 * s] && y < spans[2 * s + 1])
                    return true;
            return false;
        };
        for (auto e = edgeStarts[(size_t) x]; e < edgeStarts[(size_t) x + 1]; ++e)
        {
            const auto& pixel = edge[e];
            if (! within (pixel.y))
                continue;
            auto* const target = pixelAt (to, pixel.x, pixel.y);
            auto mixed = *pixelAt (from, pixel.x, pixel.y);
            mixed.tween (*target, pixel.inside + (pixel.inside >> 7));
            *target = mixed;
        }
        if (! overlayShown || wholePlot)
            continue;
        const int column = plotPixels.getX() + x;
        for (auto r = overlayStarts[(size_t) x]; r < overlayStarts[(size_t) x + 1]; ++r)
        {
            const auto& run = overlayRuns[r];
            for (int s = 0; s < numSpans; ++s)
            {
                const int a = std::max (run.y, spans[2 * s]), b = std::min (run.y + run.length, spans[2 * s + 1]);
                for (int y = a; y < b; ++y)
                    pixelAt (to, column, y)->blend (*pixelAt (over, column, y));
            }
        }
    }
    if (wholePlot && overlayShown)
        for (const auto& area : overlayInPlot)
            for (int y = area.getY(); y < area.getBottom(); ++y)
                blendOverlayRow (over, to, y, area.getX(), area.getRight());
    if (wholePlot)
        addChanged (plotPixels);
    else
        addRedrawnRows();
}

void CurveFrame::drawTo (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    if (! frame.isValid())
        return;
    if (plotPending)
        drawCurves (nullptr, 0, overlayShown);
    if (frame.getWidth() == bounds.getWidth() && frame.getHeight() == bounds.getHeight())
        FrameBlit::drawAt (g, frame, bounds.getX(), bounds.getY());
    else
        FrameBlit::draw (g, frame, bounds.toFloat());
}
