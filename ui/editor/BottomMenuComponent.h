#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/ArrowButtonComponent.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/HorizontalButtonWToggle.h"
#include "ui/widgets/RoundedPanelBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class NEVOLimiterAudioProcessorEditorV2;

/** The first main editor among the component's parents, nearest first, or null. */
NEVOLimiterAudioProcessorEditorV2* findParentEditor (juce::Component* component);

/** Opens a manual window in the language code; tests replace it. Message thread. */
using ManualWindowFactory = std::function<void (const juce::String& code)>;
/** The factory the MANUAL entry uses; by default it opens a self-owning UserManualWindow. */
ManualWindowFactory& getManualWindowFactory();

//==============================================================================
/**
    The card the MENU button opens: a close button and one row per entry (DATA, ACCOUNT, SETTINGS,
    COLOR, AUDIO SETTINGS in the standalone program only, MANUAL). Each entry opens or closes its
    drawer of the parent editor, or opens a manual window; then onClose runs. Message thread.
*/
class BottomMenuPopup : public RoundedPanelBase,
                        public Theme::ThemeRefreshable,
                        private juce::Button::Listener,
                        public LocaleListener
{
public:
    explicit BottomMenuPopup (juce::AudioProcessorValueTreeState& state);
    ~BottomMenuPopup() override;

    std::function<void()> onClose;

    /** Whether the AUDIO SETTINGS row exists (the standalone program). */
    bool hasAudioSettingsRow() const noexcept { return audioSettingsButton != nullptr; }
    /** 266 with the audio-settings row, else 228. */
    int getPreferredHeight() const noexcept { return hasAudioSettingsRow() ? 266 : 228; }

    HorizontalButton& getCloseButton() noexcept { return *closeButton; }
    HorizontalButton& getDataButton() noexcept { return *dataButton; }
    HorizontalButtonWToggle& getAccountButton() noexcept { return *accountButton; }
    HorizontalButtonWToggle& getSettingsButton() noexcept { return *settingsButton; }
    HorizontalButtonWToggle& getColorButton() noexcept { return *colorButton; }
    HorizontalButtonWToggle* getAudioSettingsButton() noexcept { return audioSettingsButton.get(); }
    HorizontalButtonWToggle& getManualButton() noexcept { return *manualButton; }

    void resized() override;
    void refreshTheme() override;
    void localeChanged() override;

private:
    void buttonClicked (juce::Button* button) override;
    void handleEntry (juce::Button* button);

    juce::AudioProcessorValueTreeState& state;
    RoundedPanelBase backgroundA { 15.0f }, backgroundB { 15.0f };
    std::unique_ptr<HorizontalButton> closeButton;
    std::unique_ptr<HorizontalButton> dataButton;
    std::unique_ptr<HorizontalButtonWToggle> accountButton;
    std::unique_ptr<HorizontalButtonWToggle> settingsButton;
    std::unique_ptr<HorizontalButtonWToggle> colorButton;
    std::unique_ptr<HorizontalButtonWToggle> audioSettingsButton;
    std::unique_ptr<HorizontalButtonWToggle> manualButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomMenuPopup)
};

//==============================================================================
/**
    The MENU button of the bottom bar with its arrow. Opening adds the popup to the button's grandparent
    (the main editor) and places it 4 px above the button, left-aligned. Message thread.
*/
class BottomMenuComponent : public RoundedPanelBase,
                            public Theme::ThemeRefreshable,
                            private juce::Button::Listener,
                            public LocaleListener
{
public:
    explicit BottomMenuComponent (juce::AudioProcessorValueTreeState& state);
    ~BottomMenuComponent() override;

    /** Places the open popup; nothing while closed. */
    void positionPopup();

    bool isMenuOpen() const noexcept { return isOpen; }
    /** Closes the popup as its close button does; nothing while closed. */
    void closeMenu();
    HorizontalButton& getMenuButton() noexcept { return *menuButton; }
    ArrowButtonComponent& getArrowButton() noexcept { return *arrowButton; }
    BottomMenuPopup& getPopup() noexcept { return *popup; }

    void resized() override;
    void refreshTheme() override;
    void localeChanged() override;

private:
    void buttonClicked (juce::Button* button) override;
    void closeFromPopup();

    juce::AudioProcessorValueTreeState& state;
    std::unique_ptr<HorizontalButton> menuButton;
    std::unique_ptr<ArrowButtonComponent> arrowButton;
    std::unique_ptr<BottomMenuPopup> popup;
    bool isOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomMenuComponent)
};
