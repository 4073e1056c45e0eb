#pragma once

#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/HorizontalButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    A widget-kit row: a pill button with a small caption line under it whose font shrinks until the
    text fits the row. Message thread only.
*/
class ButtonLabelContainer : public juce::Component,
                             public juce::SettableTooltipClient,
                             public Theme::ThemeRefreshable,
                             public juce::Button::Listener
{
public:
    ButtonLabelContainer (const juce::String& buttonText, const juce::String& captionText);
    ~ButtonLabelContainer() override;

    /** Binds the button to a boolean parameter, replacing any earlier binding. */
    void attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);

    void setTooltip (const juce::String& text) override;
    void refreshTheme() override;
    void applyThemeColours();
    void buttonClicked (juce::Button*) override {}

    void paint (juce::Graphics&) override {}
    void resized() override;

    juce::Label caption;
    HorizontalButton button;

private:
    std::unique_ptr<ButtonParameterBinding> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLabelContainer)
};
