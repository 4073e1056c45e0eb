/*
 * Picks the text for the interface language, which is held as an index in a plug-in parameter.
 * Both lookup functions first report the text array to the optional observer, then read the index
 * and pick with fallbacks, differing only in their last resort.
 */
#include "ui/foundation/LanguageTexts.h"

#include "core/LanguageParameter.h"
#include "core/MainParameterTable.h"

#include <atomic>

namespace
{
juce::AudioParameterInt* findLanguageParameter (juce::AudioProcessorValueTreeState& parameters)
{
    // Null when the parameter is missing or not an integer one; callers then read 0 or write
    // nothing.
    return dynamic_cast<juce::AudioParameterInt*> (parameters.getParameter (ParamId::currentLanguage));
}

juce::String pickText (const LanguageTextArray& texts, int index, const char* lastResort)
{
    // A bad index or a missing translation falls back to entry 0, then to lastResort.
    if (index < 0 || index >= numInterfaceLanguages)
        index = 0;
    if (texts[index] != nullptr)
        return juce::String::fromUTF8 (texts[index]);
    if (texts[0] != nullptr)
        return juce::String::fromUTF8 (texts[0]);
    return lastResort;
}
} // namespace

int getCurrentLanguageIndex (juce::AudioProcessorValueTreeState& parameters)
{
    if (auto* parameter = findLanguageParameter (parameters))
        return parameter->get();
    return 0;
}

void setCurrentLanguageIndex (juce::AudioProcessorValueTreeState& parameters, int index)
{
    if (index < 0 || index >= numInterfaceLanguages)
        return;
    // The host call takes a 0 to 1 value: with five languages, index 2 is sent as 0.5.
    if (auto* parameter = findLanguageParameter (parameters))
        parameter->setValueNotifyingHost ((float) index / (float) (numInterfaceLanguages - 1));
}

namespace
{
std::atomic<LanguageTextObserver> textObserver { nullptr };

void observe (const LanguageTextArray& texts)
{
    if (auto* observer = textObserver.load (std::memory_order_relaxed))
        observer (texts);
}
} // namespace

void setLanguageTextObserver (LanguageTextObserver observer) noexcept { textObserver.store (observer); }

juce::String localizedText (const LanguageTextArray& texts, juce::AudioProcessorValueTreeState& parameters)
{
    observe (texts);
    return pickText (texts, getCurrentLanguageIndex (parameters), "FALLBACK");
}

juce::String localizedTooltipText (const LanguageTextArray& texts, juce::AudioProcessorValueTreeState& parameters)
{
    observe (texts);
    return pickText (texts, getCurrentLanguageIndex (parameters), "No tooltip available");
}
