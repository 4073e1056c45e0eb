/*
 * Draws a plot frame with a frequency axis, a value axis, grid lines and labels, and lets the user
 * pan and zoom the value axis and bend the frequency axis. frequencyToX and valueToY turn data
 * into pixels from plotArea, which resized computes, so layout has to come before drawing. Range
 * changes made with the mouse go through setYRange and then autoLock. The warp lives in three
 * places: warpAmount for drawing, the invisible warpSlider for input and the bound parameter.
 * Parameter changes, which may come from another thread, reach warpAmount through pendingWarp and
 * the async update.
 */
#include "ui/widgets/GridComponent.h"

#include "ui/foundation/ColourAlpha.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"

#include <cmath>

namespace
{
/** Halves away from zero, as the labels read. */
int roundHalfAway (double v) { return (int) std::round (v); }
} // namespace

GridComponent::GridComponent()
{
    lockButton = std::make_unique<LockButtonComponent>();
    refreshTexts();
    lockButton->toggle.onClick = [this]
    {
        yLocked = lockButton->toggle.getToggleState();
        // Unlocking also forgets that a range was set, so isYRangeEstablished reports false until
        // setYRange or a user gesture sets one again.
        if (! yLocked)
            yRangeEstablished = false;
    };
    addAndMakeVisible (*lockButton);

    // The slider is never seen or clicked: it holds the warp value, rounds it to steps of 0.01 and
    // gives bindParameter something to attach to. With alpha 0 and no mouse interception, wheel
    // events over it reach the grid, which handles them in mouseWheelMove.
    warpSlider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    warpSlider->setRange (-1.0, 1.0, 0.01);
    warpSlider->setValue (0.0, juce::dontSendNotification);
    warpSlider->setAlpha (0.0f);
    warpSlider->setInterceptsMouseClicks (false, false);
    // Registered after the initial setValue, so construction does not run sliderValueChanged.
    warpSlider->addListener (this);
    addAndMakeVisible (*warpSlider);
}

void GridComponent::refreshTexts() { lockButton->setTooltip (tr ("filtergraph_lock_y_axis_tooltip")); }

GridComponent::~GridComponent()
{
    // Unregistering comes before cancelPendingUpdate; the other way round, a parameter change in
    // between could trigger a fresh update on a dying object. A state that is still registered
    // here must therefore be alive.
    if (warpState != nullptr && warpParameterID.isNotEmpty())
        warpState->removeParameterListener (warpParameterID, this);
    cancelPendingUpdate();
    // The binding was built on a reference to the slider, so it has to go first.
    warpAttachment.reset();
    warpSlider->removeListener (this);
    warpSlider.reset();
    lockButton.reset();
}

void GridComponent::setXAxis (const XAxisConfig& config)
{
    xAxis = config;
    repaint();
}

// Takes the range and step as given and leaves yRangeEstablished alone. On a "dB" axis the step is
// picked again at the next setYRange or resized.
void GridComponent::setYAxis (const YAxisConfig& config)
{
    yAxis = config;
    repaint();
}

// Does not look at yLocked, since the user's own drag and zoom come through here as well; code
// that fits the axis automatically has to ask isYLocked first.
void GridComponent::setYRange (float newMin, float newMax, bool exact)
{
    if (! std::isfinite (newMin) || ! std::isfinite (newMax))
        return;
    // An empty or reversed range becomes one unit wide, because valueToY divides by the span.
    if (newMin >= newMax)
        newMax = newMin + 1.0f;

    const auto oldMin = yAxis.minValue, oldMax = yAxis.maxValue, oldStep = yAxis.step;
    yAxis.minValue = newMin;
    yAxis.maxValue = newMax;
    yRangeEstablished = true;

    if (yAxis.unit == "dB")
    {
        // The step must be known before the bounds can snap to it. With step 5, a range of -13 to
        // 20 grows outwards to -15 to 20, so the requested values stay inside.
        yAxis.step = computeGridStep (yAxis.maxValue - yAxis.minValue, exact);
        if (! exact)
        {
            yAxis.minValue = std::floor (yAxis.minValue / yAxis.step) * yAxis.step;
            yAxis.maxValue = std::ceil (yAxis.maxValue / yAxis.step) * yAxis.step;
        }
    }

    // Compared after snapping, so a slightly different request that lands on the same grid causes
    // no redraw.
    if (yAxis.minValue != oldMin || yAxis.maxValue != oldMax || yAxis.step != oldStep)
        repaint();
}

