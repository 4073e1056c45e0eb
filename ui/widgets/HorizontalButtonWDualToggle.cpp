/*
 * Draws and runs one pill-shaped toggle button that carries extra press areas: a chevron, two
 * switches and a row of actions. Each paint measures the caption, lays out the areas from the
 * current size and visibility flags, and then decides whether the caption must scroll; the mouse
 * handlers test the pointer against the rectangles which that paint stored. A press on one of
 * these areas flips its state or reports an action through a callback, and other presses go on to
 * the button base class. A timer moves the scrolling caption and runs only while the caption is
 * too wide and the component is showing.
 */
#include "ui/widgets/HorizontalButtonWDualToggle.h"

#include "ui/foundation/CaptionCase.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/IconRecolouring.h"

namespace
{
// Wraps two path strings in a 24 by 24 SVG: the first path has no fill, the second is white. The
// white is a placeholder, since refreshTheme and drawIconControl recolour the icon before it is
// seen.
juce::String iconSvg (const char* firstPath, const char* data)
{
    return juce::String (R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)") +
           R"(<path d=")" + firstPath + R"(" fill="none"/><path fill="white" d=")" + data + R"("/></svg>)";
}

constexpr const char* plainBox = "M0 0h24v24H0z";

// Runs from the top left to the bottom right corner of r, so a small control given its own
// rectangle shows the full colour range instead of a slice of the pill's.
juce::ColourGradient diagonalGradient (juce::Colour a, juce::Colour b, juce::Rectangle<float> r)
{
    return juce::ColourGradient (a, r.getX(), r.getY(), b, r.getRight(), r.getBottom(), false);
}

// The 6 px dot is centred in its 12 px of room, which leaves 3 px free on either side.
constexpr float dirtyMarkRoom = 12.0f, dirtyMarkDiameter = 6.0f;
constexpr float markPatchHeight = 20.0f, markPatchCorner = 4.0f;
// Region numbers shared by hit testing, hover, tooltips and presses. Real regions are 0 or more,
// so a test for >= 0 means "on a control". The actions must stay above the switches, because
// mouseDown treats everything from firstActionRegion up as an action: region 14 is 14 - 10 = 4,
// copy.
constexpr int chevronRegion = 0, firstSwitchRegion = 1, secondSwitchRegion = 2, firstActionRegion = 10;
constexpr float unavailableOpacity = 0.35f;
} // namespace

// A click on the pill flips the toggle state that paintButton reads as "on". The painted result is
// kept as an image, so a change of look needs a repaint() to be seen; the public flags such as
// copyActive, presetDirty and activeSlot do not ask for one themselves.
HorizontalButtonWDualToggle::HorizontalButtonWDualToggle (const juce::String& name)
    : juce::Button (name), captionFont (makeFont (14.0f, true))
{
    setClickingTogglesState (true);
    setBufferedToImage (true);
    loadDefaultIcons();
}

HorizontalButtonWDualToggle::~HorizontalButtonWDualToggle() { stopTimer(); }

// Shared by the three public state setters. Setting the state a control already has does nothing:
// no callback, even with notify true, and no repaint.
void HorizontalButtonWDualToggle::setControlState (IconControl& control, const std::function<void (bool)>& callback,
                                                   bool state, bool notify)
{
    if (state == control.state)
        return;
    // Stored before the callback runs, so a callback that reads the getter sees the new state, and
    // one that sets the same value again returns at once instead of recursing.
    control.state = state;
    if (notify && callback)
        callback (state);
    repaint();
}

void HorizontalButtonWDualToggle::setFirstSwitchState (bool state, bool notify)
{
    setControlState (firstSwitch, onFirstSwitchChanged, state, notify);
}

void HorizontalButtonWDualToggle::setSecondSwitchState (bool state, bool notify)
{
    setControlState (secondSwitch, onSecondSwitchChanged, state, notify);
}

void HorizontalButtonWDualToggle::setChevronState (bool state, bool notify)
{
    setControlState (chevron, onChevronChanged, state, notify);
}

