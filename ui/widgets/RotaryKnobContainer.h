#pragma once

#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/LabelFit.h"
#include "ui/widgets/ValueEntryLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The editor's knob: a rotary slider drawn as a thick arc with a pointer dot, the value printed in its
    centre (click it to type a value) and an upper-case title below that fits itself (fitText),
    shrinking and then wrapping between words. The owner sets the range and attaches the public slider. Message thread
   only.
*/
class RotaryKnobContainer : public juce::Component,
                            public juce::SettableTooltipClient,
                            public Theme::ThemeRefreshable,
                            public juce::Slider::Listener
{
public:
    class RotaryKnobLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit RotaryKnobLookAndFeel (RotaryKnobContainer& ownerContainer) : owner (ownerContainer) {}

        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

        RotaryKnobContainer& owner;
    };

    explicit RotaryKnobContainer (const juce::String& labelText);
    ~RotaryKnobContainer() override;

    void setLabelText (const juce::String& text);
    void setRange (double minimum, double maximum, double interval);
    void setNumDecimalPlaces (int decimals);
    void setTextValueSuffix (const juce::String& suffix);
    void setTextScale (float scale);
    float getTextScale() const noexcept { return textScale; }

    void setTooltip (const juce::String& text) override;
    void refreshTheme() override;
    void sliderValueChanged (juce::Slider* s) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The value text: the given decimals, or with none the nearest integer (halves away from zero). */
    juce::String formatValue (double value) const;

    /**
        The fit of a title in a box with the knob's sizes and text scale: 14 by 2 down to 8, wrapping
        at spaces and hyphens from 12 down.
    */
    TextFit fitTitle (const juce::String& text, juce::Rectangle<float> box) const;
    /** The drawn title size for a fitted one: 14, 12, 10 or 8. */
    static float snapFontSize (float fitted);
    /** The space between the title's area and its text. */
    static constexpr int titleInset = 2;

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    /** The title as set, upper-cased and on one line. */
    const juce::String& getTitleText() const noexcept { return titleText; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }
    RotaryKnobLookAndFeel& getKnobLookAndFeel() noexcept { return *knobLookAndFeel; }

private:
    void setupSlider();
    void setupTitleLabel();
    void setupValueLabel();
    void applyLabelColours();
    void syncTitleColour();
    void syncValueLabelColours();
    void updateValueLabel();
    void applyTypedValue();
    void fitTitleText();

    std::unique_ptr<RotaryKnobLookAndFeel> knobLookAndFeel;
    juce::Label titleLabel { "KnobLabel" };

public:
    juce::Slider slider { "RotarySlider" };

private:
    ValueEntryLabel valueLabel { "ValueLabel" };
    juce::String valueSuffix;
    int numDecimalPlaces = 1;
    juce::String titleText;

public:
    int knobSize = 100;
    int titleHeight = 20;

private:
    float textScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryKnobContainer)
};
