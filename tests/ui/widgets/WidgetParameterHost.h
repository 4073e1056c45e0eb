#pragma once

#include "ParameterHostProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace widgettest
{
/** A processor that holds nothing but the given parameters, for binding widgets to a state. */
struct WidgetParameterHost : public testsupport::ParameterHostProcessor
{
    explicit WidgetParameterHost (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : state (*this, nullptr, "STATE", std::move (layout))
    {
    }

    const juce::String getName() const override { return "widgets"; }

    juce::AudioProcessorValueTreeState state;
};
} // namespace widgettest
