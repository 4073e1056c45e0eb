/*
 * Paints scroll bars, toggles, tick boxes and sliders by hand, and colours menus, combo boxes and
 * tooltips through ids. The constructor copies those id colours once, so they stay as they were
 * until set again, while the draw methods read ThemeColours at each paint. A toggle sizes its box
 * and hands it to the tick box method, then writes its text. Linear sliders ask two static helpers
 * for their direction and thickness; rotary sliders work from angles alone.
 */
#include "ui/widgets/AppDesLookAndFeel.h"

#include "ui/foundation/ColourAlpha.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

AppDesLookAndFeel::AppDesLookAndFeel() : buttonFont (makeFont (18.0f))
{
    using namespace ThemeColours;
    // The last argument is an alpha byte: 0x4c is 76 of 255, about 30 per cent opaque, and the
    // tooltip's 0xcf is about 81 per cent.
    setColour (juce::PopupMenu::backgroundColourId, withAlphaByte (bg000000V2, 0x4c));
    setColour (juce::PopupMenu::textColourId, textOnTheme);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffa6dbff));
    setColour (juce::PopupMenu::highlightedTextColourId, textOnTheme);
    setColour (juce::PopupMenu::headerTextColourId, accentPrimaryV11);
    setColour (juce::ComboBox::backgroundColourId, withAlphaByte (bg000000V2, 0x4c));
    setColour (juce::ComboBox::textColourId, textOnTheme);
    setColour (juce::ComboBox::outlineColourId, greyMid);
    setColour (juce::ComboBox::buttonColourId, accentPrimaryV11);
    setColour (juce::ComboBox::arrowColourId, textOnTheme);
    setColour (juce::ComboBox::focusedOutlineColourId, accentPrimaryV11);
    setColour (juce::ScrollBar::thumbColourId, withAlphaByte (textOnTheme, 0x4c));
    setColour (juce::ScrollBar::trackColourId, fixedTransparentV6);
    setColour (juce::TooltipWindow::textColourId, textOnTheme);
    setColour (juce::TooltipWindow::backgroundColourId, withAlphaByte (bg000000V2, 0xcf));
    setColour (juce::TooltipWindow::outlineColourId, accentPrimaryV11);
}

// Every style not listed counts as vertical, and drawLinearSlider then runs its track from bottom
// to top.
bool AppDesLookAndFeel::isHorizontalStyle (juce::Slider::SliderStyle style) noexcept
{
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar ||
           style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
}

// The walk starts at the parent, so the slider's own name has no say. Each ancestor is judged
// alone: one named "ControlPass" is passed over, but a "Control" further up still gives true. The
// match is case-sensitive, and since the walk runs at each paint, renaming an ancestor changes the
// look at the next one.
bool AppDesLookAndFeel::isInControlMode (const juce::Component& slider)
{
    for (auto* ancestor = slider.getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
    {
        const auto& name = ancestor->getName();
        if (name.contains ("Control") && ! name.contains ("Pass"))
            return true;
    }
    return false;
}

void AppDesLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    // The start position and size run along the scrolling direction; across it the thumb fills the
    // whole bar.
    const auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                                           : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height);
    // A thumb of 150 pixels still gets the accent colour; from 151 on it takes fixedTransparentV6
    // instead.
    g.setColour (thumbSize > 150 ? ThemeColours::fixedTransparentV6 : ThemeColours::accentPrimaryV11);
    const auto thickness = (float) (isScrollbarVertical ? width : height);
    // Half the bar's thickness as corner radius makes the thumb's ends semicircles.
    g.fillRoundedRectangle (thumb.toFloat(), thickness * 0.5f);
}

// One font, made at construction, serves every text button whatever its height.
juce::Font AppDesLookAndFeel::getTextButtonFont (juce::TextButton&, int) { return buttonFont; }

void AppDesLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // The box is 15 pixels from a button height of 20 upwards and three quarters of the height
    // below that, so a height of 16 gives 12. The same number becomes the font height, which keeps
    // box and text in proportion.
    const auto size = juce::jmin (15.0f, (float) button.getHeight() * 0.75f);
    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - size) * 0.5f, size, size, button.getToggleState(),
                 button.isEnabled(), highlighted, down);

    // Set after the tick box is drawn, because drawTickBox leaves its own colour in the graphics
    // context.
    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (makeFont (size));
    // setOpacity changes the alpha of the current colour, so it has to come after setColour.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // With a 15 pixel box, which spans 4 to 19, the text starts at 25 and so keeps 6 pixels clear
    // of it.
    g.drawFittedText (button.getButtonText(),
                      button.getLocalBounds().withTrimmedLeft (juce::roundToInt (size) + 10).withTrimmedRight (2),
                      juce::Justification::centredLeft, 10);
}

// The enabled, highlighted and down flags are ignored, so a disabled toggle dims its text but not
// its box.
void AppDesLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                     bool ticked, bool, bool, bool)
{
    const juce::Rectangle<float> box (x, y, w, h);
    g.setColour (ticked ? ThemeColours::accentPrimaryV11 : juce::Colour (0xff666666));
    g.drawRoundedRectangle (box, 3.0f, ticked ? 1.5f : 1.0f);

    if (ticked)
    {
        auto tick = getTickShape (0.75f);
        const auto area = box.reduced (2.0f, 3.0f);
        // False lets the tick stretch to the area without keeping its proportions. A 15 by 15 box
        // leaves it 11 by 9.
        tick.applyTransform (tick.getTransformToScaleToFit (
            area.getX(), area.getY(), juce::jmax (0.0f, area.getWidth()), juce::jmax (0.0f, area.getHeight()), false));
        g.setColour (ThemeColours::accentPrimaryV11);
        g.fillPath (tick);
    }
}

void AppDesLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto horizontal = isHorizontalStyle (style);
    const auto controlMode = isInControlMode (slider);
    const auto depth = (float) (horizontal ? height : width);
    // For a depth of 10 the track is 6 thick in control mode and 3 otherwise; the caps of 8 and 4
    // both take over from a depth of about 13.3.
    const auto trackThickness = controlMode ? juce::jmin (0.6f * depth, 8.0f) : juce::jmin (0.3f * depth, 4.0f);

    // Start is the minimum end, left or bottom, and end the maximum one. The value line and the
    // scale marks both build on this order.
    const auto start = horizontal ? juce::Point<float> ((float) x, (float) y + (float) height * 0.5f)
                                  : juce::Point<float> ((float) x + (float) width * 0.5f, (float) (y + height));
    const auto end = horizontal ? juce::Point<float> ((float) (x + width), (float) y + (float) height * 0.5f)
                                : juce::Point<float> ((float) x + (float) width * 0.5f, (float) y);

    juce::Path track;
    track.startNewSubPath (start);
    track.lineTo (end);
    g.setColour (juce::Colour (0x66666666));
    g.strokePath (track, { trackThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded });

    // sliderPos is already a pixel coordinate along the direction of travel, so it is used without
    // scaling; the other coordinate comes from the track.
    const auto valuePoint =
        horizontal ? juce::Point<float> (sliderPos, start.y) : juce::Point<float> (start.x, sliderPos);
    // A disabled slider loses only its value line; track, marks and thumb are still drawn.
    if (slider.isEnabled())
    {
        juce::Path value;
        value.startNewSubPath (start);
        value.lineTo (valuePoint);
        g.setColour (ThemeColours::accentPrimaryV11);
        // At 80 per cent of the track's thickness the value line leaves a rim: on a 4 pixel track,
        // 0.4 on each side.
        g.strokePath (value, { trackThickness * 0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded });
    }

    g.setColour (ThemeColours::greyMid.withAlpha ((juce::uint8) 0x99));
    // Marks at the quarters of the travel, 8 pixels below a horizontal track or to the right of a
    // vertical one. For a vertical slider end.y - start.y is negative, so the fractions climb from
    // the bottom.
    for (const auto fraction : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        if (horizontal)
            g.fillRoundedRectangle (start.x + fraction * (end.x - start.x), start.y + 8.0f, 1.2f, 6.0f, 0.5f);
        else
            g.fillRoundedRectangle (start.x + 8.0f, start.y + fraction * (end.y - start.y), 6.0f, 1.2f, 0.5f);
    }

    const auto thumbSize = controlMode ? 12.0f : 8.0f;
    // The thumb sits 10 pixels to the side of the track, over the marks, not on the line itself.
    const auto thumbCentre = horizontal ? valuePoint.translated (0.0f, 10.0f) : valuePoint.translated (10.0f, 0.0f);
    const auto thumb = juce::Rectangle<float> (thumbSize, thumbSize).withCentre (thumbCentre);
    g.setColour (juce::Colour (0xfff5f5f5));
    g.fillEllipse (thumb);
    g.setColour (juce::Colour (0xffa6a6a6));
    g.drawEllipse (thumb, 1.2f);
    g.setColour (ThemeColours::accentPrimaryV11);
    // The accent core is 6 pixels smaller than the thumb: 6 across in control mode, 2 otherwise.
    g.fillEllipse (thumb.reduced (3.0f).withSizeKeepingCentre (juce::jmax (thumbSize - 6.0f, 0.0f),
                                                               juce::jmax (thumbSize - 6.0f, 0.0f)));
}

void AppDesLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                          float startAngle, float endAngle, juce::Slider& slider)
{
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (10.0f);
    const auto bounds = juce::Rectangle<float> (area.getX(), area.getY(), juce::jmax (0.0f, area.getWidth()),
                                                juce::jmax (0.0f, area.getHeight()));
    const auto centre = juce::Rectangle<int> (x, y, width, height).toFloat().getCentre();
    // A 60 by 60 area shrinks to 40 by 40 and gives a radius of about 15.4. The centre comes from
    // the unreduced area, so it stays in the middle even when the reduced one has no size left.
    const auto radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2.6f;
    // position runs from 0 to 1, so 0.5 lands halfway between the two end angles.
    const auto valueAngle = startAngle + position * (endAngle - startAngle);

    juce::Path background;
    background.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, startAngle, endAngle, true);
    g.setColour (ThemeColours::greyMid.withAlpha ((juce::uint8) 0x4c));
    g.strokePath (background, { 7.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });

    // A disabled knob ends here, with the background arc but neither value nor dot.
    if (! slider.isEnabled())
        return;

    juce::Path value;
    value.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, startAngle, valueAngle, true);
    g.setColour (ThemeColours::accentPrimaryV11);
    g.strokePath (value, { 6.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });

    // JUCE measures arc angles clockwise from twelve o'clock, cos and sin from the x axis, hence
    // the quarter turn back. A valueAngle of 0 becomes minus half pi, which puts the dot straight
    // above the centre.
    const auto angle = valueAngle - juce::MathConstants<float>::halfPi;
    const juce::Point<float> dot (centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle));
    g.setColour (ThemeColours::bg060010V5);
    g.fillEllipse (juce::Rectangle<float> (3.5f, 3.5f).withCentre (dot));
}
