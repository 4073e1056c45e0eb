#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** Number of interface languages; "current_language" indexes them 0 .. numInterfaceLanguages - 1. */
constexpr int numInterfaceLanguages = 7;

/** The interface-language parameter "current_language" with the given range and default. */
std::unique_ptr<juce::AudioParameterInt> makeCurrentLanguageParameter (int minimum, int maximum, int defaultValue);

/** Appends "current_language" (0 .. 6, default 0: English) to a parameter layout under construction. */
void addCurrentLanguageParameter (std::vector<std::unique_ptr<juce::RangedAudioParameter>>& parameters);
