#include "ui/views/PolarLevelComponent.h"

#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/VisibleInTree.h"
#include "ui/pixels/CoverTint.h"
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
    directionTablesBuilt = true;
}

juce::Path PolarLevelComponent::halfDisc() const
{
    return StereoFieldImages::halfDisc ((float) getWidth() * 0.5f, (float) getHeight() * 0.85f, radiusFor());
}

juce::uint8 PolarLevelComponent::lineAlpha (int bucket) noexcept
{
    return StereoFieldImages::alphaByte (bucket < 8 ? zoomAlphaFraction (bucket) : rayAlphaFraction (bucket - 8));
}

juce::ColourGradient PolarLevelComponent::shadedFill (juce::Colour colour, juce::uint8 alpha) const
{
    // The shade fades in from 0.35 R above the foot, to 61 at it, over the colour made opaque: from the colour above
    // it to the colour under its foot.
    const auto cx = (float) getWidth() * 0.5f, by = (float) getHeight() * 0.85f, r = radiusFor();
    const auto shaded = colour.withAlpha (1.0f).overlaidWith (withAlphaByte (ThemeColours::analysisShade, 61));
    return { colour.withAlpha (alpha), cx, by - 0.35f * r, shaded.withAlpha (alpha), cx, by, false };
}

void PolarLevelComponent::renderBackdropImages (float scale)
{
    const auto w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0 || radiusFor() <= 0.0f)
        return;
    juce::Image overlay; // drawn in its parts, below
    if (! StereoFieldImages::refreshHalfDiscImages (backdropImage, overlay, backdropKey, w, h, scale))
        return;
    ++backdropRenders;

    // The overlay in its two parts, as StereoFieldImages::renderHalfDiscImages draws it: a shade fading in toward
    // the half disc's foot, then its rim. The shade lies over the lines and outlines as over the backdrop, and a shade
    // s over an opaque colour c laid at a level over p is (s over c) laid at that level over (s over p): the shade is
    // laid into the backdrop under them and into their colours (shadedFill). Only the rim is drawn over them.
    underImage = backdropImage.createCopy();
    const auto pixelScale = scale > 0.0f ? scale : 1.0f;
    const auto by = (float) h * 0.85f, shadeTop = by - 0.35f * radiusFor();
    const auto shadeFrom = withAlphaByte (ThemeColours::analysisShade, 0),
               shadeTo = withAlphaByte (ThemeColours::analysisShade, 61);
    {
        juce::Graphics under (underImage);
        under.addTransform (juce::AffineTransform::scale (pixelScale));
        const auto hd = halfDisc();
        under.reduceClipRegion (hd);
        under.setGradientFill (juce::ColourGradient (shadeFrom, 0.0f, shadeTop, shadeTo, 0.0f, by, false));
        under.fillPath (hd);
    }
    // The shade of each row of the display's pixels, for the lines' colours.
    juce::Image column (juce::Image::ARGB, 1, underImage.getHeight(), true);
    {
        juce::Graphics g (column);
        g.setGradientFill (
            juce::ColourGradient (shadeFrom, 0.0f, shadeTop * pixelScale, shadeTo, 0.0f, by * pixelScale, false));
        g.fillAll();
    }
    rowShades.resize ((size_t) column.getHeight());
    for (int y = 0; y < column.getHeight(); ++y)
        rowShades[(size_t) y] = column.getPixelAt (0, y).getPixelARGB();
}

void PolarLevelComponent::wakeTick()
{
    if (active && ! isTimerRunning() && isVisibleInTree (*this))
        startTimer (16);
}

void PolarLevelComponent::visibilityChanged() { wakeTick(); }

void PolarLevelComponent::parentHierarchyChanged() { wakeTick(); }

void PolarLevelComponent::timerCallback()
{
    // Hidden with its tile or window: nothing to show; it ticks on (a parent shown again does not tell it).
    if (! isVisibleInTree (*this))
        return;
    changes.setBounds (getLocalBounds());
    changes.add (StereoFieldImages::halfDiscReach ((float) getWidth() * 0.5f, (float) getHeight() * 0.85f, radiusFor())
                     .getBounds()
                     .getSmallestIntegerContainer());
    changes.repaint (*this);
}

void PolarLevelComponent::traceFrame (float scale)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto cx = w * 0.5f, by = h * 0.85f, r = radiusFor();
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

    // Zoom spokes and level rays; as drawn, a line from the hub ends at the half disc's arc.
    for (auto* bank : { &zoomPaths, &rayPaths })
        for (auto& group : *bank)
            for (auto& path : group)
                path.clear();
    for (auto& group : lines)
        for (auto& path : group)
            path.clear();
    const auto addLine = [&] (juce::Path& path, juce::Path& drawn, float x1, float y1)
    {
        path.startNewSubPath (cx, by);
        path.lineTo (x1, y1);
        const auto length = std::hypot (x1 - cx, y1 - by);
        const auto cut = length > r ? r / length : 1.0f;
        drawn.startNewSubPath (cx, by);
        drawn.lineTo (cx + (x1 - cx) * cut, by + (y1 - by) * cut);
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
            const auto group = zoomCentre[b] ? 0u : 1u;
            addLine (zoomPaths[group][(size_t) bucket], lines[group][(size_t) bucket], cx + f * r * zoomSin[b],
                     by - f * r * zoomCos[b]);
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
            const auto group = centred ? 0u : 1u;
            addLine (rayPaths[group][(size_t) bucket], lines[group][8 + (size_t) bucket], ex, ey);
        }
    }

    // The outlines stroked, under the overlay's shade.
    const juce::PathStrokeType thin (0.85f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    numStrokes = 0;
    for (size_t group = 0; group < 3; ++group)
    {
        if (outlinePaths[group].isEmpty())
            continue;
        auto& stroke = strokes[(size_t) numStrokes++];
        thin.createStrokedPath (stroke.outline, outlinePaths[group], {}, scale);
        stroke.fill = shadedFill (group == 0 ? ThemeColours::analysisTrace : ThemeColours::analysisTraceAlt, 184);
    }
}

