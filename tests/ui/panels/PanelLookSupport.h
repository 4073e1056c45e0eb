#pragma once

#include "TestSupport.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"

namespace paneltest
{
struct Look
{
    bool light;
    int language;
    const char* code;
    juce::String suffix() const { return juce::String (light ? "light-" : "dark-") + code; }
};

/** Puts the theme and the language of a look in place for one rendering, and back to dark English after. */
struct LookScope
{
    LookScope (NEVOLimiterAudioProcessor& p, const Look& look, juce::Component& root) : processor (p)
    {
        setCurrentLanguageIndex (processor.parameters, look.language);
        LocaleManager::getInstance().loadEmbeddedLanguage (look.code);
        testsupport::pumpMessages (20);
        ThemeSeeds seeds;
        if (look.light)
            seeds.backgroundBase = juce::Colour (0xfff3f4f6);
        Theme::ThemeManager::getInstance().applySeedsLive (processor.parameters.state, seeds, &root);
        testsupport::pumpMessages (20);
    }

    ~LookScope()
    {
        setCurrentLanguageIndex (processor.parameters, 0);
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
        testsupport::pumpMessages (20);
    }

    NEVOLimiterAudioProcessor& processor;
};
} // namespace paneltest