void GridComponent::setLabelColour (juce::Colour colour)
{
    customLabelColour = colour;
    hasCustomLabelColour = true;
    repaint();
}

void GridComponent::showPlotBackground()
{
    const auto wasVisible = plotBackgroundVisible;
    plotBackgroundVisible = true;
    if (! wasVisible)
        repaint();
}

void GridComponent::setLockButtonHidden (bool hidden)
{
    if (compact == hidden)
        return;
    // Compact mode means more than a hidden padlock: it also caps the margins in resized, shrinks
    // fonts and label boxes in paint, and turns off hover drawing and axis dragging. The margins
    // are why resized is called directly, as the component's own size has not changed.
    compact = hidden;
    lockButton->setVisible (! hidden);
    repaint();
    resized();
}

void GridComponent::attachWarpParameter (juce::AudioProcessorValueTreeState* state, const juce::String& parameterID)
{
    // The old registration is removed while warpState and warpParameterID still name it; once they
    // are overwritten it could not be found again.
    if (warpState != nullptr && warpParameterID.isNotEmpty())
        warpState->removeParameterListener (warpParameterID, this);

    warpState = state;
    warpParameterID = parameterID;
    if (state == nullptr)
        return;

    // An unknown ID gives null and a parameter of another type fails the cast; both end the
    // binding attempt here.
    auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (state->getParameter (parameterID));
    if (parameter == nullptr)
        return;

    warpParameter = parameter;
    const auto value = parameter->get();
    // The slider and warpAmount take the parameter's current value silently first, so binding does
    // not push the slider's old value into the parameter.
    warpSlider->setValue (value, juce::dontSendNotification);
    if (value != warpAmount)
    {
        warpAmount = value;
        repaint();
    }

    // Cleared separately because a plain assignment would build the new binding while the old one
    // still drove the same slider.
    warpAttachment.reset();
    warpAttachment = bindParameter (*state, parameterID, *warpSlider);
    state->addParameterListener (parameterID, this);
}

// Changes the drawn warp and leaves the slider and parameter untouched. No range check is needed
// here, as pivotPosition limits its result.
void GridComponent::setWarpAmount (float amount)
{
    if (amount != warpAmount)
    {
        warpAmount = amount;
        repaint();
    }
}

// Warp 0 puts 1 kHz at 0.35 of the width, -1 at 0.69, and +1 would give 0.01 but is held at 0.05.
// The limits keep the pivot off the edges, so neither side of the axis collapses.
float GridComponent::pivotPosition (float warp) { return juce::jlimit (0.05f, 0.95f, 0.35f - 0.34f * warp); }

// Cubic Hermite curve from y0 at s = 0 to y1 at s = 1. The slopes m0 and m1 are per unit of x, so
// they are multiplied by the segment length len to suit s, which runs from 0 to 1.
float GridComponent::hermiteSegment (float s, float y0, float y1, float m0, float m1, float len)
{
    const auto s2 = s * s, s3 = s2 * s;
    return (2.0f * s3 - 3.0f * s2 + 1.0f) * y0 + (s3 - 2.0f * s2 + s) * len * m0 + (3.0f * s2 - 2.0f * s3) * y1 +
           (s3 - s2) * len * m1;
}

float GridComponent::warpWithPivot (float x, float p, float u)
{
    if (p <= 0.0f || p >= 1.0f)
        return x;

    // d and e are the average slopes left and right of the pivot, and m, their harmonic mean, is
    // the shared slope at the pivot. Sharing m avoids a kink there, and since m is at most twice
    // the smaller slope, neither segment can overshoot and run backwards. With p = 0.5 and u =
    // 0.35, d is 0.7, e is 1.3 and m is 0.91. When u equals p, all three are 1 and the mapping is
    // the identity.
    const auto d = u / p;
    const auto e = (1.0f - u) / (1.0f - p);
    const auto m = (d > 0.0f && e > 0.0f) ? 2.0f * d * e / (d + e) : 1.0f;

    if (x <= p)
        return hermiteSegment (x / p, 0.0f, u, d, m, p);
    return hermiteSegment ((x - p) / (1.0f - p), u, 1.0f, m, e, 1.0f - p);
}

