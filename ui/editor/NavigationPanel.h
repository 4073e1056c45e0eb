#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class NEVOLimiterAudioProcessor;
class NEVOLimiterAudioProcessorEditorV2;

/** The navigation rail of cards. For now only what the editor calls; not built yet. */
class NavigationPanel : public juce::Component
{
public:
    NavigationPanel (juce::AudioProcessorValueTreeState&, NEVOLimiterAudioProcessor&,
                     NEVOLimiterAudioProcessorEditorV2*)
    {
    }

    enum class Card
    {
        graphs,
        help,
        meters,
        split,
        crossfeed,
        visuals
    };

    /** The card button of that kind; null while the card does not exist. */
    juce::Button* getCard (Card) const noexcept { return nullptr; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavigationPanel)
};
