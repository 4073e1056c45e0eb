#pragma once

#include "ui/foundation/LiveTextColourTarget.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/MarqueeScroll.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    One line of text that, when wider than its area, scrolls left as a marquee with a second copy
    behind it, pausing before each cycle. The timer runs only while scrolling and showing.
    Message thread only.
*/
class ScrollingNameLabel : public juce::Component,
                           public Theme::ThemeRefreshable,
                           public juce::SettableTooltipClient,
                           public Theme::LiveTextColourTarget,
                           private juce::Timer
{
public:
    using ColourProvider = std::function<juce::Colour()>;

    ScrollingNameLabel();
    ~ScrollingNameLabel() override;

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    void setFont (const juce::Font& newFont);
    /** Replaces the provider; a set one gives the colour at once. */
    void setTextColourProvider (ColourProvider provider);
    /** Drops the provider. */
    void setTextColour (juce::Colour colour);
    juce::Colour getTextColour() const noexcept { return textColour; }
    void setJustification (juce::Justification newJustification);
    void setHorizontalMargins (int left, int right);

    void refreshTheme() override;

    std::optional<juce::Colour> getRemappableTextColour() const override;
    void applyRemappedTextColour (juce::Colour newColour) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void timerCallback() override;

    bool isScrolling() const noexcept { return marquee.scrolling; }
    float getScrollOffset() const noexcept { return marquee.offset; }
    int getPauseTicks() const noexcept { return marquee.pauseTicks; }
    int getTextWidth() const noexcept { return textWidth; }
    bool isMarqueeTimerRunning() const noexcept { return isTimerRunning(); }
    int getMarqueeTimerInterval() const noexcept { return getTimerInterval(); }
    juce::Rectangle<int> getTextArea() const;

private:
    void measureText();
    void updateScrollState();
    void startMarqueeTimer();
    int availableWidth() const noexcept;

    juce::String text;
    juce::Font font;
    juce::Justification justification { juce::Justification::centredLeft };
    int leftMargin = 0, rightMargin = 0;
    juce::Colour textColour;
    ColourProvider colourProvider;
    int textWidth = 0;
    MarqueeScroll marquee;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollingNameLabel)
};

/**
    The name cell of a table: reuses the existing component when it is a ScrollingNameLabel, otherwise
    deletes it and makes a new one; sets margins 10 and 10, the justification, font, colour provider
    and text. The table owns the result.
*/
ScrollingNameLabel* refreshScrollingNameCell (juce::Component* existing, const juce::String& text,
                                              const juce::Font& font, ScrollingNameLabel::ColourProvider provider,
                                              juce::Justification justification);
