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
        setCurrentLanguageIndex (processor.getMainParameters(), look.language);
        LocaleManager::getInstance().loadEmbeddedLanguage (look.code);
        testsupport::pumpMessages (20);
        ThemeSeeds seeds;
        if (look.light)
            seeds.backgroundBase = juce::Colour (0xfff3f4f6);
        Theme::ThemeManager::getInstance().applySeedsLive (processor.getMainParameters().state, seeds, &root);
        testsupport::pumpMessages (20);
    }

    ~LookScope()
    {
        setCurrentLanguageIndex (processor.getMainParameters(), 0);
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
        testsupport::pumpMessages (20);
    }

    NEVOLimiterAudioProcessor& processor;
};
/** Pixels of the region whose colour lies within the tolerance (summed over red, green and blue) of the colour. */
inline int countNear (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> region, int tolerance)
{
    int count = 0;
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen()) +
                    std::abs (p.getBlue() - colour.getBlue()) <
                tolerance)
                ++count;
        }
    return count;
}
} // namespace paneltest
