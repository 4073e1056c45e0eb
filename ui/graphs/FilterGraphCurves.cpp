/*
 * Turns the displayed curves into pixels: gradient fills under left and right outlines, or in test
 * mode a reference curve with markers. drawCurves is the entry; it keeps the finished picture as
 * an image and runs drawView again only when curveLayerKey gives a different key. Below that,
 * displayXs keeps x positions, keptCurvePaths keeps paths and keepStrokes keeps stroked outlines,
 * each rebuilt when its own inputs differ. A new value that affects the picture must therefore
 * enter the key and each store that depends on it. The const methods change these stores without a
 * lock, so they belong on one thread.
 */
#include "ui/foundation/ColourAlpha.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/graphs/FilterGraphPanel.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float highestCurveFrequency = 20000.0f;
constexpr float lowestMarkerFrequency = 20.0f;
// Level whose height on the y axis anchors the gradient under the reference curve in drawTestView.
constexpr float referenceBandPivotDb = 22.0f;

juce::Colour paletteRole (int role) { return Theme::ThemeManager::getInstance().getPalette()[role]; }

/** One channel's outline and fill while its points are added. A point less than a pixel across and half
    a pixel up or down from the last one kept is held back and kept only when it ends the channel: dense
    curves cost what they show. */
struct ChannelTrace
{
    // In the units of the points passed to add, which are component coordinates and not display
    // pixels.
    static constexpr float mergeWidth = 1.0f, mergeHeight = 0.5f;

    juce::Path& outline;
    juce::Path& fill;
    float bottom;
    // last is the point most recently written to the paths; held is a later one that was too close
    // to it and is meaningful only while holding is true.
    juce::Point<float> last {}, held {};
    bool started = false, holding = false;

    void add (float x, float y)
    {
        // Both distances must be small, so a steep step within one pixel of width is still kept.
        // With last at (100, 50), (100.6, 50.3) is held and (100.6, 50.7) is kept. The comparison
        // is with the last kept point, so slow drift adds up until it is kept too.
        if (started && std::abs (x - last.x) < mergeWidth && std::abs (y - last.y) < mergeHeight)
        {
            held = { x, y };
            holding = true;
            return;
        }
        keep ({ x, y });
    }

    void keep (juce::Point<float> p)
    {
        if (! started)
        {
            // The fill starts on the plot's bottom edge below the first point, while the outline
            // starts at the point itself.
            outline.startNewSubPath (p);
            fill.startNewSubPath (p.x, bottom);
            fill.lineTo (p);
            started = true;
        }
        else
        {
            outline.lineTo (p);
            fill.lineTo (p);
        }
        last = p;
        // A kept point supersedes an earlier held one, which must not be added afterwards or the
        // line would run backwards.
        holding = false;
    }

    // Ends the channel after its last add. Without a call the fill would stay open; with no points
    // both paths stay empty, which the drawing code tests for.
    void close()
    {
        if (! started)
            return;
        // Writes the held end point, so the curve reaches its true last x instead of stopping up
        // to a pixel short.
        if (holding)
            keep (held);
        fill.lineTo (last.x, bottom);
        fill.closeSubPath();
    }
};
} // namespace

float FilterGraphPanel::valueToY (float value, juce::Rectangle<float> plot) const
{
    // Linear and not clamped, so values beyond the axis land outside the plot and callers filter
    // them. With an axis of -2 to 10 and a plot at y 40 that is 240 high, 4 gives 40 + 240 - 6 /
    // 12 * 240 = 160. The axis must span more than zero.
    const auto& axis = grid->getYAxis();
    return plot.getY() + plot.getHeight() -
           (value - axis.minValue) / (axis.maxValue - axis.minValue) * plot.getHeight();
}

// The palette is read at each call, so a theme change shows up here unless setCurveColours has
// fixed the colours.
juce::Colour FilterGraphPanel::leftCurveColour() const { return customColours ? leftColour : paletteRole (18); }
juce::Colour FilterGraphPanel::rightCurveColour() const { return customColours ? rightColour : paletteRole (19); }

