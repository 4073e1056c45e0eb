#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace Theme
{
/**
    A widget that keeps its own text colour (not in a colour id) and follows the live theme remap:
    the remap compares the colour it reports with the old colours of a theme change and hands it the
    new one. Implemented by the theme-aware label and the scrolling name label. Message thread.
*/
class LiveTextColourTarget
{
public:
    virtual ~LiveTextColourTarget() = default;

    /** The stored text colour the remap looks up, or nothing when the widget takes its colour from
        elsewhere (a colour provider) and must not be remapped. */
    virtual std::optional<juce::Colour> getRemappableTextColour() const = 0;

    /** Takes the remapped colour (different from the reported one) and repaints. */
    virtual void applyRemappedTextColour (juce::Colour newColour) = 0;
};
} // namespace Theme
