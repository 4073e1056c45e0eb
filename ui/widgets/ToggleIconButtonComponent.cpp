/*
 * Paints a toggle button in one of several styles, with a recoloured SVG icon and an optional
 * pulse. paintButton works in layers: the style's background and outline, the icon, the pulse,
 * then a hover or press tint. While the pulse is enabled a timer advances its phase and asks for
 * repaints. The button is buffered to an image, so a change in looks shows only after a repaint,
 * which is why the setters request one.
 */
#include "ui/widgets/ToggleIconButtonComponent.h"

#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/IconRecolouring.h"

const char* const ToggleIconButtonComponent::defaultIconSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
    R"(<path d="M0 0h24v24H0z" fill="none"/>)"
    R"(<path fill="white" d="M13 3h-2v10h2V3zm4.83 2.17l-1.42 1.42C17.99 7.86 19 9.81 19 12c0 3.87-3.13 7-7 7s-7-3.13-7-7c0-2.19 1.01-4.14 2.58-5.42L6.17 5.17C4.23 6.82 3 9.26 3 12c0 4.97 4.03 9 9 9s9-4.03 9-9c0-2.74-1.23-5.18-3.17-6.83z"/>)"
    R"(</svg>)";

namespace
{
// At 16 ms a tick, steps of 0.0167 add up to 1 in about 60 ticks, close to a second, and 30 ticks
// last 480 ms.
constexpr int pulseIntervalMs = 16;
constexpr float pulseStep = 0.0167f;
constexpr int pulseRestTicks = 30;

juce::ColourGradient gradient (juce::Colour a, float ax, float ay, juce::Colour b, float bx, float by)
{
    return juce::ColourGradient (a, ax, ay, b, bx, by, false);
}
} // namespace

ToggleIconButtonComponent::ToggleIconButtonComponent() : juce::Button ("PowerToggle")
{
    setClickingTogglesState (true);
    setBufferedToImage (true);
    setIconSvg (defaultIconSvg);
}

// Ends the callbacks before the pulse state they use is destroyed.
ToggleIconButtonComponent::~ToggleIconButtonComponent() { stopTimer(); }

void ToggleIconButtonComponent::setButtonStyle (int newStyle)
{
    style = newStyle;
    repaint();
}

// The same text again costs nothing. An empty text is stored, but the drawable built last stays in
// use.
void ToggleIconButtonComponent::setIconSvg (const juce::String& svgText)
{
    if (svgText == iconSvg)
        return;
    iconSvg = svgText;
    rebuildIconDrawable();
}

void ToggleIconButtonComponent::setIconPadding (float padding)
{
    iconPadding = padding;
    repaint();
}

void ToggleIconButtonComponent::setPulseEnabled (bool enabled)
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
        // Removes the last pulse disc from the buffered image, as no further tick will do it.
        // Starting needs no repaint because timerCallback asks for one.
        repaint();
    }
}

void ToggleIconButtonComponent::refreshTheme()
{
    // The drawable was built with the former theme's colour, so a repaint alone would not be
    // enough.
    rebuildIconDrawable();
    repaint();
}

void ToggleIconButtonComponent::rebuildIconDrawable()
{
    if (iconSvg.isEmpty())
        return;
    iconDrawable = createRecolouredDrawable (iconSvg, ThemeColours::textOnThemeCopyV12);
    if (iconDrawable != nullptr)
        repaint();
}

void ToggleIconButtonComponent::timerCallback()
{
    if (pulse.tick (pulseStep, pulseRestTicks))
        repaint();
}

