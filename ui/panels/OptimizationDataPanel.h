#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/panels/OptimizationPanel.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class NEVOLimiterAudioProcessor;
class TargetRegistry;

/**
    The optimisation-data drawer's content: a header with the title and a close cross, and below it a
    full optimisation read-out with its own timer. Message thread; localeChanged and prepareToShow
    accept any thread.
*/
class OptimizationDataPanel : public juce::Component, public Theme::ThemeRefreshable, public LocaleListener
{
public:
    OptimizationDataPanel (juce::AudioProcessorValueTreeState& parameters, NEVOLimiterAudioProcessor& processor);
    ~OptimizationDataPanel() override;

    /** Run by the close cross and its tour trigger; nothing when unset. */
    std::function<void()> onClose;

    /** Refreshes the read-out at once, before its first tick. */
    void prepareToShow();
    int getPrepareCount() const noexcept { return prepareCount; }

    void registerDemoTargets (TargetRegistry& registry);

    OptimizationPanel& getContent() noexcept { return *content; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    ToggleIconButtonComponent& getCloseButton() noexcept { return *closeButton; }

    void localeChanged() override;
    void refreshTheme() override;
    void resized() override;

private:
    void runCloseAction();

    juce::AudioProcessorValueTreeState& parameters;
    juce::Label titleLabel;
    std::unique_ptr<ToggleIconButtonComponent> closeButton;
    std::unique_ptr<OptimizationPanel> content;
    int prepareCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptimizationDataPanel)
};
