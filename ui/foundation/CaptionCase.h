#pragma once

#include <juce_core/juce_core.h>

/**
    The text in capitals, as captions of toggles, knobs and drop-downs show it. Maps every code point
    through a private "C.UTF-8" locale, so Cyrillic, Greek and accented Latin letters are raised while
    the process locale (in the plug-in, the host's) is neither read nor changed. Letters without case
    (Japanese, digits, signs) stay as they are. Any thread.
*/
juce::String toUpperCaseCaption (const juce::String& text);
