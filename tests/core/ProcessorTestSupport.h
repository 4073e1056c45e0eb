/*
 * Drives parameters as a user or host would and counts the callbacks that follow. A test registers
 * a counter as listener, acts, then compares totals. The PrintTo overloads sit in namespace juce
 * because GoogleTest finds them by argument-dependent lookup.
 */
#pragma once

#include "PreparedProcessor.h"
#include "core/NEVOLimiterAudioProcessor.h"

#include <map>
#include <memory>
#include <ostream>

namespace juce
{
// Readable failure messages for the framework's text types.
inline void PrintTo (const String& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo (const StringArray& texts, std::ostream* os)
{
    *os << "{ \"" << texts.joinIntoString ("\", \"").toStdString() << "\" }";
}
} // namespace juce

namespace coretest
{
using testsupport::makeProcessor;

/** A user turning a control: a whole gesture around the value change. */
inline void turnParameter (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

// The id must exist in the main parameter tree. The jassert checks this in debug builds only.
inline juce::RangedAudioParameter& mainParameter (NEVOLimiterAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.getMainParameters().getParameter (id);
    jassert (parameter != nullptr);
    return *parameter;
}

struct ActionStateCounter : ProductState::ActionStateListener
{
    void productStateActionStateChanged() override { ++count; }
    int count = 0;
};

/** Counts what the processor tells its host, per parameter index. */
struct HostNotificationCounter : juce::AudioProcessorListener
{
    // A new map entry starts at 0, so the first change of an index makes it 1.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changesByIndex[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int changesOf (const juce::RangedAudioParameter& parameter) const
    {
        // Looks up with find, so an index that never changed reads as 0 and the const map stays
        // untouched.
        const auto found = changesByIndex.find (parameter.getParameterIndex());
        return found != changesByIndex.end() ? found->second : 0;
    }

    std::map<int, int> changesByIndex;
};

// Lists undone entries too, since currentIndex is not consulted.
inline juce::StringArray historyLabels (const NEVOLimiterAudioProcessor& processor)
{
    juce::StringArray labels;
    for (const auto& entry : processor.getProductState().getHistory().entries)
        labels.add (entry.label);
    return labels;
}
} // namespace coretest