// Gives one x per display frequency, converted again only when the frequencies, plot area, axis
// limits or warp differ from the kept ones. The reference stays valid, but a later call may change
// its contents.
const std::vector<float>& FilterGraphPanel::displayXs() const
{
    auto& places = frequencyPlaces;
    const auto& axis = grid->getXAxis();
    // The sizes and single values are compared first, so the full frequency comparison runs only
    // when everything else matches.
    if (places.xs.size() != displayFrequencies.size() || places.plotArea != grid->getPlotArea() ||
        places.minHz != axis.minHz || places.maxHz != axis.maxHz || places.warp != grid->getWarpAmount() ||
        places.frequencies != displayFrequencies)
    {
        places.frequencies = displayFrequencies;
        places.plotArea = grid->getPlotArea();
        places.minHz = axis.minHz;
        places.maxHz = axis.maxHz;
        places.warp = grid->getWarpAmount();
        places.xs.resize (displayFrequencies.size());
        for (size_t i = 0; i < displayFrequencies.size(); ++i)
            places.xs[i] = grid->frequencyToX (displayFrequencies[i]);
    }
    return places.xs;
}

// Walks the display points once and feeds both channels. A point outside the plot's height is left
// out, not clamped, so its kept neighbours are joined by a straight line. The frequencies should
// ascend, since points are linked in index order.
FilterGraphPanel::CurvePaths FilterGraphPanel::buildCurvePaths (juce::Rectangle<float> plot) const
{
    CurvePaths paths;
    const auto bottom = plot.getBottom();
    ChannelTrace left { paths.leftOutline, paths.leftFill, bottom, {}, {} };
    ChannelTrace right { paths.rightOutline, paths.rightFill, bottom, {}, {} };
    const auto within = [&plot, bottom] (float y) { return y >= plot.getY() && y <= bottom; };

    const auto& xs = displayXs();
    for (size_t i = 0; i < displayFrequencies.size(); ++i)
    {
        const auto frequency = displayFrequencies[i];
        if (frequency > highestCurveFrequency)
            continue;
        const auto x = xs[i];

        // The channels may be shorter than the frequency list; the index check ends such a curve
        // early instead of reading past its data.
        if (leftVisible && i < displayLeft.size())
            if (const auto y = valueToY (displayLeft[i], plot); within (y))
                left.add (x, y);
        if (rightVisible && i < displayRight.size())
            if (const auto y = valueToY (displayRight[i], plot); within (y))
                right.add (x, y);
    }

    left.close();
    right.close();
    return paths;
}

// Compares every input of buildCurvePaths with the copy taken at the last build and rebuilds on a
// difference. The copies must be updated together with the paths, or a later comparison would
// accept stale ones.
const FilterGraphPanel::CurvePaths& FilterGraphPanel::keptCurvePaths (juce::Rectangle<float> plot) const
{
    auto& kept = keptCurves;
    const auto& xs = displayXs();
    const auto& axis = grid->getYAxis();
    if (! kept.valid || kept.plotArea != plot || kept.minValue != axis.minValue || kept.maxValue != axis.maxValue ||
        kept.leftVisible != leftVisible || kept.rightVisible != rightVisible || kept.xs != xs ||
        kept.frequencies != displayFrequencies || kept.left != displayLeft || kept.right != displayRight)
    {
        kept.paths = buildCurvePaths (plot);
        kept.frequencies = displayFrequencies;
        kept.xs = xs;
        kept.left = displayLeft;
        kept.right = displayRight;
        kept.plotArea = plot;
        kept.minValue = axis.minValue;
        kept.maxValue = axis.maxValue;
        kept.leftVisible = leftVisible;
        kept.rightVisible = rightVisible;
        kept.valid = true;
        // The strokes derive from the outlines, so new paths force keepStrokes to run again even
        // at an unchanged scale.
        kept.strokesValid = false;
    }
    return kept.paths;
}

