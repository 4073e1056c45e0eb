#pragma once

#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/AppDesLookAndFeel.h"
#include "ui/widgets/RoundedPanelBase.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class NEVOLimiterAudioProcessor;
class HorizontalButton;
class HorizontalButtonWToggle;
class ArrowButtonComponent;
class TargetRegistry;

/** The built-in caption and tooltip tables of the window buttons by window index (vectorscope ...
    loudness); null for the spectrogram (index 4), whose texts are translation keys, and out of range. */
const LanguageTextArray* getGraphWindowLabelTable (int index);
const LanguageTextArray* getGraphWindowTooltipTable (int index);

/**
    Brings the eight window-button parameters in line with the processor's analysis windows: 1 for a
    window that exists and is shown, 0 otherwise. While a popup's attachments exist, each change also
    opens or closes the window (a window that exists but is hidden is closed). Message thread.
*/
void syncGraphWindowButtonParameters (juce::AudioProcessorValueTreeState& state, NEVOLimiterAudioProcessor& processor);

/**
    The floating card with one toggle per analysis window and a close button. Each toggle is attached
    to its window's button parameter and opens or closes the window through the processor whenever
    its state changes, whether clicked or moved by its parameter. The loudness toggle also carries a
    power switch bound to ParamId::loudnessMeterEnabled. Message thread, except parameterChanged.
*/
class GraphButtonPopup : public RoundedPanelBase,
                         public Theme::ThemeRefreshable,
                         public juce::Button::Listener,
                         public juce::AudioProcessorValueTreeState::Listener,
                         public LocaleListener
{
public:
    /** The window buttons in their order: vectorscope, polar sample, polar level, spectrum,
        spectrogram, waveform, metering, loudness. */
    static constexpr int numWindowButtons = 8;
    static constexpr int loudnessIndex = 7;
    static constexpr int popupWidth = 200;
    static constexpr int popupHeight = 238;

    GraphButtonPopup (juce::AudioProcessorValueTreeState& state, NEVOLimiterAudioProcessor& processor);
    ~GraphButtonPopup() override;

    std::function<void()> onCloseRequested;

    void buttonClicked (juce::Button* button) override;
    /** Any thread: posts the switch update for "loudnessMeterEnabled" to the message thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void resized() override;
    void localeChanged() override;
    void refreshTheme() override;
    void registerDemoTargets (TargetRegistry& registry);

    HorizontalButton& getCloseButton() noexcept { return *closeButton; }
    /** The window button of an index (0 to 7); index 7 is the loudness button. */
    juce::Button& getWindowButton (int index) noexcept;
    HorizontalButtonWToggle& getLoudnessButton() noexcept { return *loudnessButton; }

private:
    std::unique_ptr<RoundedPanelBase> backdrop, backdropOverlay;
    std::unique_ptr<HorizontalButton> closeButton;
    std::array<std::unique_ptr<HorizontalButton>, numWindowButtons - 1> windowButtons;
    std::unique_ptr<HorizontalButtonWToggle> loudnessButton;
    juce::AudioProcessorValueTreeState& state;
    NEVOLimiterAudioProcessor& processor;
    std::array<std::unique_ptr<ButtonParameterBinding>, numWindowButtons> attachments;
    AppDesLookAndFeel lookAndFeel;

    void applyLocale();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphButtonPopup)
};

/**
    The GRAPHS toggle with its arrow: either opens the GraphButtonPopup over the top-level component,
    to the right of the panel. The editor owns one panel and never shows it; its popup's attachments
    still open and close windows when the button parameters change, and its destructor brings the
    parameters in line with the windows. Message thread.
*/
class WindowButtonPanel : public RoundedPanelBase,
                          public Theme::ThemeRefreshable,
                          public juce::Button::Listener,
                          public LocaleListener
{
public:
    WindowButtonPanel (juce::AudioProcessorValueTreeState& state, NEVOLimiterAudioProcessor& processor);
    ~WindowButtonPanel() override;

    /** Closes the popup; safe when it is closed already. */
    void hideGraphButtonPopup();

    void buttonClicked (juce::Button* button) override;
    void resized() override;
    void localeChanged() override;
    void refreshTheme() override;
    void registerDemoTargets (TargetRegistry& registry);

    bool isPopupOpen() const noexcept { return popupOpen; }
    HorizontalButton& getGraphsButton() noexcept { return *graphsButton; }
    ArrowButtonComponent& getArrowButton() noexcept { return *arrowButton; }
    GraphButtonPopup& getPopup() noexcept { return *popup; }

private:
    void setArrowOpen (bool open);
    void positionPopup();
    void applyLocale();

    std::unique_ptr<HorizontalButton> graphsButton;
    std::unique_ptr<ArrowButtonComponent> arrowButton;
    std::unique_ptr<GraphButtonPopup> popup;
    bool popupOpen = false;
    juce::AudioProcessorValueTreeState& state;
    NEVOLimiterAudioProcessor& processor;
    AppDesLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowButtonPanel)
};