// Works on log10 of the frequency, scaled to 0..1 between the axis ends. Frequencies beyond the
// ends land on the nearest edge, and invalid ones on the left edge.
float GridComponent::frequencyToX (float hz) const
{
    if (hz <= 0.0f || ! std::isfinite (hz) || plotArea.getWidth() <= 0.0f)
        return plotArea.getX();

    // The floor of 20 Hz keeps log10 away from zero, and the 0.1 Hz gap keeps hi above lo for the
    // division below.
    const auto lo = juce::jmax (xAxis.minHz, 20.0f);
    const auto hi = juce::jmax (xAxis.maxHz, lo + 0.1f);
    const auto f = juce::jlimit (lo, hi, hz);

    const auto L = std::log10 (lo), H = std::log10 (hi), F = std::log10 (f);
    // When 1 kHz lies outside the axis it is clamped onto an end, so the strict comparison below
    // fails and the plain logarithmic scale is used. On 20 Hz to 20 kHz its unwarped position is
    // about 0.57, which warp 0 moves to 0.35.
    const auto P = std::log10 (juce::jlimit (lo, hi, 1000.0f));

    float t = 0.0f;
    if (L < P && P < H)
        t = warpWithPivot ((F - L) / (H - L), (P - L) / (H - L), pivotPosition (warpAmount));
    else
        t = H > L ? (F - L) / (H - L) : 0.0f;

    if (! std::isfinite (t) || t < 0.0f)
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;

    return plotArea.getX() + t * plotArea.getWidth();
}

// Larger values lie higher up, hence the subtraction from the bottom edge. Values outside the
// range are not clamped and give a y outside the plot. The range must not be empty: setYRange sees
// to that, while a config given to setYAxis has to bring a valid one.
float GridComponent::valueToY (float value) const
{
    return plotArea.getY() + plotArea.getHeight() -
           (value - yAxis.minValue) / (yAxis.maxValue - yAxis.minValue) * plotArea.getHeight();
}

float GridComponent::getPlotCornerRadius() const
{
    return juce::jmin (juce::jmin (plotArea.getWidth(), plotArea.getHeight()) * 0.5f, 15.0f);
}

juce::Path GridComponent::getPlotAreaPath() const
{
    juce::Path path;
    if (plotArea.getWidth() > 1.0f && plotArea.getHeight() > 1.0f)
        path.addRoundedRectangle (plotArea, getPlotCornerRadius());
    else
        path.addRectangle (plotArea);
    return path;
}

// Picks a smallest acceptable step from the span, then moves up the 0.5 to 50 ladder until the
// lines are about 16 pixels or more apart. For a span of 48 the start is 5: at height 160 ten
// intervals fit and 48 / 5 = 9.6 passes, but at height 100 just six fit, so the result is 10.
// Without a height, as before the first layout, the starting step is returned.
float GridComponent::computeGridStep (float span, bool fine) const
{
    float start = 0.0f;
    // The finer starts apply up to a span of 20; wider spans use the coarse table even when fine
    // is set.
    if (fine && span <= 20.0f)
        start = span <= 5.0f ? 0.5f : (span <= 10.0f ? 1.0f : 2.0f);
    else
        start = span <= 40.0f ? 2.0f : (span <= 80.0f ? 5.0f : 10.0f);

    if (plotArea.getHeight() > 0.0f && span > 0.0f)
    {
        const auto maxLines = juce::jmax (std::floor (plotArea.getHeight() * 0.0625f), 2.0f);
        for (auto candidate : { 0.5f, 1.0f, 2.0f, 5.0f, 10.0f, 20.0f, 50.0f })
        {
            if (candidate < start)
                continue;
            if (span / candidate <= maxLines)
                return candidate;
        }
        return 50.0f;
    }
    return start;
}

