#pragma once

#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"

#include <string>

namespace themetest
{
// The role defaults as designed (the palette's default column).
inline constexpr juce::uint32 defaultRoles[Theme::ThemePalette::numRoles] {
    0xff0a0a0a, 0xff1a1a1a, 0xff0c0213, 0xff4e198e, 0xff1a1a2e, 0xff7f39d0, 0xff666666, 0xffffffff,
    0xffd3d3d3, 0x99ffffff, 0xffc315ff, 0xffe519ff, 0xff511ce3, 0xff7030e8, 0xffaa14f0, 0xff008000,
    0xffff9800, 0xffff0000, 0xff5518ff, 0xffff00f4, 0xff6a0bf2, 0xffd00ff2,
};

/** "0xaarrggbb", so a failing comparison shows readable colours. */
inline std::string hex (juce::Colour colour)
{
    return "0x" + juce::String::toHexString (colour.getARGB()).paddedLeft ('0', 8).toStdString();
}

inline std::string hex (juce::uint32 argb) { return hex (juce::Colour (argb)); }

/** The default seeds with only the panel-backing flag set: every anchored role takes the HSB path. */
inline ThemeSeeds flagOnlySeeds()
{
    ThemeSeeds seeds;
    seeds.sunlightPanelBacking = true;
    return seeds;
}

/** The default seeds, or the same on a light background (the pictures' light theme). */
inline void setDarkOrLightTheme (bool light)
{
    ThemeSeeds seeds;
    if (light)
        seeds.backgroundBase = juce::Colour (0xfff2f0f5);
    Theme::ThemeManager::getInstance().setSeeds (seeds);
}

/** Puts the process-wide theme back to the default seeds when a test ends. */
struct DefaultThemeAfterTest
{
    ~DefaultThemeAfterTest() { Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds()); }
};
/** The process's theme manager, which the theme tests share. */
inline Theme::ThemeManager& manager() { return Theme::ThemeManager::getInstance(); }
} // namespace themetest
