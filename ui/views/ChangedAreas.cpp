/*
 * Collects the rectangles that changed in a view and works out which parts a paint has to draw.
 * The add methods cut areas to the bounds and hand them to join, which merges near ones in
 * `pending`; a repaint moves them to `repainted`, which toDraw compares with the context's clip.
 * An optional shape, reduced to boxes per band, narrows the drawing further. setBounds comes
 * first, since areas and shapes are cut to the bounds and a new size drops both.
 */
#include "ui/views/ChangedAreas.h"

#include "ui/pixels/ClearBounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

void ChangedAreas::setBounds (juce::Rectangle<int> viewBounds)
{
    if (viewBounds == bounds)
        return;
    bounds = viewBounds;
    pending.clear();
    repainted.clear();
    shaped = false;
    shapeBoxes.clear();
}

void ChangedAreas::setShape (const juce::Path& shape, int rows)
{
    const auto shapeRows = std::max (0, rows);
    // Shaped with no boxes is a state of its own: at a whole scale toDraw then gives nothing,
    // while not shaped means the view may draw anywhere.
    shaped = shapeRows > 0;
    shapeBoxes.clear();
    if (! shaped)
        return;
    const auto bands = (size_t) ((bounds.getHeight() + shapeRows - 1) / shapeRows);
    // A band holds the shape where its outline reaches within the band's rows: each segment's part there.
    struct Reach
    {
        // Starts inside out so that the first piece sets all four edges; a band that no segment
        // reaches keeps left greater than right and is passed over below.
        float left = std::numeric_limits<float>::max(), right = std::numeric_limits<float>::lowest();
        float top = left, bottom = right;
    };
    std::vector<Reach> reach (bands);
    const auto top = (float) bounds.getY();
    for (juce::PathFlatteningIterator segment (shape); segment.next();)
    {
        const auto lowY = std::min (segment.y1, segment.y2), highY = std::max (segment.y1, segment.y2);
        // A segment from y 5 to 20, with bands of 8 rows from 0, touches bands 0 to 2; in band 1
        // its part runs from 8 to 16.
        const auto first = std::max (0, (int) std::floor ((lowY - top) / (float) shapeRows));
        const auto last = std::min ((int) bands - 1, (int) std::floor ((highY - top) / (float) shapeRows));
        for (auto band = first; band <= last; ++band)
        {
            const auto from = std::max (lowY, top + (float) (band * shapeRows));
            const auto to = std::min (highY, top + (float) ((band + 1) * shapeRows));
            const auto xAt = [&] (float y)
            { return segment.x1 + (segment.x2 - segment.x1) * (y - segment.y1) / (segment.y2 - segment.y1); };
            // The x along a straight segment is extreme at the ends of its part. A level segment
            // would divide by zero in xAt, so its own ends are taken.
            const auto xs = segment.y1 == segment.y2 ? std::minmax ({ segment.x1, segment.x2 })
                                                     : std::minmax ({ xAt (from), xAt (to) });
            auto& r = reach[(size_t) band];
            r = { std::min (r.left, xs.first), std::max (r.right, xs.second), std::min (r.top, from),
                  std::max (r.bottom, to) };
        }
    }
    // Cut to the view only now: the outline may pass outside it on both sides of a band.
    std::vector<juce::Rectangle<int>> boxes;
    for (const auto& r : reach)
        if (r.left <= r.right)
            boxes.push_back (juce::Rectangle<float>::leftTopRightBottom (r.left, r.top, r.right, r.bottom)
                                 .getSmallestIntegerContainer()
                                 .getIntersection (bounds));
    keepShape (boxes);
}

