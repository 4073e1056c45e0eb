// The perspective form of the polar sample view: background picture, point projection, paint, mode and angles.
#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/views/PolarViewAngleControls.h"
#include "ui/views/PolarSampleComponent.h"
#include "ui/views/StereoFieldImages.h"

#include <cmath>

namespace
{
// Replaces the colour's own alpha; the clamp lets callers multiply by intensities without checking
// the range.
juce::Colour withAlphaFraction (juce::Colour colour, float fraction)
{
    return colour.withAlpha (StereoFieldImages::alphaByte (juce::jlimit (0.0f, 1.0f, fraction)));
}

juce::Colour gridColour() { return ThemeColours::analysisGrid; }
juce::Colour domeColour() { return ThemeColours::analysisTrace; }
juce::Colour deepColour() { return ThemeColours::analysisShade; }
juce::Colour accentColour() { return ThemeColours::analysisTraceAlt; }
} // namespace

// Folds the colours the background uses into one cache key. The different multipliers make the key
// depend on which role a colour has; the accent is left out because the background does not draw
// with it.
juce::uint32 PolarSampleComponent::backgroundColourHash()
{
    return (juce::uint32) (gridColour().getARGB() * 0x9E3779B1u) ^ (juce::uint32) (domeColour().getARGB() * 40503u) ^
           deepColour().getARGB();
}

