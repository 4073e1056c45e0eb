#pragma once

#include <juce_core/juce_core.h>

/** Where the editor keeps its sizes in the plug-in state. */
namespace EditorSizeKeys
{
inline const juce::Identifier mainWidth ("ui_editor_main_w");
inline const juce::Identifier mainHeight ("ui_editor_main_h");
inline const juce::Identifier rightColumnWidth ("ui_editor_right_column_width");
} // namespace EditorSizeKeys
