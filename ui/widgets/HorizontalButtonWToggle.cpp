/*
 * Draws a pill button that shares its area with a small round switch holding a state of its own.
 * Painting places the switch rectangle, and the mouse handlers test points against it to decide
 * whether an event belongs to juce::Button or flips switchState. Those handlers also record the
 * mouse position, which painting reads back to pick hover colours and the pressed look. Icons are
 * kept as SVG text beside their drawables, so a theme refresh can rebuild them in the new colours.
 */
#include "ui/widgets/HorizontalButtonWToggle.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/IconRecolouring.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

namespace
{
// The first path has no fill and paints nothing; the second is the visible chevron, pointing down
// because y grows downwards in SVG.
const char* const chevronSvgText =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
    R"(<path d="M0 0h24v24H0z" fill="none"/>)"
    R"(<path fill="white" d="M20.13 7.67L21.9 9.44 12 19.34l-9.9-9.9 1.77-1.77L12 15.8z"/>)"
    R"(</svg>)";

juce::ColourGradient gradient (juce::Colour a, juce::Colour b, juce::Rectangle<float> r)
{
    return juce::ColourGradient (a, r.getX(), r.getY(), b, r.getRight(), r.getBottom(), false);
}
} // namespace

HorizontalButtonWToggle::HorizontalButtonWToggle (const juce::String& name)
    : juce::Button (name), onText (name), offText (name)
{
    setClickingTogglesState (true);
    // The painted result is cached as an image, so a change to any drawn state stays invisible
    // until repaint() is called.
    setBufferedToImage (true);
    loadDefaultIcons();
}

HorizontalButtonWToggle::~HorizontalButtonWToggle() = default;

void HorizontalButtonWToggle::setStateTexts (const juce::String& newOffText, const juce::String& newOnText)
{
    offText = newOffText;
    onText = newOnText;
    setButtonText (getToggleState() ? onText : offText);
}

void HorizontalButtonWToggle::setIconSvg (const juce::String& svgText)
{
    captionIconSvg = svgText;
    captionIconDrawable = createRecolouredDrawable (svgText, ThemeColours::textOnTheme);
    repaint();
}

void HorizontalButtonWToggle::setSwitchState (bool state, bool notify)
{
    if (state == switchState)
        return;
    switchState = state;
    if (notify && onSwitchChanged)
        onSwitchChanged (state);
    repaint();
}

void HorizontalButtonWToggle::setChevronState (bool state, bool notify)
{
    // Both modes share switchState, so a value already set through setSwitchState counts as no
    // change here and fires no callback.
    if (state == switchState)
        return;
    switchState = state;
    if (notify && onChevronChanged)
        onChevronChanged (state);
    repaint();
}

void HorizontalButtonWToggle::setFontHeight (float height)
{
    fontHeight = height;
    repaint();
}

void HorizontalButtonWToggle::refreshTheme()
{
    powerDrawable = createRecolouredDrawable (powerSvg, ThemeColours::textOnTheme);
    chevronDrawable = createRecolouredDrawable (chevronSvg, ThemeColours::textOnTheme);
    captionIconDrawable = createRecolouredDrawable (captionIconSvg, ThemeColours::textOnTheme);
    repaint();
}

void HorizontalButtonWToggle::loadDefaultIcons()
{
    powerSvg = ToggleIconButtonComponent::defaultIconSvg;
    chevronSvg = chevronSvgText;
    refreshTheme();
}

float HorizontalButtonWToggle::fitFontHeightToWidth (const juce::String& text, float maxWidth, float startHeight)
{
    if (startHeight <= 9.0f)
        return 9.0f;
    for (auto h = startHeight; h > 9.0f; h -= 0.5f)
        if (makeFont (h, true).getStringWidthFloat (text) <= maxWidth)
            return h;
    return 9.0f;
}

bool HorizontalButtonWToggle::isInSwitch (juce::Point<float> position) const
{
    return switchVisible && switchBounds.contains (position);
}