juce::String GridComponent::formatFrequencyLabel (float hz) const
{
    if (hz < 1000.0f)
        return juce::String ((int) hz);

    const auto k = hz / 1000.0f;
    // Within 1 Hz of a whole kilohertz the decimal is dropped: 2000 gives "2k", 2500 gives "2.5k".
    if (std::abs (k - std::round (k)) < 0.001f)
        return juce::String (roundHalfAway (k)) + "k";
    return juce::String (k, 1) + "k";
}

juce::String GridComponent::formatValueLabel (float value) const
{
    if (yAxis.unit == "%")
        return juce::String ((int) value) + yAxis.unit;
    // Steps below 1 need the decimal, or neighbouring lines such as 1 and 1.5 would carry the same
    // label. Units other than "%" and "dB" fall through and are not printed.
    if (yAxis.unit == "dB")
        return (yAxis.step < 1.0f ? juce::String (value, 1) : juce::String ((int) value)) + " " + yAxis.unit;
    if (std::abs (value - std::round (value)) < 0.01f)
        return juce::String (roundHalfAway (value));
    return juce::String (value, 1);
}

void GridComponent::resized()
{
    plotArea = getLocalBounds().toFloat();

    auto l = leftMargin, r = rightMargin, t = topMargin, b = bottomMargin;
    if (compact)
    {
        l = juce::jmin (l, 40.0f);
        r = juce::jmin (r, 12.0f);
        t = juce::jmin (t, 10.0f);
        b = juce::jmin (b, 20.0f);
    }
    plotArea.removeFromLeft (l);
    plotArea.removeFromRight (r);
    plotArea.removeFromTop (t);
    plotArea.removeFromBottom (b);

    if (yAxis.unit == "dB" && plotArea.getHeight() > 0.0f)
    {
        // A new height can allow a different line spacing, so the step is picked again here. The
        // range is snapped outwards just when the step really changes, which leaves it alone
        // during most resizing.
        const auto step = computeGridStep (yAxis.maxValue - yAxis.minValue, false);
        if (step != yAxis.step)
        {
            yAxis.step = step;
            yAxis.minValue = std::floor (yAxis.minValue / step) * step;
            yAxis.maxValue = std::ceil (yAxis.maxValue / step) * step;
            repaint();
        }
    }

    if (lockButtonBounds.getWidth() > 0 && lockButtonBounds.getHeight() > 0)
        lockButton->setBounds (lockButtonBounds);
    else
        lockButton->setBounds (3, 4, 18, 18);
    lockButton->setVisible (! compact);

    // Has to match warpArea, which does the hit testing, and the hover rectangle in paint.
    warpSlider->setBounds ((int) (leftMargin - 5.0f), getHeight() - 25, 100, 20);
}

juce::ColourGradient GridComponent::makePlotOutlineGradient (juce::Rectangle<float> r)
{
    juce::ColourGradient gradient (ThemeColours::accentSecondaryMutedA52, r.getX(), r.getY(),
                                   ThemeColours::secondary6b1ae5A96, r.getRight(), r.getBottom(), false);
    gradient.addColour (0.08, ThemeColours::colourDcdcdcA60);
    gradient.addColour (0.87, ThemeColours::colour747474A70);
    return gradient;
}

