/*
 * Places an icon toggle next to a caption and fits the caption's font to the room left. Changes of
 * style, scale or size go through resized, which positions both parts and ends in fitLabelText; a
 * new text needs only the fit. The on/off state lives in the toggle alone, and the container
 * listens to it just to repaint.
 */
#include "ui/widgets/ToggleButtonContainer.h"

#include "ui/foundation/CaptionCase.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

ToggleButtonContainer::ToggleButtonContainer (const juce::String& text)
    : labelText (toUpperCaseCaption (text)), labelColour (ThemeColours::textSubtle)
{
    label.setText (labelText, juce::dontSendNotification);
    toggle.setToggleState (false, juce::dontSendNotification);
    toggle.addListener (this);
    setupLabel();
    addAndMakeVisible (toggle);
    addAndMakeVisible (label);
}

// Members are destroyed after this body, so the toggle is still alive here and can drop its
// pointer to the container.
ToggleButtonContainer::~ToggleButtonContainer() { toggle.removeListener (this); }

void ToggleButtonContainer::setupLabel()
{
    label.setFont (makeFont (16.0f, true));
    label.setJustificationType (juce::Justification::centred);
    label.setBorderSize ({ 0, captionInset, 0, captionInset });
    label.setEditable (false, false, false);
    refreshColours();
}

void ToggleButtonContainer::refreshColours()
{
    labelColour = ThemeColours::textSubtle;
    toggle.refreshTheme();
    label.setColour (juce::Label::textColourId, labelColour);
    label.setColour (juce::Label::backgroundColourId, ThemeColours::fixedTransparentV6);
}

void ToggleButtonContainer::setLabelText (const juce::String& text)
{
    labelText = toUpperCaseCaption (text);
    label.setText (labelText, juce::dontSendNotification);
    fitLabelText();
}

// Styles 3, 4 and 5 put the toggle on the right and other values on the left. Style 4 also aligns
// the caption left and style 8 right.
void ToggleButtonContainer::setLayoutStyle (int style)
{
    layoutStyle = style;
    resized();
    repaint();
}

void ToggleButtonContainer::setCompactSize()
{
    textScale = 0.3f;
    resized();
}

void ToggleButtonContainer::setIconSvg (const juce::String& svgText) { toggle.setIconSvg (svgText); }

void ToggleButtonContainer::setToggleState (bool on) { toggle.setToggleState (on, juce::dontSendNotification); }

// The toggle and label cover much of the container, and JUCE asks the component under the mouse
// for its tip, so all three get the text.
void ToggleButtonContainer::setTooltip (const juce::String& text)
{
    juce::SettableTooltipClient::setTooltip (text);
    toggle.setTooltip (text);
    label.setTooltip (text);
}

void ToggleButtonContainer::refreshTheme()
{
    refreshColours();
    label.repaint();
    repaint();
}

void ToggleButtonContainer::buttonClicked (juce::Button* b)
{
    if (b == &toggle)
        repaint();
}

void ToggleButtonContainer::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // At 120 by 40, y is 7. On the left the toggle spans 2 to 27 and the caption 30 to 120; on the
    // right the toggle spans 92 to 117 and the caption 0 to 90.
    const auto y = (h - 25) / 2;

    auto captionX = 30;
    if (layoutStyle == 3 || layoutStyle == 4 || layoutStyle == 5)
    {
        toggle.setBounds (w - 28, y, 25, 25);
        captionX = 0;
    }
    else
    {
        toggle.setBounds (2, y, 25, 25);
    }

    label.setBounds (captionX, 0, w - 30, h);
    if (label.getJustificationType() != juce::Justification (juce::Justification::centred))
        label.setJustificationType (juce::Justification::centred);
    fitLabelText();
}

juce::Justification ToggleButtonContainer::justificationForStyle() const
{
    if (layoutStyle == 4)
        return juce::Justification::centredLeft;
    if (layoutStyle == 8)
        return juce::Justification::centredRight;
    return juce::Justification::centred;
}

TextFit ToggleButtonContainer::fitCaption (const juce::String& text, juce::Rectangle<float> box) const
{
    const auto largest = snapFontSize (16.0f * textScale);
    // The size from which wrapping is allowed is capped at the largest size, so it cannot exceed
    // the size the fit starts from.
    const auto wrapFrom = juce::jmin (largest, snapFontSize (12.0f * textScale));
    return fitText (text, makeFont (largest, true), box, 8.0f, largest, { 2.0f, wrapFrom, 0 });
}

float ToggleButtonContainer::snapFontSize (float fitted) { return snapLabelFontSize (fitted, 16.0f); }

void ToggleButtonContainer::fitLabelText()
{
    const auto box = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();
    // Before the first layout, or without a caption, there is nothing to fit; a later resized or
    // setLabelText tries again.
    if (box.getWidth() <= 0.0f || box.getHeight() <= 0.0f || labelText.isEmpty())
        return;

    applyTextFit (label, fitCaption (labelText, box), makeFont (16.0f, true));
    // Comes after the fit and replaces the centred alignment that resized sets for every style.
    label.setJustificationType (justificationForStyle());
}
