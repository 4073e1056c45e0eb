/*
 * Looks up account texts by key in the shared LocaleManager.
 */
#include "services/AuthTaskDispatcher.h"
#include "ui/foundation/LocaleManager.h"

juce::String translateAccountText (const juce::String& key) { return LocaleManager::getInstance().translate (key); }