// Redraws the cached background when pixel size, grid intensity, zoom or colours differ from those
// it was made with. The angles are not part of that comparison: setPerspectiveAngles drops the
// image instead, and any other code that changes them must do the same.
void PolarSampleComponent::render3DBackground (float pixelScale)
{
    const auto w = getWidth(), h = getHeight();
    if (w < 1 || h < 1)
        return;
    if (pixelScale <= 0.0f)
        pixelScale = 1.0f;
    const auto iw = std::max (1, juce::roundToInt ((float) w * pixelScale));
    const auto ih = std::max (1, juce::roundToInt ((float) h * pixelScale));
    const auto hash = backgroundColourHash();
    if (backgroundImage.isValid() && backgroundImage.getWidth() == iw && backgroundImage.getHeight() == ih &&
        backgroundGridKey == gridIntensity && backgroundZoomKey == zoom && backgroundHashKey == hash)
        return;

    backgroundGridKey = gridIntensity;
    backgroundZoomKey = zoom;
    backgroundHashKey = hash;
    ++backgroundRenderCount;
    backgroundImage = juce::Image (juce::Image::ARGB, iw, ih, true, juce::NativeImageType());
    juce::Graphics g (backgroundImage);
    // From here on drawing is in component coordinates, while the image holds display pixels.
    g.addTransform (juce::AffineTransform::scale (pixelScale));

    const auto p = computePolarProjection ((float) w, (float) h, zoom, perspectiveYaw, perspectivePitch,
                                           perspectiveRoll, perspectiveAmount);
    const auto outline = buildProjectedHalfDisc (p);
    const auto grid = gridColour(), dome = domeColour(), deep = deepColour();
    const auto g2 = gridIntensity;

    const auto far = projectPolarPoint (0.0f, 0.0f, 1.0f, p);
    const auto origin = projectPolarPoint (0.0f, 0.0f, 0.0f, p);
    // Both ends of the gradient are projected, from the middle of the rim to the hub, so the
    // floor's shading turns with the camera.
    juce::ColourGradient floor (deep.withAlpha ((juce::uint8) 0x4C), far.x, far.y, deep.withAlpha ((juce::uint8) 0x14),
                                origin.x, origin.y, false);
    floor.addColour (0.4, dome.withAlpha ((juce::uint8) 0x12));
    floor.addColour (1.0, deep.withAlpha ((juce::uint8) 0x2E));
    g.setGradientFill (floor);
    g.fillPath (outline);

    const auto stroke = [&g] (const juce::Path& path, juce::Colour colour, float width)
    {
        if (path.isEmpty())
            return;
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (width));
    };
    // Rings at a quarter, half and three quarters of the radius fade with the grid intensity; the
    // outer one has a fixed opacity and stays visible at intensity 0.
    for (int i = 1; i <= 4; ++i)
    {
        const auto ring = buildProjectedHalfCircle ((float) i / 4.0f, p);
        if (i < 4)
            stroke (ring, withAlphaFraction (grid, 0.65f * g2 * 0.72f), 0.55f);
        else
            stroke (ring, withAlphaFraction (grid, 0.66f), 0.95f);
    }

    g.setColour (withAlphaFraction (grid, 0.65f * g2 * 0.72f));
    for (auto degrees : { 0.0f, 45.0f, 90.0f, 135.0f, 180.0f })
    {
        const auto a = juce::degreesToRadians (degrees);
        const auto end = projectPolarPoint (std::cos (a), 0.0f, std::sin (a), p);
        g.drawLine (origin.x, origin.y, end.x, end.y, 0.7f);
    }

    const auto wire = withAlphaFraction (grid, 0.65f * g2 * 0.34f);
    const auto domePoint = [&p] (float elevation, float azimuth)
    {
        return projectPolarPoint (std::cos (elevation) * std::cos (azimuth), std::sin (elevation),
                                  std::cos (elevation) * std::sin (azimuth), p);
    };
    // One step is 3.75°, so 48 steps sweep the half turn of azimuth and 24 the quarter turn from
    // floor to apex.
    const auto step = juce::MathConstants<float>::pi / 48.0f;
    // Elevation 0 is missing because the outer floor ring already lies there.
    for (auto degrees : { 15.0f, 30.0f, 45.0f, 60.0f, 75.0f })
    {
        juce::Path arc;
        for (int i = 0; i <= 48; ++i)
        {
            const auto q = domePoint (juce::degreesToRadians (degrees), (float) i * step);
            i == 0 ? arc.startNewSubPath (q.x, q.y) : arc.lineTo (q.x, q.y);
        }
        stroke (arc, wire, 0.45f);
    }
    for (auto degrees : { 0.0f, 30.0f, 60.0f, 90.0f, 120.0f, 150.0f, 180.0f })
    {
        juce::Path meridian;
        for (int i = 0; i <= 24; ++i)
        {
            const auto q = domePoint ((float) i * step, juce::degreesToRadians (degrees));
            i == 0 ? meridian.startNewSubPath (q.x, q.y) : meridian.lineTo (q.x, q.y);
        }
        stroke (meridian, wire, 0.45f);
    }

    g.setColour (withAlphaFraction (grid, 0.72f * g2));
    g.strokePath (outline, juce::PathStrokeType (1.05f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Projects the stored points into dot and stem paths, grouped by colour set and depth bin so that
// paint3D can draw each group in one go. Each call also moves smoothedEnergy one step, so how fast
// it follows the signal depends on how often this is called.
void PolarSampleComponent::rebuild3DPoints()
{
    for (auto& path : dots)
        path.clear();
    for (auto& path : stems)
        path.clear();
    const auto w = getWidth(), h = getHeight();
    if (w < 1 || h < 1)
        return;

    const auto p = computePolarProjection ((float) w, (float) h, zoom, perspectiveYaw, perspectivePitch,
                                           perspectiveRoll, perspectiveAmount);

    double energy = 0.0;
    for (const auto& record : points)
        energy += ((double) record.x * record.x + (double) record.y * record.y) / 2.0;
    // Root mean square level, lifted by the power for quiet signals: if every x and y is 0.5, the
    // level is 0.5 and d is about 0.92.
    const auto d =
        juce::jlimit (0.0f, 1.0f, std::pow (std::sqrt ((float) (energy / (double) capacity)), 0.55f) * 1.35f);
    // Rises by 14% of the gap per call and falls by 2.5%; a gap under 0.001 is closed at once,
    // ending the endless approach.
    if (std::abs (d - smoothedEnergy) < 0.001f)
        smoothedEnergy = d;
    else
        smoothedEnergy += (d - smoothedEnergy) * (d > smoothedEnergy ? 0.14f : 0.025f);

    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto& record = points[i];
        const auto r = std::sqrt (record.x * record.x + record.y * record.y);
        if (r <= 0.01f)
            continue;
        // The direction is turned so that x = y points straight away from the diameter: 0.5, 0.5
        // gives 90°. When x + y is negative the angle is below zero; half a turn folds it onto the
        // half disc and set 1 marks it for the accent colour.
        auto a = std::atan2 (record.x + record.y, record.y - record.x);
        int set = 0;
        if (a < 0.0f)
        {
            a += juce::MathConstants<float>::pi;
            set = 1;
        }
        const auto v = std::min (r, 1.0f);
        const auto px = v * std::cos (a), pz = v * std::sin (a);
        // Height of the dome above this floor point. Depth 1 puts the dot on the dome and 0 on the
        // floor: v = 0.6 gives b = 0.8, and depth 0.25 lifts it to 0.4. A negative z takes the
        // smoothed energy as its depth.
        const auto b = std::sqrt (std::max (1.0f - v * v, 0.0f));
        const auto depthValue = record.z >= 0.0f ? std::min (record.z, 1.0f) : smoothedEnergy;
        const auto lifted = std::sqrt (depthValue) * b;
        const auto base = projectPolarPoint (px, 0.0f, pz, p);
        const auto top = projectPolarPoint (px, lifted, pz, p);
        // A path is shared by a whole group, so a coordinate that is not finite must not get into
        // it.
        if (! (std::isfinite (base.x) && std::isfinite (base.y) && std::isfinite (top.x) && std::isfinite (top.y)))
            continue;

        // Depth 0.25 falls in bin 3; depth 1 would give 12 and is held at 11. Set 1 follows set 0,
        // so its bin 3 is path 15.
        const auto bin = juce::jlimit (0, 11, (int) (12.0f * depthValue));
        const auto size = juce::jlimit (1.1f, 2.35f, (((float) bin + 0.5f) / 12.0f * 1.2f + 1.05f) * top.k);
        const auto index = (size_t) (set * 12 + bin);
        dots[index].addEllipse (top.x - size / 2.0f, top.y - size / 2.0f, size, size);
        // Counts stored positions, including skipped points, so stems stay sparse; nearly flat
        // points get none.
        if (i % 8 == 0 && depthValue > 0.06f)
        {
            stems[index].startNewSubPath (base.x, base.y);
            stems[index].lineTo (top.x, top.y);
        }
    }
}

// Draws the paths left by the last rebuild3DPoints over the background, stems first so that the
// dots lie on top.
void PolarSampleComponent::paint3D (juce::Graphics& g)
{
    render3DBackground (StereoFieldImages::physicalScale (g));
    if (g.getClipBounds().isEmpty())
        return;
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat());

    const juce::Colour colours[] = { domeColour(), accentColour() };
    for (int set = 0; set < 2; ++set)
        for (int bin = 0; bin < 12; ++bin)
            if (const auto& path = stems[(size_t) (set * 12 + bin)]; ! path.isEmpty())
            {
                // The middle of the bin stands for all its points: opacity runs from about 0.05 in
                // bin 0 to 0.19 in bin 11.
                const auto level = ((float) bin + 0.5f) / 12.0f;
                g.setColour (withAlphaFraction (colours[set], level * 0.16f + 0.04f));
                g.strokePath (path, juce::PathStrokeType (level * 0.3f + 0.36f, juce::PathStrokeType::curved,
                                                          juce::PathStrokeType::rounded));
            }
    const juce::Colour dotColours[] = { StereoFieldImages::dotColour (domeColour()),
                                        StereoFieldImages::dotColour (accentColour()) };
    for (int set = 0; set < 2; ++set)
        for (int bin = 0; bin < 12; ++bin)
            if (const auto& path = dots[(size_t) (set * 12 + bin)]; ! path.isEmpty())
            {
                g.setColour (withAlphaFraction (dotColours[set], ((float) bin + 0.5f) / 12.0f * 0.44f + 0.48f));
                g.fillPath (path);
            }
}