// Leaves control.state alone: a switch that is on stays on while unavailable, although paintButton
// then draws it as off.
void HorizontalButtonWDualToggle::setControlEnabled (IconControl& control, bool enabled)
{
    if (std::exchange (control.enabled, enabled) != enabled)
        repaint();
}

void HorizontalButtonWDualToggle::setFirstSwitchEnabled (bool enabled) { setControlEnabled (firstSwitch, enabled); }

void HorizontalButtonWDualToggle::setSecondSwitchEnabled (bool enabled) { setControlEnabled (secondSwitch, enabled); }

// No repaint is needed, because getTooltip looks the text up when it is asked.
void HorizontalButtonWDualToggle::setActionTooltip (int index, const juce::String& tooltip)
{
    if (index >= 0 && index < numActions)
        actionTooltips[(size_t) index] = tooltip;
}

juce::String HorizontalButtonWDualToggle::getActionTooltip (int index) const
{
    return index >= 0 && index < numActions ? actionTooltips[(size_t) index] : juce::String();
}

void HorizontalButtonWDualToggle::setSlotFilled (int slot, bool filled)
{
    if (slot < 0 || slot >= 4)
        return;
    slotFilled[(size_t) slot] = filled;
    repaint();
}

void HorizontalButtonWDualToggle::setFontHeight (float height)
{
    fontHeight = height;
    repaint();
}

void HorizontalButtonWDualToggle::showActionRow()
{
    actionRowVisible = true;
    repaint();
}

juce::Rectangle<float> HorizontalButtonWDualToggle::getActionBounds (int index) const
{
    return index >= 0 && index < numActions ? actionBounds[(size_t) index] : juce::Rectangle<float>();
}

// Rebuilds each drawable from its kept SVG text rather than recolouring the previous drawable, so
// repeated theme changes do not build on each other. Call it after changing an SVG string, as
// loadDefaultIcons does.
void HorizontalButtonWDualToggle::refreshTheme()
{
    const auto colour = ThemeColours::textOnTheme;
    for (auto* control : { &firstSwitch, &secondSwitch, &chevron })
        control->drawable = createRecolouredDrawable (control->svg, colour);
    for (size_t i = 0; i < (size_t) numActions; ++i)
        actionDrawables[i] = createRecolouredDrawable (actionSvgs[i], colour);
    repaint();
}

void HorizontalButtonWDualToggle::loadDefaultIcons()
{
    firstSwitch.svg = iconSvg (plainBox, "M7.41 15.41L12 10.83l4.59 4.58L18 14l-6-6-6 6z");
    secondSwitch.svg = iconSvg ("M0 0h24v24H0V0z", "M7.41 8.59L12 13.17l4.59-4.58L18 10l-6 6-6-6 1.41-1.41z");
    chevron.svg = iconSvg (plainBox, "M20.13 7.67L21.9 9.44 12 19.34l-9.9-9.9 1.77-1.77L12 15.8z");
    // The slots have no icon; drawActionButton draws their letters instead.
    for (int i = slotA; i <= slotD; ++i)
        actionSvgs[(size_t) i] = {};
    actionSvgs[copy] =
        iconSvg (plainBox, "M16 1H4c-1.1 0-2 .9-2 2v14h2V3h12V1zm3 4H8c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h11c1.1 "
                           "0 2-.9 2-2V7c0-1.1-.9-2-2-2zm0 16H8V7h11v14z");
    actionSvgs[undo] = iconSvg (plainBox, "M12.5 8c-2.65 0-5.05.99-6.9 2.6L2 7v9h9l-3.62-3.62c1.39-1.16 3.16-1.88 "
                                          "5.12-1.88 3.54 0 6.55 2.31 7.6 5.5l2.37-.78C21.08 11.03 17.15 8 12.5 8z");
    actionSvgs[redo] = iconSvg (plainBox, "M18.4 10.6C16.55 8.99 14.15 8 11.5 8c-4.65 0-8.58 3.03-9.96 7.22L3.9 "
                                          "16c1.05-3.19 4.05-5.5 7.6-5.5 1.95 0 3.73.72 5.12 1.88L13 16h9V7l-3.6 3.6z");
    // Must come last: the drawables are made from the strings set above.
    refreshTheme();
}