void HorizontalButtonWToggle::mouseMove (const juce::MouseEvent& e)
{
    mousePosition = e.position;
    const auto over = isInSwitch (e.position);
    // Repaints only when the pointer crosses the switch's edge, not on each move.
    if (over != switchHover)
    {
        switchHover = over;
        repaint();
    }
    juce::Button::mouseMove (e);
}

void HorizontalButtonWToggle::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    mousePosition.reset();
    if (std::exchange (switchHover, false))
        repaint();
}

void HorizontalButtonWToggle::mouseDown (const juce::MouseEvent& e)
{
    mousePosition = e.position;
    pressOnSwitch = isInSwitch (e.position);
    if (! pressOnSwitch)
    {
        juce::Button::mouseDown (e);
        return;
    }

    // The state flips before the callback runs, so a callback that reads getSwitchState() already
    // sees the new value.
    switchState = ! switchState;
    const auto& callback = switchMode == SwitchMode::chevron ? onChevronChanged : onSwitchChanged;
    if (callback)
        callback (switchState);
    repaint();
}

void HorizontalButtonWToggle::mouseDrag (const juce::MouseEvent& e)
{
    mousePosition = e.position;
    // Button::mouseDrag would put the button into its down state, and the release would then count
    // as a click on the button. Withholding it keeps a press that began on the switch from
    // toggling the button as well.
    if (! pressOnSwitch)
        juce::Button::mouseDrag (e);
}

void HorizontalButtonWToggle::mouseUp (const juce::MouseEvent& e)
{
    mousePosition = e.position;
    if (isInSwitch (e.position))
        return;
    juce::Button::mouseUp (e);
}

// The whole rectangle takes the mouse, including the corners outside the rounded pill.
bool HorizontalButtonWToggle::hitTest (int x, int y) { return getLocalBounds().contains (x, y); }

void HorizontalButtonWToggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace ThemeColours;

    const auto x0 = 0.0f, y0 = 0.0f, w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> content (x0, y0, w, h);

    // The switch is 24 square, 4 from the right edge and centred vertically. At 200 by 40 it sits
    // at x 172, y 8; the caption area then starts at 4 and is 168 wide, ending exactly where the
    // switch begins.
    if (switchVisible)
        switchBounds = { x0 + w - 28.0f, y0 + h / 2.0f - 12.0f, 24.0f, 24.0f };
    const auto captionX = switchVisible ? x0 + 4.0f : x0;
    const auto captionWidth = switchVisible ? w - 32.0f : w;

    const auto on = getToggleState();
    const auto hover = highlighted && isEnabled();
    const auto corner = h / 2.0f;
    const auto mouseInSwitch = mousePosition.has_value() && isInSwitch (*mousePosition);

    // Disabled wins over pressed, and a press with the pointer on the switch does not dim the
    // button. The layer fades fill, outline and caption as one picture, so overlapping parts don't
    // show through each other; it must be ended on the way out.
    const auto opacity = ! isEnabled() ? 0.5f : (down && ! mouseInSwitch ? 0.8f : 1.0f);
    const auto layered = opacity < 1.0f;
    if (layered)
        g.beginTransparencyLayer (opacity);

    // Insetting by 0.7, half the 1.4 stroke, keeps the outline inside the component's bounds.
    const juce::Rectangle<float> inset (x0 + 0.7f, y0 + 0.7f, juce::jmax (w - 1.4f, 0.0f), juce::jmax (h - 1.4f, 0.0f));
    if (on)
        g.setGradientFill (gradient (accentPrimaryA85V8, accentPrimaryBrightA75V3, content));
    else if (hover)
        g.setGradientFill (gradient (accentPrimaryA75V3, accentPrimaryBrightA65, content));
    else
        g.setColour (backgroundTintedV5);
    g.fillRoundedRectangle (inset, corner);

    g.setGradientFill (on ? gradient (secondaryA310bdV2, secondary5c1ce3V2, content)
                          : gradient (accentSecondaryV6, accentPrimaryV21, content));
    g.drawRoundedRectangle (inset, corner, 1.4f);

    const auto captionColour = textOnThemeCopyV19;
    const auto caption = getButtonText();
    if (captionIconDrawable != nullptr)
    {
        // Reserves the icon at its largest, fontHeight + 2, plus the gap of 4. With a height of 16
        // and a caption area of 168, the text gets 146. If the text shrinks, the icon shrinks with
        // it.
        const auto fh = fitFontHeightToWidth (caption, captionWidth - fontHeight - 6.0f, fontHeight);
        const auto font = makeFont (fh, true);
        const auto s = fh + 2.0f;
        const auto tw = font.getStringWidthFloat (caption);
        const auto sx = captionX + captionWidth / 2.0f - (s + 4.0f + tw) / 2.0f;
        if (auto icon = createRecolouredCopy (captionIconDrawable.get(), captionColour))
            icon->drawWithin (g, { sx, y0 + h / 2.0f - s / 2.0f, s, s }, juce::RectanglePlacement::centred, 1.0f);
        g.setColour (captionColour);
        g.setFont (font);
        // The extra 4 of width absorbs the rounding to whole pixels, which could otherwise cut the
        // caption short with an ellipsis.
        g.drawText (caption, juce::Rectangle<float> (sx + s + 4.0f, y0, tw + 4.0f, h).toNearestInt(),
                    juce::Justification::centredLeft, true);
    }
    else
    {
        const auto fh = fitFontHeightToWidth (caption, captionWidth - 4.0f, fontHeight);
        g.setColour (captionColour);
        g.setFont (makeFont (fh, true));
        g.drawText (caption, juce::Rectangle<float> (captionX, y0, captionWidth, h).toNearestInt(),
                    juce::Justification::centred, true);
    }

    if (switchVisible)
        drawSwitch (g, highlighted);

    if (layered)
        g.endTransparencyLayer();
}

