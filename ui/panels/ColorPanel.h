#pragma once

#include "ui/foundation/TargetRegistry.h"
#include "ui/panels/DrawerCardPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The colour-theme drawer's panel: for now its titled card, in a normal and a tighter compact layout. */
class ColorPanel : public DrawerCardPanel
{
public:
    explicit ColorPanel (juce::AudioProcessorValueTreeState& state);

    /** Set by the editor (editor height below 700 px) before it calls resized. */
    bool compactLayout = false;

    /** The row height of the current layout. */
    int getRowHeight() const noexcept { return compactLayout ? 30 : 40; }

    void registerDemoTargets (TargetRegistry& registry);

private:
    juce::AudioProcessorValueTreeState& parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorPanel)
};
