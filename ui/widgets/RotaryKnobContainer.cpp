/*
 * Keeps three children in step: a rotary slider, a title label below it and an editable value
 * label over its centre. The slider holds the value. Its changes reach the value label through
 * sliderValueChanged, and typed text goes back through applyTypedValue, which prints the slider's
 * value again afterwards. Label text is written without notification, so printing a value is never
 * taken for typing one. A new title or text scale runs resized again, which refits the title, and
 * the nested look-and-feel reads the owner's scale when it draws the arc.
 */
#include "ui/widgets/RotaryKnobContainer.h"

#include "ui/foundation/CaptionCase.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

#include <cmath>

// The order matters: setupSlider hands the look-and-feel to the slider, so that must exist first,
// and setupValueLabel prints the slider's value, so the slider needs its range and value by then.
RotaryKnobContainer::RotaryKnobContainer (const juce::String& labelText) : titleText (toUpperCaseCaption (labelText))
{
    titleLabel.setText (titleText, juce::dontSendNotification);
    knobLookAndFeel = std::make_unique<RotaryKnobLookAndFeel> (*this);
    setupSlider();
    setupTitleLabel();
    setupValueLabel();
    addAndMakeVisible (slider);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (valueLabel);
    updateValueLabel();
}

RotaryKnobContainer::~RotaryKnobContainer()
{
    slider.removeListener (this);
    // The slider outlives this body, so it has to stop using the look-and-feel before reset
    // deletes it.
    slider.setLookAndFeel (nullptr);
    knobLookAndFeel.reset();
}

void RotaryKnobContainer::setupSlider()
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // JUCE measures these angles clockwise from 12 o'clock: 1.2 pi is 216 degrees and 2.8 pi is
    // 504, or 144 on the next turn. The sweep is 288 degrees with a 72 degree gap centred at the
    // bottom, and the middle value points straight up at 2 pi.
    slider.setRotaryParameters (1.2f * juce::MathConstants<float>::pi, 2.8f * juce::MathConstants<float>::pi, true);
    slider.setLookAndFeel (knobLookAndFeel.get());
    slider.setBufferedToImage (true);
    slider.setRange (0.0, 1.0, 0.01);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setNumDecimalPlacesToDisplay (juce::jmax (numDecimalPlaces, 0));
    // A drag of 200 pixels covers the whole range.
    slider.setMouseDragSensitivity (200);
    slider.setDoubleClickReturnValue (true, 0.5);
    slider.addListener (this);
}

void RotaryKnobContainer::setupTitleLabel()
{
    titleLabel.setBufferedToImage (true);
    titleLabel.setFont (makeFont (14.0f, true));
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setBorderSize ({ 0, titleInset, 0, titleInset });
    titleLabel.setEditable (false, false, false);
    applyLabelColours();
    syncTitleColour();
}

void RotaryKnobContainer::setupValueLabel()
{
    valueLabel.setJustificationType (juce::Justification::centred);
    // The exponent makes the value text grow more slowly than the scale: 18 at scale 1, about 31
    // rather than 36 at scale 2. setTextScale repeats this formula, so the two must change
    // together.
    valueLabel.setFont (makeFont (18.0f * std::pow (textScale, 0.8f), true));
    applyLabelColours();
    syncValueLabelColours();
    // A single or double click opens the editor, and losing the focus keeps what was typed, so it
    // still reaches applyTypedValue.
    valueLabel.setEditable (true, true, false);
    valueLabel.onTextChange = [this] { applyTypedValue(); };
    updateValueLabel();
}

// The editing colours equal the resting ones, so opening the editor doesn't change how the value
// looks.
void RotaryKnobContainer::applyLabelColours()
{
    titleLabel.setColour (juce::Label::textColourId, ThemeColours::textOnThemeCopyV11);
    titleLabel.setColour (juce::Label::backgroundColourId, ThemeColours::fixedTransparentV3);

    valueLabel.setColour (juce::Label::textColourId, ThemeColours::textOnThemeCopyV10);
    valueLabel.setColour (juce::Label::textWhenEditingColourId, ThemeColours::textOnThemeCopyV10);
    valueLabel.setColour (juce::Label::backgroundColourId, ThemeColours::fixedTransparentV2);
    valueLabel.setColour (juce::Label::backgroundWhenEditingColourId, ThemeColours::fixedTransparentV2);
    valueLabel.setColour (juce::Label::outlineColourId, ThemeColours::fixedTransparent);
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, ThemeColours::fixedTransparent);
}