void HorizontalButtonWToggle::drawSwitch (juce::Graphics& g, bool highlighted)
{
    using namespace ThemeColours;

    const auto s = switchBounds;
    const auto hovered = highlighted && mousePosition.has_value() && s.contains (*mousePosition);

    // A disc one pixel larger than the switch goes down first, leaving a rim between it and the
    // pill.
    g.setColour (backgroundTintedV5);
    g.fillEllipse (s.expanded (1.0f));

    const juce::Rectangle<float> inner (s.getX() + 0.7f, s.getY() + 0.7f, juce::jmax (s.getWidth() - 1.4f, 0.0f),
                                        juce::jmax (s.getHeight() - 1.4f, 0.0f));
    if (switchState)
        g.setGradientFill (gradient (accentPrimaryA85V8, accentPrimaryBrightA75V3, s));
    else if (hovered)
        g.setGradientFill (gradient (accentPrimaryA50, accentPrimaryBrightA40, s));
    else
        g.setColour (backgroundTintedV5);
    g.fillEllipse (inner);

    if (switchState)
        g.setGradientFill (gradient (secondaryA310bdV2, secondary5c1ce3V2, s));
    else if (hovered)
        g.setGradientFill (gradient (accentSecondaryBrightV2, primaryD835ffV2, s));
    else
        g.setGradientFill (gradient (accentSecondaryV6, accentPrimaryV21, s));
    g.drawEllipse (inner, 1.4f);

    const auto* icon = switchMode == SwitchMode::chevron ? chevronDrawable.get() : powerDrawable.get();
    // The 6 pixel inset leaves a 12 by 12 glyph in the 24 pixel switch.
    if (auto copy = createRecolouredCopy (icon, textOnThemeCopyV12))
        copy->drawWithin (g,
                          { s.getX() + 6.0f, s.getY() + 6.0f, juce::jmax (s.getWidth() - 12.0f, 0.0f),
                            juce::jmax (s.getHeight() - 12.0f, 0.0f) },
                          juce::RectanglePlacement::centred, 1.0f);
}
