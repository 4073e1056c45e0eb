#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/*
    The picture styles of the background list, built by createBackgroundStyle: the crossfeed image
    (index 22) and the hero wave art (indices 23-26, wave art presets 1-4). Both always start paused.
*/

/** Index 22: the crossfeed image background. */
std::unique_ptr<juce::Component> createCrossfeedImageBackground();

/** Indices 23-26: the hero background with wave art preset 1-4. */
std::unique_ptr<juce::Component> createSondergapHeroBackground (int waveArtPreset);
