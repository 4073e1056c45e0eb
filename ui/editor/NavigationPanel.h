#pragma once

#include "ui/foundation/ParameterBinding.h"
#include "ui/editor/NavigationCardButton.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/AppDesLookAndFeel.h"
#include "ui/widgets/RoundedPanelBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class NEVOLimiterAudioProcessor;
class NEVOLimiterAudioProcessorEditorV2;
class TargetRegistry;

/**
    The navigation rail: two large cards (crossfeed, graphs), a gradient separator and three tiles
    (meters, help, split view), fitted to the rail's height. The cards' open states are bound to
    parameters of the main tree; the crossfeed and help cards carry power switches mirroring
    ParamId::cfEnabled (crossfeed tree) and ParamId::tooltipEnabled. A card click opens or closes its part of the
    editor. Message thread; parameter and locale callbacks may come from any thread and are posted.
*/
class NavigationPanel : public RoundedPanelBase,
                        private juce::Button::Listener,
                        private juce::AudioProcessorValueTreeState::Listener,
                        public Theme::ThemeRefreshable,
                        public LocaleListener
{
public:
    NavigationPanel (juce::AudioProcessorValueTreeState& state, NEVOLimiterAudioProcessor& processor,
                     NEVOLimiterAudioProcessorEditorV2* editor);
    ~NavigationPanel() override;

    enum class Card
    {
        graphs,
        help,
        meters,
        split,
        crossfeed,
        visuals
    };

    /** The card of that kind; null while the card does not exist. */
    NavigationCardButton* getCard (Card card) const noexcept { return cards[(size_t) card].get(); }

    void registerDemoTargets (TargetRegistry& registry);

    float getSeparatorY() const noexcept { return separatorY; }
    float getSeparatorWidth() const noexcept { return separatorWidth; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refreshTheme() override;
    void localeChanged() override;

    static constexpr float separatorThickness = 2.0f;

private:
    void buttonClicked (juce::Button* button) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    void configureNavigationCard (NavigationCardButton& card, const juce::String& titleKey, Card kind,
                                  NavigationCardButton::Icon icon, bool showSwitch);
    void applyCardTexts (Card kind);
    void applyPowerState (Card kind, bool on);
    void layoutCards();
    void hideAllCards();
    void setTileModes();
    void applyCompactCardCount (int compactCount);
    std::vector<NavigationCardButton*> getPrimaryCards() const;
    std::vector<NavigationCardButton*> getTileCards() const;
    void drawSeparator (juce::Graphics& g);
    void setNavParameter (const juce::String& id, float value);

    std::array<std::unique_ptr<NavigationCardButton>, 6> cards;
    juce::AudioProcessorValueTreeState& parameters;
    juce::AudioProcessorValueTreeState* crossfeedParameters = nullptr;
    NEVOLimiterAudioProcessor& processor;
    NEVOLimiterAudioProcessorEditorV2* editor = nullptr;

    float separatorY = 0.0f;
    float separatorWidth = 0.0f;

    std::vector<std::unique_ptr<ButtonParameterBinding>> attachments;
    AppDesLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavigationPanel)
};