// Mode 1 is the perspective form. Its paths are rebuilt before the repaint, since they may date
// from an earlier state, and viewMode is set first because updatePerspectivePanel reads it.
void PolarSampleComponent::set3DMode (int mode)
{
    if (mode == viewMode)
        return;
    viewMode = mode;
    perspectiveButton.setToggleState (mode == 1, juce::dontSendNotification);
    if (viewMode == 1)
        rebuild3DPoints();
    updatePerspectivePanel();
    resized();
    repaint();
}

// Values are clamped, not wrapped, before the comparison, so a yaw of 190 counts as 180. The early
// return also ends the round trip should the panel report the same values back. Dots and stems
// take the new angles at the next rebuild3DPoints.
void PolarSampleComponent::setPerspectiveAngles (float yaw, float pitch, float roll, float perspective)
{
    yaw = juce::jlimit (-180.0f, 180.0f, yaw);
    pitch = juce::jlimit (-180.0f, 180.0f, pitch);
    roll = juce::jlimit (0.0f, 360.0f, roll);
    perspective = juce::jlimit (0.5f, 2.5f, perspective);
    if (yaw == perspectiveYaw && pitch == perspectivePitch && roll == perspectiveRoll &&
        perspective == perspectiveAmount)
        return;
    perspectiveYaw = yaw;
    perspectivePitch = pitch;
    perspectiveRoll = roll;
    perspectiveAmount = perspective;
    // Forces render3DBackground to draw again, as its keys do not hold the angles.
    backgroundImage = {};
    if (perspectivePanel != nullptr)
        perspectivePanel->setValues (yaw, pitch, roll, perspective);
    repaint();
}

