/*
 * Builds the two picture backgrounds as plain components; the wave art preset number goes
 * unchanged to HeroBackground::waveArtPreset, whose result constructs the hero.
 */
#include "ui/backgrounds/PictureBackgrounds.h"

#include "ui/backgrounds/CrossfeedImageBackground.h"
#include "ui/backgrounds/HeroBackground.h"

std::unique_ptr<juce::Component> createCrossfeedImageBackground()
{
    return std::make_unique<CrossfeedImageBackground>();
}

std::unique_ptr<juce::Component> createSondergapHeroBackground (int waveArtPreset)
{
    return std::make_unique<SondergapHeroBackground> (HeroBackground::waveArtPreset (waveArtPreset));
}
