/*
 * Shows one line of text that stands still while it fits between its margins and otherwise scrolls
 * sideways as two copies following each other. Changes of text, font, margins, size or visibility
 * lead to updateScrollState, which compares the measured width with the room and starts or stops
 * the timer. Each timer call advances the marquee and repaints the text area when needed. The
 * colour is either fixed or fetched from a provider, which refreshTheme asks again.
 */
#include "ui/widgets/ScrollingNameLabel.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

ScrollingNameLabel::ScrollingNameLabel() : font (makeFont (14.0f)), textColour (ThemeColours::textOnTheme)
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

ScrollingNameLabel::~ScrollingNameLabel() { stopTimer(); }

void ScrollingNameLabel::setText (const juce::String& newText)
{
    if (newText == text)
        return;
    text = newText;
    // Must come before updateScrollState, which decides from the stored textWidth.
    measureText();
    updateScrollState();
    repaint();
}

void ScrollingNameLabel::setFont (const juce::Font& newFont)
{
    if (newFont == font)
        return;
    font = newFont;
    measureText();
    updateScrollState();
    repaint();
}

void ScrollingNameLabel::setTextColourProvider (ColourProvider provider)
{
    colourProvider = std::move (provider);
    // An empty provider leaves the current colour in place, which then counts as a fixed one.
    if (! colourProvider)
        return;
    const auto colour = colourProvider();
    if (colour != textColour)
    {
        textColour = colour;
        repaint();
    }
}

void ScrollingNameLabel::setTextColour (juce::Colour colour)
{
    // Dropped even when the colour is unchanged, so that a later refreshTheme can't replace the
    // fixed colour.
    colourProvider = nullptr;
    if (colour == textColour)
        return;
    textColour = colour;
    repaint();
}

void ScrollingNameLabel::setJustification (juce::Justification newJustification)
{
    if (newJustification == justification)
        return;
    justification = newJustification;
    // Scrolling text is drawn left-aligned whatever the justification, so there is nothing to
    // redraw.
    if (! marquee.scrolling)
        repaint();
}

void ScrollingNameLabel::setHorizontalMargins (int left, int right)
{
    if (left == leftMargin && right == rightMargin)
        return;
    leftMargin = left;
    rightMargin = right;
    updateScrollState();
    repaint();
}

void ScrollingNameLabel::refreshTheme()
{
    if (! colourProvider)
        return;
    const auto colour = colourProvider();
    if (colour != textColour)
    {
        textColour = colour;
        repaint();
    }
}

std::optional<juce::Colour> ScrollingNameLabel::getRemappableTextColour() const
{
    // A provided colour is renewed through refreshTheme, so only a fixed one is offered for
    // remapping.
    if (colourProvider)
        return std::nullopt;
    return textColour;
}

void ScrollingNameLabel::applyRemappedTextColour (juce::Colour newColour)
{
    textColour = newColour;
    repaint();
}

int ScrollingNameLabel::availableWidth() const noexcept
{
    // Can be negative: width 15 with margins of 10 gives 5 - 10 = -5. updateScrollState treats
    // that as no room, and getTextArea clamps it to 0.
    return juce::jmax (getWidth() - leftMargin, 0) - rightMargin;
}

juce::Rectangle<int> ScrollingNameLabel::getTextArea() const
{
    return { leftMargin, 0, juce::jmax (availableWidth(), 0), getHeight() };
}

void ScrollingNameLabel::measureText()
{
    // Rounded up, so a text of 80.2 pixels counts as 81 and scrolls in a room of 80.
    textWidth = text.isEmpty() ? 0 : (int) std::ceil (font.getStringWidthFloat (text));
}

void ScrollingNameLabel::startMarqueeTimer() { marquee.startTimer (*this); }

void ScrollingNameLabel::updateScrollState()
{
    const auto available = availableWidth();
    const auto shouldScroll = available > 0 && textWidth > available;
    marquee.setScrolling (shouldScroll);

    if (shouldScroll && isShowing())
        startMarqueeTimer();
    else
        stopTimer();
}

void ScrollingNameLabel::resized() { updateScrollState(); }
void ScrollingNameLabel::visibilityChanged() { updateScrollState(); }
void ScrollingNameLabel::parentHierarchyChanged() { updateScrollState(); }

void ScrollingNameLabel::timerCallback()
{
    // Hiding a parent doesn't call visibilityChanged here, so the timer checks for itself and
    // stops. paint starts it again once the label is drawn while showing.
    if (! marquee.scrolling || ! isShowing())
    {
        stopTimer();
        return;
    }

    if (marquee.tick (textWidth))
        repaint (getTextArea());
}

void ScrollingNameLabel::paint (juce::Graphics& g)
{
    const auto area = getTextArea();
    if (text.isEmpty() || area.getWidth() < 1 || area.getHeight() < 1)
        return;

    g.setFont (font);
    g.setColour (textColour);

    if (marquee.scrolling && ! isTimerRunning() && isShowing())
        startMarqueeTimer();

    if (! marquee.scrolling)
    {
        g.drawText (text, area, justification, true);
        return;
    }

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area);
    const auto x = (float) area.getX() - marquee.offset;
    const auto top = (float) area.getY();
    const auto height = (float) area.getHeight();
    const auto width = (float) textWidth + 10.0f;
    g.drawText (text, juce::Rectangle<float> (x, top, width, height), juce::Justification::centredLeft, false);
    // The second copy trails by the text width plus the gap; at an offset of that sum it stands
    // exactly where the first one began, so the loop can restart without a jump.
    g.drawText (text, juce::Rectangle<float> (x + (float) textWidth + marquee.gap, top, width, height),
                juce::Justification::centredLeft, false);
}

// Takes over the existing component: a ScrollingNameLabel is reused, anything else is deleted and
// replaced, and null simply yields a new label. The caller must go on with the returned pointer
// and owns it.
ScrollingNameLabel* refreshScrollingNameCell (juce::Component* existing, const juce::String& text,
                                              const juce::Font& font, ScrollingNameLabel::ColourProvider provider,
                                              juce::Justification justification)
{
    auto* label = dynamic_cast<ScrollingNameLabel*> (existing);
    if (label == nullptr)
    {
        delete existing;
        label = new ScrollingNameLabel();
    }

    // These setters skip equal values, so refreshing an unchanged cell causes no repaint.
    label->setHorizontalMargins (10, 10);
    label->setJustification (justification);
    label->setFont (font);
    label->setTextColourProvider (std::move (provider));
    label->setText (text);
    return label;
}
