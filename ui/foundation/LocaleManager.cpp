#include "ui/foundation/LocaleManager.h"

const std::vector<juce::String>& LocaleManager::getAvailableLanguages()
{
    static const std::vector<juce::String> codes { "en", "ru", "jp", "pt", "de", "es", "fr" };
    return codes;
}
