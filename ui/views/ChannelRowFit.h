#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The row of channel buttons over the spectrum's and the spectrogram's plot: STEREO, L and R from the left,
    MID and SIDES at the right end, and a title between them. */
namespace ChannelRowFit
{
/**
    Shows the buttons that fit, the last ones left out first, each left out keeping its box: the left group (laid
    out from leftStart) where it ends before cornerX, then the right group (MID left of SIDES, laid out at the
    right end) where it starts clear of the left group; MID left alone moves to SIDES' place. Nothing shows where
    the row is not shown. The buttons are in channel order: stereo, left, right, mid, sides.
*/
void fit (const std::array<juce::Component*, 5>& buttons, int leftStart, int cornerX, bool rowShown);

/** Places the title between R and MID, 12 pixels from both, in the row's band, and shows it where its text fits
    there squeezed. */
void placeTitle (juce::Label& title, const std::array<juce::Component*, 5>& buttons, bool rowShown);
} // namespace ChannelRowFit
