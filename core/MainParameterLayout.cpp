/*
 * Turns the main parameter table into the layout from which the processor's parameter tree is
 * built. Each row passes through one switch, which picks a parameter class by the row's class
 * column and hands the row to a builder for floats, booleans or choices; integers are built in
 * place and the language row goes to its own function. The finished parameters are collected in
 * table order and then moved into the layout, so the table alone decides the order.
 */
#include "core/NEVOLimiterAudioProcessor.h"

#include "core/LanguageParameter.h"
#include "core/MainParameterTable.h"

namespace
{
// Flag variants of the framework's parameter classes; each only changes the automatable or meta answer.
struct MetaAudioParameterFloat : juce::AudioParameterFloat
{
    using juce::AudioParameterFloat::AudioParameterFloat;
    // Tells the host that moving this parameter may move others as well; automation stays allowed.
    bool isMetaParameter() const override { return true; }
};

struct MetaAudioParameterBool : juce::AudioParameterBool
{
    using juce::AudioParameterBool::AudioParameterBool;
    bool isMetaParameter() const override { return true; }
};

struct MetaAudioParameterChoice : juce::AudioParameterChoice
{
    using juce::AudioParameterChoice::AudioParameterChoice;
    bool isMetaParameter() const override { return true; }
};

struct NonAutomatableParameterFloat : juce::AudioParameterFloat
{
    using juce::AudioParameterFloat::AudioParameterFloat;
    // Asks the host not to offer automation. The tree still holds and saves the value, and code
    // can still set it.
    bool isAutomatable() const override { return false; }
};

struct NonAutomatableParameterBool : juce::AudioParameterBool
{
    using juce::AudioParameterBool::AudioParameterBool;
    bool isAutomatable() const override { return false; }
};

struct NonAutomatableParameterChoice : juce::AudioParameterChoice
{
    using juce::AudioParameterChoice::AudioParameterChoice;
    bool isAutomatable() const override { return false; }
};

struct NonAutomatableMetaParameterBool : juce::AudioParameterBool
{
    using juce::AudioParameterBool::AudioParameterBool;
    bool isAutomatable() const override { return false; }
    bool isMetaParameter() const override { return true; }
};

struct NonAutomatableMetaParameterChoice : juce::AudioParameterChoice
{
    using juce::AudioParameterChoice::AudioParameterChoice;
    bool isAutomatable() const override { return false; }
    bool isMetaParameter() const override { return true; }
};

using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

// The two release times of the output stages: 0.001 .. 0.95 s with 0.8 s at the control's centre.
juce::NormalisableRange<float> makeReleaseRange()
{
    juce::NormalisableRange<float> range (0.001f, 0.95f, 0.0001f);
    // The skew becomes log 0.5 / log (0.799 / 0.949), about 4.03, so the upper half of the
    // control's travel covers just 0.8 .. 0.95 s.
    range.setSkewForCentre (0.8f);
    return range;
}

template <typename Parameter>
std::unique_ptr<juce::RangedAudioParameter> makeMainFloat (const MainParameterRow& row, const juce::ParameterID& id)
{
    // The release range is fixed in makeReleaseRange, so the minimum and maximum of such a row are
    // not read; editing them in the table changes nothing here.
    if (row.range == MainParameterRange::Release)
        return std::make_unique<Parameter> (id, row.name, makeReleaseRange(), row.defaultValue);
    return std::make_unique<Parameter> (id, row.name, row.minimum, row.maximum, row.defaultValue);
}

template <typename Parameter>
std::unique_ptr<juce::RangedAudioParameter> makeMainBool (const MainParameterRow& row, const juce::ParameterID& id)
{
    // The table keeps each default as a float; 1 gives on and 0 gives off.
    return std::make_unique<Parameter> (id, row.name, row.defaultValue > 0.5f);
}

template <typename Parameter>
std::unique_ptr<juce::RangedAudioParameter> makeMainChoice (const MainParameterRow& row, const juce::ParameterID& id)
{
    // The default is an index into the split list: 2 for window_type gives "Hann", the third text.
    return std::make_unique<Parameter> (id, row.name, juce::StringArray::fromTokens (row.choices, "|", {}),
                                        (int) row.defaultValue);
}

void addMainParameter (ParameterList& params, const MainParameterRow& row)
{
    // The hint is 0 for the table's parameters, and the language parameter is built with the same
    // one.
    const juce::ParameterID id { row.id, 0 };
    // There is no default case: a class without a case of its own would add no parameter and move
    // later parameters away from their table positions, so a new class needs a case here.
    switch (row.parameterClass)
    {
        case MainParameterClass::Float: params.push_back (makeMainFloat<juce::AudioParameterFloat> (row, id)); return;
        case MainParameterClass::MetaFloat: params.push_back (makeMainFloat<MetaAudioParameterFloat> (row, id)); return;
        case MainParameterClass::NonAutoFloat:
            params.push_back (makeMainFloat<NonAutomatableParameterFloat> (row, id));
            return;
        case MainParameterClass::Int:
            params.push_back (std::make_unique<juce::AudioParameterInt> (id, row.name, (int) row.minimum,
                                                                         (int) row.maximum, (int) row.defaultValue));
            return;
        case MainParameterClass::Bool: params.push_back (makeMainBool<juce::AudioParameterBool> (row, id)); return;
        case MainParameterClass::MetaBool: params.push_back (makeMainBool<MetaAudioParameterBool> (row, id)); return;
        case MainParameterClass::NonAutoBool:
            params.push_back (makeMainBool<NonAutomatableParameterBool> (row, id));
            return;
        case MainParameterClass::NonAutoMetaBool:
            params.push_back (makeMainBool<NonAutomatableMetaParameterBool> (row, id));
            return;
        case MainParameterClass::Choice:
            params.push_back (makeMainChoice<juce::AudioParameterChoice> (row, id));
            return;
        case MainParameterClass::MetaChoice:
            params.push_back (makeMainChoice<MetaAudioParameterChoice> (row, id));
            return;
        case MainParameterClass::NonAutoChoice:
            params.push_back (makeMainChoice<NonAutomatableParameterChoice> (row, id));
            return;
        case MainParameterClass::NonAutoMetaChoice:
            params.push_back (makeMainChoice<NonAutomatableMetaParameterChoice> (row, id));
            return;
        // Does not look at the row: name, range and default come from the language function.
        case MainParameterClass::Language: addCurrentLanguageParameter (params); return;
    }
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout NEVOLimiterAudioProcessor::createParameterLayout()
{
    ParameterList params;
    // Each row adds one parameter, so room for all 261 is taken at once and the pushes do not
    // reallocate.
    params.reserve (numMainParameters);
    for (const auto& row : mainParameterRows)
        addMainParameter (params, row);
    // Move iterators hand each parameter's ownership to the layout; the list keeps null pointers
    // and is then destroyed.
    return { std::make_move_iterator (params.begin()), std::make_move_iterator (params.end()) };
}
