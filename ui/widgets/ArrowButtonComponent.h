#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    A small arrow that points up while its inner toggle is on and down while it is off, or always one
    way once the direction is fixed. Owners listen to the public toggleButton themselves. Message
    thread only.
*/
class ArrowButtonComponent : public juce::Component, public juce::SettableTooltipClient, public juce::Button::Listener
{
public:
    /** Draws the inner button as a recoloured arrow icon, nothing else. */
    class ArrowButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit ArrowButtonLookAndFeel (ArrowButtonComponent* owner);

        void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
        void drawArrow (juce::Graphics& g, juce::Rectangle<float> area, bool up, bool highlighted);

    private:
        ArrowButtonComponent* owner;
        std::unique_ptr<juce::Drawable> arrow;
    };

    ArrowButtonComponent();
    ~ArrowButtonComponent() override;

    /** From now on 0 draws the up arrow and any other value the down arrow, whatever the state. */
    void setFixedDirection (int direction);
    bool isDirectionFixed() const noexcept { return directionFixed; }
    int getFixedDirection() const noexcept { return fixedDirection; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button* button) override;

    ArrowButtonLookAndFeel& getArrowLookAndFeel() noexcept { return *lookAndFeel; }

private:
    std::unique_ptr<ArrowButtonLookAndFeel> lookAndFeel;

public:
    juce::ToggleButton toggleButton { "ArrowToggleButton" };

private:
    bool directionFixed = false;
    int fixedDirection = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrowButtonComponent)
};
