/*
 * Makes the interface-language parameter, either with a caller's range or with the range the main
 * layout uses.
 */
#include "core/LanguageParameter.h"

#include "core/MainParameterTable.h"

std::unique_ptr<juce::AudioParameterInt> makeCurrentLanguageParameter (int minimum, int maximum, int defaultValue)
{
    return std::make_unique<juce::AudioParameterInt> (juce::ParameterID { ParamId::currentLanguage.text(), 0 },
                                                      "Current Language", minimum, maximum, defaultValue);
}

void addCurrentLanguageParameter (std::vector<std::unique_ptr<juce::RangedAudioParameter>>& parameters)
{
    // Seven languages give the range 0 .. 6, as the last index is 7 - 1.
    parameters.push_back (makeCurrentLanguageParameter (0, numInterfaceLanguages - 1, 0));
}