//==============================================================================
bool HorizontalButtonWDualToggle::isInRegion (int region, juce::Point<float> position) const
{
    // The visibility flags are tested along with the bounds because layOut does not clear the
    // bounds of a hidden control; its old rectangle would otherwise still catch the pointer.
    if (region == chevronRegion)
        return chevronVisible && chevron.bounds.contains (position);
    if (region == firstSwitchRegion)
        return firstSwitchVisible && firstSwitch.bounds.contains (position);
    if (region == secondSwitchRegion)
        return secondSwitchVisible && secondSwitch.bounds.contains (position);
    // A region below the action range gives a negative index here and is rejected, so -1 is in no
    // region.
    const auto action = region - firstActionRegion;
    return actionRowVisible && action >= 0 && action < numActions && ! actionBounds[(size_t) action].isEmpty() &&
           actionBounds[(size_t) action].contains (position);
}

int HorizontalButtonWDualToggle::regionAt (juce::Point<float> position) const
{
    for (const auto region : { chevronRegion, firstSwitchRegion, secondSwitchRegion })
        if (isInRegion (region, position))
            return region;
    for (int i = 0; i < numActions; ++i)
        if (isInRegion (firstActionRegion + i, position))
            return firstActionRegion + i;
    return -1;
}

// Looks for the tip of the control under the pointer. A control with an empty tip falls through to
// the button's own tooltip, as does the rest of the pill.
juce::String HorizontalButtonWDualToggle::getTooltip()
{
    if (mousePosition.has_value())
    {
        const auto position = *mousePosition;
        const std::pair<int, const juce::String*> controls[] { { chevronRegion, &chevronTooltip },
                                                               { firstSwitchRegion, &firstSwitchTooltip },
                                                               { secondSwitchRegion, &secondSwitchTooltip } };
        for (const auto& [region, tip] : controls)
            if (isInRegion (region, position) && tip->isNotEmpty())
                return *tip;
        for (int i = 0; i < numActions; ++i)
            if (isInRegion (firstActionRegion + i, position) && actionTooltips[(size_t) i].isNotEmpty())
                return actionTooltips[(size_t) i];
    }
    return juce::Button::getTooltip();
}

// Repaints only when the pointer crosses from one region to another, so movement inside a control
// costs no redraw. The paint itself works from mousePosition; hoverIndex serves to detect the
// change.
void HorizontalButtonWDualToggle::followPointer (juce::Point<float> position)
{
    mousePosition = position;
    const auto region = regionAt (position);
    if (region != hoverIndex)
    {
        hoverIndex = region;
        repaint();
    }
}

void HorizontalButtonWDualToggle::mouseEnter (const juce::MouseEvent& e)
{
    // The pointer may arrive without moving on the pill (a jump, a touch, a pen): the control under it, and so
    // the tooltip, is known from the enter on.
    followPointer (e.position);
    juce::Button::mouseEnter (e);
}

void HorizontalButtonWDualToggle::mouseMove (const juce::MouseEvent& e)
{
    followPointer (e.position);
    juce::Button::mouseMove (e);
}

void HorizontalButtonWDualToggle::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    // Without this reset, getTooltip and the next paint would go on treating the pointer as being
    // over the last control.
    mousePosition.reset();
    if (std::exchange (hoverIndex, -1) != -1)
        repaint();
}