// Runs from paint too, so a theme change shows even when refreshTheme wasn't called. It writes
// only on a difference, so a paint with matching colours leaves the label alone.
void RotaryKnobContainer::syncTitleColour()
{
    if (titleLabel.findColour (juce::Label::textColourId) != ThemeColours::textOnThemeCopyV11)
        titleLabel.setColour (juce::Label::textColourId, ThemeColours::textOnThemeCopyV11);
}

void RotaryKnobContainer::syncValueLabelColours()
{
    if (valueLabel.findColour (juce::Label::textColourId) != ThemeColours::textOnThemeCopyV10)
        valueLabel.setColour (juce::Label::textColourId, ThemeColours::textOnThemeCopyV10);
    if (valueLabel.findColour (juce::Label::textWhenEditingColourId) != ThemeColours::textOnThemeCopyV10)
        valueLabel.setColour (juce::Label::textWhenEditingColourId, ThemeColours::textOnThemeCopyV10);
}

void RotaryKnobContainer::setLabelText (const juce::String& text)
{
    const auto upper = toUpperCaseCaption (text);
    titleText = upper;
    // Compared with what the label holds now, not with the previous titleText. resized then fits
    // the new title, starting again from titleText.
    if (upper != titleLabel.getText())
    {
        titleLabel.setText (upper, juce::dontSendNotification);
        resized();
    }
}

void RotaryKnobContainer::setRange (double minimum, double maximum, double interval)
{
    slider.setRange (minimum, maximum, interval);
}

void RotaryKnobContainer::setNumDecimalPlaces (int decimals)
{
    numDecimalPlaces = decimals;
    slider.setNumDecimalPlacesToDisplay (juce::jmax (decimals, 0));
    updateValueLabel();
}

void RotaryKnobContainer::setTextValueSuffix (const juce::String& suffix)
{
    valueSuffix = suffix;
    slider.setTextValueSuffix (suffix);
}

void RotaryKnobContainer::setTextScale (float scale)
{
    textScale = scale;
    valueLabel.setFont (makeFont (18.0f * std::pow (textScale, 0.8f), true));
    resized();
    // The arc and dot take their thickness from the scale, and the slider is buffered to an image,
    // so it needs a repaint even when its bounds stay the same.
    slider.repaint();
}

// JUCE asks the component under the mouse for its tooltip, and the children cover most of the
// knob, so each needs its own copy.
void RotaryKnobContainer::setTooltip (const juce::String& text)
{
    juce::SettableTooltipClient::setTooltip (text);
    slider.setTooltip (text);
    valueLabel.setTooltip (text);
    titleLabel.setTooltip (text);
}

void RotaryKnobContainer::refreshTheme()
{
    applyLabelColours();
    syncTitleColour();
    syncValueLabelColours();

    // An open editor has taken its own colours, so the label's new ones don't reach it. Text
    // already typed keeps its colour as well until applyColourToAllText changes it.
    if (auto* editor = valueLabel.getCurrentTextEditor())
    {
        editor->setColour (juce::TextEditor::textColourId, ThemeColours::textOnThemeCopyV10);
        editor->setColour (juce::CaretComponent::caretColourId, ThemeColours::textOnThemeCopyV10);
        editor->setColour (juce::TextEditor::backgroundColourId, ThemeColours::fixedTransparentV2);
        editor->setColour (juce::TextEditor::outlineColourId, ThemeColours::fixedTransparent);
        editor->setColour (juce::TextEditor::focusedOutlineColourId, ThemeColours::fixedTransparent);
        editor->applyColourToAllText (ThemeColours::textOnThemeCopyV10);
        editor->repaint();
    }

    titleLabel.repaint();
    valueLabel.repaint();
    slider.repaint();
    repaint();
}

juce::String RotaryKnobContainer::formatValue (double value) const
{
    if (numDecimalPlaces != 0)
        return juce::String (value, numDecimalPlaces);
    return juce::String ((juce::int64) std::round (value)); // std::round takes halves away from zero
}

void RotaryKnobContainer::updateValueLabel()
{
    const auto text = formatValue (slider.getValue());
    // Silent, because a notification would run onTextChange and so applyTypedValue.
    if (text != valueLabel.getText())
        valueLabel.setText (text, juce::dontSendNotification);
}

void RotaryKnobContainer::sliderValueChanged (juce::Slider* s)
{
    if (s == &slider)
        updateValueLabel();
}

