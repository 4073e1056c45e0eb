#pragma once

#include "ui/editor/BottomMenuComponent.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/HorizontalButtonWToggle.h"
#include "ui/widgets/InkLabel.h"
#include "ui/widgets/ReadableTextColour.h"
#include "ui/widgets/RoundedPanelBase.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class NEVOLimiterAudioProcessor;
class MigrationDialog;
class TargetRegistry;

/** The language menu's look: a dark rounded card with a gradient outline and 14 px bold items. */
class BottomBarLanguageMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BottomBarLanguageMenuLookAndFeel();

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    juce::Font getPopupMenuFont() override;
};

/**
    The strip along the bottom of the main editor: the MENU button, the language button, the blackout
    button, status texts on glowing pills in the middle (processing status, internal-player note) and a
    migration pill towards the right while stored data can be migrated. Two areas at the right end (70
    and 148 px) stay empty. Message thread; parameter, tree, locale and registry notifications from
    other threads are posted.
*/
class BottomBarPanel : public RoundedPanelBase,
                       public Theme::ThemeRefreshable,
                       public LocaleListener,
                       private juce::AudioProcessorValueTreeState::Listener,
                       private juce::ValueTree::Listener,
                       private juce::Timer
{
public:
    BottomBarPanel (juce::AudioProcessorValueTreeState& state, NEVOLimiterAudioProcessor& processor);
    ~BottomBarPanel() override;

    void resized() override;
    void moved() override;
    void paintContent (juce::Graphics& g) override;
    void refreshTheme() override;
    void localeChanged() override;
    void timerCallback() override;

    //==============================================================================
    void updateMigrationPill();
    void showMigrationDialog();
    void updateProcessingStatus();

    /** The language menu as it would open now (built without opening it). */
    juce::PopupMenu buildLanguageMenu();
    /** What a choice of the language menu does (id = index + 1; 0 or out of range: nothing). */
    void handleLanguageMenuResult (int result);

    void registerDemoTargets (TargetRegistry& registry);

    /** Glow, fill and outline of a status pill in the rectangle; emphasis 0 to 1. */
    static void drawStatusPillBackground (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base,
                                          juce::Colour glow, float emphasis);
    /** The glow and shadow passes under a label's own text; the shadow pass in the ink of the text. */
    static void drawStatusPillText (juce::Graphics& g, const juce::Label& label, juce::Colour glow, juce::Colour ink,
                                    float emphasis);
    /** Whether the current theme counts as light (perceived brightness of its background above 0.5). */
    static bool isLightTheme();

    //==============================================================================
    BottomMenuComponent& getMenu() noexcept { return *menuComponent; }
    HorizontalButtonWToggle& getLanguageButton() noexcept { return *languageButton; }
    ToggleIconButtonComponent& getBlackoutButton() noexcept { return *blackoutButton; }
    HorizontalButton& getMigrationPill() noexcept { return *migrationPill; }
    MigrationDialog* getMigrationDialog() const noexcept { return migrationDialog.get(); }
    juce::Label& getProcessingStatusLabel() noexcept { return processingStatusLabel; }
    juce::Label& getPlayerStatusLabel() noexcept { return playerStatusLabel; }
    bool isMigrationPillVisible() const noexcept { return migrationPillVisible; }
    bool isProcessingStatusShown() const noexcept { return processingStatusShown; }
    bool isPlayerStatusShown() const noexcept { return playerStatusShown; }
    int getCurrentLanguageIndex() const noexcept { return currentLanguageIndex; }
    const juce::StringArray& getLanguageCodes() const noexcept { return languageCodes; }
    const juce::StringArray& getLanguageNames() const noexcept { return languageNames; }

    static juce::String languageDisplayName (const juce::String& code);

    /** Colours the status texts in the middle for what the window paints under them: the bar fills nothing, and
        the background picture under it may stay dark in a light theme. The theme's primary text where nothing
        lies under them. Called on every layout and theme change, and by the editor when its background changed. */
    void followWhatLiesUnder();
    juce::Colour getStatusInk() const noexcept { return statusInk.get(); }

private:
    void layOutChildren();
    void applyStatusInk();
    void showLanguagePopupMenu();
    void rebuildLanguageLists();
    void syncLanguageFromParameter (bool apply);
    void updateInternalPlayerLabel (bool enabled);
    void clearAuxStatusLabel();
    void hideStatusCluster();
    bool isPlayerEnabled() const;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::AudioProcessorValueTreeState& state;
    NEVOLimiterAudioProcessor& processor;

    std::unique_ptr<BottomMenuComponent> menuComponent;
    std::unique_ptr<ToggleIconButtonComponent> blackoutButton;
    std::unique_ptr<HorizontalButtonWToggle> languageButton;
    std::unique_ptr<BottomBarLanguageMenuLookAndFeel> languageMenuLookAndFeel;
    juce::StringArray languageCodes;
    juce::StringArray languageNames;
    int currentLanguageIndex = 0;

    std::unique_ptr<HorizontalButton> migrationPill;
    std::unique_ptr<MigrationDialog> migrationDialog;
    int migrationListenerId = -1;
    bool migrationPillVisible = false;
    juce::uint64 migrationResultsSeen = 0;

    juce::Label clusterLabelA, clusterLabelB, clusterLabelC;
    InkLabel auxStatusLabel;
    InkLabel processingStatusLabel;
    InkLabel playerStatusLabel;
    ReadableInk statusInk { ThemeColours::primaryText };
    juce::Rectangle<int> statusArea;
    bool clusterAShown = false, clusterBShown = false, clusterCShown = false;
    bool auxStatusShown = false;
    bool processingStatusShown = false;
    bool playerStatusShown = false;
    bool blinkPhase = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomBarPanel)
};
