#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** A scroll bar that is there but never seen: auto-hiding, hidden, ignoring clicks, all its colours clear. */
void styleInvisibleScrollBar (juce::ScrollBar& bar);

/**
    Makes the viewport scroll vertically without visible scroll bars: both bars off, scrolling
    without a bar allowed vertically only, bar thickness back to the look-and-feel's default and
    both bars styled invisible. May be called again at any time. Message thread.
*/
void configureInvisibleScrollViewport (juce::Viewport& viewport);

/** The state-tree property the general settings write: keep the desktop volume slider working even
    without a system endpoint. */
inline constexpr const char* forceVolumeSliderProperty = "force_volume_slider";

/** The property of the parameter tree's state, read as bool; false when missing. */
bool isVolumeSliderForced (const juce::AudioProcessorValueTreeState& state);

/** Writes the property (the general settings' setting). */
void setVolumeSliderForced (juce::AudioProcessorValueTreeState& state, bool forced);
