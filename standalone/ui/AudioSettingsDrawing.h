#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Drawing shared by the look-and-feels of the audio settings panel and dialog. */
namespace AudioSettingsDrawing
{
/** A popup menu item: a thin separator line, or the caption in upper case over the accent fill when highlighted. */
void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                        bool isHighlighted, const juce::String& text, float fontHeight);

/** A group frame in the outline gradient with its caption, textHeight tall, cut into the top edge. */
void drawGroupOutline (juce::Graphics& g, int width, int height, const juce::String& text, float textHeight);
} // namespace AudioSettingsDrawing