// Picks the points of the test view: those from 20 to 20000 Hz that belong to the chosen test set
// and lie within the plot's height. The result is built afresh at each call and holds a left
// marker before a right one at the same frequency.
std::vector<FilterGraphPanel::Marker> FilterGraphPanel::collectTestMarkers (juce::Rectangle<float> plot) const
{
    std::vector<Marker> markers;
    const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter ("htSubProfile0"));
    // Without the choice parameter the index is 0, for which isTestFrequency accepts every
    // frequency.
    const auto setIndex = choice != nullptr ? choice->getIndex() : 0;
    const auto within = [&plot] (float y) { return y >= plot.getY() && y <= plot.getBottom(); };

    for (size_t i = 0; i < displayFrequencies.size(); ++i)
    {
        const auto frequency = displayFrequencies[i];
        if (frequency < lowestMarkerFrequency || frequency > highestCurveFrequency ||
            ! isTestFrequency (setIndex, frequency))
            continue;
        const auto x = grid->frequencyToX (frequency);

        if (leftVisible && i < displayLeft.size())
            if (const auto y = valueToY (displayLeft[i], plot); within (y))
                markers.push_back ({ { x, y }, false });
        if (rightVisible && i < displayRight.size())
            if (const auto y = valueToY (displayRight[i], plot); within (y))
                markers.push_back ({ { x, y }, true });
    }
    return markers;
}

// Draws through the kept image when the display scale is a whole number, otherwise straight into
// g. A scale of 2 uses the image; 1.25 rounds to 1, differs by 0.25 and is drawn directly.
void FilterGraphPanel::drawCurves (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto wholeScale = juce::roundToInt (scale);
    if (grid == nullptr || plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f || wholeScale < 1 ||
        std::abs (scale - (float) wholeScale) > 1.0e-4f)
    {
        // Resets the key along with the image, so a return to a whole scale builds the layer anew
        // and the unused image is released meanwhile.
        curveLayer = {};
        juce::Graphics::ScopedSaveState saved (g);
        if (grid != nullptr && plot.getWidth() > 0.0f && plot.getHeight() > 0.0f)
            g.reduceClipRegion (grid->getPlotAreaPath());
        drawView (g, plot);
        return;
    }

    auto& layer = curveLayer;
    // An unchanged key skips the drawing altogether, even when the last result was an empty layer.
    if (auto key = curveLayerKey (plot, scale); key != layer.key)
    {
        layer.key = std::move (key);
        layer.area = curveLayerArea (plot, (float) wholeScale);
        const auto width = layer.area.getWidth() * wholeScale, height = layer.area.getHeight() * wholeScale;
        // With nothing to show the image is dropped. One of the right size is cleared and reused,
        // since old curves would otherwise show through the new ones; any other size needs a new
        // transparent image.
        if (layer.area.isEmpty())
            layer.image = {};
        else if (layer.image.isValid() && layer.image.getWidth() == width && layer.image.getHeight() == height)
            layer.image.clear (layer.image.getBounds());
        else
            layer.image = juce::Image (juce::Image::ARGB, width, height, true);

        if (layer.image.isValid())
        {
            juce::Graphics ig (layer.image);
            // Moves the layer's corner to the origin, then scales. With the area at (50, 40) and a
            // scale of 2, the point (60, 45) becomes (10, 5) and then pixel (20, 10), so drawView
            // can keep using component coordinates.
            ig.addTransform (juce::AffineTransform::translation (layer.area.getPosition().toFloat() * -1.0f)
                                 .scaled ((float) wholeScale));
            ig.reduceClipRegion (grid->getPlotAreaPath());
            drawView (ig, plot);
        }
    }

    // A whole scale puts each image pixel on a display pixel: the image is copied without resampling.
    if (layer.image.isValid())
        g.drawImageTransformed (
            layer.image,
            juce::AffineTransform::scale (1.0f / (float) wholeScale).translated (layer.area.getPosition().toFloat()));
}

