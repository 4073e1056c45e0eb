/*
 * Stacks a button above a centred caption and can tie the button to a parameter. Layout happens in
 * resized, which also picks the caption's font, while a theme change only renews colours and
 * repaints.
 */
#include "ui/widgets/ButtonLabelContainer.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

ButtonLabelContainer::ButtonLabelContainer (const juce::String& buttonText, const juce::String& captionText)
    : button (buttonText)
{
    button.setStateTexts (buttonText, buttonText);
    button.addListener (this);
    caption.setText (captionText, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setFont (makeFont (14.0f, true));
    applyThemeColours();
    addAndMakeVisible (button);
    addAndMakeVisible (caption);
}

ButtonLabelContainer::~ButtonLabelContainer()
{
    attachment.reset();
    button.setLookAndFeel (nullptr);
    button.removeListener (this);
}

void ButtonLabelContainer::attachToParameter (juce::AudioProcessorValueTreeState& state,
                                              const juce::String& parameterID)
{
    // The old binding goes before the new one is made, so two never drive the button at once.
    attachment.reset();
    attachment = bindParameter (state, parameterID, button);
}

void ButtonLabelContainer::setTooltip (const juce::String& text)
{
    juce::SettableTooltipClient::setTooltip (text);
    button.setTooltip (text);
    caption.setTooltip (text);
}

void ButtonLabelContainer::applyThemeColours()
{
    button.refreshTheme();
    caption.setColour (juce::Label::textColourId, ThemeColours::textSubtle);
}

void ButtonLabelContainer::refreshTheme()
{
    applyThemeColours();
    caption.repaint();
    repaint();
}

void ButtonLabelContainer::resized()
{
    // Layout assumes at least 80 by 40. The 46 is 30 for the button, a gap of 6 and 10 for the
    // caption: a height of 60 puts the button at y 7, and 40 would give -3, held at 0.
    const auto w = juce::jmax (getWidth(), 80);
    const auto y = juce::jmax ((juce::jmax (getHeight(), 40) - 46) / 2, 0);
    button.setBounds (0, y, w, 30);
    caption.setBounds (0, y + 36, w, 10);

    // Each layout starts again from 14, so the caption grows back when the row widens. Half-pixel
    // steps stop once the text takes 95 per cent of the width or less, and at 8.5 at the smallest.
    auto height = 14.0f;
    auto font = makeFont (height, true);
    while (font.getStringWidthFloat (caption.getText()) > 0.95f * (float) w && height - 0.5f > 8.0f)
    {
        height -= 0.5f;
        font = makeFont (height, true);
    }

    if (font != caption.getFont())
    {
        caption.setFont (font);
        caption.repaint();
    }
}
