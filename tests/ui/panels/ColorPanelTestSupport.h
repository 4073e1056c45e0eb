/*
 * Gives the colour panel tests a known start and short ways to read the theme file. ColourFixture
 * resets the language, the seeds and the file, then builds panels on request, all on one
 * processor's parameters. Its members are ordered so that the panels are destroyed before the
 * processor.
 */
#pragma once

#include "PreparedProcessor.h"
#include "TestSupport.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/foundation/ThemePersistence.h"
#include "ui/panels/ColorPanel.h"

#include <gtest/gtest.h>

namespace colourtest
{
inline juce::File themeFile() { return Theme::getColorThemeFile(); }

/** The file as JSON (void when missing or unreadable). */
inline juce::var readThemeFile() { return juce::JSON::parse (themeFile().loadFileAsString()); }

// A slot beyond the array comes back as the text "missing", not as void, so that a test for an
// empty slot fails when the entry is absent.
inline juce::var slotEntry (const juce::var& root, int slot)
{
    const auto* slots = root.getProperty ("userSlots", {}).getArray();
    return slots != nullptr && slot < slots->size() ? slots->getReference (slot) : juce::var ("missing");
}

/** Default seeds, English, no theme file; the panel built on demand. */
struct ColourFixture
{
    ColourFixture()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
        themeFile().deleteFile();
        // A copy left by an earlier test would look like one made by the current test.
        themeFile().getSiblingFile ("color_theme.json.bad").deleteFile();
        testsupport::pumpMessages (10);
    }

    ~ColourFixture()
    {
        // The panels go first, so none of them reacts to the reset of seeds and language.
        panels.clear();
        Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        testsupport::pumpMessages (10);
    }

    ColorPanel& open()
    {
        panels.push_back (std::make_unique<ColorPanel> (processor->getMainParameters()));
        panels.back()->setSize (420, 860);
        // The reference stays valid when more panels are opened, because the vector moves only the
        // pointers.
        return *panels.back();
    }

    ColorPanel& panel() { return *panels.front(); }

    ScopedInterfaceFonts fonts;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor = testsupport::makeProcessor();
    std::vector<std::unique_ptr<ColorPanel>> panels;
};

/** Puts the panel in a window of its own for as long as it lives. */
struct ScopedWindow
{
    // Only a reference is kept, so the component must outlive this object.
    explicit ScopedWindow (juce::Component& c) : component (c)
    {
        component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        component.setVisible (true);
        testsupport::pumpMessages (30);
    }
    ~ScopedWindow() { component.removeFromDesktop(); }

    juce::Component& component;
};

inline ThemeSeeds seedsWithBackground (juce::uint32 argb)
{
    ThemeSeeds seeds;
    seeds.backgroundBase = juce::Colour (argb);
    return seeds;
}
} // namespace colourtest