// Lists the inputs of the picture as integers for a plain vector comparison. displayGeneration
// stands for the curve data, so code that changes the display vectors must raise it, as
// refreshDisplayedCurves does.
std::vector<juce::uint32> FilterGraphPanel::curveLayerKey (juce::Rectangle<float> plot, float scale) const
{
    // Copies the bit pattern, so even the smallest change of a float changes the key; a cast to
    // integer would lose fractions.
    const auto bits = [] (float f)
    {
        juce::uint32 u;
        std::memcpy (&u, &f, sizeof u);
        return u;
    };
    const auto& xAxis = grid->getXAxis();
    const auto& yAxis = grid->getYAxis();
    std::vector<juce::uint32> key { (juce::uint32) viewMode,
                                    displayGeneration,
                                    (leftVisible ? 1u : 0u) | (rightVisible ? 2u : 0u),
                                    bits (scale),
                                    bits (plot.getX()),
                                    bits (plot.getY()),
                                    bits (plot.getWidth()),
                                    bits (plot.getHeight()),
                                    bits (grid->getPlotCornerRadius()),
                                    bits (xAxis.minHz),
                                    bits (xAxis.maxHz),
                                    bits (grid->getWarpAmount()),
                                    bits (yAxis.minValue),
                                    bits (yAxis.maxValue) };
    // The remaining entries depend on the view: curve colours here, the test set and the test
    // view's colours below.
    if (viewMode != test)
    {
        key.push_back (leftCurveColour().getARGB());
        key.push_back (rightCurveColour().getARGB());
        return key;
    }

    const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter ("htSubProfile0"));
    // A missing parameter enters as -1 converted to unsigned, which is distinct from each real
    // index.
    key.insert (key.end(), { (juce::uint32) (choice != nullptr ? choice->getIndex() : -1), paletteRole (3).getARGB(),
                             paletteRole (10).getARGB(), paletteRole (12).getARGB(), ThemeColours::shadow.getARGB() });
    return key;
}

// Gives the smallest whole-pixel area that holds the picture, which keeps the image small for flat
// curves. The test view takes the whole plot.
juce::Rectangle<int> FilterGraphPanel::curveLayerArea (juce::Rectangle<float> plot, float scale) const
{
    const auto whole = plot.getSmallestIntegerContainer();
    if (viewMode == test)
        return whole;

    const auto& paths = keptCurvePaths (plot);
    // The strokes are wider than the outlines, so they must exist before the bounds are measured,
    // or the image would cut off their edges.
    keepStrokes (paths, scale);
    juce::Rectangle<float> covered;
    const juce::Path* const shapes[] { &paths.leftFill, &paths.rightFill, &keptCurves.leftStroke,
                                       &keptCurves.rightStroke };
    for (const auto* path : shapes)
        if (! path->isEmpty())
            covered = covered.isEmpty() ? path->getBounds() : covered.getUnion (path->getBounds());
    // Mitred corners can reach past the plot; the intersection limits the image to it.
    return covered.isEmpty() ? juce::Rectangle<int>() : covered.getSmallestIntegerContainer().getIntersection (whole);
}

void FilterGraphPanel::drawView (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    if (viewMode == test)
        drawTestView (g, plot);
    else
        drawTargetView (g, plot);
}

