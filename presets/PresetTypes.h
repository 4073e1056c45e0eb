#pragma once

#include "core/GraphPanelMode.h"

#include <juce_core/juce_core.h>

/**
    Preset type codes, their type groups and the filters that decide which types and categories a
    product shows for its feature flags (0x200: everything; 0x10: a fixed subset; neither: nothing).
    This product passes 0x7FF, so it shows every type and category.
*/

/** The type group of a type code (case-insensitive): the group table's typeGroup, 4 for
    LABS_FULL_PRESET, 0 for codes without a row. */
int getPresetTypeGroup (const juce::String& typeCode);

bool isPresetTypeShownForFlags (int flags, const juce::String& typeCode);
bool isPresetCategoryShownForFlags (int flags, const juce::String& category);

/** True with mode set for "GRAPHS_FULL" and "GRAPHS_SPLIT" (exact case); false with mode untouched
    for every other code. */
bool parseGraphsPresetType (const juce::String& typeCode, GraphPanelMode& mode);