void GridComponent::paint (juce::Graphics& g)
{
    const auto plotDrawable = plotArea.getWidth() > 1.0f && plotArea.getHeight() > 1.0f;

    if (plotBackgroundVisible && plotDrawable)
    {
        juce::ColourGradient gradient (withAlphaByte (ThemeColours::bg040008V3, 0x57), plotArea.getCentreX(),
                                       plotArea.getY(), withAlphaByte (ThemeColours::bg040008V3, 0x14),
                                       plotArea.getCentreX(), plotArea.getBottom(), false);
        gradient.addColour (0.42, withAlphaByte (ThemeColours::accentVioletV6, 0x14));
        gradient.addColour (1.0, withAlphaByte (ThemeColours::bg040008V3, 0x2e));
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (plotArea, getPlotCornerRadius());
    }

    {
        // Limits the rounded clip to the grid and zero lines; the labels drawn afterwards lie
        // outside the plot and would be cut off by it.
        juce::Graphics::ScopedSaveState saved (g);
        if (plotBackgroundVisible && plotDrawable)
            g.reduceClipRegion (getPlotAreaPath());

        g.setColour (withAlphaByte (ThemeColours::colour535353, 0x80));
        for (auto f : xAxis.gridFrequencies)
        {
            if (f < xAxis.minHz || f > xAxis.maxHz)
                continue;
            // Dropping the fraction puts the one-pixel line on a whole pixel column, so it stays
            // sharp.
            const auto x = (int) frequencyToX (f);
            if (plotArea.getHeight() > 0.0f)
                g.fillRect (juce::Rectangle<float> ((float) x, plotArea.getY(), 1.0f, plotArea.getHeight()));
        }

        const auto isDb = yAxis.unit == "dB";
        // A step of zero would never advance the loop below. The label loop further down has the
        // same guard.
        if (yAxis.step > 0.0f)
        {
            for (auto v = yAxis.minValue; v <= yAxis.maxValue; v += yAxis.step)
            {
                const auto y = valueToY (v);
                if (y < plotArea.getY() || y > plotArea.getBottom())
                    continue;
                // On a "dB" axis zero gets its own thicker stroke below, so the thin line is left
                // out here.
                if (isDb && std::abs (v) < 0.0001f)
                    continue;
                if (plotArea.getWidth() > 0.0f)
                    g.fillRect (juce::Rectangle<float> (plotArea.getX(), (float) (int) y, plotArea.getWidth(), 1.0f));
            }
        }

        if (yAxis.minValue <= 0.0f && 0.0f <= yAxis.maxValue)
        {
            const auto y0 = valueToY (0.0f);
            if (isDb)
            {
                juce::Path zero;
                zero.startNewSubPath (plotArea.getX(), y0 + 0.5f);
                zero.lineTo (plotArea.getRight(), y0 + 0.5f);
                g.setColour (ThemeColours::fixed888888);
                g.strokePath (zero,
                              juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            }
            else
            {
                g.setColour (ThemeColours::fixed555555V7);
                // Truncated like the grid lines above, so it covers a grid line at zero instead of
                // sitting beside it.
                g.fillRect (juce::Rectangle<float> (plotArea.getX(), (float) (int) y0, plotArea.getWidth(), 1.0f));
            }
        }
    }

    const auto labelColour =
        hasCustomLabelColour ? customLabelColour : withAlphaByte (ThemeColours::textOnThemeCopyV14, 0xcc);
    g.setColour (labelColour);
    const auto frequencyFont = makeFont (compact ? 10.0f : 12.0f);
    g.setFont (frequencyFont);
    // The bent axis crowds the low grid lines: a label that would touch the one before it is left out.
    auto lastLabelRight = -1.0e6f;
    for (auto f : xAxis.gridFrequencies)
    {
        if (f < xAxis.minHz || f > xAxis.maxHz)
            continue;
        const auto x = frequencyToX (f);
        const auto halfWidth = frequencyFont.getStringWidthFloat (formatFrequencyLabel (f)) * 0.5f;
        // The 3 pixels are the smallest gap between labels. lastLabelRight moves on just when a
        // label is drawn, so the comparison is with the last visible one. This relies on
        // gridFrequencies being in ascending order; a lower frequency after a higher one would
        // lose its label.
        if (x - halfWidth < lastLabelRight + 3.0f)
            continue;
        lastLabelRight = x + halfWidth;
        if (compact)
            g.drawText (formatFrequencyLabel (f), (int) (x - 16.0f), (int) (plotArea.getBottom() + 2.0f), 32, 14,
                        juce::Justification::centred, true);
        else
            g.drawText (formatFrequencyLabel (f), (int) (x - 20.0f), (int) (plotArea.getBottom() + 5.0f), 40, 20,
                        juce::Justification::centred, true);
    }

    g.setFont (makeFont (compact ? 9.0f : 12.0f));
    if (yAxis.step > 0.0f)
    {
        auto lastY = -10000.0f;
        for (auto v = yAxis.minValue; v <= yAxis.maxValue; v += yAxis.step)
        {
            const auto y = valueToY (v);
            if (y < plotArea.getY() || y > plotArea.getBottom())
                continue;
            // The small layout drops labels closer than 13 pixels to the last one drawn, since
            // their boxes are 14 pixels high.
            if (compact && std::abs (y - lastY) < 13.0f)
                continue;
            if (compact)
                g.drawText (formatValueLabel (v), 2, (int) (y - 7.0f), 29, 14, juce::Justification::right, true);
            else
                g.drawText (formatValueLabel (v), 2, (int) (y - 10.0f), 40, 20, juce::Justification::right, true);
            lastY = y;
        }
    }

    if (hoverValueAxis && ! compact)
    {
        g.setColour (withAlphaByte (ThemeColours::textOnThemeCopyV13, 0x08));
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, leftMargin, (float) getHeight()));
        g.setColour (withAlphaByte (ThemeColours::textOnThemeCopyV15, 0x26));
        g.drawLine (leftMargin, 0.0f, leftMargin, (float) getHeight(), 0.5f);
    }

    if (hoverWarpArea && ! compact)
    {
        g.setColour (withAlphaByte (ThemeColours::textOnThemeCopyV13, 0x05));
        g.fillRoundedRectangle (leftMargin - 5.0f, (float) getHeight() - 25.0f, 100.0f, 20.0f, 2.0f);
    }

    // Drawn last so that the outline covers the ends of the grid lines. The half-pixel inset keeps
    // most of the 1.4 pixel stroke inside the plot.
    if (plotBackgroundVisible && plotDrawable)
    {
        g.setGradientFill (makePlotOutlineGradient (plotArea));
        g.drawRoundedRectangle (plotArea.getX() + 0.5f, plotArea.getY() + 0.5f,
                                juce::jmax (plotArea.getWidth() - 1.0f, 0.0f),
                                juce::jmax (plotArea.getHeight() - 1.0f, 0.0f), getPlotCornerRadius(), 1.4f);
    }
}

