#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/**
    The animated background a view draws behind itself (a view standing alone in a window, or the loudness
    panel's auxiliary meter). The backgrounds (ui/backgrounds) sit on the views' level, so the views reach
    them through the maker installInterfaceHooks installs; without one a view has no background.
    Message thread.
*/
using ViewBackgroundMaker =
    std::function<std::unique_ptr<juce::Component> (juce::AudioProcessorValueTreeState&, bool forWindow)>;

std::unique_ptr<juce::Component> makeViewBackground (juce::AudioProcessorValueTreeState& state, bool forWindow);

/** Installs the maker: once, at start-up. */
void installViewBackgroundMaker (ViewBackgroundMaker maker);