void PolarSampleComponent::attachParameters (juce::AudioProcessorValueTreeState& tree,
                                             const juce::String& threeDParameterId)
{
    // The old binding goes first, so that two never drive the button at once.
    perspectiveAttachment.reset();
    if (auto* parameter = tree.getParameter (threeDParameterId))
    {
        // Set silently; the mode is then applied explicitly below, from the button's state after
        // binding.
        perspectiveButton.setToggleState (parameter->getValue() >= 0.5f, juce::dontSendNotification);
        perspectiveAttachment = bindParameter (tree, threeDParameterId, perspectiveButton);
        set3DMode (perspectiveButton.getToggleState() ? 1 : 0);
    }
    if (perspectivePanel != nullptr)
        perspectivePanel->connectToParameters (tree);
}

//==============================================================================
void PolarSampleComponent::setup3DPerspectiveControls()
{
    // The panel's callback may outlive this component's interest in it; the safe pointer turns a
    // late call into nothing.
    juce::Component::SafePointer<PolarSampleComponent> safe (this);
    perspectivePanel = std::make_unique<PolarPerspectiveControlPanel> (
        perspectiveYaw, perspectivePitch, perspectiveRoll, perspectiveAmount,
        [safe] (float yaw, float pitch, float roll, float perspective)
        {
            if (safe != nullptr)
                safe->setPerspectiveAngles (yaw, pitch, roll, perspective);
        });
    // Starts transparent and deaf to clicks; updatePerspectivePanel fades it in. Call this before
    // attachParameters, which connects the panel only if it exists.
    perspectivePanel->setAlpha (0.0f);
    perspectivePanel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*perspectivePanel);
    updatePerspectivePanel();
}

// True when a pointer is over this component or anything nested in it, so moving onto the panel
// keeps it open. A probe, if set, replaces the search.
bool PolarSampleComponent::isHovered() const
{
    if (hoverProbe != nullptr)
        return hoverProbe();
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        if (under == nullptr || (under != this && ! isParentOf (under)))
            continue;
        // A mouse counts by resting here, a touch only while it is pressed.
        if (source.isDragging() || ! source.isTouch())
            return true;
    }
    return false;
}

// Takes one fade step per call, so it has to be called repeatedly: from 0 the panel is opaque
// after eight calls. Leaving the perspective mode or hiding the button drops the opacity to 0 at
// once.
void PolarSampleComponent::updatePerspectivePanel()
{
    if (perspectivePanel == nullptr)
        return;
    bool hovered = false;
    if (viewMode == 1 && perspectiveButton.isVisible())
    {
        hovered = isHovered();
        const auto target = hovered ? 1.0f : 0.0f;
        const auto difference = target - panelAlpha;
        panelAlpha += juce::jlimit (-0.14f, 0.14f, difference);
    }
    else
    {
        panelAlpha = 0.0f;
    }

    const auto visible = viewMode == 1 && perspectiveButton.isVisible() && (hovered || panelAlpha > 0.01f);
    perspectivePanel->setVisible (visible);
    perspectivePanel->setAlpha ((float) juce::roundToInt (panelAlpha * 255.0f) / 255.0f);

    // Clicks are accepted above 0.35, the third step of a fade in, so a barely visible panel does
    // not catch them.
    const auto interactive = visible && panelAlpha > 0.35f;
    if (interactive != panelInteractive)
    {
        panelInteractive = interactive;
        perspectivePanel->setInterceptsMouseClicks (interactive, interactive);
    }
    if (visible)
        perspectivePanel->toFront (false);
}

// Needs the perspective button's bounds to be set already, as the panel hangs below it. A button
// 32 wide gives a panel of 112 by 246; one of 48 hits the limits at 132 by 270.
void PolarSampleComponent::layoutPerspectivePanel (int margin, int buttonWidth, int buttonHeight)
{
    if (perspectivePanel == nullptr)
        return;
    const auto s = juce::jlimit (0.8f, 1.35f, (float) buttonWidth / 32.0f);
    const auto pw = juce::jlimit (96, 132, juce::roundToInt (112.0f * s));
    const auto ph = juce::jlimit (220, 270, juce::roundToInt (246.0f * s));
    const auto top = perspectiveButton.getBottom() + (buttonHeight / 4 < 5 ? 4 : buttonHeight / 4);
    // In a low view the height shrinks to the room left, down to 0.
    perspectivePanel->setBounds (getWidth() - pw - margin, top, pw,
                                 std::min (std::max (getHeight() - top - margin, 0), ph));
    // The order matters: the buttons are raised after the panel and so stay above it.
    perspectivePanel->toFront (false);
    perspectiveButton.toFront (false);
    partyButton.toFront (false);
}