void PolarLevelComponent::refreshLines()
{
    // The outlines move with every paint (the envelopes decay); the spokes and rays only with new pairs: they are
    // kept over the backdrop in an image of the display's pixels, drawn again when one of them differs.
    const auto key = std::pair { ThemeColours::analysisTrace.getARGB(), ThemeColours::analysisTraceAlt.getARGB() };
    const auto scale = (float) underImage.getWidth() / (float) getWidth();
    if (linesImage.getBounds() == underImage.getBounds() && lines == keptLines && keptColours == key &&
        keptBackdropRenders == backdropRenders && keptScale == scale)
        return;
    if (linesImage.getBounds() != underImage.getBounds())
    {
        linesImage = juce::Image (juce::Image::ARGB, underImage.getWidth(), underImage.getHeight(), true);
        for (auto& cover : lineCovers)
            cover = juce::Image (juce::Image::SingleChannel, linesImage.getWidth(), linesImage.getHeight(), true);
        coverAreas = {};
    }

    // The lines of one colour build up one cover, above the hub (the half disc's flat edge), which then tints the
    // backdrop in that colour.
    const auto aboveHub = linesImage.getBounds().withBottom (juce::roundToInt ((float) getHeight() * 0.85f * scale));
    for (size_t colour = 0; colour < 2; ++colour)
    {
        lineCovers[colour].clear (coverAreas[colour]);
        coverAreas[colour] = layLines (lineCovers[colour], (int) colour, scale, aboveHub);
    }
    tintLines (linesImage);
    ++linesFills;
    keptLines = lines;
    keptColours = key;
    keptBackdropRenders = backdropRenders;
    keptScale = scale;
}

juce::Rectangle<int> PolarLevelComponent::layLines (juce::Image& cover, int colour, float scale,
                                                    juce::Rectangle<int> clip)
{
    coverage.touched = {};
    for (int bucket = 0; bucket < 16; ++bucket)
    {
        xs.clear();
        ys.clear();
        for (juce::PathFlatteningIterator segment (lines[(size_t) colour][(size_t) bucket],
                                                   juce::AffineTransform::scale (scale));
             segment.next();)
        {
            xs.insert (xs.end(), { segment.x1, segment.x2 });
            ys.insert (ys.end(), { segment.y1, segment.y2 });
        }
        if (! xs.empty())
            coverage.addSegments (cover, xs.data(), ys.data(), xs.size() / 2, lineWidth (bucket) * scale,
                                  (float) lineAlpha (bucket) / 255.0f, clip);
    }
    return coverage.touched;
}

void PolarLevelComponent::tintLines (juce::Image& target) const
{
    // Over the half disc's box, the backdrop with the first colour's lines over it and the second's over both, in
    // their colours under the overlay's shade: rows under one shade at a time.
    const auto scale = (float) underImage.getWidth() / (float) getWidth();
    const auto box =
        (halfDisc().getBounds() * scale).getSmallestIntegerContainer().getIntersection (underImage.getBounds());
    const auto first = ThemeColours::analysisTrace.withAlpha ((juce::uint8) 255).getPixelARGB(),
               second = ThemeColours::analysisTraceAlt.withAlpha ((juce::uint8) 255).getPixelARGB();
    for (int row = box.getY(), end = row; row < box.getBottom(); row = end)
    {
        const auto shade = rowShades[(size_t) row];
        while (++end < box.getBottom() && rowShades[(size_t) end].getNativeARGB() == shade.getNativeARGB())
        {
        }
        const auto shaded = [shade] (juce::PixelARGB colour)
        {
            colour.blend (shade);
            return colour;
        };
        pixels::tintThroughTwoCovers (underImage, lineCovers[0], shaded (first), lineCovers[1], shaded (second), target,
                                      box.withTop (row).withBottom (end));
    }
}

void PolarLevelComponent::paint (juce::Graphics& g)
{
    wakeTick();
    if (! (radiusFor() > 0.0f))
        return;
    ++paintedFrames;
    const auto scale = StereoFieldImages::physicalScale (g);
    renderBackdropImages (scale);
    traceFrame (scale);
    refreshLines();

    // The backdrop with the spokes and rays over it, the outlines inside the half disc, the rim over all.
    const auto hd = halfDisc();
    changes.setBounds (getLocalBounds());
    changes.setShape (hd, linesRows);
    for (const auto& area : changes.toDraw (*this, g))
    {
        const juce::Graphics::ScopedSaveState inArea (g);
        g.reduceClipRegion (area);
        StereoFieldImages::drawUnderClip (g, linesImage, getLocalBounds());
    }
    {
        const juce::Graphics::ScopedSaveState inHalfDisc (g);
        g.reduceClipRegion (hd);
        for (int i = 0; i < numStrokes; ++i)
        {
            g.setGradientFill (strokes[(size_t) i].fill);
            g.fillPath (strokes[(size_t) i].outline);
        }
    }
    StereoFieldImages::strokeHalfDiscRim (g, hd);
}

//==============================================================================
// It ticks only while it is visible: a container made and never shown, or hidden, rests.
SharedPolarLevelContainer::SharedPolarLevelContainer (NEVOLimiterAudioProcessor&) : StereoFieldHolder (view, 2, 33)
{
    hold ("polar_level_title");
}
