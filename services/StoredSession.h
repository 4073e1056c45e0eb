#pragma once

#include <juce_core/juce_core.h>

/** The stored account session: "token_data.json" in the "data" folder below the product data folder
    (on Linux below the user's own data root); an empty file when no data root can be named. */
juce::File getStoredSessionFile();

/** True when the stored account session file holds a token that has not yet expired. Reads only;
    every failure answers false. Any thread. */
bool hasStoredValidSession();
