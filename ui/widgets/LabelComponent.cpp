/*
 * Shows text through a child juce::Label and measures its wrapped height in a separate TextLayout.
 * A colour set from outside is matched to a theme role, which refreshTheme later uses to fetch the
 * role's new colour at the stored alpha. Changes to text or colour mark the layout stale, and it
 * is rebuilt only when a height or layout is next asked for.
 */
#include "ui/widgets/LabelComponent.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

juce::Colour LabelComponent::getRoleColour (int role)
{
    switch (role)
    {
        case 1: return ThemeColours::textOnTheme;
        case 2: return ThemeColours::textSubtle;
        case 3: return ThemeColours::textFaint;
        case 4: return ThemeColours::textStrong;
        case 5: return ThemeColours::accentPrimaryV11;
        default: return {};
    }
}

LabelComponent::LabelComponent() : LabelComponent ("Label") {}

LabelComponent::LabelComponent (const juce::String& text) : textColour (ThemeColours::textOnTheme)
{
    font = makeFont (12.0f, true);
    font.setUnderline (true);
    setBufferedToImage (true);
    label.setBufferedToImage (true);
    addAndMakeVisible (label);
    label.setColour (juce::Label::textColourId, textColour);
    label.setFont (font);
    label.setJustificationType (justification);
    label.setText (text, juce::dontSendNotification);
}

// Needed for colour changes above all: updateLayout compares width and text itself, but not the
// colour baked into the layout.
void LabelComponent::markStale()
{
    stale = true;
    repaint();
}

void LabelComponent::setText (const juce::String& text)
{
    if (text == label.getText())
        return;
    label.setText (text, juce::dontSendNotification);
    markStale();
}

void LabelComponent::setTextColour (juce::Colour colour)
{
    if (colour.getARGB() == textColour.getARGB())
        return;

    alpha = (float) colour.getAlpha() / 255.0f;
    textRole = 0;
    // The lowest matching role wins when two share red, green and blue. Role 2's colour at alpha
    // 128 gives role 2 with alpha 128 / 255, so a theme change keeps the transparency.
    for (int role = 1; role <= 5; ++role)
    {
        const auto candidate = getRoleColour (role);
        if (candidate.getRed() == colour.getRed() && candidate.getGreen() == colour.getGreen() &&
            candidate.getBlue() == colour.getBlue())
        {
            textRole = role;
            break;
        }
    }
    textColour = colour;
    label.setColour (juce::Label::textColourId, textColour);
    markStale();
}

void LabelComponent::refreshTheme()
{
    if (textRole == 0)
        return;
    const auto next = getRoleColour (textRole).withAlpha (alpha);
    if (next.getARGB() == textColour.getARGB())
        return;
    textColour = next;
    label.setColour (juce::Label::textColourId, textColour);
    markStale();
}

void LabelComponent::setTooltip (const juce::String& text) { label.setTooltip (text); }

void LabelComponent::resized() { label.setBounds (getLocalBounds()); }

int LabelComponent::getPreferredHeight (int width)
{
    updateLayout (width);
    return (int) std::ceil (layout.getHeight());
}

// The reference is to the one cached layout, so a call for another width changes what it shows.
const juce::TextLayout& LabelComponent::getMeasuringLayout (int width)
{
    updateLayout (width);
    return layout;
}

void LabelComponent::updateLayout (int width)
{
    const auto w = juce::jmax (width, 1);
    const auto text = label.getText();
    if (! stale && w == measuredWidth && text == measuredText)
        return;

    juce::AttributedString attributed;
    attributed.setJustification (justification);
    attributed.setWordWrap (juce::AttributedString::byWord);
    // A factor of 1.45 adds 0.45 of the font height, so 5.4 for a font 12 high.
    attributed.setLineSpacing (juce::jmax ((lineHeightFactor - 1.0f) * font.getHeight(), 0.0f));

    juce::String run;
    bool bold = false;
    const auto appendRun = [&]
    {
        if (run.isNotEmpty())
            attributed.append (run, bold ? font.boldened() : font, textColour);
        run.clear();
    };
    for (int i = 0; i < text.length(); ++i)
    {
        // The run is closed before the weight flips: "a**b" gives a in the base font and b in
        // bold, an unclosed marker lasting to the end. A single asterisk stays text.
        if (text[i] == '*' && i + 1 < text.length() && text[i + 1] == '*')
        {
            appendRun();
            bold = ! bold;
            ++i;
            continue;
        }
        run += text[i];
    }
    appendRun();

    layout.createLayout (attributed, (float) w, 10000000.0f);
    measuredText = text;
    measuredWidth = w;
    stale = false;
    ++layoutBuilds;
}
