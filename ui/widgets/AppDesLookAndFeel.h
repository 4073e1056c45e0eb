#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The editor's common look-and-feel: menus, combo boxes, scroll bars and tooltip windows through
    colour ids taken from the theme when it is created; scroll bars, toggles, tick boxes and sliders
    drawn here in the theme colours of the moment they are painted.
*/
class AppDesLookAndFeel : public juce::LookAndFeel_V4
{
public:
    AppDesLookAndFeel();

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** A slider below a component named with "Control" (and not "Pass") is drawn thick. */
    static bool isInControlMode (const juce::Component& slider);

    static bool isHorizontalStyle (juce::Slider::SliderStyle style) noexcept;

private:
    juce::Font buttonFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppDesLookAndFeel)
};