// Text without a leading number reads as 0 and counts as a typed 0. A value outside the range is
// dropped: with 0 to 1, typing 7 leaves the slider alone.
void RotaryKnobContainer::applyTypedValue()
{
    const auto typed = valueLabel.getText().getDoubleValue();
    if (slider.getMinimum() <= typed && typed <= slider.getMaximum())
        slider.setValue (typed, juce::sendNotificationSync);
    // Needed even after an accepted entry: with an interval of 0.01, typing 0.504 at 0.5 snaps
    // back to 0.5, the slider reports no change, and only this call restores the text.
    updateValueLabel();
}

TextFit RotaryKnobContainer::fitTitle (const juce::String& text, juce::Rectangle<float> box) const
{
    const auto largest = snapFontSize (14.0f * textScale);
    // At scale 1 largest is 14 and wrapping starts at 12; jmin keeps the wrapping size from
    // exceeding the largest.
    const auto wrapFrom = juce::jmin (largest, snapFontSize (12.0f * textScale));
    return fitText (text, makeFont (largest, true), box, 8.0f, largest, { 2.0f, wrapFrom, 0 });
}

float RotaryKnobContainer::snapFontSize (float fitted) { return snapLabelFontSize (fitted, 14.0f); }

// Draws nothing itself. A parent paints before its children, so the labels get the current colours
// before their turn.
void RotaryKnobContainer::paint (juce::Graphics&)
{
    syncTitleColour();
    syncValueLabelColours();
}

// Knob first, then a gap of up to 5, then the title in what is left. With the default sizes, a
// height of 125 gives a knob of 100 and a title at 105, 20 high. At 103 the gap shrinks to 3 and
// the title gets height 0, never a negative one.
void RotaryKnobContainer::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto k = juce::jmin (h, knobSize);
    slider.setBounds (0, 0, w, k);
    valueLabel.setBounds (w / 2 - 25, k / 2 - 10, 50, 20);

    const auto gap = juce::jmin (5, h - k);
    titleLabel.setBounds (0, k + gap, w, juce::jmin (h - k - gap, titleHeight));
    titleLabel.setJustificationType (juce::Justification::centred);
    fitTitleText();
}

void RotaryKnobContainer::fitTitleText()
{
    const auto box = titleLabel.getBorderSize().subtractedFrom (titleLabel.getLocalBounds()).toFloat();
    // Before the first layout, or with no room below the knob, there is nothing to fit and the
    // label stays as it is.
    if (box.getWidth() <= 0.0f || box.getHeight() <= 0.0f || titleText.isEmpty())
        return;

    applyTextFit (titleLabel, fitTitle (titleText, box), makeFont (14.0f, true));
}

void RotaryKnobContainer::RotaryKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width,
                                                                   int height, float sliderPos, float rotaryStartAngle,
                                                                   float rotaryEndAngle, juce::Slider& slider)
{
    const auto s = owner.getTextScale();
    const auto thickness = 11.2f * std::pow (s, 0.6f);
    // The stroke is centred on the arc, so half of it lies outside the radius; the extra 1 keeps
    // it off the edge. At scale 1 a 100 pixel square gives inset 6.6 and radius 43.4, and the
    // stroke ends 49 from the centre.
    const auto inset = thickness * 0.5f + 1.0f;

    const auto w = juce::jmax ((float) width - 2.0f * inset, 0.0f);
    const auto h = juce::jmax ((float) height - 2.0f * inset, 0.0f);
    const auto cx = (float) x + inset + w * 0.5f;
    const auto cy = (float) y + inset + h * 0.5f;
    const auto radius = juce::jmin (w, h) * 0.5f;
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    juce::Path track;
    track.addCentredArc (cx, cy, radius, radius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (ThemeColours::fixed999999A30);
    g.strokePath (track, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (! slider.isEnabled())
        return;

    juce::Path value;
    value.addCentredArc (cx, cy, radius, radius, 0.0f, rotaryStartAngle, angle, true);
    g.setColour (ThemeColours::accentPrimaryA85V4);
    // 2 thinner than the track, which leaves 1 pixel of track showing on either side.
    g.strokePath (value,
                  juce::PathStrokeType (thickness - 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto dot = 5.6f * std::pow (s, 0.8f);
    // Arc angles start at 12 o'clock but cos and sin start at 3 o'clock, hence the quarter turn.
    // At sliderPos 0.5 the angle is 2 pi, cos gives 0 and sin gives -1, which puts the dot at the
    // top.
    const auto dotX = cx + radius * std::cos (angle - juce::MathConstants<float>::halfPi);
    const auto dotY = cy + radius * std::sin (angle - juce::MathConstants<float>::halfPi);
    g.setColour (ThemeColours::bg060010V11);
    g.fillEllipse (dotX - dot * 0.5f, dotY - dot * 0.5f, dot, dot);
}