juce::Rectangle<int> GridComponent::warpArea() const
{
    return { (int) (leftMargin - 5.0f), getHeight() - 25, 100, 20 };
}

bool GridComponent::isInWarpArea (juce::Point<float> p) const { return warpArea().toFloat().contains (p); }

// The warp area starts 5 pixels left of leftMargin and so overlaps the strip; there the warp area
// wins, as it does in mouseDown and mouseWheelMove.
bool GridComponent::isOverValueAxis (juce::Point<float> p) const
{
    return ! compact && isInValueAxisStrip (p) && ! isInWarpArea (p);
}

// Two pixels wider than the strip, to include the divider line that paint draws at leftMargin.
void GridComponent::repaintValueAxisStrip()
{
    repaint (0, 0, juce::jmin (getWidth(), (int) leftMargin + 2), getHeight());
}

void GridComponent::repaintWarpArea() { repaint ((int) (leftMargin - 5.0f) - 2, getHeight() - 27, 104, 24); }

void GridComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto inStrip = isInValueAxisStrip (e.position);
    const auto inWarp = isInWarpArea (e.position);

    setMouseCursor (inWarp ? juce::MouseCursor::LeftRightResizeCursor
                           : (inStrip ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor));

    if (inStrip != hoverValueAxis)
    {
        hoverValueAxis = inStrip;
        repaintValueAxisStrip();
    }
    if (inWarp != hoverWarpArea)
    {
        hoverWarpArea = inWarp;
        repaintWarpArea();
    }
}