void ChangedAreas::setShape (const juce::Image& picture, int perUnit, int rows)
{
    shaped = perUnit >= 1 && rows >= 1;
    shapeBoxes.clear();
    if (! shaped)
        return;
    // Each band's box in whole units, from the view's origin.
    std::vector<juce::Rectangle<int>> boxes;
    // Bands this high start on whole units, so widening a box to units does not carry it into the
    // next band. At perUnit 2, pixels 3 to 7 become units 1 to 4.
    for (const auto& band : pixels::nonClearBands (picture, rows * perUnit))
        boxes.push_back (juce::Rectangle<int>::leftTopRightBottom (band.getX() / perUnit, band.getY() / perUnit,
                                                                   (band.getRight() + perUnit - 1) / perUnit,
                                                                   (band.getBottom() + perUnit - 1) / perUnit)
                             .translated (bounds.getX(), bounds.getY())
                             .getIntersection (bounds));
    keepShape (boxes);
}

void ChangedAreas::keepShape (const std::vector<juce::Rectangle<int>>& bandBoxes)
{
    const auto area = [] (juce::Rectangle<int> r) { return r.getWidth() * r.getHeight(); };
    for (const auto& box : bandBoxes)
    {
        if (box.isEmpty())
            continue;
        if (! shapeBoxes.empty() && shapeBoxes.back().getBottom() == box.getY())
        {
            const auto joined = shapeBoxes.back().getUnion (box);
            if (area (joined) <= area (shapeBoxes.back()) + area (box) + 2 * joined.getHeight())
            {
                shapeBoxes.back() = joined;
                continue;
            }
        }
        shapeBoxes.push_back (box);
    }
}

void ChangedAreas::add (juce::Rectangle<int> area)
{
    area = area.getIntersection (bounds);
    if (area.isEmpty() || (pending.size() == 1 && pending.front() == bounds))
        return;
    if (policy.bandRows <= 0)
    {
        join (area);
        return;
    }
    while (! area.isEmpty())
    {
        // With bands of 8 from 0, rows 5 to 20 are joined as 5 to 8, 8 to 16 and 16 to 20; setTop
        // past the bottom leaves no height and ends the loop.
        const auto bandBottom = bounds.getY() + (bandOf (area.getY()) + 1) * policy.bandRows;
        join (area.withBottom (std::min (area.getBottom(), bandBottom)));
        area.setTop (bandBottom);
    }
}

void ChangedAreas::add (juce::Rectangle<int> pixelArea, float scale)
{
    if (scale <= 0.0f)
        return;
    // The smallest rectangle of view units that holds every pixel of the area.
    const auto left = (int) std::floor ((float) pixelArea.getX() / scale);
    const auto top = (int) std::floor ((float) pixelArea.getY() / scale);
    const auto right = (int) std::ceil ((float) pixelArea.getRight() / scale);
    const auto bottom = (int) std::ceil ((float) pixelArea.getBottom() / scale);
    add (juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom));
}

juce::Rectangle<int> ChangedAreas::viewArea (juce::Rectangle<int> pixelArea, const juce::Image& image,
                                             juce::Rectangle<int> viewBounds)
{
    if (! image.isValid() || viewBounds.isEmpty())
        return viewBounds;
    const auto w = viewBounds.getWidth(), h = viewBounds.getHeight();
    const auto whole = image.getWidth() / w;
    // An image of 300 by 150 over a view of 200 by 100 is not exact: pixel columns 30 to 60 map to
    // 20 to 40 and grow to 19 to 41.
    const auto exact = whole >= 1 && image.getWidth() == w * whole && image.getHeight() == h * whole;
    const auto sx = (double) w / (double) image.getWidth(), sy = (double) h / (double) image.getHeight();
    const auto left = (int) std::floor ((double) pixelArea.getX() * sx);
    const auto top = (int) std::floor ((double) pixelArea.getY() * sy);
    const auto right = (int) std::ceil ((double) pixelArea.getRight() * sx);
    const auto bottom = (int) std::ceil ((double) pixelArea.getBottom() * sy);
    return juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom)
        .expanded (exact ? 0 : 1)
        .translated (viewBounds.getX(), viewBounds.getY())
        .getIntersection (viewBounds);
}

void ChangedAreas::addRows (int top, int bottom)
{
    add (juce::Rectangle<int>::leftTopRightBottom (bounds.getX(), top, bounds.getRight(), bottom));
}

void ChangedAreas::addColumns (int left, int right)
{
    add (juce::Rectangle<int>::leftTopRightBottom (left, bounds.getY(), right, bounds.getBottom()));
}

