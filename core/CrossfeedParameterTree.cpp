/*
 * Builds the crossfeed parameter tree from the row table: each row becomes one parameter, the rows
 * in table order form a layout, and the layout goes into a tree attached to the processor. The
 * row's kind picks the framework class.
 */
#include "core/NEVOLimiterAudioProcessor.h"

#include "dsp/CrossfeedParameterTable.h"

namespace
{
/** A crossfeed choice that hosts treat as a meta parameter. */
struct CrossfeedMetaAudioParameterChoice : juce::AudioParameterChoice
{
    using juce::AudioParameterChoice::AudioParameterChoice;
    bool isMetaParameter() const override { return true; }
};

std::unique_ptr<juce::RangedAudioParameter> makeCrossfeedParameter (const CrossfeedParameterRow& row)
{
    // Version hint 1, where the main parameters use 0. Audio Units order parameters by this hint,
    // so changing it can reorder them there.
    const juce::ParameterID id { row.id, 1 };
    if (! row.isChoice())
        return std::make_unique<juce::AudioParameterFloat> (
            id, row.name,
            juce::NormalisableRange<float> ((float) row.start, (float) row.end, (float) row.interval, (float) row.skew),
            row.defaultValue);

    const auto choices = juce::StringArray::fromTokens (row.choices, "|", {});
    // A choice row stores its default as a position in the list, counted from 0, so 1 means the
    // second text.
    const auto defaultIndex = (int) row.defaultValue;
    if (row.kind == CrossfeedParameterKind::MetaChoice)
        return std::make_unique<CrossfeedMetaAudioParameterChoice> (id, row.name, choices, defaultIndex);
    return std::make_unique<juce::AudioParameterChoice> (id, row.name, choices, defaultIndex);
}

juce::AudioProcessorValueTreeState::ParameterLayout createCrossfeedLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& row : crossfeedParameterRows)
        layout.add (makeCrossfeedParameter (row));
    return layout;
}
} // namespace

std::unique_ptr<juce::AudioProcessorValueTreeState> createCrossfeedParameterTree (juce::AudioProcessor& processor)
{
    // The null argument is the undo manager: changes in this tree are not recorded for undo.
    return std::make_unique<juce::AudioProcessorValueTreeState> (processor, nullptr, juce::Identifier ("CrossfeedVTS"),
                                                                 createCrossfeedLayout());
}
