/*
 * Recolours icons by swapping exact colour matches. The two factory functions build a drawable of
 * their own and pass it to recolourDrawable, so the caller's source stays unchanged.
 */
#include "ui/widgets/IconRecolouring.h"

#include "ui/foundation/ThemeColours.h"

void recolourDrawable (juce::Drawable& drawable, juce::Colour colour)
{
    // Each pass writes the same target, so a part already recoloured and matched again by a later
    // pass keeps that colour.
    drawable.replaceColour (ThemeColours::fixedBlackV3, colour);
    drawable.replaceColour (juce::Colours::white, colour);
    drawable.replaceColour (ThemeColours::textOnTheme, colour);
    drawable.replaceColour (ThemeColours::textOnThemeCopyV12, colour);
}

std::unique_ptr<juce::Drawable> createRecolouredDrawable (const juce::String& svgText, juce::Colour colour)
{
    if (svgText.isEmpty())
        return nullptr;

    const auto xml = juce::parseXML (svgText);
    if (xml == nullptr)
        return nullptr;

    auto drawable = juce::Drawable::createFromSVG (*xml);
    if (drawable != nullptr)
        recolourDrawable (*drawable, colour);
    return drawable;
}

std::unique_ptr<juce::Drawable> createRecolouredCopy (const juce::Drawable* source, juce::Colour colour)
{
    if (source == nullptr)
        return nullptr;

    auto copy = source->createCopy();
    recolourDrawable (*copy, colour);
    return copy;
}
