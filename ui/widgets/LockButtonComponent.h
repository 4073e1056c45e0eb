#pragma once

#include "ui/foundation/ParameterBinding.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    A small padlock toggle: dim when open, accent-coloured when locked. It can be bound to a boolean
    parameter, or its toggle read and driven by the owner. Colours are read at paint time.
    Message thread only.
*/
class LockButtonComponent : public juce::Component, public juce::SettableTooltipClient, public juce::Button::Listener
{
public:
    class LockButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit LockButtonLookAndFeel (LockButtonComponent* ownerComponent) : owner (ownerComponent) {}

        void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
        void drawLockIcon (juce::Graphics& g, juce::Rectangle<float> area, bool locked, bool highlighted);

        /** The icon colour of a state. */
        static juce::Colour iconColour (bool locked, bool highlighted);

        LockButtonComponent* owner = nullptr;
        std::unique_ptr<juce::Drawable> lockIcon;
    };

    LockButtonComponent();
    ~LockButtonComponent() override;

    /** Replaces any earlier binding. */
    void attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);

    bool isLocked() const { return toggle.getToggleState(); }

    /** Turns the padlock on without notifying anyone (neither listeners nor onClick). */
    void lock();

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    /** The 24 by 24 padlock outline, drawn in black until recoloured. */
    static const char* const padlockSvg;

private:
    std::unique_ptr<LockButtonLookAndFeel> lookAndFeel;

public:
    juce::ToggleButton toggle { "LockToggleButton" };

private:
    std::unique_ptr<ButtonParameterBinding> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockButtonComponent)
};
