#include "ui/views/PolarLevelComponent.h"

#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/VisibleInTree.h"
#include "ui/pixels/ClearBounds.h"
#include "ui/pixels/TwoCoverTint.h"
#include "ui/views/StereoFieldImages.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
bool usable (float v) noexcept { return std::isfinite (v) && std::abs (v) < (float) (1 << 30); }
} // namespace

PolarLevelComponent::PolarLevelComponent() { setSize (200, 200); }

PolarLevelComponent::~PolarLevelComponent() { stopTimer(); }

void PolarLevelComponent::setActive (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;
    active = shouldBeActive;
    {
        const juce::ScopedLock lock (recordLock);
        records.fill ({});
        centreEnvelope.fill (0.0f);
        leftEnvelope.fill (0.0f);
        rightEnvelope.fill (0.0f);
        writeIndex = 0;
        decimationCounter = 0;
    }
    if (active)
        startTimer (16);
    else
        stopTimer();
    repaint();
}

void PolarLevelComponent::pushSample (float left, float right) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const juce::ScopedLock lock (recordLock);
    if (! active || std::isnan (left) || std::isnan (right))
        return;
    if (++decimationCounter < 2)
        return;
    decimationCounter = 0;

    auto& record = records[(size_t) writeIndex];
    record = {};
    record.left = left;
    record.right = right;
    if (std::isfinite (left) && std::isfinite (right))
    {
        const auto side = (left - right) * 0.5f, mid = (left + right) * 0.5f;
        const auto theta = std::atan2 (side, mid);
        const auto magnitude = std::sqrt (side * side + mid * mid);
        if (std::isfinite (theta) && std::isfinite (magnitude))
        {
            auto angle = -theta;
            if (angle < -pi / 2.0f)
                angle = -pi - angle;
            else if (angle > pi / 2.0f)
                angle = pi - angle;
            const auto bin = juce::jlimit (0, bins - 1, (int) ((angle + pi / 2.0f) * 180.0f / pi));
            record.magnitude = magnitude;
            record.angle = angle;
            record.bin = bin;
            record.valid = true;
        }
    }
    writeIndex = (writeIndex + 1) % capacity;
}

PolarLevelComponent::Group PolarLevelComponent::groupOf (float angle) noexcept
{
    if (std::abs (angle) <= pi / 4.0f)
        return centreGroup;
    return angle < 0.0f ? leftGroup : rightGroup;
}

float PolarLevelComponent::radiusFor() const noexcept
{
    return std::min ((float) getHeight() * 0.85f - 10.0f, (float) getWidth() * 0.45f);
}

void PolarLevelComponent::buildDirectionTables()
{
    for (int b = 0; b < bins; ++b)
    {
        const auto a = (float) b * pi / 179.0f - pi / 2.0f;
        binSin[(size_t) b] = std::sin (a);
        binCos[(size_t) b] = std::cos (a);
        const auto z = (float) b * 2.0f * pi / 179.0f - pi;
        zoomSin[(size_t) b] = std::sin (z);
        zoomCos[(size_t) b] = std::cos (z);
        zoomCentre[(size_t) b] = std::abs (z) <= pi / 4.0f;
    }
    for (int b = 0, next = 0; b < bins; ++b)
        fanDirection[(size_t) b] = zoomCos[(size_t) b] >= 0.0f ? next++ : -1;
    directionTablesBuilt = true;
}

