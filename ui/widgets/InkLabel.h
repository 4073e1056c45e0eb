#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/**
    A label whose text colour its owner sets with setInk, for text coloured for what lies under it rather than
    by the theme: once an ink is set, any other change of the text colour id (the live theme remap of every
    label among them) is undone at once. Until then it is a plain label. Message thread.
*/
class InkLabel : public juce::Label
{
public:
    void setInk (juce::Colour colour)
    {
        ink = colour;
        setColour (juce::Label::textColourId, colour);
    }

    std::optional<juce::Colour> getInk() const noexcept { return ink; }

protected:
    void colourChanged() override
    {
        if (ink.has_value() &&
            (! isColourSpecified (juce::Label::textColourId) || findColour (juce::Label::textColourId) != *ink))
            setColour (juce::Label::textColourId, *ink); // calls back here with the ink in place
        else
            juce::Label::colourChanged();
    }

private:
    std::optional<juce::Colour> ink;
};
