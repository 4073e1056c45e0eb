#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Bytes of one resource compiled into the module; no terminating zero is implied. */
struct ResourceBytes
{
    const char* data = nullptr;
    int size = 0;

    bool isEmpty() const noexcept { return data == nullptr || size <= 0; }
    juce::String toString() const { return isEmpty() ? juce::String() : juce::String::fromUTF8 (data, size); }
};

/** The built-in locale table of a language code ("en" ... "fr"); empty for any other code. */
ResourceBytes getBuiltInLocaleTable (const juce::String& code);

/** The built-in tooltip table of a language code; empty for any other code. */
ResourceBytes getBuiltInTooltipTable (const juce::String& code);

struct NamedResource
{
    juce::String name;
    ResourceBytes bytes;
};

/** The three walkthrough scripts, by resource name. */
std::vector<NamedResource> getBuiltInWalkthroughScripts();

/** The bundled "Noto Sans CJK JP" subset face, regular or bold. */
ResourceBytes getBundledFontFace (bool bold);
