#pragma once

#include "ui/foundation/ThemeColourTable.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    The process-wide colours every drawing routine reads at paint time. The theme colours are rewritten
    in place by the theme manager on every accepted seed change (message thread only); the fixed ones
    never change. Before the manager's first use the theme colours hold their default-theme values.
*/
namespace ThemeColours
{
#define ORVALENT_DECLARE_THEME_COLOUR(name, defaultArgb, dark, light, inRemapSet) extern juce::Colour name;
#define ORVALENT_DECLARE_ALIAS(name, slot)                                        inline juce::Colour& name = slot;
#define ORVALENT_DECLARE_FIXED(name, argb)                                        inline const juce::Colour name { (juce::uint32) argb };

ORVALENT_THEME_COLOUR_TABLE (ORVALENT_DECLARE_THEME_COLOUR, ORVALENT_DECLARE_THEME_COLOUR, ORVALENT_DECLARE_ALIAS,
                             ORVALENT_DECLARE_FIXED)

#undef ORVALENT_DECLARE_THEME_COLOUR
#undef ORVALENT_DECLARE_ALIAS
#undef ORVALENT_DECLARE_FIXED

/** A copy of the seed flag sunlightPanelBacking, read by panel painters. */
extern bool sunlightPanelBackingEnabled;

enum class RowKind
{
    theme,   // written by the dark pass and, on a light background, by the light pass
    derived, // an alpha variant or copy, written after each pass
    alias,   // a second name of another row's slot
    fixed    // a constant
};

/** One row of the colour table. */
struct Row
{
    const char* name;
    const juce::Colour* slot;
    juce::uint32 defaultArgb;
    RowKind kind;
    bool inRemapSet; // aliases: false, their slot counts under its own row
};

/** Every row, in table order. */
const std::vector<Row>& getRows();
} // namespace ThemeColours