void ChangedAreas::addEverything()
{
    pending.clear();
    if (! bounds.isEmpty())
        pending.push_back (bounds);
}

void ChangedAreas::join (juce::Rectangle<int> area)
{
    // The waiting areas go in the order of their bands: an area is looked for among those of its band only.
    const auto band = bandOf (area.getY());
    // Finds the first waiting area of this band, or with `past` the first one after it, by binary
    // search, which needs `pending` kept in band order. Without bands bandOf gives 0 for each
    // area, so the whole list is looked through.
    const auto bandEnd = [this, band] (auto from, bool past)
    {
        return std::partition_point (from, pending.end(),
                                     [this, band, past] (const auto& r)
                                     { return past ? bandOf (r.getY()) <= band : bandOf (r.getY()) < band; });
    };
    // An area near another of its band becomes the box around both, which may reach a third: join until none is.
    for (auto joined = true; joined;)
    {
        joined = false;
        for (auto it = bandEnd (pending.begin(), false), end = bandEnd (it, true); it != end; ++it)
            if (it->expanded (policy.mergeGap).intersects (area))
            {
                // On the same rows and with a gap of 8, columns 15 to 25 take in 0 to 10 and then
                // 30 to 40, giving 0 to 40. Erasing invalidates the iterators and the larger box
                // may reach an area already passed, so the search starts over.
                area = area.getUnion (*it);
                pending.erase (it);
                joined = true;
                break;
            }
    }
    // Joined within one band, the box still starts in that band, so the order holds.
    pending.insert (bandEnd (pending.begin(), true), area);
    if ((int) pending.size() > policy.maxAreas)
        addEverything();
}

bool ChangedAreas::repaint (juce::Component& component)
{
    for (const auto& area : pending)
        component.repaint (area);
    const auto asked = ! pending.empty();
    markRepainted();
    return asked;
}

void ChangedAreas::markRepainted()
{
    repainted.swap (pending);
    pending.clear();
}

juce::RectangleList<int> ChangedAreas::toDraw (juce::Graphics& g) const
{
    const auto clip = g.getClipBounds();
    juce::RectangleList<int> drawn;
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (std::abs (scale - std::round (scale)) > 1.0e-4f)
    {
        drawn.add (clip);
        return drawn;
    }
    // Each part within the shape's boxes.
    const auto take = [&] (juce::Rectangle<int> part)
    {
        if (! shaped)
        {
            // The clip may be several rectangles; this asks the region itself, not its bounds.
            if (g.clipRegionIntersects (part))
                drawn.addWithoutMerging (part);
            return;
        }
        for (const auto& box : shapeBoxes)
            if (const auto piece = part.getIntersection (box); ! piece.isEmpty() && g.clipRegionIntersects (piece))
                drawn.addWithoutMerging (piece);
    };
    // The repainted areas the clip meets, then whatever of the clip lies outside them (a repaint from elsewhere).
    for (const auto& area : repainted)
        if (const auto part = area.getIntersection (clip); ! part.isEmpty())
            take (part);
    const juce::Graphics::ScopedSaveState outside (g);
    // Taking the repainted areas out of the clip shows whether anything else needs drawing. From
    // here take tests against this smaller region; the saved state puts the clip back on return.
    for (const auto& area : repainted)
        g.excludeClipRegion (area);
    if (g.isClipEmpty())
        return drawn;
    // These are just the bounds of what is left, so the areas are subtracted again: a clip of
    // columns 0 to 80 with 0 to 50 repainted leaves 50 to 80.
    juce::RectangleList<int> rest (g.getClipBounds());
    for (const auto& area : repainted)
        rest.subtract (area);
    for (const auto& part : rest)
        take (part);
    return drawn;
}

juce::RectangleList<int> ChangedAreas::toDraw (juce::Component& component, juce::Graphics& g)
{
    // Without new changes repaint would replace `repainted` with an empty list and lose the areas
    // this paint was asked for.
    if (! pending.empty())
        repaint (component);
    return toDraw (g);
}
