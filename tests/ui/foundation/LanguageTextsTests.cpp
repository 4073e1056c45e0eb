/*
 * Checks how the language index is stored in a parameter tree and how it picks a text from a
 * per-language array. Each test builds its own Tree, sets the index through
 * setCurrentLanguageIndex and reads it back through the parameter or the localized text functions.
 * Trees whose language parameter is absent or of another type must read as English and stay
 * unchanged.
 */
#include "core/LanguageParameter.h"
#include "core/CrossfeedEngineRig.h"
#include "ui/foundation/LanguageTexts.h"

#include <gtest/gtest.h>

namespace
{
// The layout takes the parameters over from the vector, which is not used afterwards.
juce::AudioProcessorValueTreeState::ParameterLayout layoutWithLanguage()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    addCurrentLanguageParameter (parameters);
    return { parameters.begin(), parameters.end() };
}

struct Tree
{
    explicit Tree (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : state (owner, nullptr, "state", std::move (layout))
    {
    }

    // Must stay declared before the state, which is constructed with a reference to it and has to
    // be destroyed first.
    TreeOwnerStub owner;
    juce::AudioProcessorValueTreeState state;
};

// Entries stand in language index order. The null at index 3 exercises the step back to the
// English entry at index 0.
const LanguageTextArray caption {
    "Preset", "Пресет", "プリセット", nullptr, "Voreinstellung", "Preajuste", "Préréglage"
};
const LanguageTextArray noEnglish { nullptr, "Пресет", nullptr, nullptr, nullptr, nullptr, nullptr };
} // namespace

TEST (LanguageParameter, IndexMapsToNormalisedValue)
{
    Tree tree (layoutWithLanguage());
    auto* parameter = tree.state.getParameter ("current_language");
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (parameter->getName (64), "Current Language");
    EXPECT_EQ (getCurrentLanguageIndex (tree.state), 0);

    for (int index = 0; index < 7; ++index)
    {
        setCurrentLanguageIndex (tree.state, index);
        // Seven indices spread over 0 to 1 in steps of a sixth: 0 gives 0, 3 gives 0.5 and 6 gives
        // 1.
        EXPECT_FLOAT_EQ (parameter->getValue(), (float) index / 6.0f);
        EXPECT_EQ (getCurrentLanguageIndex (tree.state), index);
    }

    // The loop above ended at index 6, so an ignored index leaves the value at 1.0. It is neither
    // clamped nor wrapped: -1 does not turn it into 0.
    for (const int ignored : { 7, -1, 100, std::numeric_limits<int>::min() })
    {
        setCurrentLanguageIndex (tree.state, ignored);
        EXPECT_FLOAT_EQ (parameter->getValue(), 1.0f) << ignored;
    }
}

TEST (LanguageParameter, ArrayTextsFollowTheIndex)
{
    Tree tree (layoutWithLanguage());
    const std::vector<std::pair<int, juce::String>> cases {
        { 0, "Preset" },
        { 1, juce::String::fromUTF8 ("Пресет") },
        { 2, juce::String::fromUTF8 ("プリセット") },
        { 3, "Preset" }, // null entry: the English one
        { 4, "Voreinstellung" },
        { 6, juce::String::fromUTF8 ("Préréglage") },
    };
    for (const auto& [index, text] : cases)
    {
        setCurrentLanguageIndex (tree.state, index);
        EXPECT_EQ (localizedText (caption, tree.state), text) << index;
        EXPECT_EQ (localizedTooltipText (caption, tree.state), text) << index;
    }

    setCurrentLanguageIndex (tree.state, 3);
    // Neither index 3 nor English has an entry here, so each function gives its own fixed text.
    EXPECT_EQ (localizedText (noEnglish, tree.state), "FALLBACK");
    EXPECT_EQ (localizedTooltipText (noEnglish, tree.state), "No tooltip available");
    setCurrentLanguageIndex (tree.state, 1);
    EXPECT_EQ (localizedText (noEnglish, tree.state), juce::String::fromUTF8 ("Пресет"));
}

TEST (LanguageParameter, TreesWithoutAnIntegerLanguageParameterReadEnglish)
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> other;
    other.push_back (
        std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f));
    Tree without ({ other.begin(), other.end() });

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> wrongType;
    // Has the expected ID but is a float parameter, with a default of 4 that would pick German if
    // it were read as an index.
    wrongType.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "current_language", 1 },
                                                                      "Current Language", 0.0f, 6.0f, 4.0f));
    Tree floatLanguage ({ wrongType.begin(), wrongType.end() });

    for (auto* state : { &without.state, &floatLanguage.state })
    {
        EXPECT_EQ (getCurrentLanguageIndex (*state), 0);
        EXPECT_EQ (localizedText (caption, *state), "Preset");
        EXPECT_EQ (localizedTooltipText (noEnglish, *state), "No tooltip available");
        setCurrentLanguageIndex (*state, 4); // nothing to set
        EXPECT_EQ (getCurrentLanguageIndex (*state), 0);
    }
    // Still the default, 4 of 6: the setter wrote nothing to the float parameter.
    EXPECT_FLOAT_EQ (floatLanguage.state.getParameter ("current_language")->getValue(), 4.0f / 6.0f);
}
