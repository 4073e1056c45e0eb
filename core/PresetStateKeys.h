#pragma once

#include <juce_core/juce_core.h>

/** The main-tree properties that name the loaded preset; the preset panel sets them, preset tracking
    and the factory reset read and clear them. */
namespace PresetStateKeys
{
inline const juce::Identifier name ("currentPresetName");
inline const juce::Identifier category ("currentPresetCategory");
inline const juce::Identifier filePath ("currentPresetFilePath");
inline const juce::Identifier dirty ("currentPresetDirty");
} // namespace PresetStateKeys
