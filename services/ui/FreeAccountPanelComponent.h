#pragma once

#include "ui/foundation/TargetRegistry.h"
#include "ui/panels/DrawerCardPanel.h"
#include "ui/widgets/HorizontalButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The account drawer's panel: for now its titled card with the check-for-updates control. */
class FreeAccountPanelComponent : public DrawerCardPanel
{
public:
    FreeAccountPanelComponent (juce::AudioProcessorValueTreeState* state, bool standaloneWindow);

    /** Called by the check-for-updates control. */
    std::function<void()> onCheckForUpdates;

    HorizontalButton& getCheckForUpdatesButton() noexcept { return checkForUpdatesButton; }

    void registerDemoTargets (TargetRegistry& registry);
    void localeChanged() override;

private:
    void layoutBody (juce::Rectangle<int> body) override;

    juce::AudioProcessorValueTreeState* parameters;
    HorizontalButton checkForUpdatesButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreeAccountPanelComponent)
};