void GridComponent::mouseExit (const juce::MouseEvent&)
{
    // A drag may leave the component, so the highlight and cursor stay until mouseUp works them
    // out again.
    if (draggingValueAxis)
    {
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        return;
    }
    if (hoverValueAxis)
    {
        hoverValueAxis = false;
        repaintValueAxisStrip();
    }
    if (hoverWarpArea)
    {
        hoverWarpArea = false;
        repaintWarpArea();
    }
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void GridComponent::mouseDown (const juce::MouseEvent& e)
{
    if (compact || ! isInValueAxisStrip (e.position) || isInWarpArea (e.position))
        return;

    draggingValueAxis = true;
    // mouseDrag computes from this snapshot rather than from the previous event, so rounding does
    // not build up and returning to the start point restores the range.
    dragStartY = e.position.y;
    dragStartMin = yAxis.minValue;
    dragStartMax = yAxis.maxValue;
    hoverValueAxis = true;
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    repaint();
}

void GridComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! draggingValueAxis)
        return;

    const auto span = dragStartMax - dragStartMin;
    if (plotArea.getHeight() > 0.0f && span > 0.0f)
    {
        // Dragging down raises both bounds, so the content follows the pointer. With a height of
        // 200 and a range of -20 to 20, 50 pixels down gives a delta of 10 and a range of -10 to
        // 30.
        const auto delta = (e.position.y - dragStartY) * span / plotArea.getHeight();
        // exact is set so that the axis moves smoothly instead of jumping from step to step.
        setYRange (dragStartMin + delta, dragStartMax + delta, true);
        yRangeEstablished = true;
        autoLock();
    }
}

void GridComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! draggingValueAxis)
        return;

    draggingValueAxis = false;
    hoverValueAxis = isOverValueAxis (e.position);
    setMouseCursor (hoverValueAxis ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void GridComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (isInWarpArea (e.position))
    {
        // A positive deltaY lowers the warp, which moves 1 kHz to the right. The new value reaches
        // warpAmount later, through sliderValueChanged.
        const auto value = juce::jlimit (-1.0, 1.0, warpSlider->getValue() - (double) wheel.deltaY * 0.25);
        warpSlider->setValue (value, juce::sendNotificationAsync);
        return;
    }

    if (isInValueAxisStrip (e.position))
    {
        // The exponential makes equal turns up and down cancel out, unless a span limit was hit. A
        // deltaY of 1 gives about 0.905, so a span of 40 shrinks to about 36.2 around the same
        // centre.
        const auto factor = std::exp (-0.1f * wheel.deltaY);
        const auto centre = (yAxis.minValue + yAxis.maxValue) * 0.5f;
        const auto isDb = yAxis.unit == "dB";
        const auto span =
            juce::jlimit (isDb ? 4.0f : 10.0f, isDb ? 200.0f : 1000.0f, (yAxis.maxValue - yAxis.minValue) * factor);
        setYRange (centre - span * 0.5f, centre + span * 0.5f, true);
        yRangeEstablished = true;
        autoLock();
        repaint();
        return;
    }

    // Outside both areas the wheel belongs to the parent, with the position converted to its
    // coordinates.
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
}

// Once the user has set the range by hand, the lock keeps automatic fitting from undoing it,
// provided the axis config asks for this. The padlock is switched silently because yLocked is
// already set.
void GridComponent::autoLock()
{
    if (! yLocked && yAxis.autoLockOnUserZoom)
    {
        yLocked = true;
        lockButton->toggle.setToggleState (true, juce::dontSendNotification);
    }
}

void GridComponent::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID != warpParameterID)
        return;
    // Relaxed order is enough, as no other data is handed over with the value. Several changes
    // before the update runs collapse into the latest one.
    pendingWarp.store (newValue, std::memory_order_relaxed);
    triggerAsyncUpdate();
}

void GridComponent::handleAsyncUpdate() { setWarpAmount (pendingWarp.load (std::memory_order_relaxed)); }

// Runs for wheel input and for changes the binding makes to the slider. The comparison avoids a
// second repaint when the async update has already delivered the same value.
void GridComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider != warpSlider.get())
        return;

    const auto v = (float) slider->getValue();
    if (v != warpAmount)
    {
        warpAmount = v;
        repaint();
    }

    // Writes the parameter directly just when no binding exists; with one, the change would be
    // sent twice.
    if (warpParameter != nullptr && warpAttachment == nullptr)
        warpParameter->setValueNotifyingHost (warpParameter->convertTo0to1 (v));
}
