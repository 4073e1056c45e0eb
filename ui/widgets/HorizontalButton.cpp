/*
 * Paints a pill-shaped toggle button with a caption or a close cross, optional filled, flat and
 * underlined looks, and a timer-driven pulse. The button is buffered to an image, so a change of
 * look shows up only after a repaint, which the setters request. paintButton reserves room for the
 * underline and hands the rest to drawButtonContent, which layers background, pulse, state fill,
 * outline and content in that order. fitCaption keeps its last text layout until the caption, box
 * or font height changes.
 */
#include "ui/widgets/HorizontalButton.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

namespace
{
constexpr int pulseIntervalMs = 16;
constexpr float pulseStep = 0.02f;
constexpr int pulseRestTicks = 120;

/** A cross of two strokes centred in the area, about 0.42 of its shorter side. */
void strokeCloseCross (juce::Graphics& g, juce::Rectangle<float> area)
{
    // An area of 30 by 20 gives a cross 8.4 wide with strokes of 1.68; below a side of 7.5 the
    // stroke stays at 1.5 so that it remains visible.
    const auto side = 0.42f * juce::jmin (area.getWidth(), area.getHeight());
    if (side <= 0.0f)
        return;
    const auto box = area.withSizeKeepingCentre (side, side);
    juce::Path cross;
    cross.startNewSubPath (box.getTopLeft());
    cross.lineTo (box.getBottomRight());
    cross.startNewSubPath (box.getTopRight());
    cross.lineTo (box.getBottomLeft());
    g.strokePath (cross, juce::PathStrokeType (juce::jmax (1.5f, 0.2f * side), juce::PathStrokeType::mitered,
                                               juce::PathStrokeType::rounded));
}
} // namespace

HorizontalButton::HorizontalButton (const juce::String& name) : juce::Button (name), onText (name), offText (name)
{
    setClickingTogglesState (true);
    setBufferedToImage (true);
}

HorizontalButton::~HorizontalButton() { stopTimer(); }

void HorizontalButton::setStateTexts (const juce::String& newOffText, const juce::String& newOnText)
{
    offText = newOffText;
    onText = newOnText;
    setButtonText (getToggleState() ? onText : offText);
}

void HorizontalButton::setSelected (bool selected, juce::NotificationType notification)
{
    setToggleState (selected, notification); // the same notification for the click and the state
    // Reads the state back instead of using selected, because a listener called synchronously may
    // have changed it again.
    setButtonText (getToggleState() ? onText : offText);
    repaint();
}

void HorizontalButton::setSelectedSilently (bool selected) { setSelected (selected, juce::dontSendNotification); }

void HorizontalButton::setFontHeight (float height)
{
    fontHeight = height;
    repaint();
}

void HorizontalButton::enableUnderlineIndicator()
{
    // Later calls find the flag already set and skip the repaint.
    if (std::exchange (underlineIndicator, true))
        return;
    repaint();
}

void HorizontalButton::disableSelectionFill()
{
    selectionFillDisabled = true;
    repaint();
}

void HorizontalButton::enableFlatStyle()
{
    flatStyle = true;
    repaint();
}

void HorizontalButton::setFilledStyle()
{
    filledStyle = true;
    repaint();
}

void HorizontalButton::setCloseCross (bool shouldDrawCross)
{
    closeCross = shouldDrawCross;
    repaint();
}

void HorizontalButton::setPulseEnabled (bool enabled)
{
    if (! pulse.setEnabled (enabled))
        return;
    if (enabled)
    {
        startTimer (pulseIntervalMs);
    }
    else
    {
        stopTimer();
        // Erases the last pulse frame, as no further tick will. Enabling needs no repaint here
        // because the timer brings it.
        repaint();
    }
}

void HorizontalButton::refreshTheme() { repaint(); }

void HorizontalButton::timerCallback()
{
    // Repaints just when tick asks for it, which spares redrawing the buffered image on idle
    // ticks.
    if (pulse.tick (pulseStep, pulseRestTicks))
        repaint();
}

void HorizontalButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    if (! underlineIndicator)
    {
        drawButtonContent (g, { 0.0f, 0.0f, W, H }, highlighted, down);
        return;
    }

    // The bottom 6 pixels are kept for the underline: at height 30 the content gets 24 and the bar
    // covers 28 to 30. At a height of 7 or less too little would remain, so the content takes the
    // full height and the bar is drawn over it.
    auto contentHeight = juce::jmax (H - 6.0f, 0.0f);
    if (contentHeight <= 1.0f)
        contentHeight = H;
    {
        juce::Graphics::ScopedSaveState state (g);
        drawButtonContent (g, { 0.0f, 0.0f, W, contentHeight }, highlighted, down);
    }

    if (getToggleState())
    {
        // At least 6 pixels on either side, otherwise 15 % of the width: a 100 pixel button gets a
        // bar 70 wide.
        const auto inset = juce::jmax (0.15f * W, 6.0f);
        const auto barHeight = juce::jmin (H, 2.0f);
        g.setColour (ThemeColours::accentPrimaryV11);
        g.fillRoundedRectangle ({ inset, H - barHeight, juce::jmax (W - 2.0f * inset, 0.0f), barHeight }, 1.0f);
    }
}

