#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Turns the icon colours of the sources (opaque black, opaque white, textOnTheme and
    textOnThemeCopyV12, read now) into the given colour, in that order. */
void recolourDrawable (juce::Drawable& drawable, juce::Colour colour);

/** The SVG text parsed and recoloured; null for an empty text or one that does not parse. */
std::unique_ptr<juce::Drawable> createRecolouredDrawable (const juce::String& svgText, juce::Colour colour);

/** A recoloured copy of the source; null for a null source. */
std::unique_ptr<juce::Drawable> createRecolouredCopy (const juce::Drawable* source, juce::Colour colour);