void HorizontalButtonWDualToggle::mouseDown (const juce::MouseEvent& e)
{
    mousePosition = e.position;
    const auto region = regionAt (e.position);
    // Remembered for the whole gesture, so that mouseDrag can keep a press that began on a control
    // away from the button even after the pointer slides onto the pill.
    pressOnControl = region >= 0;

    if (region == chevronRegion || region == firstSwitchRegion || region == secondSwitchRegion)
    {
        auto& control = region == chevronRegion ? chevron : (region == firstSwitchRegion ? firstSwitch : secondSwitch);
        // Returns without passing the press on, so an unavailable switch does not toggle the pill
        // beneath it.
        if (! control.enabled)
            return;
        const auto& callback = region == chevronRegion
                                   ? onChevronChanged
                                   : (region == firstSwitchRegion ? onFirstSwitchChanged : onSecondSwitchChanged);
        // Flipped before the callback, which therefore receives the new state: a switch that was
        // off reports true. Unlike the setters, a press has no notify option.
        control.state = ! control.state;
        if (callback)
            callback (control.state);
        repaint();
        return;
    }

    if (region >= firstActionRegion)
    {
        // An action keeps no state here. The owner acts on the callback and sets copyActive,
        // activeSlot or the slot fill itself.
        if (onProductStateAction)
            onProductStateAction (static_cast<ProductStateActionButton> (region - firstActionRegion));
        return;
    }

    juce::Button::mouseDown (e);
}

void HorizontalButtonWDualToggle::mouseDrag (const juce::MouseEvent& e)
{
    mousePosition = e.position;
    // The base class takes a drag over the button as pressed, so forwarding one that began on a
    // control would let its release click the pill.
    if (! pressOnControl)
        juce::Button::mouseDrag (e);
}

void HorizontalButtonWDualToggle::mouseUp (const juce::MouseEvent& e)
{
    mousePosition = e.position;
    // Swallows a release over a control, so pressing and releasing there does not click the pill.
    if (regionAt (e.position) >= 0)
        return;
    juce::Button::mouseUp (e);
}

// Accepts the whole rectangle, so the corners outside the rounded ends are clickable too.
bool HorizontalButtonWDualToggle::hitTest (int x, int y) { return getLocalBounds().contains (x, y); }

//==============================================================================
void HorizontalButtonWDualToggle::layOut()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto cy = H / 2.0f;
    auto left = 4.0f, right = W - 5.0f;

    if (chevronVisible)
    {
        chevron.bounds = { 4.0f, cy - 10.0f, 20.0f, 20.0f };
        left = 24.0f;
    }

    if (firstSwitchVisible && secondSwitchVisible)
    {
        // The switches touch each other; 2 x 16 plus a 5 px gap before the caption makes the 37
        // below. A single switch takes 16 + 5 = 21.
        firstSwitch.bounds = { left, cy - 12.0f, 16.0f, 24.0f };
        secondSwitch.bounds = { left + 16.0f, cy - 12.0f, 16.0f, 24.0f };
        left += 37.0f;
    }
    else if (firstSwitchVisible || secondSwitchVisible)
    {
        (firstSwitchVisible ? firstSwitch : secondSwitch).bounds = { left, cy - 12.0f, 16.0f, 24.0f };
        left += 21.0f;
    }

    if (actionRowVisible)
    {
        // Placed from right to left, so redo sits at the end. Redo, undo and copy each leave 3 px
        // on their left, while the four slots touch: 7 x 16 + 3 x 3 = 121 px in all.
        for (int i = numActions - 1; i >= 0; --i)
        {
            actionBounds[(size_t) i] = { right - 16.0f, cy - 12.0f, 16.0f, 24.0f };
            right -= 16.0f;
            if (i >= copy)
                right -= 3.0f;
        }
    }

    // The changed mark keeps its room at the end of the caption area.
    if (presetDirty)
        right -= dirtyMarkRoom;

    // On a narrow pill right can fall below left; the width is then 0, and paintButton skips the
    // caption.
    captionArea = { juce::roundToInt (left), 0, juce::jmax (0, juce::roundToInt (right - left)), juce::roundToInt (H) };
}