void ToggleIconButtonComponent::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace ThemeColours;

    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto on = getToggleState();
    // Styles outside 1 to 6 fall back to 0, the default look, so the tests after the switch need
    // to know only these seven values.
    const auto drawnStyle = (style >= 1 && style <= 6) ? style : 0;

    // The inset is half the 1.4 outline, which keeps the stroke inside the button: at a width of
    // 25 the frame runs from 0.7 to 24.3 and the stroke reaches 0 and 25.
    const juce::Rectangle<float> frame (0.7f, 0.7f, juce::jmax (W - 1.4f, 0.0f), juce::jmax (H - 1.4f, 0.0f));
    const auto iw = frame.getWidth(), ih = frame.getHeight();
    const juce::Rectangle<float> overlay (0.0f, 0.0f, W, H);

    const auto accentFill = gradient (accentPrimaryA85V8, 0.0f, 0.0f, accentPrimaryBrightA75V3, W, H);
    const auto onOutline = gradient (secondaryA310bdV2, 0.0f, 0.0f, secondary5c1ce3V2, W, H);
    const auto offOutline = gradient (accentSecondaryV6, 0.0f, 0.0f, accentPrimaryV21, W, H);

    // Defaults that a style may replace in the switch. They are read afterwards, by drawIcon and
    // by the final tint.
    auto iconColour = textOnThemeCopyV12;
    auto downColour = fixedBlackA20V2;
    auto hoverColour = fixedWhiteA10V2;

    // Captures by reference, so it uses the iconColour in force when it is called, not the one at
    // this point. It recolours a copy, leaving iconDrawable unchanged for the next paint. Padding
    // that leaves no room draws no icon.
    const auto drawIcon = [&]
    {
        const auto p = iconPadding;
        const juce::Rectangle<float> area (p, p, juce::jmax (W - 2.0f * p, 0.0f), juce::jmax (H - 2.0f * p, 0.0f));
        if (iconDrawable == nullptr || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
            return;
        if (auto copy = createRecolouredCopy (iconDrawable.get(), iconColour))
            copy->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
    };

    switch (drawnStyle)
    {
        case 1:
        {
            // Both ends of the glass gradient share this x, so it runs straight down.
            const auto cx = 0.7f + iw / 2.0f;
            auto glass = gradient (bg040008V3.withAlpha (0.94f), cx, 0.7f, bg040008V3.withAlpha (0.58f), cx, 0.7f + ih);
            glass.addColour (0.4, secondary5b15b6V6.withAlpha (0.12f));
            glass.addColour (1.0, bg040008V3.withAlpha (0.74f));
            g.setGradientFill (glass);
            g.fillEllipse (frame);

            if (on)
            {
                g.setGradientFill (accentFill);
                g.fillEllipse (frame);
                g.setGradientFill (onOutline);
                g.drawEllipse (frame, 1.4f);
            }
            else
            {
                // Off, hovering adds a faint fill, strengthens the outline and raises the icon's
                // opacity from 0.58 to 0.82. On, only the final tint reacts to the mouse.
                if (highlighted)
                {
                    g.setGradientFill (gradient (accentPrimaryV11.withAlpha (0.16f), 0.0f, 0.0f,
                                                 accentSecondaryV3.withAlpha (0.12f), W, H));
                    g.fillEllipse (frame);
                }
                g.setGradientFill (gradient (bg555555V2.withAlpha (0.76f), 0.0f, 0.0f,
                                             accentPrimaryV11.withAlpha (highlighted ? 0.52f : 0.30f), W, H));
                g.drawEllipse (frame, 1.4f);
                g.setColour (bg555555V2.withAlpha (0.22f));
                // An inner ring 2 pixels inside the frame: at a width of 25 it runs from 2.7 to
                // 22.3.
                g.drawEllipse ({ 2.7f, 2.7f, juce::jmax (iw - 4.0f, 0.0f), juce::jmax (ih - 4.0f, 0.0f) }, 0.7f);
                iconColour = textOnThemeCopyV12.withAlpha (highlighted ? 0.82f : 0.58f);
            }
            hoverColour = fixedWhiteA10V2.withMultipliedAlpha (0.55f);
            break;
        }
        case 2:
        {
            g.setGradientFill (gradient (panelTintA34, 0.7f, 0.7f, panel3f1e4fA48, 0.7f + iw, 0.7f + ih));
            g.fillRoundedRectangle (frame, 15.0f);
            auto outline = gradient (accentSecondaryMutedA52, 0.7f, 0.7f, secondary6b1ae5A96, 0.7f + iw, 0.7f + ih);
            outline.addColour (0.08, colourDcdcdcA60);
            outline.addColour (0.87, colour747474A70);
            g.setGradientFill (outline);
            g.drawRoundedRectangle (frame, 15.0f, 1.4f);
            break;
        }
        // An outline without a fill, so whatever lies behind the button shows through. Its tints
        // come from the text colour instead of fixed black and white.
        case 3:
            g.setColour (textOnTheme.withAlpha (0.35f));
            g.drawEllipse (frame, 1.4f);
            downColour = textOnTheme.withAlpha (0.15f);
            hoverColour = textOnTheme.withAlpha (0.08f);
            break;
        // The accent fill is there in both states; only the outline tells on from off.
        case 4:
            g.setColour (backgroundTintedV5);
            g.fillEllipse (frame);
            g.setGradientFill (accentFill);
            g.fillEllipse (frame);
            if (on)
            {
                g.setColour (textOnTheme);
                g.drawEllipse (frame, 2.5f);
            }
            else
            {
                g.setGradientFill (onOutline);
                g.drawEllipse (frame, 1.4f);
            }
            break;
        // Looks the same on and off.
        case 5:
            g.setColour (backgroundTintedV5);
            g.fillEllipse (frame);
            g.setGradientFill (offOutline);
            g.drawEllipse (frame, 1.4f);
            break;
        case 6:
            if (down)
            {
                g.setColour (fixedBlackA20V2.withMultipliedAlpha (0.6f));
                g.fillRoundedRectangle (overlay, 15.0f);
            }
            else if (highlighted)
            {
                g.setColour (fixedWhiteA10V2.withMultipliedAlpha (0.45f));
                g.fillRoundedRectangle (overlay, 15.0f);
            }
            // This style has no frame and has already drawn its tint under the icon, so it returns
            // before the pulse and the shared tint.
            drawIcon();
            return;
        default:
            g.setColour (backgroundTintedV5);
            g.fillEllipse (frame);
            // On takes precedence over hovering, so the weaker hover fill appears only while off.
            if (on)
            {
                g.setGradientFill (accentFill);
                g.fillEllipse (frame);
            }
            else if (highlighted)
            {
                g.setGradientFill (gradient (accentPrimaryA50, 0.0f, 0.0f, accentPrimaryBrightA40, W, H));
                g.fillEllipse (frame);
            }
            g.setGradientFill (on ? onOutline : offOutline);
            g.drawEllipse (frame, 1.4f);
            break;
    }

    drawIcon();

    // The disc grows with the phase up to 1.4 short of the edge: at a width of 25 the radius is
    // 11.1 * phase. It is drawn over the icon, only while off and only in styles 0 and 1.
    const auto r = (W / 2.0f - 1.4f) * pulse.phase;
    if ((drawnStyle == 0 || drawnStyle == 1) && pulse.enabled && ! on && r > 0.0f)
    {
        const auto p = pulse.phase;
        // Opacity holds at 0.85 for the first quarter, then falls evenly to 0 at phase 1. At 0.625
        // it is 0.85 * (1 - 0.375 / 0.75) = 0.425.
        const auto a = p < 0.25f ? 0.85f : 0.85f * (1.0f - (p - 0.25f) / 0.75f);
        g.setGradientFill (gradient (accentPrimaryA85V8.withAlpha (a), W / 2.0f - r, H / 2.0f - r,
                                     accentPrimaryBrightA75V3.withAlpha (a), W / 2.0f + r, H / 2.0f + r));
        g.fillEllipse (W / 2.0f - r, H / 2.0f - r, 2.0f * r, 2.0f * r);
    }

    if (down || highlighted)
    {
        g.setColour (down ? downColour : hoverColour);
        // The tint follows the style's shape; an ellipse would leave the corners of style 2's
        // panel untinted.
        if (drawnStyle == 2)
            g.fillRoundedRectangle (overlay, 15.0f);
        else
            g.fillEllipse (overlay);
    }
}
