#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A text in the seven interface languages, in the order of "current_language" (en, ru, jp, pt,
    de, es, fr), as zero-terminated UTF-8; a null entry stands for the English one. */
using LanguageTextArray = const char* const[7];

/** The integer value of "current_language" in the tree; 0 when the tree has no such parameter or it
    is not an integer parameter. Not clamped. */
int getCurrentLanguageIndex (juce::AudioProcessorValueTreeState& parameters);

/** Sets "current_language" to the index (0 to 6) with host notification; ignores any other index and
    a tree without the parameter. */
void setCurrentLanguageIndex (juce::AudioProcessorValueTreeState& parameters, int index);

/** The entry for the current language; the English entry when it is null (or the index is out of
    range); "FALLBACK" when that is null too. */
juce::String localizedText (const LanguageTextArray& texts, juce::AudioProcessorValueTreeState& parameters);

/** As localizedText, with "No tooltip available" as the last resort. */
juce::String localizedTooltipText (const LanguageTextArray& texts, juce::AudioProcessorValueTreeState& parameters);

/** Told every built-in text array that localizedText or localizedTooltipText is asked for (tests
    record which texts the interface reaches); nullptr for none. */
using LanguageTextObserver = void (*) (const LanguageTextArray& texts);
void setLanguageTextObserver (LanguageTextObserver observer) noexcept;