// Measures the caption again only when the text or the font height has changed, because this runs
// on every paint, marquee frames included. measuredFontHeight starts at 0, so the first paint with
// the default height measures even an empty text.
void HorizontalButtonWDualToggle::updateCaptionText()
{
    const auto buttonText = getButtonText();
    if (buttonText == measuredText && fontHeight == measuredFontHeight)
        return;

    if (fontHeight != measuredFontHeight)
        captionFont = makeFont (fontHeight, true);
    measuredText = buttonText;
    measuredFontHeight = fontHeight;
    captionText = toUpperCaseCaption (buttonText);
    // Rounded up so the width is not understated: 100.2 becomes 101.
    measuredWidth = captionText.isEmpty() ? 0 : (int) std::ceil (captionFont.getStringWidthFloat (captionText));
    updateScrollState();
}

void HorizontalButtonWDualToggle::startMarqueeTimer() { marquee.startTimer (*this); }

// A caption exactly as wide as its area stands still; one pixel more makes it scroll. An area of
// no width does not scroll. Needs measuredWidth and captionArea to be current.
void HorizontalButtonWDualToggle::updateScrollState()
{
    const auto available = captionArea.getWidth();
    const auto shouldScroll = available > 0 && available < measuredWidth;
    marquee.setScrolling (shouldScroll);

    if (marquee.scrolling && isShowing())
        startMarqueeTimer();
    else
        stopTimer();
}

void HorizontalButtonWDualToggle::timerCallback()
{
    // A hidden parent also makes isShowing() false, so the timer stops itself here even if no
    // visibility callback of this component did it.
    if (! marquee.scrolling || ! isShowing())
    {
        stopTimer();
        return;
    }

    // Only the caption area is redrawn. The changed mark lies outside it and does not move with
    // the text.
    if (marquee.tick (measuredWidth))
        repaint (captionArea);
}

void HorizontalButtonWDualToggle::visibilityChanged()
{
    juce::Button::visibilityChanged();
    if (isShowing())
    {
        if (marquee.scrolling)
            startMarqueeTimer();
    }
    else
    {
        stopTimer();
    }
}

// Joining or leaving a window can change isShowing() without a change of this component's own
// visibility, so the timer is checked here as well.
void HorizontalButtonWDualToggle::parentHierarchyChanged()
{
    juce::Button::parentHierarchyChanged();
    if (isShowing())
    {
        if (marquee.scrolling)
            startMarqueeTimer();
    }
    else
    {
        stopTimer();
    }
}