void PolarLevelComponent::renderBackdropImages (float scale)
{
    const auto w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0 || radiusFor() <= 0.0f)
        return;
    juce::Image overlay; // drawn in its parts, below
    if (! StereoFieldImages::refreshHalfDiscImages (backdropImage, overlay, backdropKey, w, h, scale))
        return;
    backdropBands = StereoFieldImages::findBands (backdropImage);
    ++backdropRenders;

    // The overlay in its two parts, as StereoFieldImages::renderHalfDiscImages draws it: a shade fading in toward
    // the half disc's foot, then its rim. The shade lies over the lines and outlines as over the backdrop, and a shade
    // s over an opaque colour c laid at a level over p is (s over c) laid at that level over (s over p): the shade is
    // laid into the backdrop under them and into their colours row by row. Only the rim is drawn over them.
    scale = scale > 0.0f ? scale : 1.0f;
    const auto cx = (float) w * 0.5f, by = (float) h * 0.85f, r = radiusFor();
    const auto hd = StereoFieldImages::halfDisc (cx, by, r);
    const auto shade = ThemeColours::analysisShade;
    const auto shadeFrom = withAlphaByte (shade, 0), shadeTo = withAlphaByte (shade, 61);
    underImage = backdropImage.createCopy();
    rimImage = juce::Image (juce::Image::ARGB, backdropImage.getWidth(), backdropImage.getHeight(), true);
    juce::Image column (juce::Image::ARGB, 1, backdropImage.getHeight(), true); // the shade of each row
    {
        juce::Graphics g (column);
        g.setGradientFill (
            juce::ColourGradient (shadeFrom, 0.0f, (by - 0.35f * r) * scale, shadeTo, 0.0f, by * scale, false));
        g.fillAll();
        juce::Graphics under (underImage);
        under.addTransform (juce::AffineTransform::scale (scale));
        under.reduceClipRegion (hd);
        under.setGradientFill (juce::ColourGradient (shadeFrom, cx, by - 0.35f * r, shadeTo, cx, by, false));
        under.fillPath (hd);
        juce::Graphics rim (rimImage);
        rim.addTransform (juce::AffineTransform::scale (scale));
        rim.setColour (withAlphaByte (shade, 122));
        rim.strokePath (hd, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                        juce::AffineTransform::translation (0.0f, 0.8f));
        rim.setColour (withAlphaByte (ThemeColours::analysisGrid, 184));
        rim.strokePath (hd, juce::PathStrokeType (1.05f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    rowShades.resize ((size_t) column.getHeight());
    for (int y = 0; y < column.getHeight(); ++y)
        rowShades[(size_t) y] = column.getPixelAt (0, y).getPixelARGB();
    // The rim is drawn through boxes of a few rows, cut where whole strips of columns are clear: it is thin.
    rimBands.clear();
    constexpr int rimRows = 8, rimColumns = 16;
    for (int top = 0; top < rimImage.getHeight(); top += rimRows)
    {
        juce::Rectangle<int> run;
        for (int left = 0; left < rimImage.getWidth(); left += rimColumns)
        {
            const auto cell =
                juce::Rectangle<int> (left, top, rimColumns, rimRows).getIntersection (rimImage.getBounds());
            const auto found = pixels::nonClearBands (rimImage.getClippedImage (cell), rimRows);
            if (! found.empty())
                run = run.isEmpty() ? found.front() + cell.getPosition()
                                    : run.getUnion (found.front() + cell.getPosition());
            else if (! run.isEmpty())
                rimBands.push_back (std::exchange (run, {}));
        }
        if (! run.isEmpty())
            rimBands.push_back (run);
    }
}

void PolarLevelComponent::fillInBands (juce::Graphics& g, const juce::Path& clipShape, float hubY, int from, int to)
{
    // Every line meets at the hub, so the rows near it cross many edges. A path's edge table holds as many
    // edges per row as its busiest row needs, for all rows of the clip; bands of rows that double in height away
    // from the hub keep each table small. Each row is filled just as in one pass, as long as the bands' edges
    // fall on whole device pixels (an integral scale); otherwise the paths are filled in one band.
    const auto scale = StereoFieldImages::physicalScale (g);
    const auto integral = std::abs (scale - std::round (scale)) < 1.0e-4f;
    const auto height = getHeight();
    const auto hubRow = juce::jlimit (0, height, (int) std::floor (hubY));
    auto bottom = height, top = integral ? std::max (0, hubRow - 2) : 0;
    for (int size = 2; bottom > 0; size *= 2)
    {
        juce::Graphics::ScopedSaveState save (g);
        if (g.reduceClipRegion ({ 0, top, getWidth(), bottom - top }))
        {
            g.reduceClipRegion (clipShape);
            for (int i = from; i < to; ++i)
            {
                g.setGradientFill (strokes[(size_t) i].fill);
                g.fillPath (strokes[(size_t) i].outline);
            }
        }
        bottom = top;
        top = std::max (0, top - size);
    }
}

void PolarLevelComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto cx = w * 0.5f, by = h * 0.85f, r = radiusFor();
    if (! (r > 0.0f))
        return;
    ++paintedFrames;

    const auto hd = StereoFieldImages::halfDisc (cx, by, r);
    renderBackdropImages (StereoFieldImages::physicalScale (g));
    if (! directionTablesBuilt)
        buildDirectionTables();
    std::array<float, bins> frameMax {}, frameAngle {};
    float overallMax = 0.0f;
    std::array<std::array<float, bins>*, 3> envelopes { &centreEnvelope, &leftEnvelope, &rightEnvelope };
    for (const auto& record : records)
    {
        if (! record.valid)
            continue;
        const auto b = (size_t) record.bin;
        if (record.magnitude > frameMax[b])
        {
            frameMax[b] = record.magnitude;
            frameAngle[b] = record.angle;
            overallMax = std::max (overallMax, record.magnitude);
            auto& envelope = (*envelopes[(size_t) groupOf (record.angle)])[b];
            envelope = std::max (envelope, record.magnitude);
        }
    }

    // Outlines, one per group.
    std::array<juce::Point<float>, 3> firstPoints;
    for (auto& path : outlinePaths)
        path.clear();
    for (size_t b = 0; b < (size_t) bins; ++b)
    {
        for (size_t group = 0; group < 3; ++group)
        {
            const auto level = (*envelopes[group])[b];
            if (! (level > 0.001f))
                continue;
            const auto radius = level * r;
            const juce::Point<float> p { cx + radius * binSin[b], by - radius * binCos[b] };
            if (! usable (p.x) || ! usable (p.y))
                continue;
            if (outlinePaths[group].isEmpty())
            {
                outlinePaths[group].startNewSubPath (p);
                firstPoints[group] = p;
            }
            else
            {
                outlinePaths[group].lineTo (p);
            }
        }
        for (auto* envelope : envelopes)
            (*envelope)[b] *= envelopeDecay;
    }
    for (size_t group = 0; group < 3; ++group)
    {
        auto& path = outlinePaths[group];
        if (path.isEmpty())
            continue;
        path.lineTo (cx, by);
        path.lineTo (firstPoints[group]);
    }

    // Zoom spokes and level rays.
    for (auto* bank : { &zoomPaths, &rayPaths })
        for (auto& group : *bank)
            for (auto& path : group)
                path.clear();
    for (auto& bucket : lineBuckets)
    {
        bucket.xs.clear();
        bucket.ys.clear();
        bucket.directions.clear();
        bucket.lengths.clear();
    }
    const auto scale = StereoFieldImages::physicalScale (g);
    const auto iw = std::max (1, juce::roundToInt (w * scale)), ih = std::max (1, juce::roundToInt (h * scale));
    const auto sx = (float) iw / w, sy = (float) ih / h;
    const auto addLine = [&] (size_t bucket, float x0, float y0, float x1, float y1)
    {
        // Inside the half disc: a line from the hub ends at its arc.
        const auto length = std::hypot (x1 - x0, y1 - y0);
        if (length > r)
        {
            x1 = x0 + (x1 - x0) * r / length;
            y1 = y0 + (y1 - y0) * r / length;
        }
        auto& line = lineBuckets[bucket];
        line.xs.insert (line.xs.end(), { x0 * sx, x1 * sx });
        line.ys.insert (line.ys.end(), { y0 * sy, y1 * sy });
    };
    for (size_t b = 0; b < (size_t) bins; ++b)
    {
        const auto u = frameMax[b];
        if (! (u > 0.001f))
            continue;

        const auto f = std::max (std::min (u * 0.8f, 1.0f), 0.0f);
        if (zoomCos[b] >= 0.0f)
        {
            const auto bucket = juce::jlimit (0, 7, (int) (f * 8.0f));
            auto& path = zoomPaths[zoomCentre[b] ? 0 : 1][(size_t) bucket];
            path.startNewSubPath (cx, by);
            path.lineTo (cx + f * r * zoomSin[b], by - f * r * zoomCos[b]);
            const auto index = (zoomCentre[b] ? 0u : 8u) + (size_t) bucket;
            addLine (index, cx, by, cx + f * r * zoomSin[b], by - f * r * zoomCos[b]);
            lineBuckets[index].directions.push_back (fanDirection[b]);
            lineBuckets[index].lengths.push_back (f * r * std::hypot (zoomSin[b] * sx, zoomCos[b] * sy));
        }

        const auto a = frameAngle[b];
        const auto centred = std::abs (a) <= pi / 4.0f;
        const auto knee = overallMax * (centred ? 0.45f : 0.35f);
        const auto shaping = u < knee ? (u / knee) * (u / knee) : 1.0f;
        const auto envelope = (*envelopes[(size_t) groupOf (a)])[b];
        const auto length = std::min (envelope, u) * r * shaping;
        const auto ex = cx + std::sin (a) * length, ey = by - std::cos (a) * length;
        if (usable (cx) && usable (by) && usable (ex) && usable (ey))
        {
            const auto bucket = juce::jlimit (0, 7, (int) (std::min (std::max (u, 0.0f), 1.0f) * 8.0f));
            auto& path = rayPaths[centred ? 0 : 1][(size_t) bucket];
            path.startNewSubPath (cx, by);
            path.lineTo (ex, ey);
            addLine ((centred ? 16u : 24u) + (size_t) bucket, cx, by, ex, ey);
        }
    }

    // Every line is stroked once; the outlines are then filled band by band of rows (see fillInBands).
    const auto accuracy = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Colour colours[] = { ThemeColours::analysisTrace, ThemeColours::analysisTraceAlt };
    const juce::PathStrokeType thin (0.85f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    numStrokes = 0;
    // The outlines under the overlay's shade: from their colour above it to the colour under its foot.
    const auto shadeTop = by - 0.35f * r;
    const auto addStroke = [&] (const juce::Path& path, const juce::PathStrokeType& type, juce::Colour colour)
    {
        if (path.isEmpty())
            return;
        auto& stroke = strokes[(size_t) numStrokes++];
        type.createStrokedPath (stroke.outline, path, {}, accuracy);
        const auto shaded = colour.withAlpha (1.0f).overlaidWith (withAlphaByte (ThemeColours::analysisShade, 61));
        stroke.fill = juce::ColourGradient (withAlphaByte (colour, 184), cx, shadeTop, withAlphaByte (shaded, 184), cx,
                                            by, false);
    };
    for (size_t group = 0; group < 3; ++group)
        addStroke (outlinePaths[group], thin,
                   group == 0 ? ThemeColours::analysisTrace : ThemeColours::analysisTraceAlt);
    const auto outlines = numStrokes;
    for (size_t i = 0; i < lineBuckets.size(); ++i)
    {
        const auto k = (int) (i % 8);
        lineBuckets[i].alpha = StereoFieldImages::alphaByte (i < 16 ? zoomAlphaFraction (k) : rayAlphaFraction (k));
    }
    // The outlines move with every paint (the envelopes decay); the spokes and rays only with new pairs: they are
    // kept over the backdrop in an image of the display's pixels, drawn again when one of them differs. Lines of
    // one colour build up one cover, which then tints the image in that colour. So the backdrop, the lines and the
    // overlay's shade are one image to draw; the outlines and the overlay's rim go over it.
    const auto bounds = getLocalBounds().toFloat();
    const auto colourKey = std::pair { colours[0].getARGB(), colours[1].getARGB() };
    auto same = linesImage.isValid() && linesImage.getWidth() == iw && linesImage.getHeight() == ih &&
                keptColours == colourKey && keptBackdropRenders == backdropRenders;
    for (size_t i = 0; same && i < lineBuckets.size(); ++i)
        same = lineBuckets[i].alpha == keptBuckets[i].alpha && lineBuckets[i].xs == keptBuckets[i].xs &&
               lineBuckets[i].ys == keptBuckets[i].ys;
    if (! same)
    {
        if (linesImage.getWidth() != iw || linesImage.getHeight() != ih)
        {
            linesImage = juce::Image (juce::Image::ARGB, iw, ih, true);
            for (auto& cover : lineCovers)
                cover = juce::Image (juce::Image::SingleChannel, iw, ih, true);
        }
        else
        {
            // Only what the last lines wrote; the image is drawn only through this fill's bands, which it writes.
            for (size_t group = 0; group < 2; ++group)
                lineCovers[group].clear (coverAreas[group]);
        }
        // Above the hub: the half disc's flat edge.
        const juce::Rectangle<int> clip { 0, 0, iw, juce::roundToInt (by * sy) };
        // The spokes keep to the zoom directions: their pixels are found once per layout.
        const std::array<float, 7> layout { (float) iw, (float) ih, cx, by, r, sx, sy };
        if (layout != fanLayout)
        {
            std::vector<float> unitX, unitY;
            for (size_t b = 0; b < (size_t) bins; ++b)
            {
                if (fanDirection[b] < 0)
                    continue;
                const auto dx = zoomSin[b] * sx, dy = -zoomCos[b] * sy, size = std::hypot (dx, dy);
                unitX.push_back (dx / size);
                unitY.push_back (dy / size);
            }
            spokeFan.build (lineCovers[0], cx * sx, by * sy, unitX.data(), unitY.data(), unitX.size(), 2.4f * sx,
                            r * std::max (sx, sy), clip);
            fanLayout = layout;
        }
        for (size_t group = 0; group < 2; ++group)
        {
            lines.touched = {};
            spokeFan.touched = {};
            for (size_t i = 0; i < lineBuckets.size(); ++i)
            {
                const auto& line = lineBuckets[i];
                if ((i / 8) % 2 != group || line.xs.empty())
                    continue;
                if (i < 16)
                    spokeFan.addSpokes (lineCovers[group], line.directions.data(), line.lengths.data(),
                                        line.directions.size(), (float) line.alpha / 255.0f);
                else
                    lines.addSegments (lineCovers[group], line.xs.data(), line.ys.data(), line.xs.size() / 2, sx,
                                       (float) line.alpha / 255.0f, clip);
            }
            coverAreas[group] = lines.touched.getUnion (spokeFan.touched);
        }
        // Band by band of rows: the backdrop with the first colour's lines over it, the second's over both. Where
        // the image is not clear lies inside what was written: the backdrop's box and the lines'.
        linesArea = coverAreas[0].getUnion (coverAreas[1]);
        for (const auto& band : backdropBands)
            linesArea = linesArea.getUnion (band);
        constexpr auto rows = StereoFieldImages::bandRows;
        const auto firstRow = linesArea.getY() / rows * rows;
        // Per band, the box of the lines' pixels: a pixel a line covers is within its reach of a point of the line
        // whose row is within that reach of the band.
        const auto numBands = (ih + rows - 1) / rows;
        bandLines.assign ((size_t) numBands, {});
        for (size_t i = 0; i < lineBuckets.size(); ++i)
        {
            const auto& line = lineBuckets[i];
            const auto reach = 0.5f * (i < 16 ? 2.4f : 1.0f) * sx + 1.5f;
            for (size_t k = 0; k + 1 < line.xs.size(); k += 2)
            {
                const auto x0 = line.xs[k], y0 = line.ys[k], x1 = line.xs[k + 1], y1 = line.ys[k + 1];
                const auto lowY = std::min (y0, y1) - reach, highY = std::max (y0, y1) + reach;
                const auto first = std::max (0, (int) std::floor (lowY) / rows),
                           last = std::min (numBands - 1, (int) highY / rows);
                for (int b = first; b <= last; ++b)
                {
                    const auto top = (float) (b * rows) - reach, bottom = (float) ((b + 1) * rows) + reach;
                    auto from = 0.0f, to = 1.0f; // the part of the line within those rows
                    if (std::abs (y1 - y0) > 1.0e-6f)
                    {
                        const auto t0 = (top - y0) / (y1 - y0), t1 = (bottom - y0) / (y1 - y0);
                        from = std::max (0.0f, std::min (t0, t1));
                        to = std::min (1.0f, std::max (t0, t1));
                    }
                    if (from > to)
                        continue;
                    const auto xa = x0 + (x1 - x0) * from, xb = x0 + (x1 - x0) * to;
                    const auto box =
                        juce::Rectangle<float>::leftTopRightBottom (std::min (xa, xb) - reach, (float) (b * rows),
                                                                    std::max (xa, xb) + reach, (float) ((b + 1) * rows))
                            .getSmallestIntegerContainer();
                    auto& held = bandLines[(size_t) b];
                    held = held.isEmpty() ? box : held.getUnion (box);
                }
            }
        }
        const auto firstTint = colours[0].withAlpha ((juce::uint8) 255).getPixelARGB(),
                   secondTint = colours[1].withAlpha ((juce::uint8) 255).getPixelARGB();
        size_t next = 0;
        const auto lastBands = std::exchange (linesBands, {});
        for (int top = firstRow; top < linesArea.getBottom(); top += rows)
        {
            const juce::Rectangle<int> band { 0, top, iw, rows };
            while (next < backdropBands.size() && backdropBands[next].getY() < top)
                ++next;
            auto written = next < backdropBands.size() && backdropBands[next].getY() == top ? backdropBands[next]
                                                                                            : juce::Rectangle<int>();
            const auto lined = top / rows < numBands ? bandLines[(size_t) (top / rows)].getIntersection (linesArea)
                                                     : juce::Rectangle<int>();
            if (! lined.isEmpty())
                written = written.isEmpty() ? lined : written.getUnion (lined);
            if (written.isEmpty())
                continue;
            // Rows under one shade at a time, the colours as they show under it.
            for (int row = written.getY(), end = row; row < written.getBottom(); row = end)
            {
                const auto shade = row < (int) rowShades.size() ? rowShades[(size_t) row] : juce::PixelARGB();
                while (++end < written.getBottom() && end < (int) rowShades.size() &&
                       rowShades[(size_t) end].getNativeARGB() == shade.getNativeARGB())
                {
                }
                const auto shaded = [shade] (juce::PixelARGB colour)
                {
                    colour.blend (shade);
                    return colour;
                };
                pixels::tintThroughTwoCovers (underImage, lineCovers[0], shaded (firstTint), lineCovers[1],
                                              shaded (secondTint), linesImage, written.withTop (row).withBottom (end));
            }
            linesBands.push_back (written);
        }
        // What the last fill wrote beyond this one's bands is cleared (at a fractional scale the image is drawn
        // whole).
        juce::RectangleList<int> fresh;
        for (const auto& band : linesBands)
            fresh.addWithoutMerging (band);
        for (const auto& band : lastBands)
        {
            juce::RectangleList<int> stale (band);
            stale.subtract (fresh);
            for (const auto& area : stale)
                linesImage.clear (area);
        }
        ++linesFills;
        keptBuckets = lineBuckets;
        keptColours = colourKey;
        keptBackdropRenders = backdropRenders;
    }
    StereoFieldImages::drawInBands (g, linesImage, bounds, linesBands);
    fillInBands (g, hd, by, 0, outlines);
    StereoFieldImages::drawInBands (g, rimImage, bounds, rimBands);
}

//==============================================================================
SharedPolarLevelContainer::SharedPolarLevelContainer (NEVOLimiterAudioProcessor& p) : processor (p)
{
    juce::ignoreUnused (processor);
    parts.addTo (*this, view);
    parts.setTitleKey ("polar_level_title");
}

SharedPolarLevelContainer::~SharedPolarLevelContainer() { stopTimer(); }

void SharedPolarLevelContainer::resized() { parts.layOut (*this, view, 2); }

// It ticks only while it is visible: a container made and never shown, or hidden, rests.
void SharedPolarLevelContainer::visibilityChanged()
{
    if (isVisible())
        startTimer (33);
    else
        stopTimer();
}

// The view and the two displays repaint themselves when what they show moves.
void SharedPolarLevelContainer::timerCallback()
{
    if (isVisibleInTree (*this))
    {
        parts.updateMeters();
        parts.followLanguage();
    }
}

void SharedPolarLevelContainer::refreshTheme()
{
    parts.refreshTitleColour();
    repaint();
}
