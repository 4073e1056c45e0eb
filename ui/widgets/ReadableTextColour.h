#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

/**
    Text colours chosen for what the window paints under the text rather than taken from the theme: a strip
    that fills nothing shows the background picture, which stays dark in a light theme. Message thread.
*/

/** What the window paints under an area of a component (its coordinates) before the component itself: the
    ancestors' own paint and, at each level, the visible earlier siblings painted whole, each clipped to its
    bounds. An image of the area at the window's whole display scale (1 off the desktop), clear where nothing is
    painted; position offsets are followed, other transforms are not. The ancestors' paint runs, with whatever it
    does besides drawing. */
juce::Image paintWhatLiesUnder (juce::Component& component, juce::Rectangle<int> area);

/** The theme's readable text colour (Theme::getReadableTextColour) for the mean of what lies under the area,
    or the fallback when that covers less than half of it (no parent, nothing painted there). */
juce::Colour readableTextColourOver (juce::Component& component, juce::Rectangle<int> area, juce::Colour fallback);

/** A text colour kept for what lies under an area: follow picks it again (readableTextColourOver). */
class ReadableInk
{
public:
    explicit ReadableInk (juce::Colour initial) : ink (initial) {}

    /** True when the colour changed. */
    bool follow (juce::Component& component, juce::Rectangle<int> area, juce::Colour fallback)
    {
        const auto found = readableTextColourOver (component, area, fallback);
        return std::exchange (ink, found) != found;
    }

    juce::Colour get() const noexcept { return ink; }

private:
    juce::Colour ink;
};
