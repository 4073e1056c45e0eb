/*
 * Passes copied text to and from JUCE's system clipboard, through one object shared by the whole
 * process.
 */
#include "platform/TextClipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

void SystemTextClipboard::copyText (const juce::String& text) { juce::SystemClipboard::copyTextToClipboard (text); }

juce::String SystemTextClipboard::getText() const { return juce::SystemClipboard::getTextFromClipboard(); }

std::shared_ptr<TextClipboard> getSystemTextClipboard()
{
    // Made on the first call; the static keeps it alive between callers.
    static const auto clipboard = std::make_shared<SystemTextClipboard>();
    return clipboard;
}
