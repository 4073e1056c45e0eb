#pragma once

#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/RoundedDropDownContainer.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace Migration
{
class Registry;
}

/** A card's description: plain 12 px text, at most three lines tall. Its lines break at spaces and, in
    Japanese, between characters (the framework's label breaks only at spaces). */
class SettingDescriptionLabel : public juce::Label
{
public:
    SettingDescriptionLabel();

    /** Height of the text wrapped to the width (1 to 3 lines plus the borders); 0 without text or room. */
    int getPreferredHeight (int width) const;

    /** The text's lines at that width of the label, as painted (all of them, even past the height). */
    juce::StringArray getLinesAt (int width) const;

    void paint (juce::Graphics& g) override;
};

/** One collapsible setting: a title with a chevron, a control on the header line and, when expanded,
    its description. Clicks outside the control toggle it. The control is owned elsewhere. */
class SettingCard : public juce::Component
{
public:
    SettingCard();

    std::function<void()> onExpandedChanged;

    /** Shows the control on the card (null removes it). */
    void setControl (juce::Component* newControl);
    juce::Component* getControl() const noexcept { return control; }

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    SettingDescriptionLabel& getDescriptionLabel() noexcept { return descriptionLabel; }
    bool isExpanded() const noexcept { return expanded; }

    int controlWidth = 150;
    /** 0: control at the right end; 1: control left of the title. */
    int controlPlacement = 0;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseMove (const juce::MouseEvent&) override { repaint(); }

private:
    juce::Label titleLabel;
    SettingDescriptionLabel descriptionLabel;
    juce::Component* control = nullptr;
    bool expanded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingCard)
};

/** Writes "new_instance_layout" (1 when empty, else 0) into the shared graph-layout settings, keeping
    every other key. A failed write is silent. */
void writeNewInstanceLayoutSetting (bool empty);

/**
    The general settings drawer: PREFERENCES (volume slider, new-instance graph layout) and SYSTEM
    (buffer defense, animation, and pending migrations while there are any) as collapsible cards in an
    invisible-scrollbar viewport. Message thread; the parameter, tree and locale listeners accept any
    thread and post their work.
*/
class SettingsGeneralPanel : public juce::Component,
                             public Theme::ThemeRefreshable,
                             public juce::Button::Listener,
                             public juce::AudioProcessorValueTreeState::Listener,
                             public juce::ValueTree::Listener,
                             public LocaleListener
{
public:
    /** The scrolled content; paints through its callback (the separators). */
    class RowsContent : public juce::Component
    {
    public:
        std::function<void (juce::Graphics&)> onPaint;
        void paint (juce::Graphics& g) override
        {
            if (onPaint)
                onPaint (g);
        }
    };

    explicit SettingsGeneralPanel (juce::AudioProcessorValueTreeState& state);
    ~SettingsGeneralPanel() override;

    std::function<void()> onClose;

    void registerDemoTargets (TargetRegistry& registry);

    void resized() override;
    void paint (juce::Graphics&) override {}
    void visibilityChanged() override;
    void refreshTheme() override;
    void localeChanged() override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void buttonClicked (juce::Button* button) override;

    /** Lays the rows out for that width (when apply) and returns the height they need. */
    int layoutRows (int width, bool apply);

    // Read by the tests and the screenshots.
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    ToggleIconButtonComponent* getCloseButton() const noexcept { return closeButton.get(); }
    juce::Viewport& getViewport() noexcept { return viewport; }
    RowsContent& getRowsContent() noexcept { return rowsContent; }
    juce::Label& getPreferencesLabel() noexcept { return preferencesLabel; }
    juce::Label& getSystemLabel() noexcept { return systemLabel; }
    SettingCard& getForceVolumeCard() noexcept { return forceVolumeCard; }
    SettingCard& getNewInstanceLayoutCard() noexcept { return newInstanceLayoutCard; }
    SettingCard& getBufferDefenseCard() noexcept { return bufferDefenseCard; }
    SettingCard& getAnimationCard() noexcept { return animationCard; }
    SettingCard& getMigrationsCard() noexcept { return migrationsCard; }
    RoundedDropDownContainer* getForceVolumeDropdown() const noexcept { return forceVolumeDropdown.get(); }
    RoundedDropDownContainer* getNewInstanceLayoutDropdown() const noexcept { return newInstanceLayoutDropdown.get(); }
    RoundedDropDownContainer* getBufferDefenseDropdown() const noexcept { return bufferDefenseDropdown.get(); }
    RoundedDropDownContainer* getAnimationDropdown() const noexcept { return animationDropdown.get(); }
    HorizontalButton* getMigrationsButton() const noexcept { return migrationsButton.get(); }
    juce::Component* getMigrationDialog() const noexcept { return migrationDialog.get(); }

    /** Builds the migration dialog over a parent; the dialog posts onClose when it closes. The preset
        interface (presets/ui) sits above the panels, so installInterfaceHooks installs its maker; without
        one the button opens nothing. Message thread. */
    using MigrationDialogMaker = std::function<std::unique_ptr<juce::Component> (
        juce::Component& parent, Migration::Registry& registry, std::function<void()> onClose)>;
    static void installMigrationDialogMaker (MigrationDialogMaker maker);
    bool hasBufferDefenseAttachment() const noexcept { return bufferDefenseAttachment != nullptr; }
    bool isMigrationsRowPending() const noexcept { return hasPendingMigrations; }
    int getFirstSeparatorY() const noexcept { return firstSeparatorY; }
    int getSecondSeparatorY() const noexcept { return secondSeparatorY; }

private:
    void configureCard (SettingCard& card);
    void configureSectionLabel (juce::Label& label);
    std::unique_ptr<RoundedDropDownContainer> createCardDropdown (SettingCard& card);
    void setupPreferenceDropdowns();
    void populateForceVolumeDropdown();
    void syncForceVolumeDropdown();
    void setupGraphLayoutNewInstanceDropdown();
    void populateNewInstanceLayoutDropdown();
    void setupParameterDropdowns();
    void populateParameterDropdowns();
    void syncParameterDropdowns();
    void setupMigrationsRow();
    void refreshMigrationsRow();
    void openMigrationDialog();
    void paintSeparators (juce::Graphics& g);
    void layoutCardRow (SettingCard& card, juce::Rectangle<int>& area, bool apply);

    juce::AudioProcessorValueTreeState& parameters;
    juce::Label titleLabel;
    std::unique_ptr<ToggleIconButtonComponent> closeButton;
    juce::Viewport viewport;
    RowsContent rowsContent;
    juce::Label preferencesLabel, systemLabel;

    SettingCard forceVolumeCard;
    std::unique_ptr<RoundedDropDownContainer> forceVolumeDropdown;
    SettingCard newInstanceLayoutCard;
    std::unique_ptr<RoundedDropDownContainer> newInstanceLayoutDropdown;
    SettingCard bufferDefenseCard;
    std::unique_ptr<RoundedDropDownContainer> bufferDefenseDropdown;
    SettingCard animationCard;
    std::unique_ptr<RoundedDropDownContainer> animationDropdown;
    SettingCard migrationsCard;
    std::unique_ptr<HorizontalButton> migrationsButton;

    std::unique_ptr<juce::Component> migrationDialog;
    int migrationListenerId = -1;
    bool hasPendingMigrations = false;

    std::unique_ptr<ComboBoxParameterBinding> bufferDefenseAttachment, animationAttachment;

    int firstSeparatorY = -1, secondSeparatorY = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsGeneralPanel)
};
