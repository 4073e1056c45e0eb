#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

/**
    A parameter identifier fixed at compile time. It goes wherever the framework takes a juce::String,
    a juce::StringRef or a juce::ParameterID, and compares with a juce::String by its text without
    making a string.
*/
class ParameterIdentifier
{
public:
    constexpr explicit ParameterIdentifier (const char* text) noexcept : identifier (text) {}

    constexpr const char* text() const noexcept { return identifier; }
    constexpr std::string_view view() const noexcept { return identifier; }
    operator juce::String() const { return juce::String (identifier); }
    operator juce::StringRef() const noexcept { return identifier; }

    friend bool operator== (const juce::String& text, ParameterIdentifier id) noexcept { return text == id.identifier; }

    friend constexpr bool operator== (ParameterIdentifier a, ParameterIdentifier b) noexcept
    {
        return a.view() == b.view();
    }

private:
    const char* identifier;
};