void HorizontalButton::drawButtonContent (juce::Graphics& g, juce::Rectangle<float> area, bool highlighted, bool down)
{
    using namespace ThemeColours;

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto on = getToggleState();
    const auto hover = highlighted && isEnabled();
    const auto corner = h / 2.0f;

    const auto opacity = ! isEnabled() ? 0.5f : (down ? 0.8f : 1.0f);
    const auto layered = opacity < 1.0f;
    // The layer fades the finished button as one picture; fading the overlapping fills one by one
    // would let them show through each other. It must be closed at the end, so no return may be
    // added in between.
    if (layered)
        g.beginTransparencyLayer (opacity);

    // 0.7 is half the 1.4 outline width, which keeps the stroke inside the area.
    const juce::Rectangle<float> inset (x + 0.7f, y + 0.7f, juce::jmax (w - 1.4f, 0.0f), juce::jmax (h - 1.4f, 0.0f));
    g.setColour (backgroundTintedV5);
    g.fillRoundedRectangle (inset, corner);

    if (pulse.enabled && ! on)
    {
        // The pulse widens from the centre while it fades: at phase 0.5 it covers half the inner
        // width with alpha 0.35. At phase 0 the width is zero and nothing is drawn.
        const auto p = pulse.phase;
        const auto pw = (w - 2.8f) * p, ph = h - 2.8f;
        const auto px = x + w / 2.0f - pw / 2.0f, py = y + 1.4f;
        const auto a = juce::jlimit (0.0f, 1.0f, (1.0f - p) * 0.7f);
        if (pw > 0.0f && ph > 0.0f)
        {
            g.setGradientFill (juce::ColourGradient (accentPrimaryA85V8.withAlpha (a), px, py,
                                                     accentPrimaryBrightA75V3.withAlpha (a), px + pw, py + ph, false));
            g.fillRoundedRectangle ({ px, py, pw, ph }, 0.8f * corner);
        }
    }

    // The first match wins: flat style, then selected or filled, then hover. disableSelectionFill
    // suppresses the last two, and the text colour below then marks the selected state instead.
    if (flatStyle)
    {
        g.setColour (backgroundTintedV5);
        g.fillRoundedRectangle (inset, corner);
    }
    else if ((on || filledStyle) && ! selectionFillDisabled)
    {
        g.setGradientFill (
            juce::ColourGradient (accentPrimaryA85V8, x, y, accentPrimaryBrightA75V3, x + w, y + h, false));
        g.fillRoundedRectangle (inset, corner);
    }
    else if (hover && ! selectionFillDisabled)
    {
        g.setGradientFill (
            juce::ColourGradient (accentPrimaryA75V3, x, y, accentPrimaryBrightA65, x + w, y + h, false));
        g.fillRoundedRectangle (inset, corner);
    }

    g.setGradientFill (on ? juce::ColourGradient (secondaryA310bdV2, x, y, secondary5c1ce3V2, x + w, y + h, false)
                          : juce::ColourGradient (accentSecondaryV6, x, y, accentPrimaryV21, x + w, y + h, false));
    g.drawRoundedRectangle (inset, corner, 1.4f);

    if (flatStyle)
        g.setColour (on ? textOnThemeCopyV19 : accentPrimaryV17);
    else
        g.setColour (on && selectionFillDisabled ? accentPrimaryV17 : textOnThemeCopyV19);

    // Both branches draw in the colour set just above. The caption has to use the same box that
    // fitCaption measured with.
    if (closeCross)
        strokeCloseCross (g, area);
    else
        drawTextFit (g, fitCaption (area), makeFont (fontHeight, true), getCaptionBox (area),
                     juce::Justification::centred);

    if (layered)
        g.endTransparencyLayer();
}

juce::Rectangle<float> HorizontalButton::getCaptionBox (juce::Rectangle<float> area)
{
    // The side margin is the smaller of a quarter of the height and a tenth of the width: 100 by
    // 24 loses 6 on either side and 1 at top and bottom, leaving 88 by 22.
    return area.reduced (juce::jmin (area.getHeight() * 0.25f, area.getWidth() * 0.1f), 1.0f);
}

// Returns a reference to the cached layout, which the next call may replace. The test for empty
// lines also covers the first call, when nothing has been fitted yet.
const TextFit& HorizontalButton::fitCaption (juce::Rectangle<float> area)
{
    const auto box = getCaptionBox (area);
    const auto caption = getButtonText();
    if (caption != fitted.text || box != fitted.box || fontHeight != fitted.fontHeight || fitted.fit.lines.isEmpty())
    {
        // The lower limit must not exceed the wanted height, so a font set below 8 is its own
        // minimum.
        const auto smallest = juce::jmin (8.0f, fontHeight);
        fitted = { caption, box, fontHeight,
                   fitText (caption, makeFont (fontHeight, true), box, smallest, fontHeight,
                            { 0.5f, juce::jmax (smallest, fontHeight * 0.75f), 0 }) };
    }
    return fitted.fit;
}
