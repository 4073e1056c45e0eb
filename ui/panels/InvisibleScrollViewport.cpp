/*
 * Lets a viewport scroll vertically with no visible bars, and separately reads and writes one flag
 * kept in the parameter tree's state.
 */
#include "ui/panels/InvisibleScrollViewport.h"

void styleInvisibleScrollBar (juce::ScrollBar& bar)
{
    bar.setAutoHide (true);
    bar.setVisible (false);
    bar.setInterceptsMouseClicks (false, false);
    for (const auto id :
         { juce::ScrollBar::backgroundColourId, juce::ScrollBar::thumbColourId, juce::ScrollBar::trackColourId })
        bar.setColour (id, juce::Colour (0x00000000));
}

void configureInvisibleScrollViewport (juce::Viewport& viewport)
{
    // The first two flags turn both bars off; the third still allows vertical scrolling without
    // one.
    viewport.setScrollBarsShown (false, false, true, false);
    viewport.setScrollBarThickness (viewport.getLookAndFeel().getDefaultScrollbarWidth());
    styleInvisibleScrollBar (viewport.getVerticalScrollBar());
    styleInvisibleScrollBar (viewport.getHorizontalScrollBar());
}

bool isVolumeSliderForced (const juce::AudioProcessorValueTreeState& state)
{
    return (bool) state.state.getProperty (forceVolumeSliderProperty, false);
}

void setVolumeSliderForced (juce::AudioProcessorValueTreeState& state, bool forced)
{
    // The null undo manager keeps this change out of any undo history.
    state.state.setProperty (forceVolumeSliderProperty, forced, nullptr);
}
