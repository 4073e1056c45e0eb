#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Implemented by everything whose texts follow the interface language. */
class LocaleListener
{
public:
    virtual ~LocaleListener() = default;
    virtual void localeChanged() = 0;
};

/** The process-wide translation tables. */
class LocaleManager
{
public:
    /** Language codes in parameter order: a value of "current_language" indexes this list. */
    static const std::vector<juce::String>& getAvailableLanguages();
};