// Keeps the stroked outlines for one scale, because stroking a long path is costly. Both
// curveLayerArea and drawTargetView call it, and the second call returns at once if the scale is
// the same.
void FilterGraphPanel::keepStrokes (const CurvePaths& paths, float scale) const
{
    auto& kept = keptCurves;
    if (kept.strokesValid && kept.strokeScale == scale)
        return;
    const juce::PathStrokeType stroke (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    kept.leftStroke.clear();
    kept.rightStroke.clear();
    // The scale is passed as extra accuracy, so curved parts stay smooth on dense displays.
    stroke.createStrokedPath (kept.leftStroke, paths.leftOutline, {}, scale);
    stroke.createStrokedPath (kept.rightStroke, paths.rightOutline, {}, scale);
    kept.strokeScale = scale;
    kept.strokesValid = true;
}

// Paints both fills before both strokes, so that one channel's fill does not tint the other's
// outline.
void FilterGraphPanel::drawTargetView (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    const auto& paths = keptCurvePaths (plot);

    const auto fillWith = [&g, &plot] (const juce::Path& fill, juce::Colour colour)
    {
        if (fill.isEmpty())
            return;
        // The gradient spans the plot's height and not the curve's, so equal heights have equal
        // opacity in both channels: about half at the top, about 1 % at the bottom.
        g.setGradientFill (juce::ColourGradient (withAlphaByte (colour, 0x80), 0.0f, plot.getY(),
                                                 withAlphaByte (colour, 0x03), 0.0f, plot.getBottom(), false));
        g.fillPath (fill);
    };
    fillWith (paths.leftFill, leftCurveColour());
    fillWith (paths.rightFill, rightCurveColour());

    keepStrokes (paths, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto& kept = keptCurves;

    const auto strokeWith = [&g] (const juce::Path& outline, const juce::Path& stroked, juce::Colour colour)
    {
        if (outline.isEmpty())
            return;
        g.setColour (withAlphaByte (colour, 0xCC));
        g.fillPath (stroked);
    };
    strokeWith (paths.leftOutline, kept.leftStroke, leftCurveColour());
    strokeWith (paths.rightOutline, kept.rightStroke, rightCurveColour());
}

// Paints the reference band first and the markers above it, each with a shadow 2 units lower.
void FilterGraphPanel::drawTestView (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    const auto accent = paletteRole (10), secondaryAccent = paletteRole (12), tint = paletteRole (3);
    const auto shadow = withAlphaByte (ThemeColours::shadow, 0x40);
    const auto bottom = plot.getBottom();
    const auto& reference = getReferenceHearingCurve();

    if (grid != nullptr && ! reference.empty())
    {
        // Extends the first segment back to 20 Hz for the start at the left edge. With 58.1236 at
        // 39 Hz and 26.4040 at 139 Hz, the slope is -0.3172 per Hz, and 19 Hz further down gives
        // about 64.15.
        auto startLevel = reference[0].level;
        if (reference.size() >= 2)
            startLevel += (reference[1].level - reference[0].level) /
                          (reference[1].frequency - reference[0].frequency) * (20.0f - reference[0].frequency);

        juce::Path outline, fill;
        outline.startNewSubPath (plot.getX(), valueToY (startLevel, plot));
        fill.startNewSubPath (plot.getX(), valueToY (startLevel, plot));
        float lastY = 0.0f;
        for (const auto& point : reference)
        {
            // The clamp keeps points beyond the axis limits on the plot's edge.
            const auto x = juce::jlimit (plot.getX(), plot.getRight(), grid->frequencyToX (point.frequency));
            lastY = valueToY (point.level, plot);
            outline.lineTo (x, lastY);
            fill.lineTo (x, lastY);
        }
        // The last reference point lies at 19939 Hz, so its level is carried on to the right edge
        // before the fill closes along the bottom.
        fill.lineTo (plot.getRight(), lastY);
        fill.lineTo (plot.getRight(), bottom);
        fill.lineTo (plot.getX(), bottom);
        fill.closeSubPath();

        const auto pivotY = valueToY (referenceBandPivotDb, plot);
        // Tilts the gradient by 20 degrees: on a plot 600 wide its left end lies tan(20°) * 600,
        // about 218, above the right end.
        const auto rise = std::tan (juce::degreesToRadians (20.0f)) * plot.getWidth();
        g.setGradientFill (juce::ColourGradient (accent, plot.getRight(), pivotY, withAlphaByte (tint, 0xCC),
                                                 plot.getX(), pivotY - rise, false));
        g.fillPath (fill);

        const juce::PathStrokeType round (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        g.setColour (shadow);
        g.strokePath (outline, round, juce::AffineTransform::translation (0.0f, 2.0f));
        g.setColour (withAlphaByte (accent, 0xE6));
        g.strokePath (outline,
                      juce::PathStrokeType (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const juce::PathStrokeType triangleStroke (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    for (const auto& marker : collectTestMarkers (plot))
    {
        const auto x = marker.centre.x, y = marker.centre.y;
        // Left markers are circles and right ones triangles, so the channels differ by shape as
        // well as by colour.
        if (! marker.right)
        {
            g.setColour (shadow);
            g.fillEllipse (x - 4.0f, y + 2.0f - 4.0f, 8.0f, 8.0f);
            g.setColour (accent);
            g.drawEllipse (x - 4.0f, y - 4.0f, 8.0f, 8.0f, 2.0f);
        }
        else
        {
            juce::Path triangle;
            triangle.addTriangle (x, y - 5.0f, x - 4.0f, y + 3.0f, x + 4.0f, y + 3.0f);
            g.setColour (shadow);
            g.fillPath (triangle, juce::AffineTransform::translation (0.0f, 2.0f));
            g.setColour (secondaryAccent);
            g.strokePath (triangle, triangleStroke);
        }
    }
}
