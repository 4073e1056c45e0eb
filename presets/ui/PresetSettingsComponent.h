#pragma once

#include "ui/backgrounds/FrostedGlassCard.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/DialogOverlayLayer.h"
#include "ui/widgets/RoundedDropDownContainer.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class TargetRegistry;

/**
    The small frosted card that the preset browser's gear opens: one drop-down for ParamId::factoryDriveMode
    (how a factory preset's built-in drive is applied), which follows the parameter whoever changes it.
    Message thread; the parameter and language callbacks may come from any thread and are posted.
*/
class PresetSettingsComponent : public juce::Component,
                                public Theme::ThemeRefreshable,
                                public RoundedDropDownContainer::Listener,
                                public juce::AudioProcessorValueTreeState::Listener,
                                public LocaleListener,
                                public DialogOverlayLayer::Dismissible
{
public:
    explicit PresetSettingsComponent (juce::AudioProcessorValueTreeState& apvts);
    ~PresetSettingsComponent() override;

    /** Called when the close button is clicked; set by the preset browser. */
    std::function<void()> onCloseRequested;
    /** As the close button. */
    void dismiss() override;

    void localeChanged() override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void dropDownSelectionChanged (RoundedDropDownContainer* container, int selectedIndex) override;
    void refreshTheme() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void registerDemoTargets (TargetRegistry& registry);

    FrostedGlassCard& getGlass() noexcept { return glass; }
    ToggleIconButtonComponent& getCloseButton() noexcept { return *closeButton; }
    RoundedDropDownContainer& getDriveSelector() noexcept { return *driveSelector; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getDriveLabel() noexcept { return driveLabel; }
    juce::Label& getDescriptionLabel() noexcept { return descriptionLabel; }
    /** The description as written, before it is fitted to the label. */
    const juce::String& getDescriptionText() const noexcept { return descriptionText; }

private:
    void applyTexts();
    void syncSelection();

    juce::AudioProcessorValueTreeState* apvts;
    FrostedGlassCard glass;
    std::unique_ptr<ToggleIconButtonComponent> closeButton;
    juce::Label titleLabel, driveLabel;
    std::unique_ptr<RoundedDropDownContainer> driveSelector;
    juce::Label descriptionLabel;
    /** The description as written; the label holds it fitted to its box (line breaks between words). */
    juce::String descriptionText;
    void fitDescription();

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetSettingsComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSettingsComponent)
};