//==============================================================================
void HorizontalButtonWDualToggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace ThemeColours;

    // The order matters: layOut must run before regionAt is asked below, and the scroll state is
    // settled again after it because the caption area may have changed, for instance when
    // presetDirty or the action row was switched on.
    updateCaptionText();
    layOut();
    updateScrollState();

    const auto W = (float) getWidth(), H = (float) getHeight();
    const juce::Rectangle<float> whole (0.0f, 0.0f, W, H);
    const auto on = getToggleState();
    const auto hover = highlighted && isEnabled();
    // Over a control the pill shows neither its hover face nor its pressed fade, so only the part
    // that would react lights up.
    const auto overControl = mousePosition.has_value() && regionAt (*mousePosition) >= 0;
    const auto pillHover = hover && ! overControl;

    const auto opacity = ! isEnabled() ? 0.5f : (down && ! overControl ? 0.8f : 1.0f);
    // Kept in a variable so that the layer begun here is ended under the same condition at the
    // bottom.
    const auto layered = opacity < 1.0f;
    if (layered)
        g.beginTransparencyLayer (opacity);

    // Inset by 0.7, half of the 1.4 stroke, so the outline is not cut off at the component's edge.
    // The limits keep the size from going negative on a tiny component.
    const juce::Rectangle<float> inset (0.7f, 0.7f, juce::jmax (W - 1.4f, 0.0f), juce::jmax (H - 1.4f, 0.0f));
    // Set before the actions are drawn, since drawActionButton reads it to decide on a patch.
    accentFace = on || pillHover;
    if (on)
        g.setGradientFill (diagonalGradient (accentPrimaryA85V8, accentPrimaryBrightA75V3, whole));
    else if (pillHover)
        g.setGradientFill (diagonalGradient (accentPrimaryA75V3, accentPrimaryBrightA65, whole));
    else
        g.setColour (backgroundTintedV5);
    g.fillRoundedRectangle (inset, H / 2.0f);

    g.setGradientFill (on ? diagonalGradient (secondaryA310bdV2, secondary5c1ce3V2, whole)
                          : diagonalGradient (accentSecondaryV6, accentPrimaryV21, whole));
    g.drawRoundedRectangle (inset, H / 2.0f, 1.4f);

    if (captionText.isNotEmpty() && captionArea.getWidth() >= 1 && captionArea.getHeight() >= 1)
    {
        g.setColour (captionDimmed ? textOnThemeCopyV19.withAlpha (0.55f) : textOnThemeCopyV19);
        g.setFont (captionFont);
        if (! marquee.scrolling)
        {
            g.drawText (captionText, captionArea, juce::Justification::centredLeft, true);
        }
        else
        {
            juce::Graphics::ScopedSaveState state (g);
            // The moving text starts left of the area once the offset grows, so it must be clipped
            // or it would run over the controls.
            g.reduceClipRegion (captionArea);
            // Two copies make the loop seamless: the second follows the first by measuredWidth +
            // gap, so when the offset reaches that sum it stands exactly where the first began.
            // The extra 10 px of width keep the last letter from being cut.
            const auto x = (float) captionArea.getX() - marquee.offset;
            const auto top = (float) captionArea.getY(), height = (float) captionArea.getHeight();
            const auto width = (float) measuredWidth + 10.0f;
            g.drawText (captionText, juce::Rectangle<float> (x, top, width, height), juce::Justification::centredLeft,
                        false);
            g.drawText (captionText,
                        juce::Rectangle<float> (x + (float) measuredWidth + marquee.gap, top, width, height),
                        juce::Justification::centredLeft, false);
        }
    }

    // Cleared on each paint, so the getter does not report a dot from an earlier one.
    dirtyMarkBounds = {};
    if (presetDirty && captionArea.getHeight() >= 1)
    {
        // The dot follows a short caption and stops at the end of the area for a long one. With
        // the area at x = 61 and 201 wide, a 100 px caption puts its centre at 161 + 6 = 167, a
        // 300 px one at 262 + 6 = 268, inside the room layOut kept.
        const auto textEnd = (float) captionArea.getX() + (float) juce::jmin (measuredWidth, captionArea.getWidth());
        dirtyMarkBounds = juce::Rectangle<float> (dirtyMarkDiameter, dirtyMarkDiameter)
                              .withCentre ({ textEnd + dirtyMarkRoom / 2.0f, H / 2.0f });
        g.setColour (accentPrimary);
        g.fillEllipse (dirtyMarkBounds);
    }

    const auto hovering = [&] (juce::Rectangle<float> r)
    { return highlighted && mousePosition.has_value() && r.contains (*mousePosition); };

    if (actionRowVisible)
        for (int i = 0; i < numActions; ++i)
            if (! actionBounds[(size_t) i].isEmpty())
                drawActionButton (g, i, actionBounds[(size_t) i], actionDrawables[(size_t) i].get(),
                                  hovering (actionBounds[(size_t) i]));

    if (chevronVisible)
        drawIconControl (g, chevron.bounds, chevron.state, chevron.drawable.get(), hovering (chevron.bounds), 4.0f,
                         3.0f, true, 0.0f);

    // The offset moves only the icon, 4 px up for the first switch and 4 px down for the second;
    // the press area stays put. An unavailable switch is drawn as off and unhovered inside its own
    // faint layer, which must be closed before the next control is drawn.
    const auto drawSwitch = [&] (const IconControl& control, float verticalOffset)
    {
        if (! control.enabled)
            g.beginTransparencyLayer (unavailableOpacity);
        drawIconControl (g, control.bounds, control.state && control.enabled, control.drawable.get(),
                         control.enabled && hovering (control.bounds), 0.0f, 0.0f, false, verticalOffset);
        if (! control.enabled)
            g.endTransparencyLayer();
    };
    if (firstSwitchVisible)
        drawSwitch (firstSwitch, -4.0f);
    if (secondSwitchVisible)
        drawSwitch (secondSwitch, 4.0f);

    if (layered)
        g.endTransparencyLayer();
}

