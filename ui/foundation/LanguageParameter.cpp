/*
 * Builds the integer parameter that stores the interface language as an index and adds it to a
 * parameter list.
 */
#include "ui/foundation/LanguageParameter.h"

#include "ui/foundation/LocaleManager.h"

std::unique_ptr<juce::AudioParameterInt> makeCurrentLanguageParameter (int minimum, int maximum, int defaultValue)
{
    return std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "current_language", 0 }, "Current Language",
                                                      minimum, maximum, defaultValue);
}

void addCurrentLanguageParameter (std::vector<std::unique_ptr<juce::RangedAudioParameter>>& parameters)
{
    // The maximum is inclusive: three available languages give the range 0 to 2.
    const auto lastLanguage = (int) LocaleManager::getAvailableLanguages().size() - 1;
    parameters.push_back (makeCurrentLanguageParameter (0, lastLanguage, 0));
}
