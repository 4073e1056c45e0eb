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

ToggleButtonContainer::~ToggleButtonContainer() { toggle.removeListener (this); }

void ToggleButtonContainer::setupLabel()
{
    label.setFont (makeFont (16.0f, true));
    label.setJustificationType (juce::Justification::centred);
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

LabelFit ToggleButtonContainer::computeLabelFit (const juce::String& text, float maxWidth, float maxHeight) const
{
    return ::computeLabelFit (text, maxWidth, maxHeight, toggleLabelFitParameters, textScale);
}

float ToggleButtonContainer::snapFontSize (float fitted) { return snapLabelFontSize (fitted, 16.0f); }

void ToggleButtonContainer::fitLabelText()
{
    const auto bounds = label.getBounds();
    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0 || labelText.isEmpty())
        return;

    const auto fit = computeLabelFit (labelText, (float) bounds.getWidth(), 2.0f * (float) bounds.getHeight());
    const auto font = makeFont (snapFontSize (fit.fontSize), true);
    label.setFont (font);

    if (fit.twoLines)
    {
        label.setText (fit.firstLine + "\n" + fit.secondLine, juce::dontSendNotification);
        const auto f = font.getHeight();
        const auto top = (layoutStyle == 4 || layoutStyle == 8) ? bounds.getY() + 1 : bounds.getY() - (int) (f * 0.6f);
        label.setBounds (bounds.getX(), top, bounds.getWidth(), (int) (f * 2.2f));
    }
    else
    {
        label.setText (fit.firstLine, juce::dontSendNotification);
    }
    label.setJustificationType (justificationForStyle());
}