// Draws the chevron, the switches and the action icons. With background set, a round face and
// outline carry the state and the icon keeps its text colour; without it, the icon itself turns to
// the accent when on or hovered.
void HorizontalButtonWDualToggle::drawIconControl (juce::Graphics& g, juce::Rectangle<float> r, bool state,
                                                   const juce::Drawable* drawable, bool hover, float inset,
                                                   float hoverInset, bool background, float verticalOffset)
{
    using namespace ThemeColours;

    if (background)
    {
        const juce::Rectangle<float> j (r.getX() + 0.7f, r.getY() + 0.7f, juce::jmax (r.getWidth() - 1.4f, 0.0f),
                                        juce::jmax (r.getHeight() - 1.4f, 0.0f));
        g.setColour (backgroundTintedV5);
        g.fillEllipse (j);
        // On wins over hover: a control that is on keeps its stronger fill under the mouse.
        if (state || hover)
        {
            g.setGradientFill (state ? diagonalGradient (accentPrimaryA85V8, accentPrimaryBrightA75V3, r)
                                     : diagonalGradient (accentPrimaryA50, accentPrimaryBrightA40, r));
            g.fillEllipse (j);
        }
        g.setGradientFill (state ? diagonalGradient (secondaryA310bdV2, secondary5c1ce3V2, r)
                                 : diagonalGradient (accentSecondaryV6, accentPrimaryV21, r));
        g.drawEllipse (j, 1.4f);
    }

    // The chevron passes 4 and 3, so its 20 px circle holds a 12 px icon area at rest and 14 px
    // when hovered or on. The switches and actions pass 0 for both and keep their size.
    const auto d = (hover || state) ? hoverInset : inset;
    const juce::Rectangle<float> area (r.getX() + d, r.getY() + d + verticalOffset,
                                       juce::jmax (r.getWidth() - 2.0f * d, 0.0f),
                                       juce::jmax (r.getHeight() - 2.0f * d, 0.0f));
    const auto colour = background ? textOnThemeCopyV12 : ((state || hover) ? accentPrimaryV17 : textOnThemeCopyV12);
    // Recolours a copy, so the stored drawable keeps its theme colour. When no copy comes back, no
    // icon is drawn.
    if (auto icon = createRecolouredCopy (drawable, colour))
        icon->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}

void HorizontalButtonWDualToggle::drawActionButton (juce::Graphics& g, int index, juce::Rectangle<float> r,
                                                    const juce::Drawable* drawable, bool hover)
{
    using namespace ThemeColours;

    // Undo and redo are never active. The slotD limit keeps an activeSlot of 4 or more from
    // marking them, and -1 matches no slot.
    const auto active = (index == copy && copyActive) || (index <= slotD && index == activeSlot);

    // An accent mark would vanish on the accent face: it gets a patch of the plain face behind it.
    if ((active || hover) && accentFace)
    {
        g.setColour (backgroundTintedV5);
        g.fillRoundedRectangle (r.withSizeKeepingCentre (r.getWidth(), markPatchHeight), markPatchCorner);
    }
    drawIconControl (g, r, active, drawable, hover, 0.0f, 0.0f, false, 0.0f);

    // The actions after slot D are finished with their icon; the slots go on to their letter.
    if (index > slotD)
        return;
    g.setFont (makeFont (active ? 19.0f : 15.0f, true));
    // An active or hovered slot takes the accent whether filled or not; otherwise a filled slot is
    // nearly solid and an empty one faint.
    g.setColour ((active || hover) ? accentPrimaryV17
                                   : textOnTheme.withAlpha (slotFilled[(size_t) index] ? 0.92f : 0.55f));
    // Relies on the slots being numbered from 0 in letter order: index 2 gives 'A' + 2 = 'C'.
    g.drawText (juce::String::charToString ((juce::juce_wchar) ('A' + index)), r.toNearestInt(),
                juce::Justification::centred, false);
}
